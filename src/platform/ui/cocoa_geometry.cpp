// The y-flipping conversions between the program's and the window system's
// geometry, the screen list they measure against, and the screen choice of
// ZantiqPointFromNSPoint.
#include "platform/ui/cocoa_geometry.h"

#include <cmath>

#include "platform/core/float_to_int.h"

namespace Zantiq::Orvella::Platform {

namespace {

// The list is built on first use, so code running during static initialisation can already ask for
// it. Nothing here locks it, so calls that read and replace it must not overlap.
std::vector<NSScreen>& ScreenList() {
    static std::vector<NSScreen> screens;
    return screens;
}

// Mirrors y about the given height: with height 900, y 100 becomes 800, and the same sum turns 800
// back into 100. x passes through unchanged.
NSPoint FlipPoint(int x, int y, CGFloat height) {
    return NSPoint{double(x), height - double(y)};
}

// The subtraction is done in floating point and only its result is converted, so a fractional
// height or y counts in full before the fraction is dropped.
Platform::Point FlipNSPoint(NSPoint p, CGFloat height) {
    return Platform::Point{TruncateToInt32(p.x), TruncateToInt32(height - p.y)};
}

// A rectangle's origin moves to its opposite horizontal edge when y flips, so its own height comes
// off too. With reference 900, y 100 and height 50, the origin lands at 750, and the top edge at
// 800 matches what FlipPoint gives for y 100.
NSRect FlipRect(int x, int y, int width, int height, CGFloat reference) {
    return NSRect{NSPoint{double(x), reference - double(height) - double(y)},
                  NSSize{double(width), double(height)}};
}

Platform::Rect FlipNSRect(NSRect r, CGFloat reference) {
    return Platform::Rect{TruncateToInt32(r.origin.x),
                         TruncateToInt32(reference - r.size.height - r.origin.y),
                         TruncateToInt32(r.size.width), TruncateToInt32(r.size.height)};
}

} // namespace

// The class behind referenceHeight decides what y is measured against: a view its frame, a screen
// its visible frame, a window the visible frame of its screen. When it answers false the result is
// the zero point, not a flip about height 0.
NSPoint ZantiqOrvellaGeometry::translatedPointWithXY(int x, int y) const {
    CGFloat height = 0;
    return referenceHeight(height) ? FlipPoint(x, y, height) : NSPoint{0, 0};
}

Platform::Point ZantiqOrvellaGeometry::translatedPoint(NSPoint p) const {
    CGFloat height = 0;
    return referenceHeight(height) ? FlipNSPoint(p, height) : Platform::Point{};
}

NSRect ZantiqOrvellaGeometry::translatedRectWithXYWidthHeight(int x, int y, int width,
                                                              int height) const {
    CGFloat reference = 0;
    return referenceHeight(reference) ? FlipRect(x, y, width, height, reference) : NSRect{};
}

Platform::Rect ZantiqOrvellaGeometry::translatedRect(NSRect r) const {
    CGFloat reference = 0;
    return referenceHeight(reference) ? FlipNSRect(r, reference) : Platform::Rect{};
}

NSRect ZantiqOrvellaGeometry::translatedRectFromZantiqRect(const Platform::Rect& r) const {
    return translatedRectWithXYWidthHeight(r.x, r.y, r.width, r.height);
}

const std::vector<NSScreen>& NSScreen::screens() {
    return ScreenList();
}

// Replacing the list destroys the old elements, so pointers from firstScreen and references into
// screens() must not be kept across this call.
void NSScreen::setScreens(std::vector<NSScreen> screens) {
    ScreenList() = std::move(screens);
}

const NSScreen* NSScreen::firstScreen() {
    const std::vector<NSScreen>& list = ScreenList();
    return list.empty() ? nullptr : &list.front();
}

bool NSScreen::referenceHeight(CGFloat& height) const {
    height = visibleFrame.size.height;
    return true;
}

// Measures from the visible frame's top edge, origin included, whereas referenceHeight takes the
// height alone. For a visible frame at y 80 with height 800, this flips about 880 and the other
// about 800.
Platform::Point NSScreen::translatedPointRelativeToFrame(NSPoint p) const {
    return FlipNSPoint(p, visibleFrame.origin.y + visibleFrame.size.height);
}

// Uses the first screen's full frame, not the visible one, and nothing of the screen it is called
// on. With an empty list the height is 0, so y is just negated.
NSPoint NSScreen::translatedPointRelativeToPrimaryScreenWithXY(double x, double y) const {
    const NSScreen* primary = firstScreen();
    CGFloat height = primary != nullptr ? primary->frame.size.height : 0;
    return NSPoint{std::round(x), std::round(height - y)};
}

bool NSView::referenceHeight(CGFloat& height) const {
    height = frame.size.height;
    return true;
}

// Null comes back only when the window has no screen and the list is empty; callers must test for
// that.
const NSScreen* NSWindow::_screen_safe() const {
    return screen != nullptr ? screen : NSScreen::firstScreen();
}

bool NSWindow::referenceHeight(CGFloat& height) const {
    const NSScreen* target = _screen_safe();
    if (target == nullptr) return false;
    height = target->visibleFrame.size.height;
    return true;
}

Platform::Point NSWindow::translatedPointRelativeToFrame(NSPoint p) const {
    const NSScreen* target = _screen_safe();
    return target != nullptr ? target->translatedPointRelativeToFrame(p) : Platform::Point{};
}

} // namespace Zantiq::Orvella::Platform

using namespace Zantiq::Orvella;
using Platform::NSScreen;

NSPoint ZantiqMakeNSPoint(int x, int y, CGRect frame) {
    return Platform::FlipPoint(x, y, frame.size.height);
}

Platform::Point ZantiqPointFromNSPoint(CGPoint p, CGRect frame) {
    return Platform::FlipNSPoint(p, frame.size.height);
}

NSRect ZantiqMakeNSRect(int x, int y, int width, int height, CGRect frame) {
    return Platform::FlipRect(x, y, width, height, frame.size.height);
}

Platform::Rect ZantiqRectFromNSRect(CGRect r, CGRect frame) {
    return Platform::FlipNSRect(r, frame.size.height);
}

namespace {

// The object itself when it answers the conversions, else the first screen.
const Platform::ZantiqOrvellaGeometry* Receiver(const Platform::NSObject* object) {
    // The cast gives null for a null object as well as for one of another class, so both fall back
    // to the first screen. The result is still null when there are no screens.
    if (const auto* converter = dynamic_cast<const Platform::ZantiqOrvellaGeometry*>(object))
        return converter;
    return NSScreen::firstScreen();
}

// True when p lies inside r (its size made non-negative) or on its minimum x
// or y edge, as the window system tests points.
bool ContainsPoint(CGRect r, CGPoint p) {
    r = CGRectStandardize(r);
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

} // namespace

NSPoint ZantiqMakeNSPoint(int x, int y, const Platform::NSObject* object) {
    const Platform::ZantiqOrvellaGeometry* receiver = Receiver(object);
    return receiver != nullptr ? receiver->translatedPointWithXY(x, y) : NSPoint{0, 0};
}

NSRect ZantiqMakeNSRect(int x, int y, int width, int height, const Platform::NSObject* object) {
    const Platform::ZantiqOrvellaGeometry* receiver = Receiver(object);
    return receiver != nullptr ? receiver->translatedRectWithXYWidthHeight(x, y, width, height)
                               : NSRect{};
}

Platform::Point ZantiqPointFromNSPoint(CGPoint p) {
    CGFloat height = 0;
    for (const NSScreen& screen : NSScreen::screens()) {
        const NSRect& visible = screen.visibleFrame;
        // The test rectangle's height is the visible top, not the height.
        CGRect test = CGRectMake(visible.origin.x, visible.origin.y, visible.size.width,
                                 visible.origin.y + visible.size.height);
        // The first match in list order wins, which matters because the taller test rectangles can
        // overlap. For a visible frame at y 80 with height 800, the test reaches up to 960 while
        // the flip uses 880, so a point at y 900 matches and comes out at -20.
        if (ContainsPoint(test, p)) {
            height = visible.origin.y + visible.size.height;
            break;
        }
    }
    // A point on no screen is flipped about height 0, which negates its y.
    return Platform::FlipNSPoint(p, height);
}
