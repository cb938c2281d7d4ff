// The one QApplication of the on-screen program's tests, on the offscreen
// platform, with the shipped resources and an English locale.
#include "support/qt_environment.h"

namespace orvella_test {
namespace {

[[maybe_unused]] ::testing::Environment* const gAppQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new OffscreenQtEnvironment("test_app_qt"));

} // namespace
} // namespace orvella_test
