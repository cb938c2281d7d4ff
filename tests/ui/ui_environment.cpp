// The one QApplication of the test program, on the offscreen platform, with
// the shipped resources and an English locale.
#include "support/qt_environment.h"

namespace orvella_test {
namespace {

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new OffscreenQtEnvironment("test_ui"));

} // namespace
} // namespace orvella_test
