// The services object's product, menu, record-store, folder and file
// answers: product strings from the platform environment, the settings
// records of the current workspace, images found in the workspace before the
// version folder, and folders that are the user's XDG ones.
#include "app/app_services_impl.h"

#include "app/application_defaults.h"
#include "app/missing_services.h"
#include "app/monitors.h"
#include "app/platform_environment.h"
#include "app/platform_services.h"
#include "app/shell_folders.h"
#include "commands/menu_state.h"
#include "platform/classic/memory.h"
#include "platform/strings/string_conversions.h"
#include "resources/common_routines.h"
#include "app_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace Zantiq::Orvella::App;

namespace {

using namespace Zantiq::Orvella;
using App::AppServicesImpl;

// Fixture for the services object: it loads the product environment for each test and points
// XDG_CONFIG_HOME into the scratch folder, so the version folder and the user's settings resolve
// there and not in the real home.
class ShellServices : public app_test::ShellFolder {
protected:
    void SetUp() override {
        ShellFolder::SetUp();
        // The environment is process-wide and each call replaces it whole. It is filled after the
        // base set-up and emptied before the base tear-down, so no test inherits another's keys.
        setPlatformEnviroment(ProductEnvironment());
    }
    void TearDown() override {
        setPlatformEnviroment({});
        ShellFolder::TearDown();
    }

    // Copies the bytes into a new classic handle of exactly that size, with no terminator, and
    // hands it out as the void** the record calls take. The caller owns it and ends it with
    // DisposeResourceHandle.
    static void** handleWith(const std::string& bytes) {
        Handle handle = NewHandle(static_cast<Size>(bytes.size()));
        std::memcpy(*handle, bytes.data(), bytes.size());
        return reinterpret_cast<void**>(handle);
    }

    AppServicesImpl& services = *AppServicesImpl::instance();
    // Members are initialised in the order declared, so configFolder must stay above configHome,
    // which reads it.
    std::string configFolder = scratch.folder("config");
    orvella_test::ScopedEnv configHome{"XDG_CONFIG_HOME", configFolder};
};

TEST_F(ShellServices, ProductStringsComeFromTheEnvironment) {
    EXPECT_EQ(services.getShortProductName(), getEnvVariableW("ShortProductName"));
    EXPECT_EQ(services.getSimpleProductName(), getEnvVariableW("SimpleProductName"));
    EXPECT_EQ(services.getFullProductName(), getEnvVariableW("FullProductName"));
    EXPECT_EQ(services.getCopyrightYear(), L"2027");
    EXPECT_EQ(services.getFileVersionStr(), "1.0.0.1");
    // Comparing addresses shows that the service returns a reference to the environment's own
    // string, not a copy of it.
    EXPECT_EQ(&services.getEnvVariable("FileVersionStr"), &getEnvVariable("FileVersionStr"));
    // A missing key is an empty string; the beta tag is empty whatever the
    // environment holds.
    setPlatformEnviroment({{"BetaTag", "beta"}, {"beta-tag", "beta"}});
    // The short map replaced everything SetUp loaded, so the product keys are now missing, not
    // merely overridden.
    EXPECT_EQ(services.getShortProductName(), L"");
    EXPECT_EQ(services.getFileVersionStr(), "");
    EXPECT_EQ(services.getBetaTag(), L"");
}

TEST_F(ShellServices, CheckOSKnowsExactlyTheTwoNames) {
    struct Case {
        const char* name;
        bool expected;
    };
    // MacOsVersion is a global, so its value is captured here by copy and put back at scope exit,
    // even when an assertion ends the test early.
    const int version = MacOsVersion;
    orvella_test::AtScopeExit restore([version] { MacOsVersion = version; });
    MacOsVersion = 0x1090;
    // Names match exactly and with case: "Mac" and "MAC-LEOPARD" fail although their lower-case
    // forms pass at this version.
    for (const Case& c : {Case{"mac", true}, Case{"mac-leopard", true}, Case{"Mac", false},
                          Case{"MAC-LEOPARD", false}, Case{"linux", false}, Case{"", false}})
        EXPECT_EQ(services.checkOS(c.name), c.expected) << c.name;
    EXPECT_FALSE(services.checkOS(nullptr));
    // With the lower version "mac" still holds but "mac-leopard" does not, so the second name
    // depends on the version and the first does not.
    MacOsVersion = 0x1040;
    EXPECT_TRUE(services.checkOS("mac"));
    EXPECT_FALSE(services.checkOS("mac-leopard"));
}

TEST_F(ShellServices, MenuStateAndDisplayListAreTheProgramsOwn) {
    services.modal_menu_state(true);
    // This reads the program's global flag directly, while the next line asks the service; both
    // must see the one value the setter wrote.
    EXPECT_TRUE(in_modal_menu_state);
    EXPECT_TRUE(services.in_modal_menu_state());
    services.modal_menu_state(false);
    EXPECT_FALSE(services.in_modal_menu_state());
    EXPECT_EQ(services.monitors(), App::Monitors::instance());
}

TEST_F(ShellServices, RecordsOfTheWorkspaceStore) {
    constexpr unsigned kShortcuts = FourCC("SCKT");
    // The handle and size start with values no lookup would give, so the checks below prove that a
    // failed lookup clears both. The pointer is a marker and must not be followed.
    void** handle = reinterpret_cast<void**>(1);
    unsigned long size = 99;
    // Nothing stored: no handle, no size, no name.
    EXPECT_FALSE(services.GetByOstAndId(kShortcuts, 1, handle, size));
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(services.ExistsByOstAndId(kShortcuts, 1));
    EXPECT_TRUE(services.GetRecordName(kShortcuts, 1).IsEmpty());

    void** data = handleWith("keys");
    // Unique ids are drawn per record type, starting at 1: the same data stored twice gives ids 1
    // and 2, each with its own name. Storing does not take the handle over; the test disposes of
    // it at the end.
    const int first = services.UpdateByOstAndUniqueId(data, kShortcuts, TKvoStringUTF8("Mine"));
    const int second = services.UpdateByOstAndUniqueId(data, kShortcuts, TKvoStringUTF8("Yours"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_STREQ(services.GetRecordName(kShortcuts, 2).GetUTF8(), "Yours");
    EXPECT_TRUE(services.GetRecordName(kShortcuts, 3).IsEmpty());

    ASSERT_TRUE(services.GetByOstAndId(kShortcuts, 1, handle, size));
    ASSERT_EQ(size, 4u);
    // The record holds raw bytes without a terminator, so the string is built from the size, which
    // is asserted first.
    EXPECT_EQ(std::string(*reinterpret_cast<char**>(handle), size), "keys");
    // The handle a lookup gives out belongs to the caller and is separate from the one that was
    // stored, so each is disposed of once.
    services.DisposeResourceHandle(handle);

    // A replaced record keeps its id; another type draws ids of its own.
    void** other = handleWith("other");
    EXPECT_TRUE(services.UpdateByOstAndId(other, kShortcuts, 1, TKvoStringUTF8("Renamed")));
    EXPECT_STREQ(services.GetRecordName(kShortcuts, 1).GetUTF8(), "Renamed");
    // Ids 1 and 2 are taken under the shortcuts type, yet the first record of this new type still
    // gets 1.
    EXPECT_EQ(services.UpdateByOstAndUniqueId(other, FourCC("ABCD"), TKvoStringUTF8("A")), 1);

    // A record without data answers false and hands out no handle.
    void** empty = services.NewResourceHandle(0);
    // Id 7 was never drawn: an update with a chosen id makes the record when there is none.
    ASSERT_TRUE(services.UpdateByOstAndId(empty, kShortcuts, 7, TKvoStringUTF8("Empty")));
    EXPECT_TRUE(services.ExistsByOstAndId(kShortcuts, 7));
    // Existence and data are separate answers, so a false lookup does not mean the id is free. The
    // handle still holds the pointer disposed of above, and the call must reset it to null.
    EXPECT_FALSE(services.GetByOstAndId(kShortcuts, 7, handle, size));
    EXPECT_EQ(handle, nullptr);
    services.DisposeResourceHandle(empty);
    services.DisposeResourceHandle(other);
    services.DisposeResourceHandle(data);
}

TEST_F(ShellServices, AFailedUniqueRecordWriteAnswersNoId) {
    void** data = handleWith("keys");
    // The workspace's settings file cannot be made: a folder stands in its way.
    std::filesystem::create_directories(SettingsFile());
    // Ids start at 1, which leaves 0 free to mean that nothing was stored.
    EXPECT_EQ(services.UpdateByOstAndUniqueId(data, FourCC("SCKT"), TKvoStringUTF8("Mine")), 0);
    services.DisposeResourceHandle(data);
}

TEST_F(ShellServices, ImagesOfTheWorkspaceWinOverTheVersionFolders) {
    const std::string workspace = w_to_utf8(services.getUserFolderPath());
    const std::string version = w_to_utf8(services.getFrameworkPath());
    EXPECT_EQ(workspace, WorkspaceFolder());
    // The framework path ends in a slash, so a relative name can be appended to it directly.
    EXPECT_EQ(version, configFolder + "/Orvella/");

    EXPECT_EQ(services.getImagePath(std::wstring(L"brush.png")), L"");
    const std::string inVersion = scratch.write("config/Orvella/Images/brush.png", "v");
    EXPECT_EQ(services.getImagePath(std::wstring(L"brush.png")), utf8_to_w(inVersion));
    const std::string inWorkspace = scratch.write("data/Orvella/Content/Default/Images/brush.png", "w");
    // The same name was answered from the version folder a moment ago; the new workspace file wins
    // at once, so the earlier answer was not kept.
    EXPECT_EQ(services.getImagePath(std::wstring(L"brush.png")), utf8_to_w(inWorkspace));
    EXPECT_EQ(services.getImagePath(std::string("brush.png")), services.getImagePath(std::wstring(L"brush.png")));

    // A name that would leave the image folders finds nothing, even where a
    // file lies at that place.
    scratch.write("config/Orvella/secret.png", "s");
    // From config/Orvella/Images the first name climbs one level to the secret.png just written,
    // and the second enters "sub" and climbs two, reaching the same file. The absolute path and
    // the empty name are refused as well.
    for (const wchar_t* name : {L"../secret.png", L"sub/../../secret.png", L"/etc/passwd", L""})
        EXPECT_EQ(services.getImagePath(std::wstring(name)), L"") << w_to_utf8(name);
}

TEST_F(ShellServices, FrameworkFilesAreFoundOnlyWhenTheyExist) {
    EXPECT_EQ(services.getFrameworkPath(L"data-sources/list.xml"), L"");
    const std::string list = scratch.write("config/Orvella/data-sources/list.xml", "<a/>");
    EXPECT_EQ(services.getFrameworkPath(L"data-sources/list.xml"), utf8_to_w(list));
}

// The presets are in the content manager's current workspace; before the
// content folders are set there is no presets folder.
TEST_F(ShellServices, FoldersAreTheUsersXdgFolders) {
    EXPECT_EQ(services.getUserPresetsPath(), L"");
    {
        // The content folders are set for this block alone, so the language checks after it run
        // without them.
        app_test::ScopedContentFolders content(scratch.path(), resourcesFolder, scratch.path() + "/data");
        EXPECT_EQ(services.getUserPresetsPath(), utf8_to_w(scratch.path() + "/data/Orvella/Content/Default/Presets"));
    }
    EXPECT_EQ(services.getLocalizedFrameworkPath(), utf8_to_w(resourcesFolder + "/English.lproj/Framework"));
    // Making en.lproj is enough to move the answer away from English.lproj. No Framework folder is
    // made inside it, so the returned path need not exist.
    std::filesystem::create_directories(resourcesFolder + "/en.lproj");
    EXPECT_EQ(services.getLocalizedFrameworkPath(), utf8_to_w(resourcesFolder + "/en.lproj/Framework"));
}

TEST_F(ShellServices, FilesAreMadeAndErasedPlainly) {
    const std::string folder = scratch.path() + "/made";
    EXPECT_TRUE(services.CreateFolder(TKvoStringUTF8(folder.c_str())));
    // Asking for a folder that is already there succeeds, so callers need not check first.
    EXPECT_TRUE(services.CreateFolder(TKvoStringUTF8(folder.c_str())));
    EXPECT_TRUE(services.FileExists(TKvoStringUTF8(folder.c_str())));
    // Erasing what is not there answers false and changes nothing.
    EXPECT_FALSE(services.EraseFile(TKvoStringUTF8((folder + "/none").c_str())));
    const std::string file = scratch.write("made/file.txt", "x");
    // A file where a folder is asked for is no folder.
    EXPECT_FALSE(services.CreateFolder(TKvoStringUTF8(file.c_str())));
    EXPECT_TRUE(services.EraseFile(TKvoStringUTF8(file.c_str())));
    EXPECT_FALSE(services.FileExists(TKvoStringUTF8(file.c_str())));
}

// The defaults accessors reach the application defaults and the user's
// defaults file.
TEST_F(ShellServices, DefaultsAccessorsReachBothStores) {
    scratch.write("resources/Framework/ApplicationDefaults.xml",
                  "<d><default key=\"ratio\" value=\" 1.5x\"/><default key=\"word\" value=\"#a8743a rest\"/>"
                  "<default key=\"letters\" value=\"abc\"/><default key=\"on\" value=\"true\"/></d>");
    // Defaults loaded earlier are dropped after the file is written, so the next query reads this
    // file; the scope exit drops them again for later tests.
    ApplicationDefaults::Finalize();
    orvella_test::AtScopeExit finalize([] { ApplicationDefaults::Finalize(); });
    // The value is cut at the first space: "#a8743a rest" gives "#a8743a".
    EXPECT_EQ(services.getApplicationDefaultsValueForKey("word"), "#a8743a");
    EXPECT_EQ(services.getApplicationDefaultsValueForKey("absent"), "");
    // Number reading skips the leading space and stops at the first character that does not fit,
    // so " 1.5x" gives 1.5. "abc" has no leading number and falls back to 2.0, as a missing key
    // does.
    EXPECT_FLOAT_EQ(services.getApplicationDefaultsFloatForKey("ratio", 2.0f), 1.5f);
    EXPECT_FLOAT_EQ(services.getApplicationDefaultsFloatForKey("letters", 2.0f), 2.0f);
    EXPECT_FLOAT_EQ(services.getApplicationDefaultsFloatForKey("absent", 2.0f), 2.0f);
    // A bool second argument picks the overload that answers bool. The fallback here is the
    // opposite of the stored value, so the result must come from the file.
    EXPECT_TRUE(services.getApplicationDefaultsValueForKey("on", false));
    EXPECT_TRUE(services.getApplicationDefaultsValueForKey("absent", true));
    EXPECT_FALSE(services.GetUserDefault("sketchbook-at-launch"));
    SetUserDefault("sketchbook-at-launch", true);
    EXPECT_TRUE(services.GetUserDefault("sketchbook-at-launch"));
}

// The user's folders follow the XDG rules: absolute variables only, the
// documents and pictures folders from user-dirs.dirs, read and never run.
TEST(ShellFolders, FoldersFollowTheXdgRules) {
    orvella_test::ScratchFolder scratch{"orvella-xdg-"};
    orvella_test::ScopedEnv home{"HOME", scratch.path()};
    // The trailing slash is there to be dropped from the answer. The relative data path below is
    // ignored in favour of the default under HOME, as is the unset cache variable.
    orvella_test::ScopedEnv config{"XDG_CONFIG_HOME", scratch.path() + "/cfg/"};
    orvella_test::ScopedEnv data{"XDG_DATA_HOME", "relative/data"};
    orvella_test::ScopedEnv cache{"XDG_CACHE_HOME", nullptr};
    using App::XdgKind;
    EXPECT_EQ(App::XdgFolder(XdgKind::Config), scratch.path() + "/cfg");
    EXPECT_EQ(App::XdgFolder(XdgKind::Data), scratch.path() + "/.local/share");
    // UserFolder is the XDG folder with the program's own name added.
    EXPECT_EQ(App::UserFolder(XdgKind::Cache), scratch.path() + "/.cache/Orvella");
    EXPECT_EQ(App::XdgFolder(XdgKind::Documents), scratch.path() + "/Documents");

    scratch.write("cfg/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                        "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"
                                        "XDG_PICTURES_DIR=\"$(touch /tmp/orvella-ran)\"\n"
                                        "XDG_MUSIC_DIR=\"/srv/music\"\n");
    EXPECT_EQ(App::XdgFolder(XdgKind::Documents), scratch.path() + "/Papers");
    // Shell text is not a folder: the default is taken.
    EXPECT_EQ(App::XdgFolder(XdgKind::Pictures), scratch.path() + "/Pictures");
    // The file is rewritten in mid-test and the next calls see it, so its answers are not kept
    // between calls.
    scratch.write("cfg/user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/pictures/\"\n"
                                        "XDG_DOCUMENTS_DIR=\"$HOME/../../etc\"\n");
    EXPECT_EQ(App::XdgFolder(XdgKind::Pictures), "/srv/pictures");
    // A path that climbs with ".." is refused even though it starts at $HOME, and the default is
    // taken, not the earlier Papers.
    EXPECT_EQ(App::XdgFolder(XdgKind::Documents), scratch.path() + "/Documents");
}

} // namespace
