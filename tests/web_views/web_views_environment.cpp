// The one QApplication of the web views' tests, on the offscreen platform,
// made as the program makes it: the program's own link scheme is known to the
// web engine first, and a run as root goes without the engine's sandbox.
#include "app_qt/web_window.h"
#include "support/qt_environment.h"

namespace web_views_test {
namespace {

class WebViewsEnvironment : public orvella_test::OffscreenQtEnvironment {
public:
    WebViewsEnvironment() : OffscreenQtEnvironment("test_web_views") {}
    void SetUp() override {
        Zantiq::Orvella::App::PrepareWebEngineSandbox();
        Zantiq::Orvella::App::RegisterOwnWebScheme();
        OffscreenQtEnvironment::SetUp();
    }
};

[[maybe_unused]] ::testing::Environment* const gWebViewsEnvironment =
    ::testing::AddGlobalTestEnvironment(new WebViewsEnvironment);

} // namespace
} // namespace web_views_test
