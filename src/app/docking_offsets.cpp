#include "app/docking_offsets.h"

#include "app/monitors.h"
#include "app/shell_parts.h"
#include "app/ux_bridge.h"

namespace Zantiq::Orvella::App {

namespace {
constexpr int32_t kTopMargin = 10;
constexpr int32_t kLeftMargin = 40;
// The offsets measured last, kept by the shell's parts.
DockingOffsets& measuredDockingOffsets() { return TheShellParts().held<DockingOffsets>(); }

} // namespace

const DockingOffsets& docking_offsets() { return measuredDockingOffsets(); }

void adjust_docking_windows(bool) {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    if (UXBridge::sInstance != nullptr)
        Gantry<Framework::IItemFactory>()->dockedInsets(&top, &left, &bottom, &right);
    measuredDockingOffsets() = DockingOffsets{left + kLeftMargin, right, top + kTopMargin, bottom};
}

void trim_framework_palettes(::Rect& rect) {
    const DockingOffsets& offsets = measuredDockingOffsets();
    rect.left = int16_t(rect.left + int16_t(offsets.left));
    rect.right = int16_t(rect.right - int16_t(offsets.right));
    rect.top = int16_t(rect.top + int16_t(offsets.top));
    rect.bottom = int16_t(rect.bottom - int16_t(offsets.bottom));
}

::Rect GetMaxEditWindowRect() {
    const ::Rect active = Monitors::instance()->getActive();
    // Without a measured monitor, the size a window starts from.
    const ::Rect screen = active.right - active.left > 0 && active.bottom - active.top > 0
                              ? active
                              : ::Rect{0, 0, 1080, 1920};
    ::Rect r = screen;
    trim_framework_palettes(r);
    // Palettes that leave too little room are not kept clear of: the window
    // would have no size to zoom into.
    constexpr int kLeast = 100;
    if (r.right - r.left < kLeast || r.bottom - r.top < kLeast) return screen;
    return r;
}

} // namespace Zantiq::Orvella::App
