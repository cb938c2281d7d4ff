// The selection tools of the toolbox: the rectangle and oval tools, which drag
// out a shape and make it the selection (new, added or subtracted), and the
// lasso and polygon tools, which collect an outline freehand or corner by
// corner. With command held they move the current layer as the adjuster base
// does. The drags and the selections they make are the selection and
// path-selection areas' work, reached through `ISelectionToolOperations`.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "tools/adjuster_tool.h"

namespace Zantiq::Orvella::Tools {

using Document::DocPoint;

inline constexpr short kRectSelectionToolNumber = 4;
inline constexpr short kOvalSelectionToolNumber = 5;
inline constexpr short kLassoToolNumber = 6;
inline constexpr short kPolygonSelectionToolNumber = 7;

// Cursors the selection tools show.
enum SelectionToolCursor : int {
    kCursorPlainSelect = 2,
    kCursorSelectAdd = 156,
    kCursorSelectSubtract = 157,
    kCursorLassoPick = 204,
    kCursorLasso = 212,
    kCursorLassoAdd = 220,
    kCursorLassoSubtract = 221,
    kCursorLassoClose = 226,
    kCursorMoveLayer = 224,
    kCursorDuplicateLayer = 402,
};

// What the selection tools ask of the selection and path-selection areas.
// Headless no press starts a drag or an outline and nothing is selected.
class ISelectionToolOperations {
public:
    virtual ~ISelectionToolOperations() = default;
    // The rectangle (oval false) or oval drag in combination style 0 new,
    // 1 add, 2 subtract; phase 0 press, 1 drag, 2 release, 3 a change of
    // modifier keys. Writes the dragged rectangle (picture pixels) to
    // `preview`; at the press a non-zero answer starts the drag.
    virtual int16_t SelectionDown(bool /*oval*/, const DocEvent&, short /*style*/, int /*phase*/, Rect* /*preview*/) {
        return 0;
    }
    virtual bool IsSelection(Picture::canvas*) { return false; }
    // The event's picture point lies inside the canvas's selection.
    virtual bool InASelection(const DocEvent&) { return false; }
    virtual void SetHotspotDisplay(Picture::canvas*, bool /*shown*/) {}
    // Up to `count` window points (x, y floats) of the ellipse inscribed in
    // the picture rectangle; answers how many were written.
    virtual int OvalOutline(EditArea*, const Rect&, int /*count*/, float* /*xy*/) { return 0; }

    // The outline a lasso collects into the entry path selection.
    virtual void SetSelStyle(short) {}
    virtual void QuickCurveStart(const DocEvent&) {}
    // Adds the event's point (phase 0 a new piece, 1 a drag, 2 the release)
    // and answers the picture point now at the outline's end.
    virtual DocPoint QuickCurveCollect(const DocEvent& event, int /*phase*/, bool /*straight*/) {
        return event.picturePoint;
    }
    // Makes the collected outline the selection (with undo and its script
    // line); cancelling discards it.
    virtual void QuickCurveFinalize(const DocEvent&, bool /*straight*/) {}
    virtual void QuickCurveCancel() {}
    // The collected points, 16.16 picture x, y pairs.
    virtual int EntryPointCount() { return 0; }
    virtual const int32_t* EntryPoints() { return nullptr; }
};
using SelectionToolOperations = Registered<ISelectionToolOperations>;

// The four window corners (left, top), (right, top), (right, bottom),
// (left, bottom) of a picture rectangle.
void DocRectToPoints(const Rect& pictureRect, const EditArea& area, Point out[4]);
// The rectangle (none or an empty one adds nothing) united with a 1 x 1
// rectangle at each of the four points.
Rect RectAsPointsMixedWithRect(const Rect* r, const Point points[4]);

// Everything the rectangle and oval tools share: the combination style and
// mode chosen at the press, the preview of the drag and what of it was drawn.
class CSelectionTool : public CBaseAdjusterTool {
public:
    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
    void OnKeyDown(const KeyEvent& key) override { ModifiersChanged(key); }
    void OnKeyUp(const KeyEvent& key) override { ModifiersChanged(key); }
    ReplacementTool CheckToolReplacement(const DocEvent& event) override;
    // The selection operation of the tool's shape.
    virtual int16_t HandleSelection(const DocEvent& event, int phase) = 0;
    // The end of a layer adjustment started with command.
    void OnMouseUpAdjustLayer(const DocEvent& event);

    // The style handed to the selection operation (0 new, 1 add, 2 subtract)
    // and the mode: 2 - the user's selection mode at the press, 4 moving the layer.
    short combineStyle = 0;
    short mode = 0;
    bool previewActive = false;
    Rect previewRect{0, 0, 0, 0};      // picture pixels
    Rect drawnOutlineBounds{0, 0, 0, 0}; // window pixels

protected:
    void InvalidatePreviewRect(EditArea* area);
    // The outline's corners drawn: grows the drawn bounds by the hot-spot margin.
    void NoteDrawnCorners(const Point corners[4]);

private:
    void ModifiersChanged(const KeyEvent& key);
    DocEvent lastEvent_;
};

class CSelRectTool : public CSelectionTool {
public:
    int16_t HandleSelection(const DocEvent& event, int phase) override;
    void DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) override;
};

class CSelOvalTool : public CSelectionTool {
public:
    int16_t HandleSelection(const DocEvent& event, int phase) override;
    void DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) override;
};

// The lasso: a freehand outline while the button is held, straight segments
// between clicks while option is held (the mixed mode).
class CLassoTool : public CBaseAdjusterTool {
public:
    CLassoTool() = default;
    ~CLassoTool() override;
    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
    void EndTool(short) override { EndLasso(nullptr); }
    void AbortAction() override { EndLasso(nullptr); }
    void ResetAction() override { EndLasso(nullptr); }
    void ResetTool() override { EndLasso(nullptr); }
    void DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) override;
    void OnKeyDown(const KeyEvent& key) override;
    void OnKeyUp(const KeyEvent& key) override;
    ReplacementTool CheckToolReplacement(const DocEvent& event) override;
    virtual void SetMixedMode(bool on) { straightSegments = on; }

    bool IsDoubleClick(const DocEvent& event) const;
    bool WillAutoClose(const DocEvent& event) const;
    // Ends the lasso: with an event of its area the outline becomes the
    // selection, without one it is cancelled.
    void EndLasso(const DocEvent* event);

    bool active = false;
    int combineStyle = 0;
    uint32_t lastClickTicks = 0;
    bool lastClickRecorded = false;
    Point lastClickPoint{0, 0}; // window
    Point startPoint{-1, -1};   // window
    DocPoint segmentStart{-1, -1};
    DocPoint rubberBandEnd{-1, -1};
    bool segmentStartValid = false;
    bool straightSegments = false;
    EditArea* editArea = nullptr;
    bool collecting = false;

private:
    void StartLasso(const DocEvent& event);
    void TrackDoubleClick(const DocEvent& event);
    void RecordClick(const DocEvent& event);
    void DoCurve(const DocEvent& event);
    void DoLine(const DocEvent& event);
    void TrackLine(const DocEvent& event);
    bool OfLassoArea(const DocEvent& event) const { return event.IsValid() && event.GetArea() == editArea; }
};

// The polygon selection tool: the lasso with straight segments always on.
class CPolygonSelectionTool : public CLassoTool {
public:
    CPolygonSelectionTool() { straightSegments = true; }
    void SetMixedMode(bool) override { straightSegments = true; }
};

} // namespace Zantiq::Orvella::Tools
