/*
 * Keeps a numbered list of displays and answers geometry questions from it. The list is filled
 * from the installed screen source, or from one built-in screen, when instance() first creates it
 * and again at each recalculate(). Queries then work on these stored 16-bit rectangles: a
 * rectangle is matched to the display it overlaps most, and can be shifted to lie on it. The
 * source and the list live in the shell's parts, so finalize() drops the list but keeps the
 * source.
 */
#include "app/monitors.h"

#include "app/missing_services.h"
#include "app/shell_parts.h"
#include "platform/classic/quickdraw.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Zantiq::Orvella::App {
namespace {

// The display list and where it reads the screens, kept by the shell's
// parts; the list is made when first asked for.
struct DisplayListParts {
    ScreenSource source;
    std::unique_ptr<Monitors> monitors;
};

DisplayListParts& displayList() { return TheShellParts().held<DisplayListParts>(); }

ScreenSource& screenSource() { return displayList().source; }

std::vector<ScreenInfo> headlessScreens() {
    ScreenInfo screen;
    screen.width = screen.visibleWidth = 1024;
    screen.height = screen.visibleHeight = 768;
    // 96 dots per inch.
    screen.widthMm = 1024 * 25.4 / 96;
    // Pixels times 25.4 / 96 gives millimetres, which recalculate turns back into 96 dpi.
    screen.heightMm = 768 * 25.4 / 96;
    screen.id = 1;
    return {screen};
}

// Edges truncated toward zero, as the system's frames are.
::Rect rectOf(double x, double y, double width, double height) {
    // The far edges are truncated after adding, not the size: x 10.6 and width 100.6 give left 10
    // and right 111, a width of 101.
    return ::Rect{int16_t(y), int16_t(x), int16_t(y + height), int16_t(x + width)};
}

::Rect toMac(const Platform::Rect& r) {
    return ::Rect{int16_t(r.y), int16_t(r.x), int16_t(r.y + r.height), int16_t(r.x + r.width)};
}

Platform::Rect fromMac(const ::Rect& r) {
    Platform::Rect out;
    out.x = r.left;
    out.y = r.top;
    out.width = r.right - r.left;
    out.height = r.bottom - r.top;
    return out;
}

} // namespace

// Only stores the source. A list that already exists keeps its old displays until recalculate()
// runs.
void SetScreenSource(ScreenSource source) {
    screenSource() = std::move(source);
}

// The pointer is good until finalize(); a later call builds a fresh list, so callers should not
// keep it across that.
Monitors* Monitors::instance() {
    std::unique_ptr<Monitors>& monitors = displayList().monitors;
    if (monitors == nullptr) {
        // The constructor is private, so std::make_unique could not call it.
        monitors.reset(new Monitors);
        monitors->recalculate();
    }
    return monitors.get();
}

void Monitors::finalize() { displayList().monitors.reset(); }

void Monitors::recalculate() {
    mDisplays.clear();
    const std::vector<ScreenInfo> screens = screenSource() ? screenSource()() : headlessScreens();
    // With no screens the list stays empty, while the main screen rectangle keeps its previous
    // value.
    if (screens.empty()) return;
    const ScreenInfo& first = screens.front();
    mMainScreen = rectOf(first.x, first.y, first.width, first.height);
    mPrimary = 0;
    for (const ScreenInfo& screen : screens) {
        MonitorProperties properties;
        // Window placement uses the visible part without panels, whereas mMainScreen above takes
        // the full frame.
        properties.area = rectOf(screen.visibleX, screen.visibleY, screen.visibleWidth, screen.visibleHeight);
        properties.displayId = screen.id.value_or(0xFFFFFFFFu);
        // The larger of the two densities; a screen of unknown physical size
        // reports none.
        float dpi = 0;
        // For example, 1920 pixels over 508 mm is 96 dpi; if the height gives 108, then 108 is
        // kept.
        if (screen.widthMm > 0) dpi = std::max(dpi, float(screen.width / screen.widthMm * 25.4));
        if (screen.heightMm > 0) dpi = std::max(dpi, float(screen.height / screen.heightMm * 25.4));
        properties.dpi = dpi;
        // The size before insertion is the key, so keys run from 0 without gaps and any index
        // below getNumber() has an entry.
        const unsigned key = unsigned(mDisplays.size());
        mDisplays[key] = properties;
    }
}

::Rect Monitors::getRect(unsigned index) const {
    const auto found = mDisplays.find(index);
    return found == mDisplays.end() ? ::Rect{} : found->second.area;
}

Platform::Rect Monitors::getScreenRect(unsigned index) const {
    return fromMac(getRect(index));
}

uint32_t Monitors::getOSMonitorId(unsigned index) const {
    if (index >= getNumber()) return 0;
    const auto found = mDisplays.find(index);
    return found == mDisplays.end() ? 0 : found->second.displayId;
}

float Monitors::getDPI(int index) const {
    // The sign is tested before the cast, which would turn -1 into a huge index. A result of 0 is
    // different: the display exists but its physical size is unknown.
    if (index < 0 || unsigned(index) >= getNumber()) return -1.0f;
    const auto found = mDisplays.find(unsigned(index));
    return found == mDisplays.end() ? -1.0f : found->second.dpi;
}

float Monitors::getBaseUnit() const {
    // A 22-pixel menu bar gives 17.6. The value outlives recalculate(), so a later change of the
    // bar's height is not picked up by this object.
    if (mBaseUnit <= 0.001f)
        mBaseUnit = float(double(Registered<IDisplays>::get().menuBarHeight()) * 0.8);
    return mBaseUnit;
}

unsigned Monitors::findBestMonitorIndex(const ::Rect& r) const {
    unsigned best = 0;
    long bestArea = 0;
    for (const auto& [index, properties] : mDisplays) {
        ::Rect common{};
        if (!SectRect(&r, &properties.area, &common)) continue;
        const long area = long(common.right - common.left) * long(common.bottom - common.top);
        // The strict comparison lets the earlier display keep a tie. A rectangle with 124 columns
        // on display 0 and 76 on display 1, 100 high, compares 12400 with 7600 and picks 0.
        if (area > bestArea) {
            bestArea = area;
            best = index;
        }
    }
    return best;
}

::Rect Monitors::findBestMonitor(const ::Rect& r) const {
    return getRect(findBestMonitorIndex(r));
}

bool Monitors::fitRectToScreen(::Rect& r, const ::Rect* screen) const {
    const ::Rect area = screen ? *screen : findBestMonitor(r);
    int dx = 0, dy = 0;
    if (area.left - r.left > 0) dx = area.left - r.left;
    // Tested after the left edge and overrides it. On a screen from 0 to 1024, a rectangle from
    // 1000 to 1200 gets dx -176 and lands on 824 to 1024; one from -10 to 1100 first gets 10, then
    // -76.
    if (area.right - r.right < 0) dx = area.right - r.right;
    if (area.top - r.top > 0) dy = area.top - r.top;
    if (area.bottom - r.bottom < 0) dy = area.bottom - r.bottom;
    r.left = int16_t(r.left + dx);
    r.right = int16_t(r.right + dx);
    r.top = int16_t(r.top + dy);
    r.bottom = int16_t(r.bottom + dy);
    return dx != 0 || dy != 0;
}

Platform::Rect Monitors::fitChildToParentScreen(const Platform::Rect& parent, const Platform::Rect& child) const {
    // The parent alone chooses the screen, so a child lying on another display is brought over to
    // the parent's.
    const ::Rect screen = unscale(findBestMonitor(toMac(parent)));
    ::Rect moved = toMac(child);
    // An unmoved child is returned as it came, spared the truncation to 16-bit coordinates.
    if (!fitRectToScreen(moved, &screen)) return child;
    return fromMac(moved);
}

::Rect Monitors::getActive() const {
    ::Rect frame{};
    if (Registered<IDisplays>::get().frontDocumentWindowFrame(frame)) return findBestMonitor(frame);
    // No display can share more with display 0's area than display 0 itself, so this yields
    // display 0, or an empty rectangle when the list is empty.
    return findBestMonitor(getRect(0));
}

} // namespace Zantiq::Orvella::App
