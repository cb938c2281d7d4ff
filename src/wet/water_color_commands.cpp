// The watercolour layer's commands: a new layer made current, the canvas
// image moved into the layer, one diffusion tick, drying and wetting the
// whole layer, each from its Layers menu item and its script line.
#include "wet/water_color_commands.h"

#include <algorithm>

#include "brush/engine/chosen_brush.h"
#include "brushdef/brush_definition.h"
#include "commands/command_table.h"
#include "commands/menu_operations.h"
#include "commands/menu_update_rules.h"
#include "picture/canvas.h"
#include "picture/paint_surface.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "wet/lattice_engine.h"
#include "wet/lattice_tiles.h"
#include "wet/water_color_layer.h"
#include "wet/wet_buffers.h"
#include "wet/wet_services.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Wet {

namespace {

constexpr short kCreateWaterColorLayerToken = kCreateNewWaterColorLayerScriptLine.token;
constexpr short kDryWaterColorLayerToken = kDryWaterColorLayerScriptLine.token;
constexpr short kWetEntireWaterColorLayerToken =
    kWetEntireWaterColorLayerScriptLine.token;
constexpr short kLoadBackgroundToken =
    kLoadBackgroundIntoWaterColorLayerScriptLine.token;
constexpr short kDiffuseWaterColorLayerToken = kDiffuseWaterColorLayerScriptLine.token;
// The undo kind of moving the canvas into the layer.
constexpr short kLoadBackgroundCode = 41;
// "The new layer could not be made."

// A command of the menus or the scripts works for the brush the program has
// chosen when it runs; the layer's operations are handed that brush.
const BrushDef::BrushDefinition& CommandBrush() { return Brush::ChosenBrush::get().definition(); }

bool PlayCreateLayer() {
    // Placed as the menu item and the watercolour brush that recorded the line
    // placed it: above the current layer. A layer that cannot be made has been
    // told to the user; the script goes on.
    (void)do_new_water_color_layer(CommandBrush(), true);
    return true;
}

bool LatticeBrushPaints(const BrushDef::BrushDefinition& b) {
    return is_lattice_watercolor_brush(b) || is_lattice_oil_brush(b);
}

// The paint of the current watercolour layer settles as it shows, in an undo
// step of the layer: a lattice brush's wash is finished with its step open,
// so that the pigment still carried and deposited is folded into the paper
// (without a step nothing is folded, and the tiles drawn again from the
// settled pigment alone lighten); classic paint is dried. Recorded as the
// drying's script command either way.
bool SettleLayer(const BrushDef::BrushDefinition& brush, Picture::canvas* c, water_color_layer* l) {
    if (!LatticeBrushPaints(brush)) return water_color_layer::dry_water_color_layer(brush);
    LBM_Watercolor* engine = LBM_Watercolor::instance();
    const bool wet = engine->m_Layer == l && (!engine->m_IsDry || l->lattice_unfinalized);
    if (wet && !c->undo_suspended) {
        if (!init_floating_undo(c, l, false, kDryWaterColorLayerToken, nullptr, true)) return false;
        finish_wet_paint();
        Picture::done_with_undo();
    } else {
        finish_wet_paint();
    }
    rec_token(kDryWaterColorLayerToken);
    return true;
}

// A layer that is not there, or locked, is left alone; the script goes on.
bool PlayDryLayer() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (water_color_layer* l = water_color_layer::current_unlocked(); c != nullptr && l != nullptr)
        (void)SettleLayer(CommandBrush(), c, l);
    return true;
}

bool PlayWetLayer() {
    (void)water_color_layer::wet_entire_water_color_layer(CommandBrush());
    return true;
}

bool PlayLoadBackground() {
    (void)load_background_into_water_color_layer(CommandBrush(), true);
    return true;
}

// One tick of the current watercolour layer, whatever the idle timing; a dry
// layer only forgets its simulation.
bool PlayDiffuseLayer() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    water_color_layer* l = c ? as_water_color_layer(c->selected_cruiser) : nullptr;
    if (l == nullptr) return true;
    const BrushDef::BrushDefinition& b = CommandBrush();
    if (l->dry) {
        if (!l->CheckForWetMediaSwitch(b, false)) l->flow_type = kFlowNone;
        return true;
    }
    // Classic paint ticks into the layer's open step. A layer that has none
    // (a reopened document, a step the user has taken since) gets a step of
    // its own for the tick, so that the tick runs and can be undone.
    const bool classic = !is_lattice_watercolor_brush(b) && !is_lattice_oil_brush(b);
    if (classic && lattice_undo_entry(l) == nullptr && !c->undo_suspended) {
        if (!init_floating_undo(c, l, false, kDiffuseWaterColorLayerToken, nullptr, false)) return false;
        (void)tick_and_show(b, l);
        Picture::done_with_undo();
        return true;
    }
    (void)tick_and_show(b, l);
    return true;
}

} // namespace

void rec_diffuse_water_color_layer() { rec_token(kDiffuseWaterColorLayerToken); }

namespace {

#define ORVELLA_KEYWORD_COMMAND(name, token, keyword, play)                                         \
    bool name(short request, session_channel* channel, token_header*, char** text, bool) {         \
        return keyword_command_request(request, channel, text, token, keyword, play);                \
    }
ORVELLA_KEYWORD_COMMAND(proc_create_new_water_color_layer, kCreateWaterColorLayerToken,
                        "create_new_water_color_layer", PlayCreateLayer)
ORVELLA_KEYWORD_COMMAND(proc_dry_water_color_layer, kDryWaterColorLayerToken, "dry_water_color_layer", PlayDryLayer)
ORVELLA_KEYWORD_COMMAND(proc_wet_entire_water_color_layer, kWetEntireWaterColorLayerToken,
                        "wet_entire_water_color_layer", PlayWetLayer)
ORVELLA_KEYWORD_COMMAND(proc_load_background_into_water_color_layer, kLoadBackgroundToken,
                        "load_background_into_water_color_layer", PlayLoadBackground)
ORVELLA_KEYWORD_COMMAND(proc_diffuse_water_color_layer, kDiffuseWaterColorLayerToken,
                        "diffuse_water_color_layer", PlayDiffuseLayer)
#undef ORVELLA_KEYWORD_COMMAND

void MenuNewWatercolorLayer(const CMDParams&) {
    if (do_new_water_color_layer(CommandBrush(), true) == nullptr) (void)stop_alert(kNewLayerFailedAlert);
}

// Layers > Dry Watercolor Layer: the layer's paint settles and the layer
// dries into the canvas, both in one undo step; recorded as the drying and
// the drop.
void MenuDryWatercolorLayer(const CMDParams&) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    water_color_layer* l = water_color_layer::current_unlocked();
    if (c == nullptr || l == nullptr) return;
    c->startMetaUndo(L"WatercolourLayer", L"Dry", kDryWaterColorLayerToken);
    const bool settled = SettleLayer(CommandBrush(), c, l);
    if (settled) {
        Zantiq::Orvella::Commands::MenuOpArgs args;
        args.document = c;
        Zantiq::Orvella::Commands::MenuOperations::get().Run(Zantiq::Orvella::Commands::MenuOp::Drop, args);
    }
    c->finalizeMetaUndo(settled);
}

void MenuWetEntireLayer(const CMDParams&) { (void)water_color_layer::wet_entire_water_color_layer(CommandBrush()); }

void MenuLiftCanvas(const CMDParams&) {
    finish_wet_paint();
    (void)load_background_into_water_color_layer(CommandBrush(), true);
}

// Adds the canvas's colours, as densities, to a row of settled pigment.
void AddDensities(const uint32_t* colours, uint32_t* paper, int count, const int16_t* atab) {
    for (int i = 0; i < count; ++i) {
        uint32_t settled = 0;
        for (int k = 0; k < 3; ++k) {
            const int colour = int(colours[i] >> (16 - 8 * k) & 0xFFu);
            const int density = int(paper[i] >> (20 - 10 * k) & 1023u) + atab[colour];
            settled |= uint32_t(std::clamp(density, 0, 1023)) << (20 - 10 * k);
        }
        paper[i] = settled;
    }
}

} // namespace

bool keyword_command_request(short request, session_channel* channel, char** text, short token, const char* keyword,
                             bool (*play)()) {
    namespace Script = Zantiq::Orvella::Script;
    return Script::HandleBareToken(Script::BareLine(token, keyword), play, request, channel, nullptr, text);
}

water_color_layer* do_new_water_color_layer(const BrushDef::BrushDefinition& brush, bool in_layer_order) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    water_color_layer* l = c ? water_color_layer::Create(brush, c, in_layer_order, false, nullptr) : nullptr;
    if (l != nullptr) rec_token(kCreateWaterColorLayerToken);
    return l;
}

bool load_background_into_water_color_layer(const BrushDef::BrushDefinition& brush, bool record) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    water_color_layer* l = water_color_layer::current_unlocked();
    // A new layer goes on top of every layer. It has no line of its own: the
    // load's line makes the same layer on top when it plays, where a played
    // create_new_water_color_layer line would put it above the current layer.
    if (l == nullptr) l = water_color_layer::Create(brush, c, false, false, nullptr);
    if (l == nullptr) return false;
    const int W = c->width, H = c->height;
    water_color_layer_buffers& buffers = water_color_layer_buffers::instance();
    if (W < 1 || H < 1 || W >= 32768 || !buffers.is_ready(static_cast<unsigned long>(W))) return false;
    if (water_color_layer::atab == nullptr && !l->init_layers()) return false;
    // Only what the layer covers moves: canvas pixels outside it keep their
    // colour rather than being whitened with nowhere to go.
    const int left = std::max(0, int(l->h)), right = std::min(W, int(l->h) + int(l->width));
    const int top = std::max(0, int(l->v)), bottom = std::min(H, int(l->v) + int(l->height));
    if (left >= right || top >= bottom) return false;
    const int count = right - left;

    // One step gives back both the layer's pigment and the canvas's colours.
    if (record) {
        c->startMetaUndo(kLoadBackgroundCode, 0);
        Rect whole{0, 0, int16_t(H), int16_t(W)};
        if (!save_floating_for_undo(c, l, nullptr, kLoadBackgroundCode) ||
            !save_for_undo_inner(c, &whole, false, kLoadBackgroundCode)) {
            c->finalizeMetaUndo(false);
            return false;
        }
    }
    uint32_t* colours = buffers.get_sus_dye_scan();
    uint32_t* paper = buffers.get_paper_dye_scan();
    bool moved = true;
    for (int y = top; y < bottom; ++y) {
        const int16_t row = int16_t(y - l->v), column = int16_t(left - l->h);
        if (!tile_store::get_row(c->pixel_db.get(), y, left, count, colours) ||
            !tile_store::get_row_extended(l->paper_dye(), row, column, count, paper)) {
            moved = false;
            continue;
        }
        AddDensities(colours, paper, count, water_color_layer::atab);
        if (!l->put_extended(l->paper_dye(), row, column, int16_t(count), paper)) {
            moved = false;
            continue;
        }
        // The row's colours are in the layer now: the canvas row turns white,
        // keeping its transparency byte.
        for (int i = 0; i < count; ++i) colours[i] |= 0x00FFFFFFu;
        moved = bool(Picture::PaintSurface::get().write_row(c->pixel_db.get(), y, left, count, colours)) && moved;
    }
    if (record) c->finalizeMetaUndo(true);
    if (!moved) stop_alert(kOutOfMemoryAlert);
    if (!l->draw_R(brush, nullptr, false)) stop_alert(kOutOfMemoryAlert);
    Registered<Picture::ISelections>::get().inval_floating_selection(c, l, nullptr);
    c->changes = true;
    if (record) rec_token(kLoadBackgroundToken);
    return true;
}

void attach_water_color_commands() {
    attach_script_handler("proc_create_new_water_color_layer", proc_create_new_water_color_layer);
    attach_script_handler("proc_dry_water_color_layer", proc_dry_water_color_layer);
    attach_script_handler("proc_wet_entire_water_color_layer", proc_wet_entire_water_color_layer);
    attach_script_handler("proc_load_background_into_water_color_layer",
                          proc_load_background_into_water_color_layer);
    attach_script_handler("proc_diffuse_water_color_layer", proc_diffuse_water_color_layer);
    attach_command("MenuLayers|New_Watercolor_Layer", &MenuNewWatercolorLayer, &CMDNoDocumentUpdate);
    attach_command("MenuLayers|Dry_Watercolor_Layer", &MenuDryWatercolorLayer, &CMDDryWaterColorLayerUpdate);
    attach_command("MenuLayers|Wet_Entire_WC_Layer", &MenuWetEntireLayer, &CMDWetWaterColorLayerUpdate);
    attach_command("MenuLayers|Lift_Canvas_To_WC_Layer", &MenuLiftCanvas, &CMDNoDocumentUpdate);
}

} // namespace Zantiq::Orvella::Wet
