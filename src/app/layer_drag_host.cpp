// The adjuster's layer drag, carried out by the layer operations.
#include "app/layer_drag_host.h"

#include "document/doc_event.h"
#include "layers/layer_tree.h"
#include "layers/ops/layer_commands.h"
#include "layers/ops/layer_picking.h"
#include "picture/canvas.h"
#include "tools/adjuster_tool.h"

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
            mDrag.move(pt);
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

private:
    LayerOperations::LayerDrag mDrag;
};

} // namespace

void install_layer_drag_host() {
    static ProgramLayerHandles handles;
    Tools::LayerHandles::set(&handles);
}

} // namespace Zantiq::Orvella::App
