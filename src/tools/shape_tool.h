// The rectangle and oval shape tools (13, 14), which drag out a rectangle and
// make a rectangular or oval shape layer from it, and the text tool (15),
// which makes a text layer where it is clicked. With the command key held all
// three act as the shape pointer through ShapeSelection.
#pragma once

#include <cstdint>
#include <memory>

#include "document/neutral/neutral_types.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/registered.h"
#include "tools/direct_selection_tool.h"
#include "tools/tool.h"

namespace Zantiq::Orvella::Tools {

inline constexpr short kRectangleShapeToolNumber = 13;
inline constexpr short kOvalShapeToolNumber = 14;
inline constexpr short kTextToolNumber = 15;

// What the shape and text tools ask of the areas above them. Headless:
// nothing is created, and a Shift drag is a plain rectangle.
class IShapeToolServices {
public:
    virtual ~IShapeToolServices() = default;
    // The undoable creation of a shape of `kind` (101 rectangle, 102 oval)
    // over the picture rectangle, made current, with its script line.
    virtual bool CreateShape(Picture::canvas*, const Rect&, int16_t /*kind*/) { return false; }
    // The square from the press towards the pointer, inside `bounds`.
    virtual Rect SquareRect(Point press, Point current, const Rect& /*bounds*/, short /*slack*/) {
        Rect r;
        Pt2Rect(press, current, &r);
        return r;
    }
    // The dragged rectangle shown in the Info readout; the corner readout
    // cleared.
    virtual void ShowRectInfo(const Rect&) {}
    virtual void ClearCornerInfo() {}
};
using ShapeToolServices = Registered<IShapeToolServices>;

// The rectangle or oval tool: one drag makes one shape, one undo step and
// one "make_shape" line.
class CShapeTool : public CTool {
public:
    explicit CShapeTool(int16_t kind) : kind_(kind) {}
    // The tool for a tool number: an oval tool for 14, a rectangle tool for
    // 13, nothing otherwise.
    static std::unique_ptr<CShapeTool> ShapeToolForMode(short toolNumber);

    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
    void DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) override;
    // Exactly option held: the dropper stands in.
    ReplacementTool CheckToolReplacement(const DocEvent& event) override;
    bool ToolNeedsTracking() const { return true; }
    bool ToolTrackingIsNewStyle() const { return true; }

    int16_t Kind() const { return kind_; }
    int16_t Stage() const { return stage_; }
    bool RectangleValid() const { return rectValid_; }
    const Rect& DraggedRect() const { return rect_; }
    const ShapeSelection& Selection() const { return selection_; }

    // The picture pixels one screen pixel covers at a 16.16 zoom.
    static int ScreenPixelWidth(int32_t zoom);
    // The window bounds of a picture rectangle's corners, grown by 10.
    static Neutral::CNRect WindowBounds(const Rect& r, const EditArea& area);

private:
    void InvalidateUnion(EditArea* area);

    int16_t kind_;
    int16_t stage_ = 0;
    EditArea* area_ = nullptr;
    Point lastWindowPoint_{0, 0};
    Point pressPoint_{0, 0};
    bool dragging_ = false;
    bool rectValid_ = false;
    Rect rect_{0, 0, 0, 0};
    Neutral::CNRect previousOverlay_ = Neutral::CNRect::ZeroRect;
    Neutral::CNRect currentOverlay_ = Neutral::CNRect::ZeroRect;
    ShapeSelection selection_;
};

// The text tool: a click makes a text layer; command held, the shape pointer.
class CTextTool : public CTool {
public:
    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
    void DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) override;
    // The caret, selection and text box show while the tool is current:
    // leaving it takes them off the view.
    void BeginTool(short previousTool) override;
    void EndTool(short nextTool) override;
    ReplacementTool CheckToolReplacement(const DocEvent& event) override;
    bool OnTextKey(const KeyEvent& key) override;
    bool WantsTextKey(const KeyEvent& key) override;
    bool ToolNeedsTracking() const { return true; }
    bool ToolTrackingIsNewStyle() const { return true; }

    const ShapeSelection& Selection() const { return selection_; }

private:
    void InvalidateUnion(EditArea* area);

    Neutral::CNRect previousOverlay_ = Neutral::CNRect::ZeroRect;
    Neutral::CNRect currentOverlay_ = Neutral::CNRect::ZeroRect;
    ShapeSelection selection_;
    bool ended_ = false;
};

} // namespace Zantiq::Orvella::Tools
