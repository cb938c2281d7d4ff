// Tests of the presets store: the user presets file of the current workspace
// in front of the read-only default file among the resources, the merged
// name list, deletion from the user file only, and a workspace switch.
#include "prefs/presets_store.h"

#include "prefs/record_store.h"
#include "record_store_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace record_store_test {
namespace {

constexpr UInt32 kSTRK = FourCC("STRK");

class PresetsStoreTest : public StoreTest {
protected:
    OstBasedPresets& presets() { return *OstBasedPresets::instance(); }
    void addDefault(const std::string& name, const std::string& bytes) {
        SQLiteHelper defaults(presets().DefaultPresetsPath(), false);
        const HandleHolder h(MakeHandle(bytes));
        ASSERT_TRUE(defaults.AddWithUniquId(h.get(), kSTRK, U(name)));
    }
    void addUser(const std::string& name, const std::string& bytes) {
        const HandleHolder h(MakeHandle(bytes));
        ASSERT_TRUE(presets().AddUniquIdPreset(h.get(), kSTRK, U(name)));
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const TKvoStringUTF8& name : presets().GetAllOstNames(kSTRK)) out.push_back(S(name));
        return out;
    }
};

TEST_F(PresetsStoreTest, PathsAndTheUserFileMadeOnFirstUse) {
    const std::string user = S(presets().UserPresetsPath());
    const std::string defaults = S(presets().DefaultPresetsPath());
    const std::string folder = workspaceFolder(path("data"));
    ASSERT_GT(user.size(), folder.size());
    EXPECT_EQ(user.substr(0, folder.size()), folder);
    EXPECT_EQ(defaults, path("resources") + "/" + user.substr(folder.size()));

    EXPECT_FALSE(FileExistsAt(user));
    EXPECT_FALSE(presets().DoesPresetExist(kSTRK, U("none")));
    EXPECT_EQ(presets().GetByOstAndName(kSTRK, U("none")), nullptr);
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(FileExistsAt(user));      // any use makes the user file
    EXPECT_FALSE(FileExistsAt(defaults)); // the default file is never written
}

TEST_F(PresetsStoreTest, DefaultPresetsShowThroughAndStay) {
    addDefault("Bundled", "from the bundle");
    EXPECT_TRUE(presets().DoesPresetExist(kSTRK, U("Bundled")));
    EXPECT_EQ(TakeBytes(presets().GetByOstAndName(kSTRK, U("Bundled"))), "from the bundle");
    EXPECT_EQ(names(), std::vector<std::string>{"Bundled"});
    presets().DeletePreset(kSTRK, U("Bundled"));
    EXPECT_TRUE(presets().DoesPresetExist(kSTRK, U("Bundled")));
}

TEST_F(PresetsStoreTest, UserPresetsComeFirstAndNamesAreListedOnce) {
    addDefault("Shared", "default copy");
    addDefault("Zigzag", "z");
    addUser("Shared", "user copy");
    addUser("Alpha", "a");
    EXPECT_EQ(TakeBytes(presets().GetByOstAndName(kSTRK, U("Shared"))), "user copy");
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Shared", "Zigzag"}));
    {
        SQLiteHelper user(presets().UserPresetsPath(), true);
        EXPECT_EQ(user.IdByOstAndName(kSTRK, U("Shared")), 1);
        EXPECT_EQ(user.IdByOstAndName(kSTRK, U("Alpha")), 2);
    }
    presets().DeletePreset(kSTRK, U("Shared"));
    EXPECT_EQ(TakeBytes(presets().GetByOstAndName(kSTRK, U("Shared"))), "default copy");
}

// A user file that cannot be opened as a store (a folder stands in its place)
// refuses the new preset, and says so.
TEST_F(PresetsStoreTest, AddingToAnUnopenableUserFileFails) {
    ASSERT_TRUE(std::filesystem::create_directories(S(presets().UserPresetsPath())));
    const HandleHolder h(MakeHandle("kept nowhere"));
    EXPECT_FALSE(presets().AddUniquIdPreset(h.get(), kSTRK, U("Lost")));
    EXPECT_FALSE(presets().DoesPresetExist(kSTRK, U("Lost")));
}

TEST_F(PresetsStoreTest, ResetFollowsTheWorkspaceSwitch) {
    addUser("Old workspace", "1");
    const std::string oldUser = S(presets().UserPresetsPath());
    ScopedEnv other("XDG_DATA_HOME", path("other"));
    // Without a reset the store keeps its paths.
    EXPECT_EQ(S(presets().UserPresetsPath()), oldUser);
    presets().Reset();
    const std::string newUser = S(presets().UserPresetsPath());
    EXPECT_EQ(newUser.substr(0, workspaceFolder(path("other")).size()), workspaceFolder(path("other")));
    EXPECT_FALSE(presets().DoesPresetExist(kSTRK, U("Old workspace")));
    addUser("New workspace", "2");
    EXPECT_EQ(names(), std::vector<std::string>{"New workspace"});
    EXPECT_TRUE(FileExistsAt(newUser));
    SQLiteHelper old(U(oldUser), true);
    EXPECT_FALSE(old.RecordExistsByOstAndName(kSTRK, U("New workspace")));
    EXPECT_TRUE(old.RecordExistsByOstAndName(kSTRK, U("Old workspace")));
}

} // namespace
} // namespace record_store_test
