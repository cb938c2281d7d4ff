// Points XDG_CONFIG_HOME at a scratch folder before any test runs, so that no
// test of this program can ever write into the user's real preferences; after
// the last test the registry's shut-down pass stores everything and the folder
// goes, and again at exit for a process that ran no tests (a listing).
#include "databinding/data_source_registry.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

[[maybe_unused]] const bool gGuarded = !orvella_test::GuardConfigHome("orvella-binding-guard-").empty();

class ShutDown : public ::testing::Environment {
public:
    void TearDown() override {
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->finalize();
        orvella_test::RemoveGuardConfigHome();
    }
};

[[maybe_unused]] ::testing::Environment* const gShutDown =
    ::testing::AddGlobalTestEnvironment(new ShutDown);

} // namespace
