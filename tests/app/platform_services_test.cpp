// The desktop services: keys of the US layout, the double-click interval, the
// user's defaults file (atomic writes, damaged files kept aside), pages and
// folders opened through xdg-open with an argument vector, and an updater
// that plainly is not there.
#include "app/platform_services.h"

#include "app_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Utility::CocoaKitchenSink;

TEST(VirtualKeys, KeysGiveTheirUSLayoutCharacters) {
    struct Case {
        unsigned char key;
        unsigned char character;
    };
    for (const Case& c : {Case{0, 'a'}, Case{12, 'q'}, Case{6, 'z'}, Case{18, '1'}, Case{29, '0'},
                          Case{49, ' '}, Case{50, '`'}, Case{39, '\''}, Case{36, '\r'}, Case{53, 0x1B},
                          Case{82, '0'}, Case{123, 0x1C}}) {
        unsigned char character = 0;
        EXPECT_TRUE(ConvertVirtualKey(c.key, &character)) << int(c.key);
        EXPECT_EQ(character, c.character) << int(c.key);
    }
    // Keys without a character (function keys, modifiers, unknown codes)
    // answer false and leave the character alone.
    for (unsigned char key : {10, 52, 56, 96, 122, 255}) {
        unsigned char character = '#';
        EXPECT_FALSE(ConvertVirtualKey(key, &character)) << int(key);
        EXPECT_EQ(character, '#');
    }
    EXPECT_FALSE(ConvertVirtualKey(0, nullptr));
}

struct HalfSecond : App::IWindowSystem {
    double doubleClickSeconds() override { return seconds; }
    void setMouseCoalescing(bool on) override { coalescing.push_back(on); }
    void showBackgroundWindow() override { ++backgrounds; }
    double seconds = 0.5;
    std::vector<bool> coalescing;
    int backgrounds = 0;
};

TEST(WindowSystem, IntervalsInTicksAndSwitchesReachTheWindowSystem) {
    EXPECT_EQ(GetDblTime(), 30u);
    HalfSecond windows;
    orvella_test::ScopedSlot<Registered<App::IWindowSystem>> registered(&windows);
    windows.seconds = 0.25;
    EXPECT_EQ(GetDblTime(), 15u);
    windows.seconds = 0.0;
    EXPECT_EQ(GetDblTime(), 0u);
    SetMouseCoalescingEnabled(false);
    SetMouseCoalescingEnabled(true);
    EXPECT_EQ(windows.coalescing, (std::vector<bool>{false, true}));
    ShowBackgroundWindow(false);
    EXPECT_EQ(windows.backgrounds, 0);
    ShowBackgroundWindow(true);
    EXPECT_EQ(windows.backgrounds, 1);
}

class UserDefaultsTest : public app_test::ShellFolder {
protected:
    std::string file() const { return configFolder + "/Orvella/UserDefaults.xml"; }
    std::string configFolder = scratch.folder("config");
    orvella_test::ScopedEnv configHome{"XDG_CONFIG_HOME", configFolder};
};

TEST_F(UserDefaultsTest, ValuesPersistInTheConfigurationFolder) {
    EXPECT_FALSE(GetUserDefault("never-written"));
    EXPECT_FALSE(UserDefaultExists("never-written"));
    SetUserDefault("automatic-update-checks", false);
    EXPECT_TRUE(UserDefaultExists("automatic-update-checks"));
    EXPECT_FALSE(GetUserDefault("automatic-update-checks"));
    SetUserDefault("sketchbook-at-launch", true);
    EXPECT_TRUE(GetUserDefault("sketchbook-at-launch"));

    // Another run reads the file back.
    App::UserDefaults again(file());
    EXPECT_TRUE(again.exists("automatic-update-checks"));
    EXPECT_TRUE(again.get("sketchbook-at-launch"));

    RemoveUserDefault("sketchbook-at-launch");
    EXPECT_FALSE(UserDefaultExists("sketchbook-at-launch"));
    EXPECT_FALSE(App::UserDefaults(file()).exists("sketchbook-at-launch"));
    // Only the file itself is in the folder: no temporary file is left.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(configFolder + "/Orvella")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    // A null or empty key is never stored.
    SetUserDefault(nullptr, true);
    SetUserDefault("", true);
    EXPECT_FALSE(UserDefaultExists(""));
    EXPECT_FALSE(GetUserDefault(nullptr));
}

TEST_F(UserDefaultsTest, DamagedFilesAreKeptAsideAndReadAsEmpty) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"truncated", "<defaults><default key=\"a\" value=\"true\" /><default key="},
        {"not XML", "a=true\n"},
        {"empty", ""},
        {"binary", std::string("\x00\x01\x02", 3)},
    };
    for (const Case& c : cases) {
        scratch.write("config/Orvella/UserDefaults.xml", c.bytes);
        std::filesystem::remove(file() + ".damaged");
        reporter.lines.clear();
        App::UserDefaults store(file());
        EXPECT_FALSE(store.exists("a")) << c.what;
        ASSERT_EQ(reporter.lines.size(), 1u) << c.what;
        EXPECT_NE(reporter.lines[0].find("damaged"), std::string::npos) << reporter.lines[0];
        // What the user had is not lost: the next write keeps it aside.
        EXPECT_EQ(orvella_test::ScratchFolder::read(file() + ".damaged"), c.bytes) << c.what;
        EXPECT_TRUE(store.set("a", true));
        EXPECT_TRUE(App::UserDefaults(file()).get("a")) << c.what;
    }
    // Entries that are not defaults, or have no key, are skipped.
    scratch.write("config/Orvella/UserDefaults.xml",
                  "<defaults><default value=\"true\"/><x key=\"b\" value=\"true\"/>"
                  "<default key=\"c\" value=\"yes\"/></defaults>");
    reporter.lines.clear();
    App::UserDefaults store(file());
    EXPECT_FALSE(store.exists("b"));
    EXPECT_TRUE(store.exists("c"));
    EXPECT_FALSE(store.get("c"));
    EXPECT_TRUE(reporter.lines.empty());
}

TEST_F(UserDefaultsTest, AFailedWriteIsReportedAndTheOldFileStays) {
    SetUserDefault("kept", true);
    const std::string before = orvella_test::ScratchFolder::read(file());
    orvella_test::ScopedFileSizeLimit limit(16);
    if (!limit.active()) GTEST_SKIP() << "the file-size limit cannot be lowered here";
    reporter.lines.clear();
    SetUserDefault("another-key-that-makes-the-file-longer", true);
    EXPECT_FALSE(reporter.lines.empty());
    EXPECT_EQ(orvella_test::ScratchFolder::read(file()), before);
}

// A launcher that keeps the argument vectors instead of starting anything.
struct RecordingLauncher : App::IDesktopLauncher {
    bool launch(const std::vector<std::string>& argv) override {
        launched.push_back(argv);
        return true;
    }
    std::vector<std::vector<std::string>> launched;
};

TEST_F(UserDefaultsTest, PagesAndFoldersOpenThroughXdgOpenWithAnArgumentVector) {
    RecordingLauncher launcher;
    orvella_test::ScopedSlot<Registered<App::IDesktopLauncher>> registered(&launcher);
    const std::string folder = scratch.folder("a folder; rm -rf ~");
    EXPECT_TRUE(App::OpenWithDesktop(folder));
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(launcher.launched[0], (std::vector<std::string>{"xdg-open", folder}));
    // Relative paths (which xdg-open could read as options or addresses) and
    // missing ones are not handed over.
    for (const char* path : {"-x", "relative", "", "/no/such/place"})
        EXPECT_FALSE(App::OpenWithDesktop(path)) << path;
    EXPECT_EQ(launcher.launched.size(), 1u);

    // Help: the resources' help pages, or a plain "not available".
    EXPECT_FALSE(callHelpBook());
    ASSERT_FALSE(reporter.lines.empty());
    EXPECT_NE(reporter.lines.back().find("not available"), std::string::npos);
    const std::string page = scratch.write("resources/en.lproj/Help/index.html", "<html/>");
    EXPECT_TRUE(callHelpBook());
    ASSERT_EQ(launcher.launched.size(), 2u);
    EXPECT_EQ(launcher.launched[1], (std::vector<std::string>{"xdg-open", page}));
}

TEST(DesktopLauncher, SpawnsWithoutAShell) {
    App::IDesktopLauncher launcher;
    // Shell text in an argument stays one argument: "true" ignores it.
    EXPECT_TRUE(launcher.launch({"true", "; exit 1"}));
    EXPECT_FALSE(launcher.launch({"false"}));
    EXPECT_FALSE(launcher.launch({"orvella-no-such-program"}));
    EXPECT_FALSE(launcher.launch({}));
}

int gFound = 0;
int gDismissed = 0;

struct AvailableUpdater : App::IUpdater {
    bool available() override { return true; }
    bool automaticallyChecksForUpdates() override { return automatic; }
    void checkForUpdates(bool interactive) override { checks.push_back(interactive); }
    bool automatic = false;
    std::vector<bool> checks;
};

TEST_F(UserDefaultsTest, WithoutAnUpdaterChecksSayPlainlyTheyAreNotAvailable) {
    UpdaterInitialize([] { ++gFound; }, [] { ++gDismissed; });
    UpdaterCheckForUpdates(false);
    EXPECT_TRUE(reporter.lines.empty());
    UpdaterCheckForUpdates(true);
    ASSERT_EQ(reporter.lines.size(), 1u);
    EXPECT_NE(reporter.lines[0].find("not available"), std::string::npos);
    UpdaterRelaunch();

    // An updater plugged in is asked, and reaches the callbacks.
    AvailableUpdater updater;
    orvella_test::ScopedSlot<Registered<App::IUpdater>> registered(&updater);
    UpdaterInitialize([] { ++gFound; }, [] { ++gDismissed; });
    EXPECT_TRUE(updater.checks.empty());
    updater.automatic = true;
    UpdaterInitialize([] { ++gFound; }, [] { ++gDismissed; });
    UpdaterCheckForUpdates(true);
    EXPECT_EQ(updater.checks, (std::vector<bool>{false, true}));
    App::UpdaterReportFound();
    App::UpdaterReportDismissed();
    EXPECT_EQ(gFound, 1);
    EXPECT_EQ(gDismissed, 1);
    UpdaterInitialize(nullptr, nullptr);
    App::UpdaterReportFound();
    EXPECT_EQ(gFound, 1);
}

} // namespace
