#include "app/app_services_impl.h"

#include "app/feature.h"
#include "app/missing_services.h"
#include "app/monitors.h"
#include "platform/ui/ui_geometry.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace Zantiq::Orvella::App {

AppServicesImpl* AppServicesImpl::instance() {
    static AppServicesImpl* const services = new AppServicesImpl;
    return services;
}

void InstallAppServices() {
    Framework::RegisterAppServices(AppServicesImpl::instance());
}

::Rect AppServicesImpl::getMainMonitorRect(bool cached) {
    Monitors* monitors = Monitors::instance();
    return cached ? monitors->mainScreenRect() : monitors->getRect(monitors->getPrimary());
}

float AppServicesImpl::getDPI(int index) {
    return Monitors::instance()->getDPI(index);
}

float AppServicesImpl::getBaseUnit() {
    return Monitors::instance()->getBaseUnit();
}

void AppServicesImpl::adjustRectForScrollBars(Utility::Rect& rect) const {
    if (!Missing<IDisplays>().showScrollbars()) return;
    rect.width = int32_t(float(rect.width) - float(kScrollBarWidth));
    rect.height = int32_t(float(rect.height) - float(kScrollBarWidth));
}

bool AppServicesImpl::memoryPrepare(unsigned long bytes) {
    ITileManager* manager = IRIP::GetTileManager();
    return manager != nullptr && manager->memory_prep(bytes);
}

bool AppServicesImpl::FeatureEnabled(const std::string& name) {
    return Feature::Enabled(name);
}

} // namespace Zantiq::Orvella::App
