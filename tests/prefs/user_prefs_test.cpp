// Tests of the user's string preferences: names and defaults of their data
// sources, loading and storing through "UserPrefs.xml", change notification,
// the file check, finalizing, and the list of every preference.
#include "user_prefs_fixture.h"

#include "prefs/user_prefs.h"

#include <gtest/gtest.h>

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;

namespace orvella_prefs_test {
namespace {

using UserPrefsTest = PrefsTest;

// Each row pairs a preference with its full data source name and first value. An ASSERT that fails
// in the loop ends the whole test, so later rows are then not checked.
TEST_F(UserPrefsTest, DataSourcesAreNamedPersistentAndStartWithTheDefault) {
    struct Case {
        UserPreferences::String* preference;
        const char* name;
        const char* initial;
    };
    // Both kinds of preference are covered: plain static objects, and one reached through an
    // accessor function, which is also the only row with a default that isn't empty.
    const Case cases[] = {
        {&UserPreferences::grad_file, "Orvella/Preferences/UserLibraries/grad_file", ""},
        {&UserPreferences::look_file, "Orvella/Preferences/UserLibraries/look_file", ""},
        {&UserPreferences::specific_temp_file_volume,
         "Orvella/Preferences/specific_temp_file_volume", ""},
        {&UserPreferences::color_set_file(), "Orvella/Preferences/color_set_file",
         "Orvella Colors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* data = c.preference->getData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->getName(), c.name);
        EXPECT_TRUE(data->isPersistent());
        EXPECT_EQ(text(c.preference->get()), c.initial);
        EXPECT_EQ(c.preference->getData(), data); // made once
        // Looking the name up must give the very object the preference holds, not a second source
        // of the same name. The cast makes both sides the same pointer type for the comparison.
        EXPECT_EQ(_AppServices()->findDataSource(std::string(c.name), false),
                  static_cast<Zantiq::Orvella::DataBinding::IDataSource*>(data));
    }
}

TEST_F(UserPrefsTest, StoredValueIsLoadedWhenTheDataSourceIsMade) {
    writeFile(prefsPath(),
              prefsDocument({{"Orvella/Preferences/UserLibraries/grad_file", "My Gradients"},
                             {"Orvella/Preferences/brush_file", "Wet Brushes"}}));
    // SetUp may already have run the registry's start-up pass while the folder was still empty, so
    // the file has to be in place before this call drops the serializers and reads again.
    startUp();
    EXPECT_EQ(text(UserPreferences::grad_file.get()), "My Gradients");
    EXPECT_EQ(text(UserPreferences::brush_file().get()), "Wet Brushes");
    EXPECT_EQ(text(UserPreferences::nozzle_file.get()), ""); // nothing stored: default
}

TEST_F(UserPrefsTest, SetNotifiesOnlyRealChanges) {
    CountingListener listener;
    // Asking for the data source here makes it before the first set, so the count starts from the
    // default value. Setting "" over "" leaves it at 0, the first "Weaves 2" makes it 1, and the
    // repeat keeps it at 1.
    UserPreferences::weave_file.getData()->registerForChangeNotifications(&listener, false);
    UserPreferences::weave_file.set(utf8(""));
    EXPECT_EQ(listener.calls, 0);
    UserPreferences::weave_file.set(utf8("Weaves 2"));
    EXPECT_EQ(listener.calls, 1);
    UserPreferences::weave_file.set(utf8("Weaves 2"));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(text(UserPreferences::weave_file.get()), "Weaves 2");
}

TEST_F(UserPrefsTest, FileExistsLooksAtTheValueAsAPath) {
    EXPECT_FALSE(UserPreferences::pattern_file.fileExists()); // empty default
    // The name has a space and a non-ASCII letter, so the check must pass the UTF-8 path on
    // unchanged.
    const std::string existing = mFolder + "/Patterns ü.lib";
    writeFile(existing, "x");
    UserPreferences::pattern_file.set(utf8(existing));
    EXPECT_TRUE(UserPreferences::pattern_file.fileExists());
    // A second value without a file shows that the answer follows the current value and isn't kept
    // from the call before.
    UserPreferences::pattern_file.set(utf8(mFolder + "/missing.lib"));
    EXPECT_FALSE(UserPreferences::pattern_file.fileExists());
}

TEST_F(UserPrefsTest, FinalizeStoresValuesAndTheNextReadTakesTheCurrentFile) {
    // Mixes two-, three- and four-byte UTF-8 characters, so a loss in any conversion on the way to
    // the file and back shows up.
    const std::string name = "Bürsten – 笔刷 🖌";
    UserPreferences::sel_port_file.set(utf8(name));
    UserPreferences::finalize();
    // At this point the value is looked up in the serializer's document; the file on disk is
    // checked only after FinalizeInstances below.
    EXPECT_EQ(storedText("Orvella/Preferences/UserLibraries/sel_port_file"), name);
    UserPreferences::finalize(); // nothing left to finalize
    EXPECT_EQ(storedText("Orvella/Preferences/UserLibraries/sel_port_file"), name);

    // Written and read back through the file, unchanged.
    Zantiq::Orvella::DataBinding::DataSourceSerializer::FinalizeInstances();
    // Searches the raw bytes, so the name must stand in the file as plain UTF-8, not as character
    // references.
    EXPECT_NE(readFile(prefsPath()).find(name), std::string::npos);
    EXPECT_EQ(text(UserPreferences::sel_port_file.get()), name);

    // A workspace change: the old file is written, the next read takes the
    // new one.
    UserPreferences::finalize();
    // Must come after finalize, which puts the value into the document, and before the folder
    // changes, so that the old file gets it.
    Zantiq::Orvella::DataBinding::DataSourceSerializer::FinalizeInstances();
    const std::string other = mFolder + "/other";
    writeFile(other + "/Orvella/UserPrefs.xml",
              prefsDocument({{"Orvella/Preferences/UserLibraries/sel_port_file", "Other"}}));
    useConfigHome(other);
    // Getting "Other" instead of the earlier name shows that neither the value nor the old
    // document outlived the change.
    EXPECT_EQ(text(UserPreferences::sel_port_file.get()), "Other");
}

// Finalizing twice with no read or set before it must not create an entry, not even one holding
// the default.
TEST_F(UserPrefsTest, FinalizeDataOfAnUnmadeSourceOnlyLeavesItAbsent) {
    UserPreferences::image_port_file.finalizeData();
    UserPreferences::image_port_file.finalizeData();
    EXPECT_EQ(storedText("Orvella/Preferences/UserLibraries/image_port_file"), "<absent>");
    EXPECT_EQ(text(UserPreferences::image_port_file.get()), "");
}

TEST_F(UserPrefsTest, ListHoldsTheStaticPreferencesFirstAndEachAccessorOnce) {
    // Calling the accessors before the list is read makes sure that their four preferences are in
    // it, whichever tests ran earlier.
    UserPreferences::String* accessors[] = {
        &UserPreferences::portfolio_file(), &UserPreferences::frisket_file(),
        &UserPreferences::brush_file(), &UserPreferences::color_set_file()};
    EXPECT_EQ(&UserPreferences::portfolio_file(), accessors[0]);
    const std::vector<UserPreferences::String*>& list = UserPreferences::registeredStrings();
    const UserPreferences::String* statics[] = {
        &UserPreferences::image_port_file, &UserPreferences::sel_port_file,
        &UserPreferences::grad_file,       &UserPreferences::nozzle_file,
        &UserPreferences::pattern_file,    &UserPreferences::weave_file,
        &UserPreferences::look_file,       &UserPreferences::specific_temp_file_volume};
    // An ASSERT, because the checks below index the first eight entries and start an iterator at
    // the ninth. Eight statics and four accessors make 12.
    ASSERT_EQ(list.size(), 12u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(list[i], statics[i]) << i;
    // Counted, not compared by position: the order of these entries may depend on which accessor
    // an earlier test called first.
    for (UserPreferences::String* accessor : accessors)
        EXPECT_EQ(std::count(list.begin() + 8, list.end(), accessor), 1);
}

} // namespace
} // namespace orvella_prefs_test
