// The pen tool (11), which draws vector shapes point by point, the add-point
// and remove-point tools (18, 19), which insert and delete anchors where they
// are clicked, and the corner-point tool (20), which turns an anchor or a
// wing between smooth and corner. The tools keep the gesture's state; the
// vector-shapes code makes every change to shapes through IPenPaths and
// IShapeGestures. With the command key held all four act as the shape
// pointer through ShapeSelection.
#pragma once

#include <cstdint>

#include "document/neutral/neutral_types.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "tools/direct_selection_tool.h"
#include "tools/tool.h"
#include "utility/fixed_vector.h"

namespace Zantiq::Orvella::Tools {

inline constexpr short kPenToolNumber = 11;
inline constexpr short kAddPointToolNumber = 18;
inline constexpr short kRemovePointToolNumber = 19;

// The pen's gesture from a press to its release.
struct PenGesture {
    enum : int16_t { kIdle = 0, kNewShape = 1, kClosing = 2, kAdjustingWing = 3, kAppending = 4 };
    int16_t state = kIdle;
    Picture::canvas* target = nullptr;          // the canvas of the pressed edit area
    Picture::cruiser* previousLayer = nullptr;  // its current layer at the press
    Utility::CFixedPoint2 down, drag, up;       // snapped picture points, 16.16
    bool secondCurveValid = false;
    Picture::shape* path = nullptr;             // the shape being drawn (the canvas owns it)
    bool wasLocked = false;
    bool recording = false;            // the recording flag saved at the press
    Utility::CFixedPoint2 curves[2][4];         // the overlay's two Bezier segments
    // Overlay extents in picture space (16.16: left, top, right, bottom);
    // `hasCurrent`/`hasPrevious` say whether they hold anything.
    int32_t current[4] = {0, 0, 0, 0};
    int32_t previous[4] = {0, 0, 0, 0};
    bool hasCurrent = false;
    bool hasPrevious = false;
};

// What the pen and the point tools ask of the vector-shapes code. Headless:
// nothing is drawn, made or changed.
class IPenPaths {
public:
    virtual ~IPenPaths() = default;
    // The press, drags and release of a pen gesture (without command).
    virtual void Press(PenGesture&, const DocEvent&) {}
    virtual void Drag(PenGesture&, const DocEvent&) {}
    virtual void Release(PenGesture&, const DocEvent&) {}
    // The window rectangle of the pen's overlay to redraw (zero: none).
    virtual Neutral::CNRect OverlayRect(const PenGesture&, EditArea*) { return Neutral::CNRect::ZeroRect; }
    virtual void DrawOverlay(const PenGesture&, Document::IOverlayContext&, EditArea&) {}
    // One replayed press and release; false when nothing could be done
    // (no edit area, no shape could be made).
    virtual bool Replay(const Utility::CFixedPoint2& /*press*/, const Utility::CFixedPoint2& /*release*/) { return false; }
    // The add-point and remove-point tools' clicks (picture point, 16.16).
    virtual void AddPoint(EditArea*, const Utility::CFixedPoint2&) {}
    virtual void RemovePoint(EditArea*, const Utility::CFixedPoint2&) {}
    // The pen's cursor for the picture point under the pointer.
    virtual int PenCursor(const Utility::CFixedPoint2&) { return 141; }
};
using PenPaths = Registered<IPenPaths>;

// Shared by the three tools: the shape pointer while command is held, the
// overlay's invalidation and drawing.
class CPathEditingTool : public CTool {
public:
    void DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) override;
    // Exactly option held: the replacement tool takes the press.
    ReplacementTool CheckToolReplacement(const DocEvent& event) override;
    bool ToolNeedsTracking() const { return true; }
    bool ToolTrackingIsNewStyle() const { return true; }
    const ShapeSelection& Selection() const { return selection_; }

protected:
    // The shape pointer's share of each event; true when it took the event.
    bool PointerDown(const DocEvent& event);
    bool PointerMove(const DocEvent& event);
    bool PointerUp(const DocEvent& event);
    void InvalidatePointerOverlay(EditArea* area);

    ShapeSelection selection_;
    Neutral::CNRect previousOverlay_ = Neutral::CNRect::ZeroRect;
    Neutral::CNRect currentOverlay_ = Neutral::CNRect::ZeroRect;
};

class CShapesPenTool : public CPathEditingTool {
public:
    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
    void DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) override;

    const PenGesture& Gesture() const { return gesture_; }
    // Replays one recorded press (the "pen_point" line); false when the
    // press could not be replayed.
    static bool ScriptPenTool(const Utility::CFixedPoint2& press, const Utility::CFixedPoint2& release);

private:
    void InvalidatePenOverlay(EditArea* area);

    PenGesture gesture_;
};

class CAddPointTool : public CPathEditingTool {
public:
    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
};

class CRemovePointTool : public CPathEditingTool {
public:
    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
};

// The corner-point tool (20): a click on an anchor, or on a shown wing,
// turns it between smooth and corner and drags its wings out.
inline constexpr short kCornerPointToolNumber = 20;
class CCornerPointTool : public CPathEditingTool {
public:
    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;

private:
    void RefreshOverlay(EditArea* area);
};

} // namespace Zantiq::Orvella::Tools
