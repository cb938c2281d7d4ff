// Tests of the tablet preferences: defaults from the application defaults and
// the preference file, the touch state given to the current edit area, lazy
// creation, finalizing and the once-read display touch switch.
#include "user_prefs_fixture.h"

#include "prefs/tablet_prefs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace TabletPrefs = Zantiq::Orvella::Prefs::TabletPrefs;

namespace orvella_prefs_test {
namespace {

// Drives the tablet switches with an edit area that only records what it is told. A switch is made
// on first use, from its application default and then the preference file, and finalize stores it
// and lets it go. Setting the finger input or gesture switch also applies the touch state, which
// reaches the current edit area as a register or unregister call. The tests judge by the order of
// those calls and by the list of application defaults asked for.
class FakeEditArea : public TabletPrefs::IFingerReadTarget {
public:
    void RegisterAllDevicesForFingerRead() override { calls.push_back("register"); }
    void UnregisterAllDevicesForFingerRead() override { calls.push_back("unregister"); }
    std::vector<std::string> calls;
};

// The area of the running test, or null when there is none.
FakeEditArea* gCurrent = nullptr;

class TabletPrefsTest : public PrefsTest {
protected:
    // The object given to the slot is static, so it outlives the fixture; it looks up gCurrent on
    // each call and thus finds the area of whichever test is running.
    void useEditArea() {
        gCurrent = &mArea;
        static struct : TabletPrefs::ICurrentEditArea {
            TabletPrefs::IFingerReadTarget* current() override { return gCurrent; }
        } frontmost;
        TabletPrefs::CurrentEditArea::set(&frontmost);
    }
    void TearDown() override {
        // mArea goes away with the fixture while the static object stays, so the pointer is
        // cleared first, before the base class tears down.
        gCurrent = nullptr;
        PrefsTest::TearDown();
    }
    // Making a switch looks up its application default, so a key in this list shows that the
    // switch was made.
    bool asked(const std::string& key) const {
        return std::count(mAskedDefaults.begin(), mAskedDefaults.end(), key) != 0;
    }
    FakeEditArea mArea;
};

TEST_F(TabletPrefsTest, DefaultsWithoutApplicationDefaultsOrStoredValues) {
    EXPECT_TRUE(TabletPrefs::getMftEnabled());
    EXPECT_FALSE(TabletPrefs::getWinGesturesEnabled());
    EXPECT_FALSE(TabletPrefs::getRtsEnabled());
}

TEST_F(TabletPrefsTest, ApplicationDefaultsGiveTheInitialValueAndTheFileOverrides) {
    mDefaults["mft-enabled"] = "false";
    mDefaults["windows-gesture-enabled"] = "TRUE"; // only "true" is true
    mDefaults["global-rts-enabled"] = "true";
    EXPECT_FALSE(TabletPrefs::getMftEnabled());
    EXPECT_FALSE(TabletPrefs::getWinGesturesEnabled());
    EXPECT_TRUE(TabletPrefs::getRtsEnabled());

    // Both calls must come before the new file is written: finalize stores the current values and
    // would overwrite it, and switches already made would go on answering from memory.
    TabletPrefs::finalize();
    Zantiq::Orvella::DataBinding::DataSourceSerializer::FinalizeInstances();
    writeFile(prefsPath(),
              prefsDocument({{"mft-enabled", "true"}, {"global-rts-enabled", "false"}}));
    EXPECT_TRUE(TabletPrefs::getMftEnabled());
    EXPECT_FALSE(TabletPrefs::getRtsEnabled());
}

TEST_F(TabletPrefsTest, DamagedStoredSwitchKeepsTheApplicationDefaultAndIsReported) {
    mDefaults["mft-enabled"] = "false";
    // "perhaps" cannot be read as a switch, so the default of false stays, while "1" reads as
    // true.
    writeFile(prefsPath(),
              prefsDocument({{"mft-enabled", "perhaps"}, {"global-rts-enabled", "1"}}));
    EXPECT_FALSE(TabletPrefs::getMftEnabled());
    EXPECT_TRUE(TabletPrefs::getRtsEnabled());
    const auto& failed =
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->failedRestores();
    ASSERT_FALSE(failed.empty());
    EXPECT_EQ(failed.back(), "mft-enabled");
}

TEST_F(TabletPrefsTest, TouchStateFollowsBothSwitches) {
    useEditArea();
    // The area is registered only with finger input on and gestures off. Finger input is on by
    // default, so turning gestures on unregisters, setting finger input on again changes nothing
    // and unregisters once more, and turning gestures off registers. The validation then repeats
    // that last state.
    TabletPrefs::setWinGesturesEnabled(true);
    TabletPrefs::setMftEnabled(true);
    TabletPrefs::setWinGesturesEnabled(false);
    TabletPrefs::validateState();
    EXPECT_EQ(mArea.calls,
              (std::vector<std::string>{"unregister", "unregister", "register", "register"}));
}

TEST_F(TabletPrefsTest, TurningFingerInputOffUnregistersWithoutMakingTheGestureSwitch) {
    useEditArea();
    // With finger input off the outcome is settled, so the gesture switch is neither consulted nor
    // made.
    TabletPrefs::setMftEnabled(false);
    EXPECT_EQ(mArea.calls, (std::vector<std::string>{"unregister"}));
    EXPECT_TRUE(asked("mft-enabled"));
    EXPECT_FALSE(asked("windows-gesture-enabled"));
}

TEST_F(TabletPrefsTest, UnchangedValueTellsNobodyButStillAppliesTheState) {
    useEditArea();
    // Reading the value also makes the switch, so that its data source can be found below.
    ASSERT_TRUE(TabletPrefs::getMftEnabled());
    CountingListener listener;
    auto* source = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<bool>*>(
        _AppServices()->findDataSource(std::string("mft-enabled"), false));
    ASSERT_NE(source, nullptr);
    source->registerForChangeNotifications(&listener, false);
    TabletPrefs::setMftEnabled(true);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(mArea.calls, (std::vector<std::string>{"register"}));
}

TEST_F(TabletPrefsTest, ValidateWithoutEditAreaMakesNothing) {
    TabletPrefs::validateState();
    EXPECT_TRUE(mAskedDefaults.empty());
    // Exactly one key is asked for, so this setter does not touch the two switches that decide the
    // touch state.
    TabletPrefs::setRtsEnabled(true); // stores only
    EXPECT_EQ(mAskedDefaults, (std::vector<std::string>{"global-rts-enabled"}));
}

TEST_F(TabletPrefsTest, FinalizeStoresTheValuesAndTheNextUseReadsThemBack) {
    TabletPrefs::setMftEnabled(false);
    TabletPrefs::setWinGesturesEnabled(true);
    TabletPrefs::setRtsEnabled(true);
    TabletPrefs::finalize();
    TabletPrefs::finalize(); // nothing left
    // The expected texts come from the preference conversion itself, so the test does not depend
    // on how a switch is spelled in the file.
    const std::string on = w_to_utf8(QzvPref::ToString<bool>(true));
    const std::string off = w_to_utf8(QzvPref::ToString<bool>(false));
    EXPECT_EQ(storedText("mft-enabled"), off);
    EXPECT_EQ(storedText("windows-gesture-enabled"), on);
    EXPECT_EQ(storedText("global-rts-enabled"), on);
    // Emptied so that the key found at the end can only come from a lookup after finalize.
    mAskedDefaults.clear();
    // No application default is set here and the built-in value is true, so false must come from
    // the file.
    EXPECT_FALSE(TabletPrefs::getMftEnabled());
    EXPECT_TRUE(asked("mft-enabled")); // made again
}

TEST_F(TabletPrefsTest, DisplayTouchSwitchIsReadOncePerRun) {
    const bool first = TabletPrefs::ospreyEnabled();
    // The default is set to the opposite of the first answer, so a second read would show. The
    // first answer itself is not checked, because an earlier test in the same process may have
    // fixed it.
    mDefaults["mft-osprey"] = first ? "false" : "true";
    EXPECT_EQ(TabletPrefs::ospreyEnabled(), first);
}

} // namespace
} // namespace orvella_prefs_test
