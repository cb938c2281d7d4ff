/*
 * Prepares single tiles of a paint target for spraying, blends drops into them and hands them
 * back. The tile kind picks the walk type and decides which planes open_spray_tile saves for undo
 * and exposes through spray_tile. A caller opens the tile, sets its state and brush, weighs a drop
 * with spray_selection_weight, then writes it. spray_write applies no selection itself and finds
 * its plane by which pointer is set. A successful open must be paired with close_spray_tile,
 * because pigment cells stay held in between.
 */
#include "brush/media/airbrush_common.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brush/engine/brush_host.h"
#include "brush/engine/brush_mix.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/media/spatter_slots.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/paint_surface.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Brush {

spray_settings spray_def;

// Scales by 65536 and truncates toward zero, so 1.5 becomes 98304. 40000.0 would scale to
// 2621440000 and is capped at 2147483647.
int spray_fixed_cap(double v) {
    const double f = v * 65536.0;
    // The negated test also catches NaN, which would otherwise reach the undefined conversion to
    // int.
    if (!(f > -2147483648.0)) return INT32_MIN;
    if (f >= 2147483647.0) return INT32_MAX;
    return int(f);
}

// The order of the tests is the priority: a depth pass wins even while a mask is being painted,
// and a mask wins over a pigment layer.
SprayTileKind choose_spray_tile_kind(bool depth_pass, Picture::picture* target, Picture::canvas* stroke_canvas,
                                     bool pigment_allowed) {
    if (depth_pass) return kSprayDepth;
    const Brush::drawing_mask mask = Brush::BrushHost::get().main_drawing_mask();
    if (mask.present && mask.kind >= 1 && mask.kind <= 4) return kSprayMask;
    if (pigment_allowed && target != nullptr && target != static_cast<Picture::picture*>(stroke_canvas) &&
        SpatterMedia::get().is_pigment_layer(target))
        return kSprayPigment;
    return kSprayColor;
}

int16_t spray_walk_type(SprayTileKind kind) {
    switch (kind) {
    case kSprayMask:
        return Brush::kStoreMask;
    case kSprayDepth:
        return Brush::kStoreDepth;
    // Pigment tiles walk the ordinary pixels too; open_spray_tile fetches their two buffers itself
    // at the walk's column and row.
    default:
        return Brush::kStorePixels;
    }
}

void spray_target_origin(Picture::picture* target, Picture::canvas* stroke_canvas, int& x, int& y) {
    x = y = 0;
    if (target == nullptr || target == static_cast<Picture::picture*>(stroke_canvas)) return;
    x = Brush::EngineLayerHost::get().origin_x(target);
    y = Brush::EngineLayerHost::get().origin_y(target);
}

namespace {

// Whether the stroke saves, and the entry it saves into. The two are found independently, so entry
// can be null while save is true.
struct undo_plan {
    bool save;
    Picture::undo_stack_entry* entry;
};

undo_plan current_undo_plan() {
    Picture::canvas* c = Picture::main_drawing_buffer;
    // Without a canvas the undo switch alone decides and the entry is null; touch_for_paint then
    // refuses planes other than colour.
    return {Brush::BrushHost::get().main_drawing_undo() && !(c != nullptr && c->undo_suspended),
            c ? c->get_latest_active_undo() : nullptr};
}

// Saves the walk's tile of `db` before its first change into `saved`
// (null: the entry's colour plane). A plane other than colour with no
// database of its own in the entry cannot be saved: the tile is refused
// rather than saved into the colour plane's database.
bool touch_for_paint(RIP::IPictureDatabase* db, const Brush::tileinfo* info, bool save,
                     RIP::IPictureDatabase* saved, bool colour_plane) {
    if (db == nullptr) return false;
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    if (save && saved == nullptr && !colour_plane) {
        surface.note_failure(Picture::pixel_status::unsaved);
        return false;
    }
    // Called with save false as well, so a tile that save_cell turns down is left unpainted even
    // when nothing is kept for undo.
    return bool(surface.save_cell(db, info->col, info->row, save, saved));
}

} // namespace

bool open_spray_tile(SprayTileKind kind, bool depth_pass, Picture::picture* target, Picture::canvas* stroke_canvas,
                     Brush::tileinfo* info, spray_tile& out) {
    // This also clears state and brush, so the caller has to set them after opening, not before.
    out = spray_tile{};
    if (target == nullptr || info == nullptr) return false;
    const undo_plan undo = current_undo_plan();
    RIP::IPictureDatabase* db0 = info->database[0];
    bool mask8 = false;
    switch (kind) {
    case kSprayMask: {
        const Brush::drawing_mask mask = Brush::BrushHost::get().main_drawing_mask();
        // Kind 1 keeps the mask in the top byte of 32-bit pixels; kinds 2 and up pack four mask
        // bytes into each word.
        mask8 = mask.kind >= 2;
        // Masks are saved whenever the stroke saves, into the newest entry's
        // default database.
        if (info->words[0] == nullptr ||
            !Picture::PaintSurface::get().save_cell(db0, info->col, info->row,
                                           Brush::BrushHost::get().main_drawing_undo(), nullptr))
            return false;
        if (mask8)
            out.mask8 = reinterpret_cast<uint8_t*>(info->words[0]);
        else
            out.pixels = info->words[0];
        out.top_byte = !mask8;
        break;
    }
    case kSprayDepth: {
        if (info->words[0] == nullptr || info->words[2] == nullptr) return false;
        RIP::IPictureDatabase* saved = undo.entry ? undo.entry->plane3_db.get() : nullptr;
        // Plane 2 alone is saved: the colour words are exposed below, but spray_write takes its
        // depth branch before it gets to them.
        if (!touch_for_paint(info->database[2], info, undo.save, saved, false)) return false;
        out.pixels = info->words[0];
        out.depth = info->words[2];
        break;
    }
    case kSprayPigment: {
        // The colour tile and the layer's two buffers at the same place: the
        // pigment is the wet plane and the water the water plane, as the wet
        // dabs deposit them and the layer renders them.
        RIP::IPictureDatabase* pig = target->wet_db.get();
        RIP::IPictureDatabase* wet = target->water_db.get();
        if (info->words[0] == nullptr || !target->water_db.valid() || !target->wet_db.valid())
            return false;
        // The layer's wet_db pairs with the entry's plane4_db and its water_db with plane2_db;
        // swapping them would save one buffer into the other's database.
        RIP::IPictureDatabase* saved_colour = undo.entry ? undo.entry->undo_db.get() : nullptr;
        RIP::IPictureDatabase* saved_pig = undo.entry ? undo.entry->plane4_db.get() : nullptr;
        RIP::IPictureDatabase* saved_wet = undo.entry ? undo.entry->plane2_db.get() : nullptr;
        if (!touch_for_paint(db0, info, undo.save, saved_colour, true) ||
            !touch_for_paint(pig, info, undo.save, saved_pig, false) ||
            !touch_for_paint(wet, info, undo.save, saved_wet, false))
            return false;
        // Both buffer tiles stay locked while painted, so that loading one
        // cannot push the other out.
        Picture::IPaintSurface& surface = Picture::PaintSurface::get();
        uint32_t* pigment = nullptr;
        uint32_t* wetness = nullptr;
        if (!surface.hold_cell(pig, info->col, info->row, pigment)) return false;
        if (!surface.hold_cell(wet, info->col, info->row, wetness)) {
            // The caller does not close a tile that failed to open, so the first hold has to be
            // undone here.
            surface.release_cell(pig, info->col, info->row);
            return false;
        }
        // Recorded once both holds have succeeded, which lets close_spray_tile release exactly
        // what was taken.
        out.held[0] = pig;
        out.held[1] = wet;
        // pixels stays null for this kind, so such a tile is painted through pigment and wetness
        // directly and not with spray_write.
        out.pigment = pigment;
        out.wetness = reinterpret_cast<float*>(wetness);
        break;
    }
    default: {
        if (info->words[0] == nullptr) return false;
        RIP::IPictureDatabase* saved = undo.entry ? undo.entry->undo_db.get() : nullptr;
        if (!touch_for_paint(db0, info, undo.save, saved, true)) return false;
        out.pixels = info->words[0];
        break;
    }
    }
    const int picture_w = kind == kSprayMask && Picture::main_drawing_picture ? Picture::main_drawing_picture->width : target->width;
    const int picture_h = kind == kSprayMask && Picture::main_drawing_picture ? Picture::main_drawing_picture->height : target->height;
    out.left = info->left;
    out.top = info->top;
    // The stride counts elements of the exposed pointer: bytes for an 8-bit mask, words otherwise,
    // hence the factor of four.
    out.stride = mask8 ? 4 * Picture::kPaintCellSize : Picture::kPaintCellSize;
    // Clips the tile to the picture: with a width of 1000 and a tile starting at 990, ten columns
    // remain. A tile wholly outside gets width 0.
    out.width = std::clamp(picture_w - info->left, 0, mask8 ? 4 * Picture::kPaintCellSize : Picture::kPaintCellSize);
    out.height = std::clamp(picture_h - info->top, 0, Picture::kPaintCellSize);
    // The selection weighs drops painted into a layer, into depth and into
    // 8-bit masks; on the canvas itself the colour mix reads the pixel's own
    // mask byte.
    if (stroke_canvas != nullptr &&
        (target != static_cast<Picture::picture*>(stroke_canvas) || depth_pass || mask8)) {
        int ox = 0, oy = 0;
        spray_target_origin(target, stroke_canvas, ox, oy);
        out.selection = stroke_canvas;
        // Turns tile pixels into canvas coordinates: with the tile's left at 256 and a layer
        // origin of 30, pixel 4 reads the selection at x 290.
        out.sel_x = info->left + ox;
        out.sel_y = info->top + oy;
    }
    return true;
}

void close_spray_tile(Brush::tileinfo* info, spray_tile& t, bool painted) {
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    for (RIP::IPictureDatabase*& held : t.held) {
        if (held == nullptr) continue;
        if (painted) surface.cell_written(held, info->col, info->row);
        surface.release_cell(held, info->col, info->row);
        // Cleared so that closing the same tile twice cannot release the cell twice.
        held = nullptr;
    }
    if (!painted) return;
    // Depth is tested first because a depth tile has colour words too. A pigment tile matches
    // neither branch; its buffers were marked in the loop above.
    if (t.depth != nullptr && info->words[2] != nullptr)
        surface.cell_written(info->database[2], info->col, info->row);
    else if (t.pigment == nullptr && info->words[0] != nullptr)
        surface.cell_written(info->database[0], info->col, info->row);
}

uint8_t spray_selection_value(Picture::picture* selection, int x, int y) {
    if (selection == nullptr || x < 0 || y < 0 || x >= selection->width || y >= selection->height)
        return 255;
    unsigned int px = 0;
    // A failed read counts as fully selected, like a position outside the picture.
    if (!Picture::PaintSurface::get().read_row(selection->pixel_db.get(), y, x, 1, &px)) return 255;
    return uint8_t(px >> 24);
}

int spray_selection_weight(const spray_tile& t, int x, int y, int w) {
    if (t.selection == nullptr) return w;
    // state must be set by now whenever the tile has a selection.
    const int mode = t.state->span_mode;
    if (mode == 1 || mode == 0) return w;
    int m = spray_selection_value(t.selection, t.sel_x + x, t.sel_y + y);
    // Inverted after the fallback, so a pixel outside the selection picture, read as 255, ends up
    // with weight 0.
    if (mode == 3) m = 255 - m;
    const int64_t wm = int64_t(w) * m;
    // Adding wm / 256 approximates a division by 255: weight 65536 gives 65535 at m = 255 and
    // 32896 at m = 128. The product is 64-bit since 65536 * 255 is near the top of the useful int
    // range.
    return int((wm + wm / 256) / 256);
}

void spray_write(spray_tile& t, int x, int y, CPixel colour, int w, bool depth_pass) {
    // Mask tiles take their value from the colour's low byte.
    const uint8_t value = uint8_t(colour.value & 0xFF);
    if (t.mask8 != nullptr) {
        uint8_t& m = t.mask8[size_t(y) * size_t(t.stride) + size_t(x)];
        m = uint8_t(std::clamp(Brush::NewBrushMaskMix(value, m, w), 0, 255));
        return;
    }
    if (t.depth != nullptr) {
        if (t.brush == nullptr) return;
        uint32_t& d = t.depth[size_t(y) * size_t(t.stride) + size_t(x)];
        const unsigned mixed = NewBrushMix(*t.state, int(t.brush->dab_type), colour, d & 0xFFFFu, w,
                                           true, Brush::kBlendCover);
        // Puts back just the low 16 bits, as the upper half of the word is not part of the depth.
        d = (d & 0xFFFF0000u) | (mixed & 0xFFFFu);
        return;
    }
    uint32_t& p = t.pixels[size_t(y) * size_t(t.stride) + size_t(x)];
    if (t.top_byte) {
        const int top = std::clamp(Brush::NewBrushMaskMix(value, uint8_t(p >> 24), w), 0, 255);
        p = (p & 0x00FFFFFFu) | (uint32_t(top) << 24);
        return;
    }
    if (t.brush == nullptr) return;
    p = NewBrushMix(*t.state, int(t.brush->dab_type), colour, p, w, depth_pass, Brush::kBlendCover);
}

CPixel spray_clone_color(const Brush::brush_engine& engine, const Brush::EngineContext& context,
                         const Brush::brush_def_record& brush,
                         float x, float y, CPixel fallback) {
    // Dereferenced before clone_sample is looked at, so the context needs a valid clone_source
    // pointer even for brushes that do not clone; the picture it points to may be null.
    Picture::picture* source = *context.clone_source;
    if (!brush.clone_sample || source == nullptr) return fallback;
    int at[2] = {spray_fixed_cap(x), spray_fixed_cap(y)};
    if (Picture::main_drawing_picture != nullptr && Picture::main_drawing_picture != static_cast<Picture::picture*>(Picture::main_drawing_buffer)) {
        // Shifts a layer position into canvas space in 16.16: x = 10.5 is 688128, and an origin of
        // 20 adds 1310720, giving 1998848, or 30.5.
        at[0] += Brush::EngineLayerHost::get().origin_x(nullptr) * 65536;
        at[1] += Brush::EngineLayerHost::get().origin_y(nullptr) * 65536;
    }
    int mapped[2] = {at[0], at[1]};
    Brush::map_clone_fixed(engine, at, mapped);
    Brush::IBrushToolHost& host = Brush::BrushToolHost::get();
    // A canvas as source is sampled through its composite, a plain picture through tmap_alpha.
    if (auto* doc = dynamic_cast<Picture::canvas*>(source)) return host.tmap_composited(doc, mapped[0], mapped[1]);
    return host.tmap_alpha(source, mapped[0], mapped[1]);
}

} // namespace Zantiq::Orvella::Brush
