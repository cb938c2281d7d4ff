// The liquid-ink layer's place in the program: the brush side's view of its
// fields, the maker that copies it, the native format's reader and writer of
// its parameter block, the layer made for the menu item, a script line and an
// ink brush's stroke, and the redraw of what a stroke changed.
#include "brush/media/liquid_ink.h"
#include "brushdef/brush_definition.h"
#include "fileio/native_content.h"
#include "layers/layer_create.h"
#include "picture/canvas.h"
#include "picture/undo_entry.h"
#include "picture/undo_kinds.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "wet/lattice_engine.h"
#include "wet/liquid_ink_layer.h"
#include "wet/wet_services.h"

#include <utility>
#include "wet/liquid_ink_services.h"

namespace Zantiq::Orvella::Wet {

namespace {

constexpr short kCreateLiquidInkLayerToken = kCreateNewLiquidInkLayerScriptLine.token;

// The brush side paints into the fields of the current liquid-ink layer and
// saves their tiles into the step the stroke opened.
class InkFieldsOfLayers final : public Brush::ILiquidInkLayers {
public:
    Brush::liquid_ink_fields* ink_layer(Picture::picture* p) override {
        liquid_ink_layer* l = as_liquid_ink_layer(p);
        return l != nullptr && l->ink_height() != nullptr && l->ink_colour() != nullptr ? l->fields() : nullptr;
    }
    Brush::liquid_ink_undo_planes latest_undo(Picture::canvas* c) override {
        Brush::liquid_ink_undo_planes planes;
        Picture::undo_stack_entry* entry = c ? c->get_latest_active_undo() : nullptr;
        if (entry == nullptr || as_liquid_ink_layer(entry->target) == nullptr) return planes;
        if (entry->saved_plane3 && entry->plane3_db.valid()) planes.height = entry->plane3_db.get();
        if (entry->saved_plane4 && entry->plane4_db.valid()) planes.color = entry->plane4_db.get();
        return planes;
    }
};

class InkLayerMaker final : public Layers::ILiquidInkLayerMaker {
public:
    Picture::layer* make(Picture::canvas* c, const Rect& r) override { return liquid_ink_layer::Create(c, &r); }
    void copy_settings(const Picture::layer& from, Picture::layer& to) override {
        auto* source = as_liquid_ink_layer(const_cast<Picture::layer*>(&from));
        auto* copy = as_liquid_ink_layer(&to);
        if (source == nullptr || copy == nullptr) return;
        copy->threshold = source->threshold;
        copy->amount = source->amount;
        copy->lighting = source->lighting;
        copy->stored_parameters = source->stored_parameters;
    }
};

// Documents carry the layer's planes and its 54-byte parameter block.
class NativeInk final : public FileIO::INativeLiquidInk {
public:
    Picture::layer* make_liquid_ink(Picture::canvas& document, const Rect& r) override {
        return liquid_ink_layer::Create(&document, &r);
    }
    bool liquid_ink_record(Picture::layer& item, FileIO::LiquidInkRecord& record) override {
        auto* l = as_liquid_ink_layer(&item);
        if (l == nullptr) return false;
        pack_liquid_ink_parameters(*l, record.bytes);
        return true;
    }
    void set_liquid_ink_record(Picture::layer& item, FileIO::LiquidInkRecord&& record) override {
        if (auto* l = as_liquid_ink_layer(&item)) unpack_liquid_ink_parameters(record.bytes, *l);
    }
};

bool PlayCreateLiquidInkLayer() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    // Placed as the menu item and the ink brush that recorded the line placed
    // it: above the current layer. A layer that cannot be made is told to the
    // user; the script goes on.
    if (do_new_liquid_ink_layer(true) == nullptr) (void)stop_alert(kNewLayerFailedAlert);
    return true;
}

bool proc_create_new_liquid_ink_layer(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleBareToken(Zantiq::Orvella::Script::BareLine(kCreateLiquidInkLayerToken, "create_new_liquid_ink_layer"),
                                                    PlayCreateLiquidInkLayer, request, channel, header, text);
}

// The step of a liquid-ink layer's Options: what the layer options exchange
// (name, position, note) and the ink's threshold and amount, the ink's image
// drawn again from them.
void ExchangeInkOptions(Picture::undo_stack_entry& e, const Picture::undo_step& step) {
    if (const Picture::undo_kind_handler* options = Picture::undo_kinds().find(Picture::undo_op::layer_options); options && options->exchange)
        options->exchange(e, step);
    liquid_ink_layer* ink = as_liquid_ink_layer(e.predecessor);
    if (ink == nullptr) return;
    std::swap(ink->threshold, e.saved_settings[0]);
    std::swap(ink->amount, e.saved_settings[1]);
    if (!ink->m2d_draw_R(nullptr)) (void)stop_alert(kOutOfMemoryAlert);
}

} // namespace

void register_liquid_ink() {
    static InkFieldsOfLayers fields;
    static InkLayerMaker maker;
    static NativeInk native;
    Brush::LiquidInkLayers::set(&fields);
    Layers::LiquidInkLayerMaker::set(&maker);
    Registered<FileIO::INativeLiquidInk>::set(&native);
    attach_script_handler("proc_create_new_liquid_ink_layer", proc_create_new_liquid_ink_layer);
    Picture::undo_kinds().set(Picture::undo_op::liquid_ink_options,
                     {"liquid-ink layer options", Picture::undo_refresh::layers, &ExchangeInkOptions});
}

liquid_ink_layer* do_new_liquid_ink_layer(bool in_layer_order) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    liquid_ink_layer* l = c ? liquid_ink_layer::Create(c, in_layer_order) : nullptr;
    if (l != nullptr) rec_token(kCreateLiquidInkLayerToken);
    return l;
}

bool prepare_liquid_ink_layer() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    if (as_liquid_ink_layer(c->selected_cruiser) != nullptr) return true;
    return do_new_liquid_ink_layer(true) != nullptr;
}

short prepare_stroke_layer(const BrushDef::BrushDefinition& brush) {
    if (brush.is_liquid_ink_brush()) return prepare_liquid_ink_layer() ? 0 : kNoNewLayerAlert;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    const Picture::cruiser* current = c != nullptr ? c->selected_cruiser : nullptr;
    // A played watercolour stroke paints into a watercolour layer and a
    // wet-oil stroke on a temporary layer, made as the brush tool's press
    // makes them; a layer group takes no paint and gets no layer.
    if (brush.is_wet_brush() || is_lattice_oil_brush(brush)) {
        if (current != nullptr && current->kind == Picture::kCruiserGroup) return 0;
        return prepare_watercolour_layer(brush) ? 0 : kNoNewLayerAlert;
    }
    // Other brushes would paint nothing that shows on a liquid-ink layer; a
    // played stroke cannot ask to commit it, so it is refused.
    if (current != nullptr && current->kind == Picture::kCruiserLiquidInk) return kInkLayerTakesInkBrushesAlert;
    return 0;
}

void liquid_ink_painted(Picture::picture* p, const Rect& r) {
    liquid_ink_layer* l = as_liquid_ink_layer(p);
    if (l == nullptr || r.right <= r.left || r.bottom <= r.top) return;
    // The ink outline of a pixel reads the heights one row and one column
    // beyond it: the pixels above and left of the change redraw too.
    const Rect area{int16_t(r.top - 1), int16_t(r.left - 1), r.bottom, r.right};
    (void)l->m2d_draw_R(&area);
}

} // namespace Zantiq::Orvella::Wet
