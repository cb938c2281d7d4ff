// The base of the tools that can grab the selected layers: a press on one of
// the eight handles of a selected shape, text or reference layer scales,
// rotates (command, corner) or skews (command, side) it; a press elsewhere
// moves the selected layers; shift and option pick a colour instead.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"
#include "tools/tool.h"

namespace Zantiq::Orvella::Tools {

// Phase of a layer, shape or text transform: 0 down, 1 move, 2 up.
using ReplacementMouseEvent = int;

// The layer operations the adjusters drive, supplied by the layers, shapes
// and text code; headless there are no layers and nothing is hit.
class ILayerHandles {
public:
    virtual ~ILayerHandles() = default;
    // The handle (0 to 7) of a selected layer under the event, if any.
    virtual bool HitHandle(const DocEvent&, short& /*handle*/) { return false; }
    // 0 a reference layer, 1 shapes (a shape layer or a group of shapes), 2 text.
    virtual int CurrentLayerClass() { return 0; }
    // Moves the selected layers (phase 0, 1, 2).
    virtual void HandleDrag(const DocEvent&, ReplacementMouseEvent) {}
    // The transform of `mode` (2 to 10) with its phase and handle.
    virtual void Transform(int /*mode*/, const DocEvent&, ReplacementMouseEvent, short /*handle*/) {}
    // The handles' window rectangle as the transform of `mode` now stands.
    virtual Neutral::CNRect HandlesRect(EditArea*, int /*mode*/) { return Neutral::CNRect::ZeroRect; }
    virtual void InvalidateOverlay(EditArea*, const Neutral::CNRect&) {}
    // The edit area's 16.16 zoom.
    virtual int32_t Zoom(EditArea*) { return 0x10000; }
};
using LayerHandles = Registered<ILayerHandles>;

class CBaseAdjusterTool : public CTool {
public:
    enum AdjustMode : uint8_t {
        kIdle = 0,
        kMoveLayers = 1,
        kScaleShapes = 2,
        kRotateShapes = 3,
        kSkewShapes = 4,
        kScaleText = 5,
        kRotateText = 6,
        kSkewText = 7,
        kScaleLayer = 8,
        kRotateLayer = 9,
        kSkewLayer = 10,
    };

    void AdjustLayerDown(const DocEvent& event);
    void AdjustLayerMove(const DocEvent& event);
    void AdjustLayerUp(const DocEvent& event);
    void floater_handles_proc_down(const DocEvent& event);
    void floater_handles_proc_move(const DocEvent& event) { handlesPhase(event, 1); }
    void floater_handles_proc_up(const DocEvent& event);
    // The overlay to invalidate: the current one grown by max(2, 2 x zoom)
    // united with the previous one.
    Neutral::CNRect UpdatedInvalidationRect(EditArea* area) const;

    bool handlesShown = false;
    Neutral::CNRect previousOverlay = Neutral::CNRect::ZeroRect;
    Neutral::CNRect currentOverlay = Neutral::CNRect::ZeroRect;
    uint8_t adjustMode = kIdle;
    short handleIndex = 0;

private:
    void handlesPhase(const DocEvent& event, ReplacementMouseEvent phase);
};

} // namespace Zantiq::Orvella::Tools
