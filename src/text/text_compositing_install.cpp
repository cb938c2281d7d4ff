// The text area's answers about shadows and composite methods: the shadow of
// a text layer dragged by the layer adjuster (its settings kept for undo, its
// offset moved, the layer's bounds following), and the composite method the
// text merge-mode list shows and sets on the current text layer.
#include "text/text_compositing_install.h"

#include "layerops/brush_text_merge_modes.h"
#include "layerops/layer_picking.h"
#include "layers/layer_view.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/undo.h"
#include "picture/undo_records.h"
#include "text/text_controls.h"
#include "text/text_host.h"
#include "text/text_object.h"

namespace Zantiq::Orvella::Text {

namespace {

constexpr int kLastCompositeMethod = 25;

class ProgramTextShadows final : public Zantiq::Orvella::LayerOps::ITextShadows {
public:
    void show_settings_for(Picture::text_cruiser* t, bool) override {
        if (t != nullptr) Registered<Layers::ITextBar>::get().Update();
    }
    void add_undo_text_parameters(Picture::text_cruiser* t) override {
        if (t != nullptr && t->text != nullptr) Picture::add_undo_text_parameters(t);
    }
    Rect move_shadow_offset(Picture::text_cruiser* t, int16_t dh, int16_t dv) override {
        if (t == nullptr || t->text == nullptr) return t != nullptr ? t->bounds : Rect{};
        if (t->text->MoveShadowPosition(Point{dv, dh})) t->text->UpdateFloaterBounds();
        return t->bounds;
    }
};

Picture::text_cruiser* CurrentCompositedText() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || c->selected_cruiser == nullptr || c->selected_cruiser->kind != Picture::kCruiserText) return nullptr;
    auto* t = static_cast<Picture::text_cruiser*>(c->selected_cruiser);
    return t->text != nullptr ? t : nullptr;
}

class ProgramTextCompositing final : public Zantiq::Orvella::LayerOps::ITextCompositing {
public:
    int current_method() override {
        Picture::text_cruiser* t = CurrentCompositedText();
        if (t == nullptr) return 0;
        return TextToolControls::instance().settings_for == 1 ? int(t->text->shadowCompositeMethod)
                                                              : int(t->text->compositeMethod);
    }
    // A pick of the property bar's list: the method goes to the text or its
    // shadow, as the bar's controls act on, with its undo step and its line.
    void set_text_composite_method(int method, unsigned long index) override {
        if (method < 0 || method > kLastCompositeMethod || index > 0x7FFF) return;
        TextToolControls::instance().set_text_composite_method(int16_t(method), int16_t(index));
    }
};

} // namespace

bool set_text_layer_composite_method(Picture::text_cruiser* layer, int method) {
    if (layer == nullptr || layer->text == nullptr || method < 0 || method > kLastCompositeMethod) return false;
    CText& text = *layer->text;
    if (int(text.compositeMethod) == method) return false;
    Picture::canvas* c = text.ownerCanvas;
    if (c != nullptr && init_operations_undo(kTextParametersUndo, c)) {
        Picture::add_undo_text_parameters(layer);
        Picture::done_with_undo();
    }
    text.SetCompositeMethod(int16_t(method));
    text.RedrawCompletelyFloater();
    return true;
}

void install_text_compositing() {
    static ProgramTextShadows shadows;
    static ProgramTextCompositing compositing;
    Zantiq::Orvella::LayerOps::TextShadows::set(&shadows);
    Zantiq::Orvella::LayerOps::TextCompositing::set(&compositing);
}

} // namespace Zantiq::Orvella::Text
