// Start-up's step for the touch devices: two-finger navigation starts when
// the window system offers touch (the on-screen program registers it).
#include "app/missing_services.h"
#include "document/multi_touch.h"

#include <cstdio>

void Zantiq::Orvella::App::IStartupSubsystems::initInputDevices() {
    using Zantiq::Orvella::Document::MultiTouch::MFTHelper;
    using Zantiq::Orvella::Document::MultiTouch::TouchFramework;
    // Display tablets are read inside the document windows' frames.
    if (!MFTHelper::Instance().Init(true) && TouchFramework::get().present())
        std::fprintf(stderr, "orvella: touch input did not start (status %d)\n", MFTHelper::Instance().status());
}
