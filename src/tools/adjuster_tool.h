// The base of the tools that can grab the selected layers: a press on one of
// the eight handles of a selected shape, text or reference layer scales,
// rotates (command, corner) or skews (command, side) it; a press elsewhere
// moves the selected layers; shift and option pick a colour instead.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/registered.h"
#include "tools/tool.h"

namespace Zantiq::Orvella::Tools {

// Phase of a layer, shape or text transform: 0 down, 1 move, 2 up.
using ReplacementMouseEvent = int;

// A layer as the selection indicators see it, with the corners of what they
// frame in window coordinates (the layers, shape and text code computes
// them: a text's display bounds with its shadow, a reference layer's
// referred picture through its transform, else the layer's bounds).
struct indicator_layer {
    enum Kind { kPixel, kGroup, kShapes, kText, kReference } kind = kPixel;
    bool open = false; // a group shown open: its members are drawn, not itself
    bool selected = false;
    bool hidden = false;
    Neutral::CNPoint topLeft{0, 0}, topRight{0, 0}, bottomLeft{0, 0}, bottomRight{0, 0};
    std::vector<indicator_layer> members; // a group's or pixel layer's own layers
};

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
    // Draws the handles of the transform of `mode` (3, 4 the shapes' rotate
    // and skew; 5 to 10 text and reference layers) as it now stands.
    virtual void DrawTransformedHandles(Document::IOverlayContext&, EditArea*, int /*mode*/) {}
    // The canvas's layers, top level first, for the selection indicators.
    virtual std::vector<indicator_layer> IndicatorLayers(EditArea*) { return {}; }
    // How many layers of the canvas are selected.
    virtual int SelectedLayerCount(EditArea*) { return 0; }
    // The options that show the marquee of selected shapes and of other items.
    virtual bool DisplayShapeMarquee() { return true; }
    virtual bool DisplayItemMarquee() { return true; }
    // The layer tools' cursor for the event (the command key loads the
    // selected shape's attributes into the property bar).
    virtual void SetFloaterCursorAndPalettes(const DocEvent&) {}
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

    // While handles are shown: the transformed handles of a transform under
    // way, else the selection indicators; the overlay rectangles roll over.
    void DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) override;
    // The indicators of the selected layers of `layers`, recursively.
    static void display_floater_selection_indicators(Document::IOverlayContext& ctx, EditArea* area,
                                                     const std::vector<indicator_layer>& layers);
    // A 7 x 7 handle around (h, v), filled with the brush and framed by the pen.
    static void display_handle(Document::IOverlayContext& ctx, short h, short v);
    // A corner mark at each corner of a rectangle.
    static void display_boundingbox(Document::IOverlayContext& ctx, Neutral::CNPoint topLeft,
                                    Neutral::CNPoint topRight, Neutral::CNPoint bottomLeft,
                                    Neutral::CNPoint bottomRight);
    // An L-shaped bracket at `corner` (arms 16 long, 3 thick) along its two
    // edges; nothing when either edge is shorter than 32.
    static void DrawCornerHandles(Document::IOverlayContext& ctx, Neutral::CNPoint previous,
                                  Neutral::CNPoint corner, Neutral::CNPoint next);
    // A bar 32 long and 3 thick centred on the side a-b; nothing when the
    // side is shorter than 64.
    static void DrawRectHandles(Document::IOverlayContext& ctx, Neutral::CNPoint a, Neutral::CNPoint b);

    bool handlesShown = false;
    Neutral::CNRect previousOverlay = Neutral::CNRect::ZeroRect;
    Neutral::CNRect currentOverlay = Neutral::CNRect::ZeroRect;
    uint8_t adjustMode = kIdle;
    short handleIndex = 0;
    // The handles' rectangle at the release of a handle drag, redrawn once
    // the tool shows its idle indicators.
    Neutral::CNRect releasedOverlay = Neutral::CNRect::ZeroRect;
    EditArea* releasedArea = nullptr;
    void RedrawReleasedHandles();

private:
    static float OverlayMargin(EditArea* area);
    void handlesPhase(const DocEvent& event, ReplacementMouseEvent phase);
};

// The layer adjuster (tool 2): it shows the selected layers' indicators
// from the start; every press grabs the selected layers (or a handle of
// one), and the indicators hide while the layers are moved.
class CFloaterAdjusterTool : public CBaseAdjusterTool {
public:
    CFloaterAdjusterTool() { handlesShown = true; }
    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override { TrackFloaterAdjuster(event); }
};

// The path adjuster (tool 10): presses on path selections are taken by the
// path-selection replacement; with the command key held away from their hot
// spots it works as the layer adjuster for that press.
class CPathAdjusterTool : public CBaseAdjusterTool {
public:
    ReplacementTool CheckToolReplacement(const DocEvent& event) override;
    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
    // A pixel selection with no path selections becomes one to adjust.
    void BeginTool(short previousTool) override;
    void EndTool(short) override {}

    // Command, command and shift, or command and option held, with the
    // point on no hot spot of the selected path selections.
    static bool AdjustsLayers(const DocEvent& event);
};

} // namespace Zantiq::Orvella::Tools
