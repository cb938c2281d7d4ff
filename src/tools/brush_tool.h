// The brush tool: a press checks that the current brush may paint into the
// current layer and starts a stroke; the drag's pen samples are damped,
// interpolated and constrained into stroke points that the draw point
// processor passes to the stroke driver; the release ends the stroke. The
// modifier keys at the press turn it into the dropper or the layer adjuster
// for that press.
#pragma once

#include <cstdint>

#include "platform/core/registered.h"
#include "tools/adjuster_tool.h"
#include "utility/stroke_point.h"

namespace Zantiq::Orvella::Tools {

// A stroke is being tracked, from the press until the release.
extern bool brush_tracking;

// Stop alerts of a refused press.
inline constexpr short kAlertLockedLayer = 606;
inline constexpr short kAlertHiddenMask = 301;
inline constexpr short kAlertNoBrushBuffers = 11;
inline constexpr short kAlertBrushList = 111;
inline constexpr short kAlertIndexNoCloneSource = 30;
inline constexpr short kAlertIndexGroupLayer = 219;
inline constexpr short kAlertNoNewLayer = 590;
// Another brush than liquid ink on a liquid-ink layer left as it is.
inline constexpr short kAlertInkLayerTakesInkBrushes = 627;

// The pen samples of a stroke, in window-relative 16.16 positions. The
// default reads the tablet spooler and, without a tablet, takes one mouse
// sample per event with the mouse pressure.
class IStrokeSamples {
public:
    virtual ~IStrokeSamples() = default;
    // The press reached the stroke: the spooler starts queueing.
    virtual void Press(const DocEvent& event);
    // Called once before the samples of each event are read.
    virtual void BeginBatch(const DocEvent& event);
    virtual bool Next(const DocEvent& event, Utility::BrushSavePnt& sample);
    // The stroke's samples are all read (the pen is up).
    virtual bool Done();
    virtual void Release();

protected:
    bool mouseSampleFresh_ = false;
    // The last tablet sample handed out: a tablet with nothing new buffered
    // answers its last packet again while the pen is down, which is no new
    // sample and ends the event's batch.
    Utility::BrushSavePnt lastTabletSample_{};
    bool haveTabletSample_ = false;
};
using StrokeSamples = Registered<IStrokeSamples>;

// The audio level a stroke point takes (0 to 1), asked with the point's time
// in seconds of the tick clock; -1 while audio expression is off, and
// headless.
class IStrokeAudio {
public:
    virtual ~IStrokeAudio() = default;
    virtual float LevelAt(double /*seconds*/) { return -1.0f; }
};
using StrokeAudio = Registered<IStrokeAudio>;

// Guides that bend the points of a brush stroke onto a line (the perspective
// guides' snapping), registered by the tools that draw them. Headless: no
// guides, every point drawn where it is.
class IStrokeGuides {
public:
    virtual ~IStrokeGuides() = default;
    // Whether strokes are snapped now; a stroke asks once, at its press.
    virtual bool SnappingEnabled() { return false; }
    virtual void StrokeDown(const DocEvent& /*event*/) {}
    // Moves a stroke point (picture 16.16) onto the guide. False while the
    // stroke is held at its start: the point is moved there and a point of
    // the pointer's own is not drawn. Force chooses a line at once.
    virtual bool StrokePoint(int32_t& /*x*/, int32_t& /*y*/, bool /*force*/) { return true; }
    virtual void StrokeUp() {}
    // The rest of the stroke in progress is drawn free.
    virtual void SuspendStroke() {}
};
using StrokeGuides = Registered<IStrokeGuides>;

// What a press needs to know of the layer it would paint: supplied by the
// layers and masks code. Headless: an image layer, locked when there is no
// document or its current layer is locked (IsLayerLocked), no mask.
class IPaintingLayer {
public:
    virtual ~IPaintingLayer() = default;
    virtual bool LayerLocked();
    // 0 image, 1 group, 2 shape, 3 plug-in, 4 watercolour, 5 liquid ink, 6 text.
    virtual int LayerKind() { return 0; }
    // The selected mask entry's kind, -1 without one, and whether it shows.
    virtual int MaskKind() { return -1; }
    virtual bool MaskVisible() { return true; }
    virtual bool HasCloneSource();
    // Readies the current layer for the current watercolour brush (a new
    // watercolour layer above any other kind of layer); false when none
    // could be made. Headless the layer stays as it is.
    virtual bool PrepareWatercolourLayer() { return true; }
    // The same for a liquid-ink brush: a new liquid-ink layer unless the
    // current layer is one.
    virtual bool PrepareLiquidInkLayer() { return true; }
    // Asks whether the current liquid-ink layer is committed to an image
    // layer, so that a brush of another medium can paint on it; true when it
    // was. Headless nothing is asked or committed.
    virtual bool CommitLiquidInkLayer() { return false; }
    // Asks whether the current plug-in layer is committed to an image layer
    // of what it shows, so that the brush can paint on it; true when it was.
    // Headless nothing is asked or committed.
    virtual bool CommitPluginLayer() { return false; }
};
using PaintingLayer = Registered<IPaintingLayer>;

// Settings of the stroke tracking.
struct StrokeTrackingSettings {
    int32_t damping = 0x8000; // 16.16; above 0xFFFF it acts as 0xF800
    bool inbetweens = true;
    int inbetweenCount = 3;
};
StrokeTrackingSettings& stroke_tracking_settings();

class CBrushTool : public CBaseAdjusterTool {
public:
    enum class Mode { Painting, BrushAdjustment, LayerAdjuster, Dropper, CloneSource, CloneDestination };

    ~CBrushTool() override;
    // Gives back the brush category the cloner took.
    void BeginTool(short previousTool) override;
    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    // Shows the brush ghost at the pointer while a press would paint, and
    // hides it otherwise.
    void OnTrackCursor(const DocEvent& event) override;
    void EraseGhost(EditArea* area, bool) override;
    // Option and shift-option show the clone markers for editing.
    void OnKeyDown(const KeyEvent& key) override;
    void OnKeyUp(const KeyEvent& key) override { OnKeyDown(key); }
    // Ending the tool or losing the focus ends the marker editing.
    void EndTool(short nextTool) override;
    void LostFocus(EditArea* area) override;
    bool QueryEndTool() override { return true; }
    void AbortAction() override;
    bool IsBrushingTool() override { return true; }
    bool ToolSupportsMultipleDocumentOverlay() override { return true; }

    Mode ModeFor(uint32_t modifiers) const;
    // Why the last press painted nothing: the stop alert shown, 0 when none.
    short lastRefusal() const { return lastRefusal_; }

    bool track_down(const DocEvent& event);
    void track_move(const DocEvent& event);
    void track_up(const DocEvent& event);

    // Straight-line strokes (segmented_strokes.h).
    bool track_down_segmented(const DocEvent& event);
    void track_move_segmented(const DocEvent& event);
    void track_up_segmented(const DocEvent& event);
    // Enter ends a chain of segments.
    bool OnEnterKey() override;
    // The straight-line chain's origin and rubber band, and the clone markers.
    void DrawOverlay(Document::IOverlayContext& context, EditArea& area) override;
    void ResetAction() override;

private:
    // Whether the brush takes its colour or its pixels from the clone source
    // (and so paints nothing without one).
    bool clonesFromSource() const;
    bool paintingChecks(const DocEvent& event);
    void refuse(short alert, short list = 0, short index = 0);
    bool layerDrag_ = false;
    short lastRefusal_ = 0;
};

// The newest sample of the stroke under way, in whole window pixels.
Point stroke_window_point();

// True when the two picture points (16.16) lie more than about 14 window
// pixels apart (squared distance above 200).
bool IsDistanceGreaterThanJitter(const DocEvent& event, const int32_t a[2], const int32_t b[2]);

} // namespace Zantiq::Orvella::Tools
