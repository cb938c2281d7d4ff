// Changing the current brush's size, opacity, squeeze or angle by dragging on
// the canvas: while the drag lasts a ghost of the dab with the provisional
// values and a readout follow the pointer; when the pen lifts the values are
// applied to the brush and recorded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "document/doc_event.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {
class IChosenBrush;
}

namespace Zantiq::Orvella::Document {

class EditArea;
class COverlayBrushGhost;
class AdjustmentHUD;

// What the adjustment asks of the program: the modifier keys, the user's
// abort, the tablet spooler's stroke, the clock, cursors and the brush
// parameter setters. Headless: no keys, no stroke, parameters written straight
// into the brush the adjustment was handed.
// Waiting for: the edit area's brush-size gesture.
class IAdjustmentHost {
public:
    virtual ~IAdjustmentHost() = default;
    virtual uint32_t modifiers() { return 0; }
    virtual bool testAbort() { return false; }
    virtual void startStroke(Point /*globalPoint*/, double /*when*/) {}
    virtual bool strokeInProgress() { return false; }
    // The next drag position in 16.16 window coordinates; false when none waits.
    virtual bool nextDrag(int32_t& /*x*/, int32_t& /*y*/) { return false; }
    virtual uint64_t milliseconds();
    virtual void setCursor(int /*id*/) {}
    virtual float maxBrushRadius();
    // Applies a brush parameter (16.16 value) to `brush` and records the change.
    virtual void setBrushParameter(Brush::IChosenBrush& brush, int parameter, int32_t value);
    virtual void rebuildDab() {}
    // The dab fill colour shown during the adjustment, 0xTTRRGGBB.
    virtual uint32_t hudColor() { return 0xff14ec23u; }
    virtual void yield() {}
};
using AdjustmentHost = Registered<IAdjustmentHost>;

// Brush parameter numbers of the recorded changes.
enum : int {
    kParamOpacity = 2,
    kParamBaseAngle = 28,
    kParamThinness = 31,
    kParamMaxRadius = 105,
};

struct AdjustPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const AdjustPoint&) const = default;
};

class BrushAdjustment {
public:
    enum Mode : signed char { kSize = 0, kOpacity = 1, kSqueeze = 2, kAngle = 3 };

    struct AdjustmentModeValues {
        float value = 0.0f;
        std::wstring label;
        std::wstring units;
        float minimum = 0.0f;
        float maximum = 1.0f;
        char kind = 0; // 0 a fraction in percent, 1 a size as is, 2 an angle in degrees
    };

    static constexpr uint32_t kHUDDark = 0x37333333u;  // 51, 51, 51, alpha 200
    static constexpr uint32_t kHUDLight = 0x37e1e1e1u; // 225, 225, 225, alpha 200

    // Armed by a menu command or the Command+Option press; cursor tracking
    // of the brush tool stands still while it is set.
    static inline bool mInAdjustmentMode = false;
    // The mode the next adjustment starts in.
    static inline signed char mAdjustmentMode = kSize;
    static void arm(signed char startMode) {
        mInAdjustmentMode = true;
        mAdjustmentMode = startMode;
    }

    // The adjustment starts from `brush`, the chosen brush it is handed, and
    // changes it.
    BrushAdjustment(Brush::IChosenBrush& brush, bool simplified);
    virtual ~BrushAdjustment();
    BrushAdjustment(const BrushAdjustment&) = delete;
    BrushAdjustment& operator=(const BrushAdjustment&) = delete;

    // While Command and Option are held over the canvas: the area's own ghost
    // hides and the adjustment cursor shows.
    bool trackCursor(EditArea& area);
    bool mouseDown(EditArea& area, const DocEvent& event);
    AdjustmentModeValues getAdjustments() const;

    float getRadius() const;
    float getOpacity() const;
    float getSqueeze() const;
    float getAngle() const;
    float getLinearValue() const;
    float getLinearValue(float v) const;
    double getRadialValue() const;

    void setInitialPosition(const AdjustPoint& p) { initialPosition = p; }
    void setCurrentPosition(const AdjustPoint& p) { currentPosition = p; }
    void setWindowPosition(const float& x, const float& y) {
        windowPosition = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    }
    void setMode(signed char m) { mode = m; }
    void setPixelScale(float s) { pixelScale = s; }
    void setStartRadius(float r) { startRadius = r; }

    // One pass of the modifier handling; true when the mode changed.
    bool setAdjustmentMode();
    void recordAdjustments();
    void updateGhost(EditArea* area);
    void updateHUDWindow(EditArea& area);
    void releaseHUDWindow();

    signed char getMode() const { return mode; }
    bool isSimplified() const { return simplified; }
    AdjustPoint getInitialPosition() const { return initialPosition; }
    AdjustPoint getCurrentPosition() const { return currentPosition; }
    AdjustPoint getWindowPosition() const { return windowPosition; }
    float getStartRadius() const { return startRadius; }
    COverlayBrushGhost* getGhost() const { return ghost.get(); }
    AdjustmentHUD* getHUD() const { return hud.get(); }

private:
    void createGhost(EditArea* area);

    AdjustPoint initialPosition;
    AdjustPoint currentPosition;
    AdjustPoint windowPosition;
    float pixelScale = 1.0f;
    signed char mode = kSize;
    std::unique_ptr<AdjustmentHUD> hud;
    std::unique_ptr<COverlayBrushGhost> ghost;
    uint64_t lastUpdate = 0;
    bool cycleArmed = false;
    bool cycleForward = false;
    bool cycleBackward = false;
    float startRadius = 0.0f;
    Brush::IChosenBrush& brush;
    bool simplified;
};

} // namespace Zantiq::Orvella::Document
