// Start-up of the preference files in a fresh process: what static
// initialisation leaves, what the registry's start-up pass and the
// performance start-up load from "UserPrefs.xml" with one damaged value among
// good ones, and what the shut-down pass writes back.
#include "support/test_support.h"
#include "user_prefs_fixture.h"

#include "platform/strings/string_table.h"
#include "prefs/performance_prefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <omp.h>

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;
namespace TabletPrefs = Zantiq::Orvella::Prefs::TabletPrefs;

namespace orvella_prefs_test {
namespace {

using Zantiq::Orvella::DataBinding::DataSourceRegistry;

class PrefsStartUpTest : public PrefsTest {
protected:
    bool initializeRegistry() const override { return false; }

    // Runs in the child process, which starts from static initialisation.
    void startUpAndShutDown() {
        const std::string on = w_to_utf8(QzvPref::ToString<bool>(true));
        const std::string off = w_to_utf8(QzvPref::ToString<bool>(false));

        // Static initialisation mirrored the two switches into the record.
        UserPreferences::RegisterLegacyPrefsRecord(nullptr);
        EXPECT_EQ(UserPreferences::LegacyPrefsRecord()[UserPreferences::kLegacyPrefsMiscFlags],
                  UserPreferences::kMiscFlagAreaAveraging);
        UserPreferences::RegisterLegacyPrefsRecord(mRecord);

        // Default library names come from the string list when first asked.
        ASSERT_TRUE(Zantiq::Orvella::Platform::String::Table::instance()->load(
            utf8(orvella_test::test_data_path("user_prefs/library_names.xml")), false,
            false));
        EXPECT_EQ(text(UserPreferences::brush_file().defaultValue()), "Test Brushes");
        EXPECT_EQ(text(UserPreferences::frisket_file().defaultValue()), "Test Selections");
        EXPECT_EQ(text(UserPreferences::portfolio_file().defaultValue()), "");

        omp_set_num_threads(8);
        writeFile(prefsPath(),
                  prefsDocument({{"area-averaging", off},
                                 {"clone-reference-do-not-warn", "maybe"},
                                 {"memory-max-allowed", "60"},
                                 {"multicore-max-cores", "8"},
                                 {"multicore-number-of-cores", "six"},
                                 {"Orvella/Preferences/UserLibraries/grad_file", "Grads"},
                                 {"mft-enabled", off}}));

        DataSourceRegistry* registry = DataSourceRegistry::instance();
        ASSERT_FALSE(registry->isInitialized());
        EXPECT_EQ(text(UserPreferences::grad_file.get()), ""); // not loaded yet

        registry->initialize();
        EXPECT_EQ(text(UserPreferences::grad_file.get()), "Grads");
        EXPECT_FALSE(sAreaAveraging.getValue());
        EXPECT_EQ(mRecord[UserPreferences::kLegacyPrefsMiscFlags], 0);
        EXPECT_FALSE(sCloneSourceRefDoNotWarn.getValue()); // damaged: default kept
        EXPECT_EQ(registry->failedRestores(),
                  std::vector<std::string>{"clone-reference-do-not-warn"});

        InitializePerformanceDatasources();
        EXPECT_FLOAT_EQ(gMemoryMax.getValue(), 60.0f);
        EXPECT_EQ(gMulticoreMax.getValue(), 8);
        EXPECT_EQ(gMulticoreValue.getValue(), 1); // damaged: initial value kept
        EXPECT_EQ(PerformanceFailedRestores(),
                  std::vector<std::string>{"multicore-number-of-cores"});
        EXPECT_FALSE(TabletPrefs::getMftEnabled());
        EXPECT_TRUE(TabletPrefs::ospreyEnabled());

        // Shut-down as the shell runs it: every value is stored, the file written.
        UserPreferences::grad_file.set(utf8("Grads 2"));
        UserPreferences::finalize();
        TabletPrefs::finalize();
        registry->finalize();
        Zantiq::Orvella::Platform::XML::Document written;
        ASSERT_TRUE(written.load(utf8(prefsPath())));
        auto stored = [&](const std::string& name) {
            const auto* node = written.root->children.get("datasource", "name", name, false);
            return node ? node->value : std::string("<absent>");
        };
        EXPECT_EQ(stored("area-averaging"), off);
        EXPECT_EQ(stored("clone-reference-do-not-warn"), off);
        EXPECT_EQ(stored("Orvella/Preferences/UserLibraries/grad_file"), "Grads 2");
        EXPECT_EQ(stored("mft-enabled"), off);
        EXPECT_EQ(stored("memory-max-allowed"), "60"); // left as it was found
    }
};

TEST_F(PrefsStartUpTest, DamagedValuesFallBackToTheirDefaultsAndTheRestLoads) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            startUpAndShutDown();
            const bool failed = ::testing::Test::HasFailure();
            // The shut-down pass, also after an early failure, so that nothing
            // is written once the folders are gone.
            UserPreferences::finalize();
            TabletPrefs::finalize();
            DataSourceRegistry::instance()->finalize();
            Zantiq::Orvella::Platform::Linux::DeleteTree(mFolder);
            Zantiq::Orvella::Platform::Linux::DeleteTree(GuardFolder());
            std::exit(failed ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace orvella_prefs_test
