// The adjuster's layer drag, carried out by the layer operations.
#include "app/layer_drag_host.h"

#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/guides.h"
#include "layers/floater_cursor.h"
#include "layers/layer_tree.h"
#include "layerops/layer_commands.h"
#include "layerops/layer_picking.h"
#include "picture/canvas.h"
#include "tools/adjuster_tool.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::App {

namespace {

constexpr uint32_t kOptionKey = 1u << 11;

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
    int SelectedLayerCount(Document::EditArea*) override {
        canvas* c = canvas::GetCanvasMainBuffer();
        return c ? layers::count_selected_floaters(c) : 0;
    }
    bool DisplayItemMarquee() override { return LayerOperations::Switches().display_item_marquee(); }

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

    LayerOperations::LayerDrag mDrag;
};

// The layer controls ask which tool is current (none are enabled under the
// transform tool).
class ProgramFloaterTools final : public layers::IFloaterTools {
public:
    int current_tool() override { return Tools::g_Tool().number(); }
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
