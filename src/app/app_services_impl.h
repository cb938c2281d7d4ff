// The program's application-services object: the one object through which
// the user-interface framework and the lower layers reach the shell. It holds
// no state; each operation forwards to the module that owns the matter, and
// whatever the shell does not override keeps the platform layer's headless
// answer.
#pragma once

#include "platform/services/app_services.h"

namespace Zantiq::Orvella::App {

class AppServicesImpl : public Framework::ICombinedServices {
public:
    // The first screen's full frame (cached) or the primary display's
    // visible area, from the display list.
    ::Rect getMainMonitorRect(bool cached) override;
    float getDPI(int index) override;
    float getBaseUnit() override;
    void adjustRectForScrollBars(Utility::Rect& rect) const override;
    bool memoryPrepare(unsigned long bytes) override;
    bool FeatureEnabled(const std::string& name) override;

    // The one instance, made on first use and never destroyed, so that data
    // sources unregistering from static destructors still find it.
    static AppServicesImpl* instance();
};

// Makes the program's object the process-wide one that _AppServices()
// answers; called first thing at start-up.
void InstallAppServices();

// The width of a document window's scroll bar, in pixels.
constexpr int kScrollBarWidth = 15;

} // namespace Zantiq::Orvella::App
