// The workspace's start-up helpers on a scratch workspace: library readiness,
// the undo levels record, the default files copied into the workspace and
// the legacy library preferences record.
#include "workspace/workspace_manager.h"
#include "workspace/workspace_startup.h"

#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/content_services.h"
#include "content/types/typed_libraries.h"
#include "picture/undo.h"
#include "platform/classic/memory.h"
#include "prefs/record_store_locations.h"
#include "prefs/settings_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Content;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;

// Checks the free functions that prepare a workspace at start-up, which take no folder and find it
// through program-wide slots. The fixture sets up a ContentsManager on scratch folders and lends
// it to the program, and tests that need records also install a settings store there. Helpers then
// plant raw records, files or pattern libraries, and the tests compare what the start-up functions
// leave behind. Text is widened byte by byte, so paths and keys must be ASCII.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A missing file reads as an empty string, so a comparison with expected text fails plainly
// instead of throwing.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The settings store of the scratch workspace.
struct ScratchSettings : Prefs::IWorkspaceContent {
    explicit ScratchSettings(std::string folder) : folder(std::move(folder)) {}
    // The folder is handed out as given, so tests pass it with its closing slash.
    TKvoStringUTF8 GetUserFolderPath() override { return TKvoStringUTF8(folder.c_str()); }
    // Both arguments are ignored: every request gets the same database file.
    TKvoStringUTF8 GetDefaultFileName(int, int) override { return TKvoStringUTF8("Settings.sqlite"); }
    std::string folder;
};

// Stores the bytes as one record; an empty vector makes a record of length zero, which is not the
// same as no record. The handle stays with this function, which disposes of it after the update. A
// failed ASSERT leaves only this helper, and the calling test runs on.
void Store(UInt32 type, SInt16 id, const std::vector<uint8_t>& bytes) {
    Handle data = NewHandle(Size(bytes.size()));
    if (!bytes.empty()) std::memcpy(*data, bytes.data(), bytes.size());
    ASSERT_TRUE(OrvellaSettings::UpdateByOstAndId(data, type, id, TKvoStringUTF8("")));
    DisposeHandle(data);
}

// Writes stored items (data: their key's bytes) into a library folder.
void WritePatterns(const std::string& folder, std::initializer_list<const wchar_t*> keys) {
    for (const wchar_t* key : keys) {
        PatternLibraryTraits::Item item(key);
        const std::wstring text(key);
        // Takes one byte from each wide character, so L"a1" is stored as the two bytes "a1".
        const std::string bytes(text.begin(), text.end());
        item.SetData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        item.Save(Wide(folder + "/"), L"Default.pattern");
    }
}

class WorkspaceStartup : public ::testing::Test {
protected:
    void SetUp() override {
        // The three folders are the program's, its resources' and the user data's, in that order.
        // Zero means success; a failure here keeps the test body from running.
        ASSERT_EQ(manager.Initialize({Wide(scratch.folder("app") + "/"), Wide(scratch.folder("app/Resources") + "/"),
                                      Wide(scratch.folder("data") + "/")},
                                     kResetNone),
                  0);
    }
    // Also creates the folder, which is why some tests call it and drop the result.
    std::string App(const std::string& sub) { return scratch.folder("app/Resources/" + sub); }
    // Without a sub-folder this only builds the path of the default workspace; with one, the
    // folder is created as well.
    std::string User(const std::string& sub = "") {
        return sub.empty() ? scratch.path() + "/data/Orvella/Content/Default" : scratch.folder("data/Orvella/Content/Default/" + sub);
    }

    ScratchFolder scratch{"orvella-workspace-"};
    ContentsManager manager;
    // Declared after manager, so the loan ends before the manager is destroyed.
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    // Filled only by tests that use records. As a member it outlives the slot in the test body
    // that points at it.
    std::optional<ScratchSettings> settings;
};

TEST_F(WorkspaceStartup, UndoLevelsComeFromTheirRecord) {
    settings.emplace(User() + "/");
    ScopedSlot<Prefs::WorkspaceContentSlot> settingsSlot(&*settings);
    // The levels live in a global, so the value is kept here and put back at the end for later
    // tests.
    const int16_t saved = Picture::max_undo_vector[0];
    struct Case {
        std::optional<std::vector<uint8_t>> record;
        // Only the first byte counts: {200, 9} gives 200. It is read as unsigned, so 255 stays
        // 255, while a zero, an empty record and no record at all each give 32.
        int16_t levels;
    } cases[] = {{std::nullopt, 32}, {std::vector<uint8_t>{0}, 32}, {std::vector<uint8_t>{200, 9}, 200},
                 {std::vector<uint8_t>{}, 32}, {std::vector<uint8_t>{255}, 255}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.levels);
        if (k.record) Store(FourCC("UNPR"), 0, *k.record);
        else ASSERT_TRUE(OrvellaSettings::DeleteByOstAndId(FourCC("UNPR"), 0));
        // No case expects 5, so a load that wrote nothing would be noticed even where the default
        // is due.
        Picture::max_undo_vector[0] = 5;
        Workspace::LoadUndoLevels();
        EXPECT_EQ(Picture::max_undo_vector[0], k.levels);
    }
    Picture::max_undo_vector[0] = saved;
}

TEST_F(WorkspaceStartup, LegacyLibraryRecordOfTheWrongSizeIsDeleted) {
    settings.emplace(User() + "/");
    ScopedSlot<Prefs::WorkspaceContentSlot> settingsSlot(&*settings);
    prefs_libs_v11_and_older record;
    std::vector<uint8_t> whole(sizeof record, 0);
    // The second name starts 514 bytes after the first, so these two bytes become names[0][0] and
    // names[1][0].
    whole[0] = 5, whole[514] = 7; // the first two names
    Store(FourCC("PLIB"), 2, whole);
    // Filled with a value no check expects, so a function that left the record untouched would
    // fail.
    std::memset(&record, 0xEE, sizeof record);
    load_prefs_libs_v11_and_older(record);
    EXPECT_EQ(record.names[0][0], 5);
    EXPECT_EQ(record.names[1][0], 7);
    EXPECT_TRUE(OrvellaSettings::ExistsByOstAndId(FourCC("PLIB"), 2));

    // The wrong size is filled with nines, so any byte copied from it into the start of a name
    // would show as non-zero.
    Store(FourCC("PLIB"), 2, std::vector<uint8_t>(3597, 9));
    std::memset(&record, 0xEE, sizeof record);
    load_prefs_libs_v11_and_older(record);
    for (const auto& name : record.names) EXPECT_EQ(name[0], 0);
    EXPECT_FALSE(OrvellaSettings::ExistsByOstAndId(FourCC("PLIB"), 2)) << "a record of 3597 bytes is deleted";

    // The record is gone now, so this round covers the case of none stored, which must also clear
    // the names.
    std::memset(&record, 0xEE, sizeof record);
    load_prefs_libs_v11_and_older(record);
    for (const auto& name : record.names) EXPECT_EQ(name[0], 0);
}

TEST_F(WorkspaceStartup, DefaultWorkspaceDescriptionNeverReplacesTheUsers) {
    scratch.write("app/Resources/Support/Workspace.xml", "<workspace version=\"new\"/>");
    Workspace::CopyDefaultWorkspaceDescription();
    EXPECT_EQ(Slurp(User() + "/Workspace.xml"), "<workspace version=\"new\"/>");
    scratch.write("data/Orvella/Content/Default/Workspace.xml", "mine");
    // The shipped file changes too, so keeping "mine" shows that the user's file wins even over a
    // newer default.
    scratch.write("app/Resources/Support/Workspace.xml", "<workspace version=\"newer\"/>");
    Workspace::CopyDefaultWorkspaceDescription();
    EXPECT_EQ(Slurp(User() + "/Workspace.xml"), "mine");
}

TEST_F(WorkspaceStartup, ChangedPresetIsKeptAndDeletedOneComesBack) {
    App("Presets");
    scratch.write("app/Resources/Presets/Grid.preset", "shipped grid");
    scratch.write("app/Resources/Presets/Styles.preset", "shipped styles");
    Workspace::CopyDefaultPresets();
    EXPECT_EQ(Slurp(User("Presets") + "/Grid.preset"), "shipped grid");
    scratch.write("data/Orvella/Content/Default/Presets/Grid.preset", "my grid");
    std::filesystem::remove(User("Presets") + "/Styles.preset");
    // The second run decides file by file: Grid exists and is kept, Styles is missing and is
    // copied again.
    Workspace::CopyDefaultPresets();
    EXPECT_EQ(Slurp(User("Presets") + "/Grid.preset"), "my grid");
    EXPECT_EQ(Slurp(User("Presets") + "/Styles.preset"), "shipped styles");
}

// Making a type ready: the first enabled library of the list and its default
// item; an empty library leaves the type not ready; no library at all too.
TEST_F(WorkspaceStartup, ForceLibraryReadyPicksTheFirstEnabledLibraryAndItsDefaultItem) {
    WritePatterns(App("Patterns/Alpha"), {L"a1", L"a2"});
    WritePatterns(App("Patterns/Beta"), {L"b1", L"b2"});
    // A folder without items still opens as a library, which makes the count below three.
    App("Patterns/Empty");
    LibraryCollection& patterns = PatternLibrary::Collection();
    EXPECT_FALSE(Workspace::ForceLibraryReady<PatternLibrary>()) << "no library";
    // No default key names a library: none is current after opening.
    ASSERT_TRUE(PatternLibrary::OpenAllInFolder(Wide(App("Patterns")), true) == 3);
    patterns.UpdateLibraryList();
    patterns.SetCurrent(nullptr);
    Library* alpha = patterns.GetLibraryByKey(L"Alpha");
    Library* beta = patterns.GetLibraryByKey(L"Beta");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    // With Alpha and Empty hidden, Beta is the only enabled library left, so it must be chosen
    // although it is not the first by name.
    patterns.SetLibraryVisible(alpha, false);
    patterns.SetLibraryVisible(patterns.GetLibraryByKey(L"Empty"), false);
    EXPECT_FALSE(Workspace::LibraryIsReady<PatternLibrary>());
    EXPECT_TRUE(Workspace::ForceLibraryReady<PatternLibrary>());
    EXPECT_EQ(patterns.GetCurrent(), beta);
    // Checked first because two null pointers would pass the comparison that follows.
    ASSERT_NE(beta->GetSelected(true), nullptr);
    EXPECT_EQ(beta->GetSelected(true), beta->GetDefaultItem());
    EXPECT_TRUE(Workspace::LibraryIsReady<PatternLibrary>());
    EXPECT_TRUE(Workspace::ForceLibraryReady<PatternLibrary>()) << "a ready type stays as it is";
    EXPECT_EQ(patterns.GetCurrent(), beta);

    // The current library without a selection gets its default item.
    beta->Select(nullptr, false);
    EXPECT_TRUE(Workspace::ForceLibraryReady<PatternLibrary>());
    EXPECT_EQ(beta->GetSelected(true), beta->GetDefaultItem());

    // An empty current library leaves the type not ready.
    patterns.SetCurrent(patterns.GetLibraryByKey(L"Empty"));
    // Empty was hidden above, and the checks apply only if the collection accepted it as current.
    if (patterns.GetCurrent() == patterns.GetLibraryByKey(L"Empty")) {
        EXPECT_FALSE(Workspace::ForceLibraryReady<PatternLibrary>());
        EXPECT_FALSE(Workspace::LibraryIsReady<PatternLibrary>());
    }
    // Closes the libraries so that none stay open for later tests, and brings back the case of no
    // library from the start.
    PatternLibrary::Finalize();
    EXPECT_FALSE(Workspace::ForceLibraryReady<PatternLibrary>());
}

} // namespace
