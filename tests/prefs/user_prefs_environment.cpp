// Keeps the preference tests away from the user's real preferences: a scratch
// XDG_CONFIG_HOME from before the first static object runs, and, after the
// last test, the registry's shut-down pass and the removal of that folder.
#include "databinding/data_source_registry.h"

#include "user_prefs_fixture.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace orvella_prefs_test {
namespace {

// Made before the library's static data sources, so the folder goes after
// their destructors have stored anything at exit (a process that never ran
// the tests, such as a listing, ends that way).
[[maybe_unused]] const bool gGuarded = !orvella_test::GuardConfigHome("orvella-prefs-guard-").empty();

class ShutDown : public ::testing::Environment {
public:
    void TearDown() override {
        // As at the program's end: every source stores its value and the
        // files are written; static sources are then already finalized.
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->finalize();
        orvella_test::RemoveGuardConfigHome();
    }
};

[[maybe_unused]] ::testing::Environment* const gShutDown =
    ::testing::AddGlobalTestEnvironment(new ShutDown);

} // namespace

const std::string& GuardFolder() {
    return orvella_test::GuardConfigHome("orvella-prefs-guard-");
}

} // namespace orvella_prefs_test
