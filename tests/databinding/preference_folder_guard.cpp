// Points XDG_CONFIG_HOME at a scratch folder before any test runs, so that no
// test of this program can ever write into the user's real preferences; after
// the last test the registry's shut-down pass stores everything and the folder
// goes, and again at exit for a process that ran no tests (a listing).
#include "databinding/data_source_registry.h"
#include "platform/linux/lnx_file_ops.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string gGuardFolder;

void removeGuardFolder() {
    if (!gGuardFolder.empty()) Zantiq::Orvella::Platform::Linux::DeleteTree(gGuardFolder);
}

const bool gGuarded = [] {
    char folder[] = "/tmp/orvella-binding-guard-XXXXXX";
    if (!::mkdtemp(folder)) return false;
    gGuardFolder = folder;
    ::setenv("XDG_CONFIG_HOME", folder, 1);
    std::atexit(removeGuardFolder);
    return true;
}();

class ShutDown : public ::testing::Environment {
public:
    void TearDown() override {
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->finalize();
        removeGuardFolder();
    }
};

[[maybe_unused]] ::testing::Environment* const gShutDown =
    ::testing::AddGlobalTestEnvironment(new ShutDown);

} // namespace
