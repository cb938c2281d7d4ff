// The registered application-services object and the headless default that
// stands in for it before the shell starts.
#include "platform/app_services.h"

#include "platform/kvo_string.h"

#include <string>
#include <sys/stat.h>

namespace Zantiq::Orvella::Framework {
namespace {

// A 1920 x 1080 main monitor without scroll bars, and no raster store to ask.
class HeadlessServices final : public ICombinedServices {
public:
    ::Rect getMainMonitorRect(bool) override { return ::Rect{0, 0, 1080, 1920}; }
    void adjustRectForScrollBars(Utility::Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }
};

HeadlessServices g_headless;
ICombinedServices* g_services = nullptr;

} // namespace

bool ICombinedServices::FileExists(const TKvoStringUTF8& path) {
    const std::string bytes = path.GetUTF8();
    struct stat info;
    return !bytes.empty() && ::stat(bytes.c_str(), &info) == 0;
}

void RegisterAppServices(ICombinedServices* services) { g_services = services; }

} // namespace Zantiq::Orvella::Framework

Zantiq::Orvella::Framework::ICombinedServices* _AppServices() {
    using namespace Zantiq::Orvella::Framework;
    return g_services ? g_services : &g_headless;
}
