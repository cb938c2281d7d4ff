// The watercolour layer: creation, redrawing its image from its pigment,
// one simulation tick, following the brush between the two simulations, and
// turning itself into a plain image layer.
#include "wet/water_color_layer.h"

#include <algorithm>

#include "brushdef/brush_definition.h"
#include "brush/engine/color_converter.h"
#include "layers/layer_create.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/paint_surface.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/classic/events.h"
#include "platform/classic/quickdraw.h"
#include "resources/alerts.h"
#include "wet/layer_planes.h"
#include "wet/lattice_engine.h"
#include "wet/lattice_tiles.h"
#include "wet/wet_buffers.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace Layers = Zantiq::Orvella::Layers;

namespace Wet = Zantiq::Orvella::Wet;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

// Both tables are shared by all layers and stay null until init_layers takes them from
// ColorConverter. draw_R checks dtab before using it, because its classic path can't turn
// densities into colours without it.
const int16_t* water_color_layer::atab = nullptr;
const uint8_t* water_color_layer::dtab = nullptr;

namespace {

// "Not enough memory": a classic tick could not read or write some rows.
constexpr short kTickNotWrittenAlert = 11;
// The name code of the entries the auto-painting stroker opens.
constexpr short kAutoPaintingStrokeName = 72;


// Picks the path in draw_R and suspension_loop: a brush of either lattice kind goes to the engine,
// any other brush to the classic code in this class.
bool LatticeBrush(const BrushDef::BrushDefinition& b) {
    return is_lattice_watercolor_brush(b) || is_lattice_oil_brush(b);
}

// Adds one colour's paper and suspended densities. The shift binds tighter than the mask, so each
// term is a clean 10-bit field: with shift 10, words 5 << 10 and 7 << 10 give 12. The sum can
// reach 1023 + 1023 = 2046, so a table indexed with it needs 2047 entries.
uint32_t DyeSum(uint32_t p, uint32_t s, int shift) { return (p >> shift & 1023u) + (s >> shift & 1023u); }

} // namespace

// The kind is tested before the cast, so a layer posing as a floating picture, whose kind is then
// kCruiserImage, gives null although the object is still a watercolour layer.
water_color_layer* as_water_color_layer(Picture::cruiser* item) {
    if (item == nullptr || item->kind != Picture::kCruiserWaterColor) return nullptr;
    return dynamic_cast<water_color_layer*>(item);
}

water_color_layer::water_color_layer() { kind = Picture::kCruiserWaterColor; }

water_color_layer::~water_color_layer() { LBM_Watercolor::instance()->UnlinkWCLayer(this); }

water_color_layer* water_color_layer::Create(Picture::canvas* c, const Rect* given) {
    if (c == nullptr) return nullptr;
    // The size is checked before anything is allocated, so an empty or inverted rectangle fails
    // with nothing to undo.
    const Rect r = given ? *given : c->bounds;
    const int height = r.bottom - r.top, width = r.right - r.left;
    if (height < 1 || width < 1) return nullptr;
    auto* l = new water_color_layer();
    l->kind = Picture::kCruiserWaterColor;
    l->composite_method = 1;
    Wet::place_new_layer(*l, r);
    // A new image plane holds 0xFFFFFFFF, the same word draw_R writes where the colour comes out
    // full white. The zeroed planes mean no settled pigment, no suspended pigment and no water,
    // which agrees with dry = 1 below.
    const bool made = Wet::make_layer_planes(*l, width, height,
                                             {{&l->pixel_db, 0xFFFFFFFFu, RIP::tile_data_pixels},
                                              {&l->depth_db, 0u, RIP::tile_data_wet_oil},
                                              {&l->wet_db, 0u, RIP::tile_data_wet_oil},
                                              {&l->water_db, 0u, RIP::tile_data_float}},
                                             true);
    l->dry = 1;
    l->lattice_unfinalized = 0;
    l->flow_type = kFlowNone;
    l->is_wet_oil = 0;
    // When the planes failed, init_layers is not run. The layer is in no list yet, so disposing of
    // it is all the cleanup needed.
    if (!made || !l->init_layers()) {
        dispose_cruiser(l);
        return nullptr;
    }
    return l;
}

water_color_layer* water_color_layer::CreateGrown(Picture::canvas* c) {
    if (c == nullptr) return nullptr;
    Rect r = c->bounds;
    // A negative inset grows the rectangle: with margin m, a canvas 0 to 100 wide gives a layer
    // from -m to 100 + m.
    InsetRect(&r, -kNewLayerMargin, -kNewLayerMargin);
    return Create(c, &r);
}

// A given owner is returned as it is, without looking at its kind; the rules by kind apply only to
// the selected layer. The shape case can change the document, since it adds a layer before
// answering.
Picture::picture* water_color_layer::GetOwnerForNewWetOilLayer(Picture::canvas* c, picture* owner) {
    if (owner != nullptr) return owner;
    if (c == nullptr || c->selected_cruiser == nullptr) return nullptr;
    cruiser* current = c->selected_cruiser;
    switch (current->kind) {
    case Picture::kCruiserShape: {
        // Oil is not painted on shapes: a new image layer takes it.
        Layers::LayersModel* model = Layers::installed_model();
        if (model == nullptr || Layers::do_new_floater(*model, true) == nullptr) return nullptr;
        // The selection is read again because do_new_floater has changed it; `current` still
        // points at the shape.
        return dynamic_cast<picture*>(c->selected_cruiser);
    }
    case Picture::kCruiserPlugin:
    case Picture::kCruiserText:
        return nullptr;
    default:
        return dynamic_cast<picture*>(current);
    }
}

water_color_layer* water_color_layer::CreateWetOilLayer(const BrushDef::BrushDefinition& brush, Picture::canvas* c,
                                                        picture* given) {
    if (c == nullptr) return nullptr;
    picture* owner = nullptr;
    bool owner_is_canvas = false;
    // With no selected layer, and no owner given besides the canvas itself, the canvas supplies
    // the pixels and owner_is_canvas is set. That flag then decides the new layer's position, its
    // place in the list and how the engine lifts the paint.
    if ((given != nullptr && given != c) || c->selected_cruiser != nullptr) {
        owner = GetOwnerForNewWetOilLayer(c, given);
        if (owner == nullptr) return nullptr;
    } else {
        owner = c;
        owner_is_canvas = true;
    }
    // The new layer copies the owner's size and the engine lifts its pixels, so an owner without a
    // pixel plane or with no area is refused before anything is allocated.
    if (!owner->pixel_db.valid() || owner->width < 1 || owner->height < 1) return nullptr;
    auto* l = new water_color_layer();
    l->opacity = 0xFFFF;
    l->composite_method = 8;
    l->is_floating = true;
    l->depth = owner_is_canvas ? 1 : owner->depth;
    l->h = owner_is_canvas ? 0 : owner->h;
    l->v = owner_is_canvas ? 0 : owner->v;
    l->height = owner->height;
    l->width = owner->width;
    l->bounds = owner->bounds;
    // The depth plane stays empty (oil settles in its owner, not here); the
    // brush's wet store writes only into layers that have all four planes.
    const bool made = Wet::make_layer_planes(*l, l->width, l->height,
                                             {{&l->pixel_db, 0xFF000000u, RIP::tile_data_pixels},
                                              {&l->depth_db, 0u, RIP::tile_data_wet_oil},
                                              {&l->wet_db, 0u, RIP::tile_data_wet_oil},
                                              {&l->water_db, 0u, RIP::tile_data_float}},
                                             false);
    l->dry = 1;
    l->lattice_unfinalized = 0;
    l->flow_type = kFlowNone;
    l->delayed_diffusion = brush.delayed_diffuse ? 1 : 0;
    l->is_wet_oil = 1;
    l->last_stroke_ticks = TickCount();
    // The tests run in order and stop at the first failure, so the engine is asked only once
    // planes and scan buffers exist. The layer is not linked yet, so disposal needs no unlinking
    // from the canvas's list.
    if (!made || !l->init_layers() || !LBM_Watercolor::instance()->IsReady(l->width, l->height, true)) {
        dispose_cruiser(l);
        return nullptr;
    }
    // The layer lies just above its owner (the canvas: at the bottom).
    if (owner_is_canvas)
        insqueue(&c->children, &l->link);
    else if (owner->link.next != nullptr)
        Utility::insqueue(&owner->link, &l->link);
    else
        append_cruiser(&c->children, l);
    // Lifting comes last, once the engine is ready for this size and the layer has its place in
    // the list.
    LBM_Watercolor::instance()->LiftOwnerToOil(l, owner, owner_is_canvas);
    return l;
}

// Readiness is tested before lifting, so a refusal leaves the owner's pixels alone. With a null
// owner the call only prepares the engine.
bool water_color_layer::InitLBM(int w, int h_, picture* owner, bool owner_is_canvas) {
    LBM_Watercolor* engine = LBM_Watercolor::instance();
    if (!engine->IsReady(w, h_, true)) return false;
    if (owner != nullptr) engine->LiftOwnerToOil(this, owner, owner_is_canvas);
    return true;
}

// Wet oil takes a separate path that needs no layers model and ignores `in_layer_order`; its layer
// becomes the canvas's floating picture. The other path ignores `owner` and inserts an ordinary
// layer through the model.
water_color_layer* water_color_layer::Create(const BrushDef::BrushDefinition& brush, Picture::canvas* c, bool in_layer_order,
                                             bool wet_oil, picture* owner) {
    if (c == nullptr) return nullptr;
    if (wet_oil) {
        LBM_Watercolor* engine = LBM_Watercolor::instance();
        engine->PreCreateOilLayer();
        water_color_layer* l = CreateWetOilLayer(brush, c, owner);
        if (l != nullptr) Registered<Picture::ILayersModel>::get().set_floating_picture(c, l, true, true);
        // Runs even when no layer was made, so each PreCreateOilLayer call is paired with its
        // closing call.
        engine->PostCreateOilLayer();
        return l;
    }
    Layers::LayersModel* model = Layers::installed_model();
    if (model == nullptr) return nullptr;
    water_color_layer* l = CreateGrown(c);
    if (l == nullptr) return nullptr;
    // A lattice watercolour brush needs the engine ready for the layer's
    // size. It is asked before the layer is placed and recorded for undo, so
    // a refusal leaves the layer tree and the undo list as they were.
    if (is_lattice_watercolor_brush(brush) &&
        !LBM_Watercolor::instance()->IsReady(l->width, l->height, true)) {
        dispose_cruiser(l);
        return nullptr;
    }
    l->delayed_diffusion = brush.delayed_diffuse ? 1 : 0;
    l->last_stroke_ticks = TickCount();
    Layers::new_layer_options options;
    options.watercolor = true;
    options.respect_order = in_layer_order;
    if (!Layers::insert_floater(*model, c, l, options)) return nullptr;
    c->changes = true;
    return l;
}

// Must succeed before a layer is used: it loads the shared colour tables and sizes the shared scan
// buffers for this width. It fails when the buffers are not ready or a table is missing.
bool water_color_layer::init_layers() {
    water_color_layer_buffers& buffers = water_color_layer_buffers::instance();
    if (width < 0 || !buffers.ready) return false;
    Brush::ColorConverter::Initialize();
    atab = Brush::ColorConverter::m_atab;
    dtab = Brush::ColorConverter::m_dtab;
    if (atab == nullptr || dtab == nullptr) return false;
    // Buffers are capped at max_line_size, so a wider layer still initialises, but draw_R skips
    // any redraw area wider than the cap.
    const unsigned long n = std::min<unsigned long>(static_cast<unsigned long>(width), water_color_layer_buffers::max_line_size);
    buffers.init_paper_dye_scan(n);
    buffers.init_sus_dye_scan(n);
    buffers.init_sus_water_scan(n);
    return true;
}

// False means that some row could not be read or written. True does not promise that pixels
// changed: an engine that isn't ready, missing tables, an empty area or one that is too wide also
// answer true.
bool water_color_layer::draw_R(const BrushDef::BrushDefinition& brush, const Rect* r, bool touch) {
    if (LatticeBrush(brush)) {
        LBM_Watercolor* engine = LBM_Watercolor::instance();
        if (engine->IsReady(width, height, false)) engine->Render(this, r);
        return true;
    }
    water_color_layer_buffers& buffers = water_color_layer_buffers::instance();
    if (width < 0 || !buffers.ready || dtab == nullptr) return true;
    // Saving has to come before the redraw below, while the image tiles still hold their old
    // pixels.
    if (touch && !RectIsEmpty(wet_rect)) {
        const lattice_saved saved = lattice_saved_of(lattice_undo_entry(this));
        const int top = std::max<int>(wet_rect.top, 0), left = std::max<int>(wet_rect.left, 0);
        const int bottom = std::min<int>(wet_rect.bottom, height), right = std::min<int>(wet_rect.right, width);
        // Right and bottom are exclusive, so the last tile comes from bottom - 1: wet rows 0 up to
        // one tile size touch tile row 0 only. The top < bottom test is needed because -1 divided
        // by the tile size truncates to 0, so a rectangle clipped to nothing would otherwise still
        // visit tile row 0.
        for (int row = top / RIP::kTileSize; row <= (bottom - 1) / RIP::kTileSize && top < bottom; ++row)
            for (int col = left / RIP::kTileSize; col <= (right - 1) / RIP::kTileSize && left < right; ++col) {
                // The tile is held only so that its old contents go to the undo entry's image
                // store; nothing is written through it.
                HeldTile t = hold_tile(image(), col, row, saved.image, Access::read);
                release_tile(t, false);
            }
    }
    const std::optional<Rect> covered = Wet::redraw_area(*this, r);
    if (!covered) return true;
    const Rect area = *covered;
    const int count = area.right - area.left;
    if (count > int(water_color_layer_buffers::max_line_size)) return true;
    // This buffer does double duty: it receives the settled pigment, then each entry is
    // overwritten with its finished pixel and the row is written from it.
    uint32_t* paper = buffers.get_paper_dye_scan();
    uint32_t* sus = buffers.get_sus_dye_scan();
    // The other rows are still drawn when one fails: each shows its own paint.
    bool written = true;
    for (int y = area.top; y < area.bottom; ++y) {
        if (!tile_store::get_row_extended(paper_dye(), y, area.left, count, paper) ||
            !tile_store::get_row_extended(sus_dye(), y, area.left, count, sus)) {
            written = false;
            continue;
        }
        for (int i = 0; i < count; ++i) {
            // Settled and suspended pigment are added per colour and looked up. Red densities of
            // 300 and 200 read dtab[500], and that byte lands in bits 16-23; green goes to bits
            // 8-15 and blue to bits 0-7.
            const uint32_t pixel = uint32_t(dtab[DyeSum(paper[i], sus[i], 20)]) << 16 |
                                   uint32_t(dtab[DyeSum(paper[i], sus[i], 10)]) << 8 |
                                   dtab[DyeSum(paper[i], sus[i], 0)];
            // Full white becomes the blank word of a new image plane. Any other colour keeps a
            // zero top byte, so 0x00FFFFFE stays as it is.
            paper[i] = pixel == 0x00FFFFFFu ? 0xFFFFFFFFu : pixel;
        }
        // The write stands left of && so that it still happens after an earlier row has failed;
        // swapping the operands would skip the remaining rows.
        written = put_extended(image(), int16_t(y), area.left, int16_t(count), paper) && written;
    }
    return written;
}

bool water_color_layer::suspension_loop(const BrushDef::BrushDefinition& brush, Rect* changed, bool check_switch) {
    // A finished switch uses up this call: no tick runs and `changed` is left untouched.
    if (check_switch && CheckForWetMediaSwitch(brush, false)) return false;
    if (dry) {
        if (changed) *changed = Rect{0, 0, 0, 0};
        flow_type = kFlowNone;
        return false;
    }
    if (LatticeBrush(brush)) {
        LBM_Watercolor* engine = LBM_Watercolor::instance();
        if (!engine->IsReady(width, height, false)) return false;
        return engine->DoFlow(brush, this, changed, check_switch);
    }
    // Every change of a tick belongs to the layer's open step; without one
    // nothing runs.
    if (lattice_undo_entry(this) == nullptr) return false;
    // Remembers the wet area from before the tick, because paint that settles can leave wet_rect
    // and its pixels still have to be reported as changed.
    Rect kept = wet_rect;
    bool whole = deposit_step(brush);
    // Diffusion is called first in the expression, so it runs even when the deposit step failed on
    // some rows.
    whole = (brush.diffuse_accurate ? diffuse_step_small(brush) : diffuse_step(brush)) && whole;
    // Alerts only on the first of a run of failing ticks; a tick that succeeds clears the flag, so
    // a later failure is told again.
    if (!whole && !tick_failure_reported) stop_alert(kTickNotWrittenAlert);
    tick_failure_reported = !whole;
    // Wet before at 0,0-10,10 and after at 5,5-20,20 reports 0,0-20,20. When the layer dried in
    // this tick, the earlier rectangle alone is reported.
    if (!dry && !RectIsEmpty(wet_rect)) {
        kept = RectIsEmpty(kept) ? wet_rect
                                  : UnitedRects(kept, wet_rect);
    }
    if (changed) *changed = kept;
    flow_type = dry ? kFlowNone : kFlowClassic;
    return true;
}

// Overwrites the old value without finishing its paint. CheckForWetMediaSwitch reads that old
// value to see what must be finished, so it has to run before this.
void water_color_layer::SetFlowType(const BrushDef::BrushDefinition& b) {
    flow_type = is_lattice_watercolor_brush(b) ? kFlowLatticeWatercolor
                : is_lattice_oil_brush(b)      ? kFlowLatticeOil
                                               : kFlowClassic;
}

// Decides from the simulation recorded in flow_type, not from the planes. Classic paint is
// finished by drying the layer, lattice paint by the engine's Finalize; with kFlowNone there is
// nothing to finish.
bool water_color_layer::CheckForWetMediaSwitch(const BrushDef::BrushDefinition& b, bool after_auto_painting) {
    const bool lattice_wc = is_lattice_watercolor_brush(b), lattice_oil = is_lattice_oil_brush(b);
    switch (flow_type) {
    case kFlowClassic:
        if (!lattice_wc && !lattice_oil) return false;
        flow_type = kFlowNone;
        // The switch dries the current layer, which is this one.
        (void)dry_water_color_layer(b);
        return true;
    case kFlowLatticeWatercolor:
        if (lattice_wc) return false;
        flow_type = kFlowNone;
        LBM_Watercolor::instance()->Finalize(true, false);
        return true;
    case kFlowLatticeOil: {
        // Oil following oil normally flows on. It is finished only when the caller says
        // auto-painting has just ended and the latest committed undo entry carries the
        // auto-painting name; without a canvas or such an entry, the paint stays wet.
        if (lattice_oil) {
            if (!after_auto_painting) return false;
            Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
            Picture::undo_stack_entry* last = c ? c->get_latest_commited_undo() : nullptr;
            if (last == nullptr || last->name_code != kAutoPaintingStrokeName) return false;
        }
        flow_type = kFlowNone;
        LBM_Watercolor::instance()->Finalize(true, false);
        return true;
    }
    default:
        return false;
    }
}

// While posing, the layer has an image's kind and its water and pigment planes are disabled; the
// pixel plane is left alone. Passing false reverses both. Planes without a share are skipped.
void water_color_layer::PoseAsFloatingPictureType(bool pose) {
    kind = pose ? Picture::kCruiserImage : Picture::kCruiserWaterColor;
    for (Picture::picture_database* db : {&water_db, &depth_db, &wet_db})
        if (db->share != nullptr) db->enabled = !pose;
}

bool water_color_layer::Commit() { return Wet::commit_as_image_layer(*this) == Wet::CommitResult::kCommitted; }

// Clips the row to the layer. True also covers a row lying wholly outside, so false is left for a
// missing plane or a failed write.
bool water_color_layer::put_extended(RIP::IPictureDatabase* db, int16_t row, int16_t column, int16_t count,
                                     const uint32_t* pixels) {
    if (db == nullptr) return false;
    if (row < 0 || row >= height || column >= width) return true; // nothing of the row is in the layer
    int col = column, n = count;
    const uint32_t* from = pixels;
    if (col + n <= 0) return true;
    if (col < 0) {
        // `col` is negative here, so subtracting it moves the source forward past the pixels that
        // are cut off. Column -3 with 10 pixels skips 3 and writes 7 from column 0. Both
        // adjustments must come before `col` is zeroed.
        from -= col;
        n += col;
        col = 0;
    }
    // Cuts the right end: column 95 with 10 pixels in a layer 100 wide writes 5.
    n = std::min(n, width - col);
    if (n <= 0) return true;
    return bool(Picture::PaintSurface::get().write_row(db, row, col, n, from));
}
