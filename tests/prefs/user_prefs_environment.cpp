// Keeps the preference tests away from the user's real preferences: a scratch
// XDG_CONFIG_HOME from before the first static object runs, and, after the
// last test, the registry's shut-down pass and the removal of that folder.
#include "databinding/data_source_registry.h"
#include "platform/linux/lnx_file_ops.h"

#include "user_prefs_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace orvella_prefs_test {
namespace {

std::string& guardFolder() {
    static auto* const folder = new std::string;
    return *folder;
}

void removeGuardFolder() {
    if (!guardFolder().empty()) Zantiq::Orvella::Platform::Linux::DeleteTree(guardFolder());
}

// Registered before the library's static data sources are made, so the
// folder goes after their destructors have stored anything at exit (a
// process that never ran the tests, such as a listing, ends that way).
const bool gGuarded = [] {
    char folder[] = "/tmp/orvella-prefs-guard-XXXXXX";
    if (!::mkdtemp(folder)) return false;
    guardFolder() = folder;
    ::setenv("XDG_CONFIG_HOME", folder, 1);
    std::atexit(removeGuardFolder);
    return true;
}();

class ShutDown : public ::testing::Environment {
public:
    void TearDown() override {
        // As at the program's end: every source stores its value and the
        // files are written; static sources are then already finalized.
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->finalize();
        removeGuardFolder();
    }
};

[[maybe_unused]] ::testing::Environment* const gShutDown =
    ::testing::AddGlobalTestEnvironment(new ShutDown);

} // namespace

const std::string& GuardFolder() {
    return guardFolder();
}

} // namespace orvella_prefs_test
