// Conversions between the program's integer geometry (origin top-left, y down)
// and the window system's floating-point geometry (origin bottom-left, y up).
// Screens, views and windows are plain frames here; each conversion flips y
// within the height of its reference frame. Towards integers, values truncate
// towards zero unless rounding is said.
#pragma once

#include <vector>

#include "platform/linux/lnx_quartz.h"
#include "platform/ui/ui_geometry.h"

// The window system's names for its geometry (origin bottom-left, y up).
typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;

inline NSPoint NSMakePoint(CGFloat x, CGFloat y) {
    return NSPoint{x, y};
}
inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return NSRect{NSPoint{x, y}, NSSize{width, height}};
}

namespace Zantiq::Orvella::Platform {

// Any object of the window system.
class NSObject {
public:
    virtual ~NSObject() = default;
};

// The geometry conversions shared by screens, views and windows.
class ZantiqOrvellaGeometry : public NSObject {
public:
    // (x, H - y).
    NSPoint translatedPointWithXY(int x, int y) const;
    // (trunc x, trunc(H - y)).
    Platform::Point translatedPoint(NSPoint p) const;
    // Origin (x, H - height - y), the same size.
    NSRect translatedRectWithXYWidthHeight(int x, int y, int width, int height) const;
    // (trunc x, trunc(H - height - y), trunc width, trunc height).
    Platform::Rect translatedRect(NSRect r) const;
    // As translatedRectWithXYWidthHeight.
    NSRect translatedRectFromZantiqRect(const Platform::Rect& r) const;

protected:
    // The reference height H; false when there is nothing to measure against,
    // which makes every conversion answer zero.
    virtual bool referenceHeight(CGFloat& height) const = 0;
};

class NSScreen : public ZantiqOrvellaGeometry {
public:
    NSScreen() = default;
    NSScreen(NSRect full, NSRect visible) : frame(full), visibleFrame(visible) {}

    // The system's screens in its order, the primary screen first. The shell
    // sets them from the monitors it finds; headless there are none. Setting
    // them invalidates pointers to the screens set before.
    static const std::vector<NSScreen>& screens();
    static void setScreens(std::vector<NSScreen> screens);
    // The first screen, null when there are none.
    static const NSScreen* firstScreen();

    // (trunc x, trunc(visible origin y + visible height - y)).
    Platform::Point translatedPointRelativeToFrame(NSPoint p) const;
    // (x, H - y) with H the first screen's full height (0 without screens),
    // each coordinate rounded half away from zero, whatever the receiver.
    NSPoint translatedPointRelativeToPrimaryScreenWithXY(double x, double y) const;

    NSRect frame{};
    NSRect visibleFrame{};

protected:
    // The height of the visible frame.
    bool referenceHeight(CGFloat& height) const override;
};

class NSView : public ZantiqOrvellaGeometry {
public:
    NSView() = default;
    explicit NSView(NSRect viewFrame) : frame(viewFrame) {}

    NSRect frame{};

protected:
    // The height of the view's frame.
    bool referenceHeight(CGFloat& height) const override;
};

// A window converts through its screen: the one it is on, else the first.
class NSWindow : public ZantiqOrvellaGeometry {
public:
    NSWindow() = default;
    explicit NSWindow(const NSScreen* onScreen) : screen(onScreen) {}

    // The window's screen, or the first screen when it has none.
    const NSScreen* _screen_safe() const;
    // As the screen's; zero when there is no screen.
    Platform::Point translatedPointRelativeToFrame(NSPoint p) const;

    const NSScreen* screen = nullptr;

protected:
    bool referenceHeight(CGFloat& height) const override;
};

} // namespace Zantiq::Orvella::Platform

// Conversions within an explicit reference frame (H = the frame's height).
NSPoint ZantiqMakeNSPoint(int x, int y, CGRect frame);
Zantiq::Orvella::Platform::Point ZantiqPointFromNSPoint(CGPoint p, CGRect frame);
NSRect ZantiqMakeNSRect(int x, int y, int width, int height, CGRect frame);
Zantiq::Orvella::Platform::Rect ZantiqRectFromNSRect(CGRect r, CGRect frame);

// Conversions through an object: a screen, view or window converts itself;
// any other object (or null) goes through the first screen, and with no
// screen the answer is zero.
NSPoint ZantiqMakeNSPoint(int x, int y, const Zantiq::Orvella::Platform::NSObject* object);
NSRect ZantiqMakeNSRect(int x, int y, int width, int height,
                        const Zantiq::Orvella::Platform::NSObject* object);

// A point of the system's screen space to the program's global space: H is
// the visible top (origin y + height) of the first screen whose test rectangle
// (visible x, y, width and a height of origin y + height) holds p, else 0.
Zantiq::Orvella::Platform::Point ZantiqPointFromNSPoint(CGPoint p);
