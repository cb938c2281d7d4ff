// The adjuster's layer drag, carried out by the layer operations.
#include "app/layer_drag_host.h"
#include "app/shell_parts.h"

#include <algorithm>
#include <cstdlib>

#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/guides.h"
#include "layers/floater_cursor.h"
#include "layers/layer_tree.h"
#include "layerops/layer_commands.h"
#include "layerops/layer_picking.h"
#include "layerops/reference_handles.h"
#include "layerops/reference_layers.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/undo.h"
#include "picture/undo_records.h"
#include "shapes/shape_handles.h"
#include "text/text_controls.h"
#include "text/text_handle_drag.h"
#include "text/text_object.h"
#include "tools/adjuster_tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::App {

namespace {

constexpr uint32_t kOptionKey = 1u << 11;
// How far (window pixels) from a handle's centre a press still takes it.
constexpr int kHandleReach = 4;
// The order a reference layer's handles are tried in: corners before sides.
constexpr short kReferenceHandleOrder[8] = {2, 4, 0, 6, 3, 1, 5, 7};

// A reference layer's handle points in window coordinates, by code; false
// for a layer that has none (not a reference, hidden or locked).
bool ReferenceHandlesInWindow(Document::EditArea* area, const Picture::cruiser* item, Point out[8]) {
    if (area == nullptr || item == nullptr || (item->flags & (Picture::kCruiserHidden | Picture::kCruiserLocked)) != 0) return false;
    int32_t points[8][2];
    if (!LayerOps::reference_handle_points(item, points)) return false;
    for (int k = 0; k < 8; ++k) {
        int in[2] = {points[k][0], points[k][1]};
        area->picture_fixed_to_window_point(in, &out[k]);
    }
    return true;
}

// The document point of an event in 16.16, from its window point; with
// `snap`, the window point first snaps to the guides when they show and
// snap.
void EventFixedPoint(const Document::DocEvent& event, int32_t out[2], bool snap = false) {
    Document::EditArea* area = event.IsValid() ? event.GetArea() : nullptr;
    if (area == nullptr) {
        out[0] = int32_t(uint32_t(event.picturePoint.h) << 16);
        out[1] = int32_t(uint32_t(event.picturePoint.v) << 16);
        return;
    }
    Point window = event.windowPoint.toPoint();
    if (snap && guides_snap(area->GetCanvas())) snap_to_guides(*area, &window);
    int fixed[2] = {0, 0};
    area->window_point_to_picture_fixed(&window, fixed);
    out[0] = fixed[0];
    out[1] = fixed[1];
}

class ProgramLayerHandles final : public Tools::ILayerHandles {
public:
    void HandleDrag(const Document::DocEvent& event, Tools::ReplacementMouseEvent phase) override {
        const Point pt{int16_t(event.picturePoint.v), int16_t(event.picturePoint.h)};
        switch (phase) {
        case 0:
            mDrag.press(event.IsValid() ? event.GetCanvas() : Picture::canvas::GetCanvasMainBuffer(), pt,
                        (event.modifiers & kOptionKey) != 0);
            break;
        case 1:
            mDrag.move(Snapped(event, pt));
            break;
        default:
            mDrag.release();
            break;
        }
    }
    // The eight handles of the one selected text layer, or of the current
    // reference layer (a press within 3 pixels up and left and 3 down and
    // right of a handle's centre; corners tried before sides).
    bool HitHandle(const Document::DocEvent& event, short& handle) override {
        Document::EditArea* area = event.IsValid() ? event.GetArea() : nullptr;
        // The handles of the selected shapes come first.
        mShapes = area != nullptr && Shapes::shape_handle_at(area, event.windowPoint.toPoint(), &handle);
        if (mShapes) return true;
        Picture::text_cruiser* text = area ? SelectedText(area->GetCanvas()) : nullptr;
        if (text == nullptr) {
            Picture::canvas* c = area ? area->GetCanvas() : nullptr;
            Point at[8];
            if (c == nullptr || c->selected_cruiser == nullptr || !c->selected_cruiser->selected ||
                !ReferenceHandlesInWindow(area, c->selected_cruiser, at))
                return false;
            const int h = event.windowPoint.h, v = event.windowPoint.v;
            for (short k : kReferenceHandleOrder) {
                if (h >= at[k].h - 3 && h < at[k].h + 4 && v >= at[k].v - 3 && v < at[k].v + 4) {
                    handle = k;
                    return true;
                }
            }
            return false;
        }
        const Rect& r = text->bounds;
        const int16_t mid_h = int16_t((r.left + r.right) / 2), mid_v = int16_t((r.top + r.bottom) / 2);
        const Point at[8] = {{r.bottom, r.left}, {mid_v, r.left},  {r.top, r.left},     {r.top, mid_h},
                             {r.top, r.right},   {mid_v, r.right}, {r.bottom, r.right}, {r.bottom, mid_h}};
        for (short k = 0; k < 8; ++k) {
            Point in = at[k], out{};
            area->picture_point_to_window_point(&in, &out);
            if (std::abs(out.h - event.windowPoint.h) <= kHandleReach && std::abs(out.v - event.windowPoint.v) <= kHandleReach) {
                handle = k;
                return true;
            }
        }
        return false;
    }
    int CurrentLayerClass() override { return mShapes ? 1 : mText ? 2 : 0; }
    // Scaling (5, 8), turning (6, 9) and skewing (7, 10) the text layer or
    // the reference layer by a handle.
    void Transform(int mode, const Document::DocEvent& event, Tools::ReplacementMouseEvent phase, short handle) override {
        using Adjuster = Tools::CBaseAdjusterTool;
        switch (mode) {
        case Adjuster::kScaleShapes: Shapes::shapes_adjust_down(event, phase, handle); return;
        case Adjuster::kRotateShapes: Shapes::shapes_rot_down(event, phase); return;
        case Adjuster::kSkewShapes: Shapes::shapes_skew_down(event, phase, handle); return;
        default: break;
        }
        if (mode >= Adjuster::kScaleLayer && mode <= Adjuster::kSkewLayer) {
            int32_t at[2];
            // Scale and skew moves follow the guides; a turn does not.
            EventFixedPoint(event, at, phase == 1 && mode != Adjuster::kRotateLayer);
            const bool constrain = (event.modifiers & Tools::kShiftKey) != 0;
            if (phase == 0) {
                using Kind = LayerOps::ReferenceHandleDrag::Kind;
                const Kind kind = mode == Adjuster::kRotateLayer ? Kind::Rotate
                                  : mode == Adjuster::kSkewLayer ? Kind::Skew
                                                                 : Kind::Scale;
                Picture::canvas* c = event.IsValid() ? event.GetCanvas() : Picture::canvas::GetCanvasMainBuffer();
                (void)mReferenceDrag.press(c, kind, handle, at, constrain);
            } else if (phase == 1) {
                mReferenceDrag.move(at, constrain);
            } else {
                Picture::layer* dragged = mReferenceDrag.dragged();
                // The handles show again where the rendered layer now is.
                if (mReferenceDrag.release() && event.IsValid())
                    InvalidateOverlay(event.GetArea(), HandlesRectOf(event.GetArea(), dragged));
            }
            return;
        }
        const Utility::Vector2D at{float(event.picturePoint.h), float(event.picturePoint.v)};
        if (phase == 0) {
            Picture::canvas* c = event.IsValid() ? event.GetCanvas() : Picture::canvas::GetCanvasMainBuffer();
            Picture::text_cruiser* text = SelectedText(c);
            mTextDragging = false;
            if (text == nullptr || mode < Tools::CBaseAdjusterTool::kScaleText ||
                mode > Tools::CBaseAdjusterTool::kSkewText)
                return;
            const Text::CTextHandleDrag::Kind kind =
                mode == Tools::CBaseAdjusterTool::kRotateText ? Text::CTextHandleDrag::Kind::Rotate
                : mode == Tools::CBaseAdjusterTool::kSkewText ? Text::CTextHandleDrag::Kind::Skew
                                                              : Text::CTextHandleDrag::Kind::Adjust;
            if (init_operations_undo(LayerOps::kTextParametersUndo, c)) {
                add_undo_text_parameters(text);
                Picture::done_with_undo();
            }
            mTextDragging = mTextDrag.Press(*text->text, kind, handle, at, event.modifiers);
        } else if (mTextDragging && phase == 1) {
            // The text bar follows the layer's size and angle as it is dragged.
            if (mTextDrag.Move(at, event.modifiers)) {
                Text::TextToolControls& controls = Text::TextToolControls::instance();
                controls.update_text_point_size(mText);
                controls.text_angle_update(true);
            }
        } else if (mTextDragging) {
            mTextDrag.Release();
            mTextDragging = false;
        }
    }
    // The window rectangle of the dragged reference's handles, widened by
    // the handles' reach.
    Neutral::CNRect HandlesRect(Document::EditArea* area, int mode) override {
        if (mode == Tools::CBaseAdjusterTool::kRotateShapes || mode == Tools::CBaseAdjusterTool::kSkewShapes)
            return Shapes::transformed_handles_rect(area);
        if (mode < Tools::CBaseAdjusterTool::kScaleLayer || !mReferenceDrag.active()) return Neutral::CNRect::ZeroRect;
        return HandlesRectOf(area, mReferenceDrag.dragged());
    }
    static Neutral::CNRect HandlesRectOf(Document::EditArea* area, const Picture::cruiser* item) {
        Point at[8];
        if (!ReferenceHandlesInWindow(area, item, at)) return Neutral::CNRect::ZeroRect;
        int left = at[0].h, right = at[0].h, top = at[0].v, bottom = at[0].v;
        for (const Point& p : at) {
            left = std::min<int>(left, p.h);
            right = std::max<int>(right, p.h);
            top = std::min<int>(top, p.v);
            bottom = std::max<int>(bottom, p.v);
        }
        return Neutral::CNRect(float(left - 27), float(top - 27), float(right - left + 55), float(bottom - top + 55));
    }
    // The handles of the reference being dragged, where its live transform
    // puts them.
    void DrawTransformedHandles(Document::IOverlayContext& ctx, Document::EditArea* area, int mode) override {
        if (area != nullptr && (mode == Tools::CBaseAdjusterTool::kRotateShapes || mode == Tools::CBaseAdjusterTool::kSkewShapes)) {
            Shapes::draw_transformed_handles(ctx, *area);
            return;
        }
        Point at[8];
        if (mode < Tools::CBaseAdjusterTool::kScaleLayer || !mReferenceDrag.active() ||
            !ReferenceHandlesInWindow(area, mReferenceDrag.dragged(), at))
            return;
        ctx.SetPen(0xFF000000u, 1);
        const short outline[5] = {2, 4, 6, 0, 2};
        for (int k = 0; k < 4; ++k)
            ctx.DrawLine(at[outline[k]].h, at[outline[k]].v, at[outline[k + 1]].h, at[outline[k + 1]].v);
        ctx.SetBrush(0xFFFFFFFFu);
        for (const Point& p : at) {
            const int xy[8] = {p.h - 3, p.v - 3, p.h + 4, p.v - 3, p.h + 4, p.v + 4, p.h - 3, p.v + 4};
            ctx.DrawPoly(xy, 4, true);
        }
    }
    int SelectedLayerCount(Document::EditArea*) override {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        return c ? Layers::count_selected_floaters(c) : 0;
    }
    bool DisplayItemMarquee() override { return LayerOps::Switches().display_item_marquee(); }
    int32_t Zoom(Document::EditArea* area) override {
        return area ? int32_t(area->areaGetScaleFactor() * 65536.0) : 0x10000;
    }
    void InvalidateOverlay(Document::EditArea* area, const Neutral::CNRect& r) override {
        if (area != nullptr && r.width > 0 && r.height > 0) area->invalidateOverlayRect(::Rect(r));
    }
    std::vector<Tools::indicator_layer> IndicatorLayers(Document::EditArea* area) override {
        Picture::canvas* c = area ? area->GetCanvas() : nullptr;
        return c ? Indicators(area, c) : std::vector<Tools::indicator_layer>{};
    }
    // The layer tools' cursor; the command key loads the selected shape
    // into the property bar.
    void SetFloaterCursorAndPalettes(const Document::DocEvent& event) override {
        Picture::canvas* c = event.IsValid() ? event.GetCanvas() : Picture::canvas::GetCanvasMainBuffer();
        const Point where{int16_t(event.picturePoint.v), int16_t(event.picturePoint.h)};
        mCursor.update(c, where, (event.modifiers & Tools::kCommandKey) != 0);
    }

    LayerOps::LayerDrag& drag() { return mDrag; }

private:
    // With the guides shown and snapped to, the dragged layers' outline
    // snaps to them: the pointer goes where an edge (or the pointer itself)
    // meets a guide.
    Point Snapped(const Document::DocEvent& event, Point pt) {
        Picture::canvas* c = mDrag.source();
        Document::EditArea* area = event.IsValid() ? event.GetArea() : nullptr;
        if (!mDrag.active() || c == nullptr || area == nullptr || area->GetCanvas() != c || c->guides == nullptr ||
            !c->guides->flag1 || !c->guides->flag2)
            return pt;
        const Rect r = mDrag.original_rect();
        Point window = event.windowPoint.toPoint();
        snap_rect_to_guides(*area, &window, r, int16_t(mDrag.anchor().h - r.left), int16_t(mDrag.anchor().v - r.top));
        Point snapped = pt;
        area->window_point_to_picture_point(&window, &snapped);
        return snapped;
    }

    // A group's layers as the selection indicators see them, with the
    // corners of their bounds in window coordinates (the view may be turned).
    static std::vector<Tools::indicator_layer> Indicators(Document::EditArea* area, Picture::cruiser_group* group) {
        std::vector<Tools::indicator_layer> out;
        Utility::queue* head = &group->children;
        for (Utility::queue* link = head->next; link != head; link = link->next) {
            Picture::cruiser* item = Picture::cruiser::FromLink(link);
            Tools::indicator_layer l;
            switch (item->kind) {
            case Picture::kCruiserGroup: l.kind = Tools::indicator_layer::kGroup; break;
            case Picture::kCruiserShape: l.kind = Tools::indicator_layer::kShapes; break;
            case Picture::kCruiserText: l.kind = Tools::indicator_layer::kText; break;
            default:
                l.kind = LayerOps::is_reference_with_source(item) ? Tools::indicator_layer::kReference
                                                                          : Tools::indicator_layer::kPixel;
                break;
            }
            l.open = item->kind == Picture::kCruiserGroup && item->is_open;
            l.selected = item->selected;
            l.hidden = (item->flags & Picture::kCruiserHidden) != 0;
            Rect r = item->bounds;
            int corners[8];
            area->picture_rect_to_window_rect4(&r, corners);
            auto at = [&](int i) { return Neutral::CNPoint(corners[2 * i] / 65536.0f, corners[2 * i + 1] / 65536.0f); };
            l.topLeft = at(0);
            l.topRight = at(1);
            l.bottomLeft = at(2);
            l.bottomRight = at(3);
            // A reference frames its source through its transform.
            if (Point handles[8]; l.kind == Tools::indicator_layer::kReference &&
                                  ReferenceHandlesInWindow(area, item, handles)) {
                auto point = [&](int code) { return Neutral::CNPoint(float(handles[code].h), float(handles[code].v)); };
                l.topLeft = point(2);
                l.topRight = point(4);
                l.bottomLeft = point(0);
                l.bottomRight = point(6);
            }
            if (Layers::is_container(item)) l.members = Indicators(area, static_cast<Picture::cruiser_group*>(item));
            out.push_back(std::move(l));
        }
        return out;
    }

    // The canvas's one selected layer when it is a text layer; remembered for
    // the adjuster's question which kind of layer its handles belong to.
    Picture::text_cruiser* SelectedText(Picture::canvas* c) {
        mText = nullptr;
        if (c == nullptr || Layers::count_selected_floaters(c) != 1) return nullptr;
        for (Utility::queue* q = c->children.next; q != &c->children; q = q->next) {
            Picture::cruiser* item = Picture::cruiser::FromLink(q);
            if (item->selected && item->kind == Picture::kCruiserText) {
                mText = static_cast<Picture::text_cruiser*>(item);
                break;
            }
        }
        return mText && mText->text ? mText : nullptr;
    }

    LayerOps::LayerDrag mDrag;
    LayerOps::ReferenceHandleDrag mReferenceDrag;
    Layers::FloaterCursor mCursor;
    Picture::text_cruiser* mText = nullptr;
    bool mShapes = false; // the last handle hit was a shape's
    Text::CTextHandleDrag mTextDrag;
    bool mTextDragging = false;
};

// The layer controls ask which tool is current (none are enabled under the
// transform tool).
class ProgramFloaterTools final : public Layers::IFloaterTools {
public:
    int current_tool() override { return Tools::g_Tool().number(); }
    void set_cursor(int number) override {
        if (number >= 0) Tools::ToolEnvironment::get().SetCursor(number);
    }
    int direct_selection_subtool() override { return Tools::get_group_subtool(Tools::ToolGroup::Scissors); }
};

} // namespace

void install_layer_drag_host() {
    ProgramLayerHandles& handles = TheShellParts().held<ProgramLayerHandles>();
    Tools::LayerHandles::set(&handles);
    // The display draws the dragged layers at the drag's offset.
    Picture::LayerDragView::set(&handles.drag());
    Layers::FloaterTools::set(&TheShellParts().held<ProgramFloaterTools>());
}

} // namespace Zantiq::Orvella::App
