// The displays attached to the machine: each one's usable area in top-left
// screen coordinates, its resolution and its system id. Window placement,
// colour management and the user-interface framework ask it which display
// holds a rectangle and how large that display is. The list is built on first
// use and rebuilt at start-up and when a display's mode changes.
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/ui/ui_geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace Zantiq::Orvella::App {

// The displays as the user-interface framework sees them.
class IMonitors {
public:
    virtual ~IMonitors() = default;
    virtual unsigned getNumber() const = 0;
    virtual unsigned getPrimary() const = 0;
    virtual Platform::Rect getScreenRect(unsigned index) const = 0;
    virtual Platform::Rect fitChildToParentScreen(const Platform::Rect& parent, const Platform::Rect& child) const = 0;
    virtual float scale(float value) const = 0;
    virtual float unscale(float value) const = 0;
    virtual ::Rect scale(const ::Rect& rect) const = 0;
    virtual ::Rect unscale(const ::Rect& rect) const = 0;
    virtual bool isHighDPI() const = 0;
};

} // namespace Zantiq::Orvella::App

namespace Zantiq::Orvella::App {

// One screen as the window system reports it, in top-left coordinates.
struct ScreenInfo {
    double x = 0, y = 0, width = 0, height = 0;             // full frame
    double visibleX = 0, visibleY = 0, visibleWidth = 0, visibleHeight = 0; // without panels
    double widthMm = 0, heightMm = 0;                       // physical size, 0 when unknown
    std::optional<uint32_t> id;                             // the system's display id
};

// Where the list comes from: the window system once it runs. Without one
// installed (headless), one 1024 x 768 screen of 96 dpi.
using ScreenSource = std::function<std::vector<ScreenInfo>()>;
void SetScreenSource(ScreenSource source);

struct MonitorProperties {
    ::Rect area{};
    float dpi = 0;
    uint32_t displayId = 0xFFFFFFFFu;
};

class Monitors final : public App::IMonitors {
public:
    static Monitors* instance();
    static void finalize();

    // Empties the list and builds it again from the screen source.
    void recalculate();

    unsigned getNumber() const override { return unsigned(mDisplays.size()); }
    unsigned getPrimary() const override { return unsigned(mPrimary); }
    // The area of display index, which must be below getNumber().
    ::Rect getRect(unsigned index) const;
    Platform::Rect getScreenRect(unsigned index) const override;
    // 0 for an index without an entry.
    uint32_t getOSMonitorId(unsigned index) const;
    // -1 for an index without an entry.
    float getDPI(int index) const;
    // The interface's base unit: 0.8 of the menu bar's height, kept once known.
    float getBaseUnit() const;
    // The display that shares the largest area with r; the earlier one wins
    // ties and display 0 answers when r touches none.
    unsigned findBestMonitorIndex(const ::Rect& r) const;
    ::Rect findBestMonitor(const ::Rect& r) const;
    // Moves r onto screen (or the best display for r) without resizing it; a
    // rectangle larger than the screen ends on its right and bottom edges.
    // True when it moved.
    bool fitRectToScreen(::Rect& r, const ::Rect* screen) const;
    Platform::Rect fitChildToParentScreen(const Platform::Rect& parent, const Platform::Rect& child) const override;
    // The display of the current document window, or display 0's.
    ::Rect getActive() const;

    float scale(float value) const override { return value; }
    float unscale(float value) const override { return value; }
    ::Rect scale(const ::Rect& rect) const override { return rect; }
    ::Rect unscale(const ::Rect& rect) const override { return rect; }
    bool isHighDPI() const override { return false; }

    // The full frame of the first screen.
    const ::Rect& mainScreenRect() const { return mMainScreen; }

private:
    Monitors() = default;

    std::map<unsigned, MonitorProperties> mDisplays;
    ::Rect mMainScreen{};
    std::size_t mPrimary = 0;
    mutable float mBaseUnit = 0;
};

} // namespace Zantiq::Orvella::App
