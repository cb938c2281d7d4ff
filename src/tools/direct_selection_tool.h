// The direct selection tool (16 picks and drags control points, 34 whole
// shapes while the command key is held) over the shape-editing gesture
// state; the vector-shapes code does the picking and dragging.
#pragma once

#include <cstdint>

#include "document/neutral/neutral_types.h"
#include "platform/core/registered.h"
#include "tools/tool.h"

namespace Zantiq::Orvella::Tools {

// The shape gestures as the vector-shapes code carries them out. Each press
// answers the gesture it started (ShapeSelection's states); moves and the
// release continue it. Headless: no gesture starts and there is no overlay.
class IShapeGestures {
public:
    virtual ~IShapeGestures() = default;
    virtual uint8_t PointerDown(const DocEvent&) { return 0; }
    virtual void PointerMove(const DocEvent&, uint8_t /*state*/) {}
    virtual void PointerUp(const DocEvent&, uint8_t /*state*/) {}
    virtual uint8_t ObjectDown(const DocEvent&) { return 0; }
    virtual void ObjectMove(const DocEvent&, uint8_t /*state*/) {}
    virtual void ObjectUp(const DocEvent&, uint8_t /*state*/) {}
    // The corner-point tool's click on an anchor or a shown wing: true when
    // it hit one and the gesture started.
    virtual bool CornerDown(const DocEvent&) { return false; }
    virtual void CornerMove(const DocEvent&) {}
    virtual void CornerUp(const DocEvent&) {}
    // The window rectangle of the gesture's overlay.
    virtual Neutral::CNRect OverlayRect(EditArea*, uint8_t /*state*/) { return Neutral::CNRect::ZeroRect; }
    virtual void DrawOverlay(Document::IOverlayContext&, EditArea*, uint8_t /*state*/) {}
};
using ShapeGestures = Registered<IShapeGestures>;

// The state of the current shape gesture: none, a pointer gesture (control
// points, curves, shapes or a marquee, or the points of the current text
// layer's curve), an object gesture (whole shapes), a point added to a text
// layer's curve and dragged on, or a corner click (an anchor's or a wing's
// conversion between smooth and corner).
class ShapeSelection {
public:
    enum : uint8_t {
        kNoGesture = 0,
        kFirstPointerState = 1,
        kTextCurvePointer = 1,
        kLastPointerState = 5,
        kFirstObjectState = 6,
        kLastObjectState = 7,
        kTextAddPoint = 8,
        kCornerClick = 9,
    };

    bool IsNoSelection() const { return state_ == kNoGesture; }
    bool IsShapesPointer() const { return state_ >= kFirstPointerState && state_ <= kLastPointerState; }
    bool IsShapesObject() const { return state_ >= kFirstObjectState && state_ <= kLastObjectState; }
    bool IsTextAddControlPoint() const { return state_ == kTextAddPoint; }
    bool IsCornerClick() const { return state_ == kCornerClick; }
    uint8_t State() const { return state_; }

    void OnShapesPointerDown(const DocEvent& event);
    void OnShapesPointerMove(const DocEvent& event);
    void OnShapesPointerUp(const DocEvent& event);
    void OnShapesObjectDown(const DocEvent& event);
    void OnShapesObjectMove(const DocEvent& event);
    void OnShapesObjectUp(const DocEvent& event);
    // The add-point tool's press on a text layer: a point added to its curve.
    void OnTextAddCPDown(const DocEvent& event);
    void OnTextAddCPMove(const DocEvent& event);
    void OnTextAddCPUp(const DocEvent& event);
    // The corner-point tool's press: true when it hit an anchor or a wing.
    bool OnCornerClickDown(const DocEvent& event);
    void OnCornerClickMove(const DocEvent& event);
    void OnCornerClickUp(const DocEvent& event);
    Neutral::CNRect InvalidateOverlay(EditArea* area) const;
    void DrawShapeOverlay(Document::IOverlayContext& ctx, EditArea* area) const;

private:
    uint8_t state_ = kNoGesture;
};

inline constexpr short kDirectSelectionTool = 16;
inline constexpr short kDirectObjectSelectionTool = 34;

class CDirectSelectionTool : public CTool {
public:
    // The tool number the modifiers call for: 34 with exactly the command
    // key, else 16.
    static short NumberForModifiers(uint32_t modifiers);

    void OnTrackCursor(const DocEvent& event) override;
    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) override;

    const ShapeSelection& Selection() const { return selection_; }

private:
    void RefreshOverlay(EditArea* area);

    ShapeSelection selection_;
    Neutral::CNRect previousOverlay_ = Neutral::CNRect::ZeroRect;
    Neutral::CNRect currentOverlay_ = Neutral::CNRect::ZeroRect;
};

} // namespace Zantiq::Orvella::Tools
