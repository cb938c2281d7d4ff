// The adjuster's layer drag, carried out by the layer operations.
#include "app/layer_drag_host.h"

#include <cstdlib>

#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/guides.h"
#include "layers/floater_cursor.h"
#include "layers/layer_tree.h"
#include "layerops/layer_commands.h"
#include "layerops/layer_picking.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/undo.h"
#include "picture/undo_records.h"
#include "text/text_controls.h"
#include "text/text_handle_drag.h"
#include "text/text_object.h"
#include "tools/adjuster_tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::App {

namespace {

constexpr uint32_t kOptionKey = 1u << 11;
// Undo code of a text layer scaled, turned or skewed by its handles.
constexpr short kTextHandlesUndo = 314;
// How far (window pixels) from a handle's centre a press still takes it.
constexpr int kHandleReach = 4;

class ProgramLayerHandles final : public Tools::ILayerHandles {
public:
    void HandleDrag(const Document::DocEvent& event, Tools::ReplacementMouseEvent phase) override {
        const Point pt{int16_t(event.picturePoint.v), int16_t(event.picturePoint.h)};
        switch (phase) {
        case 0:
            mDrag.press(event.IsValid() ? event.GetCanvas() : canvas::GetCanvasMainBuffer(), pt,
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
    // The eight handles of the one selected text layer.
    bool HitHandle(const Document::DocEvent& event, short& handle) override {
        Document::EditArea* area = event.IsValid() ? event.GetArea() : nullptr;
        text_cruiser* text = area ? SelectedText(area->GetCanvas()) : nullptr;
        if (text == nullptr) return false;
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
    int CurrentLayerClass() override { return mText ? 2 : 0; }
    // Scaling (5), turning (6) and skewing (7) the text layer by a handle.
    void Transform(int mode, const Document::DocEvent& event, Tools::ReplacementMouseEvent phase, short handle) override {
        const Vector2D at{float(event.picturePoint.h), float(event.picturePoint.v)};
        if (phase == 0) {
            canvas* c = event.IsValid() ? event.GetCanvas() : canvas::GetCanvasMainBuffer();
            text_cruiser* text = SelectedText(c);
            mTextDragging = false;
            if (text == nullptr || mode < Tools::CBaseAdjusterTool::kScaleText ||
                mode > Tools::CBaseAdjusterTool::kSkewText)
                return;
            const CTextHandleDrag::Kind kind = mode == Tools::CBaseAdjusterTool::kRotateText ? CTextHandleDrag::Kind::Rotate
                                               : mode == Tools::CBaseAdjusterTool::kSkewText ? CTextHandleDrag::Kind::Skew
                                                                                              : CTextHandleDrag::Kind::Adjust;
            if (init_operations_undo(kTextHandlesUndo, c)) {
                add_undo_text_parameters(text);
                done_with_undo();
            }
            mTextDragging = mTextDrag.Press(*text->text, kind, handle, at, event.modifiers);
        } else if (mTextDragging && phase == 1) {
            // The text bar follows the layer's size and angle as it is dragged.
            if (mTextDrag.Move(at, event.modifiers)) {
                text_layers::TextToolControls& controls = text_layers::TextToolControls::instance();
                controls.update_text_point_size(mText);
                controls.text_angle_update(true);
            }
        } else if (mTextDragging) {
            mTextDrag.Release();
            mTextDragging = false;
        }
    }
    int SelectedLayerCount(Document::EditArea*) override {
        canvas* c = canvas::GetCanvasMainBuffer();
        return c ? layers::count_selected_floaters(c) : 0;
    }
    bool DisplayItemMarquee() override { return LayerOperations::Switches().display_item_marquee(); }
    int32_t Zoom(Document::EditArea* area) override {
        return area ? int32_t(area->areaGetScaleFactor() * 65536.0) : 0x10000;
    }
    void InvalidateOverlay(Document::EditArea* area, const Neutral::CNRect& r) override {
        if (area != nullptr && r.width > 0 && r.height > 0) area->invalidateOverlayRect(::Rect(r));
    }
    std::vector<Tools::indicator_layer> IndicatorLayers(Document::EditArea* area) override {
        canvas* c = area ? area->GetCanvas() : nullptr;
        return c ? Indicators(area, c) : std::vector<Tools::indicator_layer>{};
    }
    // The layer tools' cursor; the command key loads the selected shape
    // into the property bar.
    void SetFloaterCursorAndPalettes(const Document::DocEvent& event) override {
        canvas* c = event.IsValid() ? event.GetCanvas() : canvas::GetCanvasMainBuffer();
        const Point where{int16_t(event.picturePoint.v), int16_t(event.picturePoint.h)};
        mCursor.update(c, where, (event.modifiers & Tools::kCommandKey) != 0);
    }

    LayerOperations::LayerDrag& drag() { return mDrag; }

private:
    // With the guides shown and snapped to, the dragged layers' outline
    // snaps to them: the pointer goes where an edge (or the pointer itself)
    // meets a guide.
    Point Snapped(const Document::DocEvent& event, Point pt) {
        canvas* c = mDrag.source();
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
    static std::vector<Tools::indicator_layer> Indicators(Document::EditArea* area, cruiser_group* group) {
        std::vector<Tools::indicator_layer> out;
        queue* head = &group->children;
        for (queue* link = head->next; link != head; link = link->next) {
            cruiser* item = cruiser::FromLink(link);
            Tools::indicator_layer l;
            switch (item->kind) {
            case kCruiserGroup: l.kind = Tools::indicator_layer::kGroup; break;
            case kCruiserShape: l.kind = Tools::indicator_layer::kShapes; break;
            case kCruiserText: l.kind = Tools::indicator_layer::kText; break;
            default: l.kind = Tools::indicator_layer::kPixel; break;
            }
            l.open = item->kind == kCruiserGroup && item->is_open;
            l.selected = item->selected;
            l.hidden = (item->flags & kCruiserHidden) != 0;
            Rect r = item->bounds;
            int corners[8];
            area->picture_rect_to_window_rect4(&r, corners);
            auto at = [&](int i) { return Neutral::CNPoint(corners[2 * i] / 65536.0f, corners[2 * i + 1] / 65536.0f); };
            l.topLeft = at(0);
            l.topRight = at(1);
            l.bottomLeft = at(2);
            l.bottomRight = at(3);
            if (layers::is_container(item)) l.members = Indicators(area, static_cast<cruiser_group*>(item));
            out.push_back(std::move(l));
        }
        return out;
    }

    // The canvas's one selected layer when it is a text layer; remembered for
    // the adjuster's question which kind of layer its handles belong to.
    text_cruiser* SelectedText(canvas* c) {
        mText = nullptr;
        if (c == nullptr || layers::count_selected_floaters(c) != 1) return nullptr;
        for (queue* q = c->children.next; q != &c->children; q = q->next) {
            cruiser* item = cruiser::FromLink(q);
            if (item->selected && item->kind == kCruiserText) {
                mText = static_cast<text_cruiser*>(item);
                break;
            }
        }
        return mText && mText->text ? mText : nullptr;
    }

    LayerOperations::LayerDrag mDrag;
    layers::FloaterCursor mCursor;
    text_cruiser* mText = nullptr;
    CTextHandleDrag mTextDrag;
    bool mTextDragging = false;
};

// The layer controls ask which tool is current (none are enabled under the
// transform tool).
class ProgramFloaterTools final : public layers::IFloaterTools {
public:
    int current_tool() override { return Tools::g_Tool().number(); }
    void set_cursor(int number) override {
        if (number >= 0) Tools::ToolEnvironment::get().SetCursor(number);
    }
    int direct_selection_subtool() override { return Tools::get_group_subtool(Tools::ToolGroup::Scissors); }
};

} // namespace

void install_layer_drag_host() {
    static ProgramLayerHandles handles;
    Tools::LayerHandles::set(&handles);
    // The display draws the dragged layers at the drag's offset.
    LayerDragView::set(&handles.drag());
    static ProgramFloaterTools tools;
    layers::FloaterTools::set(&tools);
}

} // namespace Zantiq::Orvella::App
