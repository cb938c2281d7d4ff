#include "brush/engine/pen_store.h"
#include "brush/engine/store_procs.h"
#include <algorithm>
#include <vector>

#include <omp.h>

#include "brush/engine/brush_host.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/paint_surface.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Zantiq::Orvella::Brush {

void allocate_store_contexts(brush_engine& engine) {
    dispose_store_contexts(engine);
    engine.threads = omp_get_max_threads();
    engine.tile_records = std::make_unique<tileinfo[]>(size_t(engine.threads));
    engine.beneath_rows = std::make_unique<std::unique_ptr<unsigned int[]>[]>(size_t(engine.threads));
    for (int i = 0; i < engine.threads; ++i)
        engine.beneath_rows[i] = std::make_unique<unsigned int[]>(kFrisketRowPixels);
}

void dispose_store_contexts(brush_engine& engine) {
    engine.tile_records.reset();
    engine.beneath_rows.reset();
    engine.threads = 0;
}

namespace {

// Planes of a picture in the order of an undo entry's saved databases.
enum : int8_t { kPlaneNone = -1, kPlanePixel, kPlaneWater, kPlaneDepth, kPlaneWet, kPlaneMarker };

// The databases a walk takes, with the plane each came from (for pairing
// with an undo entry) and the range of tiles the rectangle touches.
struct walk_setup {
    int8_t plane[4] = {kPlaneNone, kPlaneNone, kPlaneNone, kPlaneNone};
    bool user_mask = false; // the main database is an 8-bit channel
    int first_col = 0, last_col = -1, first_row = 0, last_row = -1;
};

bool valid(const Picture::picture_database& db) { return db.valid(); }

void set_state(contextinfo* ctx, bool write_state, int16_t stride, int16_t offset) {
    if (write_state && ctx->state) {
        ctx->state->pixel_stride = stride;
        ctx->state->channel_offset = offset;
    }
}

void put(tileinfo& info, walk_setup& setup, int slot, Picture::picture_database& db, int8_t plane) {
    info.database[slot] = db.get();
    setup.plane[slot] = info.database[slot] ? plane : int8_t(kPlaneNone);
}

// v divided by a cell's side, truncating toward zero; the usual side is a
// constant, which spares every dab four divisions.
int cell_of(int v, int side) { return side == Picture::kPaintCellSize ? v / Picture::kPaintCellSize : v / side; }

// Chooses the database set of the context's type into `info` (databases,
// type, tile size) and works out the tile range. False when nothing is to be
// walked.
bool choose_databases(contextinfo* ctx, bool write_state, tileinfo& info, walk_setup& setup) {
    // Copied from empty records (a few wide moves a dab) rather than cleared
    // with a string store.
    static constexpr tileinfo kNoTile{};
    static constexpr walk_setup kNoSetup{};
    info = kNoTile;
    setup = kNoSetup;
    if (ctx == nullptr || ctx->picture == nullptr || ctx->pen_rect == nullptr) return false;
    Picture::picture* p = ctx->picture;
    IBrushHost& host = BrushHost::get();
    const drawing_mask mask = host.main_drawing_mask();
    const int mask_kind = mask.present ? mask.kind : 0;
    info.type = ctx->type;
    info.width = Picture::kPaintCellSize;
    info.height = Picture::kPaintCellSize;
    // Every walk names the variant it paints for; one that names none walks
    // nothing.
    if (ctx->brush == nullptr) return false;
    const brush_def_record& b = *ctx->brush;

    switch (ctx->type) {
    case kStorePixels: {
        const int pen = b.pen_type;
        const bool digital_wet = pen >= 41 && pen <= 45 && b.stroke_type != 3;
        if ((!digital_wet && mask_kind != 0) || !valid(p->pixel_db)) return false;
        put(info, setup, 0, p->pixel_db, kPlanePixel);
        if (digital_wet && p->digital_wet != nullptr) {
            if (pen >= 44) {
                host.set_digital_wet_flag(p, 0);
                put(info, setup, 3, p->marker_db, kPlaneMarker);
            } else {
                host.set_digital_wet_flag(p, 1);
                put(info, setup, 3, p->wet_db, kPlaneWet);
            }
        }
        set_state(ctx, write_state, 4, 0);
        break;
    }
    case kStoreWet: {
        if (mask_kind != 0 || !valid(p->pixel_db) || !valid(p->water_db) || !valid(p->depth_db) ||
            !valid(p->wet_db))
            return false;
        const int pen = b.pen_type;
        const int dab = int(b.dab_type);
        put(info, setup, 0, p->pixel_db, kPlanePixel);
        if (pen == 23 || pen == 28 || pen == 29)
            put(info, setup, 1, p->depth_db, kPlaneDepth);
        else
            put(info, setup, 1, p->water_db, kPlaneWater);
        if ((dab >= 20 && dab <= 24) || (dab >= 40 && dab <= 42))
            put(info, setup, 2, p->water_db, kPlaneWater);
        else
            put(info, setup, 2, p->wet_db, kPlaneWet);
        set_state(ctx, write_state, 4, 0);
        break;
    }
    case kStoreMask: {
        if (mask_kind < 0 || mask_kind > 4) return false;
        if (mask_kind <= 1) {
            set_state(ctx, write_state, 4, 3);
            if (Picture::main_drawing_picture == nullptr || !valid(Picture::main_drawing_picture->pixel_db)) return false;
            put(info, setup, 0, Picture::main_drawing_picture->pixel_db, kPlanePixel);
        } else {
            set_state(ctx, write_state, 1, 0);
            if (!Picture::PaintSurface::get().plane_live(mask.database)) return false;
            info.database[0] = mask.database;
            setup.user_mask = true;
            info.width = int16_t(Picture::kPaintCellSize * 4);
            // The dab, placed in the picture painted, goes where it lies on
            // the canvas in the mask's own values.
            const Rect area = host.main_drawing_mask_area();
            if (area.right > area.left && area.bottom > area.top) {
                const bool layer = p != static_cast<Picture::picture*>(Picture::main_drawing_buffer);
                info.mask_dh = int16_t((layer ? p->h : 0) - area.left);
                info.mask_dv = int16_t((layer ? p->v : 0) - area.top);
            }
        }
        break;
    }
    case kStoreWetLayer:
        if (!valid(p->pixel_db) || p->wet_db.get() == nullptr) return false;
        put(info, setup, 0, p->wet_db, kPlaneWet);
        break;
    case kStoreDepth:
        if (mask_kind != 0 || !valid(p->pixel_db) || !valid(p->depth_db)) return false;
        put(info, setup, 0, p->pixel_db, kPlanePixel);
        put(info, setup, 2, p->depth_db, kPlaneDepth);
        set_state(ctx, write_state, 4, 0);
        break;
    case kStoreEraser:
        if (p->pixel_db.get() == nullptr) return false;
        put(info, setup, 0, p->pixel_db, kPlanePixel);
        put(info, setup, 1, p->water_db, kPlaneWater);
        put(info, setup, 2, p->depth_db, kPlaneDepth);
        put(info, setup, 3, p->wet_db, kPlaneWet);
        break;
    default:
        return false;
    }

    // The tile range, by division truncating toward zero: a rectangle
    // ending just left of (or above) the grid still reaches column (row) 0.
    RIP::IPictureDatabase* main = info.database[0];
    const int ncols = Picture::PaintSurface::get().cells_across(main);
    const int nrows = Picture::PaintSurface::get().cells_down(main);
    const Rect& pen = *ctx->pen_rect;
    const Rect r{int16_t(pen.top + info.mask_dv), int16_t(pen.left + info.mask_dh), int16_t(pen.bottom + info.mask_dv),
                 int16_t(pen.right + info.mask_dh)};
    int first_col = cell_of(r.left, info.width), last_col = cell_of(r.right - 1, info.width);
    int first_row = cell_of(r.top, info.height), last_row = cell_of(r.bottom - 1, info.height);
    if (first_col >= ncols || last_col < 0 || first_row >= nrows || last_row < 0) return false;
    setup.first_col = first_col < 0 ? 0 : first_col;
    setup.first_row = first_row < 0 ? 0 : first_row;
    setup.last_col = last_col > ncols - 1 ? ncols - 1 : last_col;
    setup.last_row = last_row > nrows - 1 ? nrows - 1 : last_row;
    return setup.first_col <= setup.last_col && setup.first_row <= setup.last_row;
}

void place(tileinfo& info, int col, int row) {
    info.col = int16_t(col);
    info.row = int16_t(row);
    info.left = int16_t(col * info.width - info.mask_dh);
    info.top = int16_t(row * info.height - info.mask_dv);
}

RIP::IPictureDatabase* saved_plane(Picture::undo_stack_entry* entry, int8_t plane) {
    switch (plane) {
    case kPlanePixel: return entry->undo_db.get();
    case kPlaneWater: return entry->plane2_db.get();
    case kPlaneDepth: return entry->plane3_db.get();
    case kPlaneWet: return entry->plane4_db.get();
    case kPlaneMarker: return entry->plane5_db.get();
    default: return nullptr;
    }
}

// The painting walks: with the database set chosen for painting, `paint`
// takes each tile of the rectangle (its record, column and row) row by row.
// Nothing is walked without a tile procedure.
template <class Paint>
void walk_tiles_for_paint(contextinfo* ctx, tile_walk_proc proc, Paint&& paint) {
    tileinfo info;
    walk_setup setup;
    if (proc == nullptr || !choose_databases(ctx, true, info, setup)) return;
    for (int row = setup.first_row; row <= setup.last_row; ++row)
        for (int col = setup.first_col; col <= setup.last_col; ++col) paint(info, col, row);
}

} // namespace

void for_all_tiles_touching_rect(contextinfo* ctx, tile_walk_proc proc) {
    walk_tiles_for_paint(ctx, proc, [ctx, proc](tileinfo& info, int col, int row) {
        Picture::IPaintSurface& surface = Picture::PaintSurface::get();
        bool held[4] = {};
        for (int i = 0; i < 4; ++i) {
            info.words[i] = nullptr;
            if (info.database[i] == nullptr) continue;
            // A cell that cannot be had stays null (counted by the
            // surface); the tile procedure leaves it unpainted.
            held[i] = bool(surface.hold_cell(info.database[i], col, row, info.words[i]));
        }
        place(info, col, row);
        info.keep_held = false;
        proc(ctx, &info);
        if (info.keep_held) return;
        for (int i = 0; i < 4; ++i)
            if (held[i]) surface.release_cell(info.database[i], col, row);
    });
}

int preload_tiles_touching_rect(contextinfo* ctx, Picture::undo_stack_entry* entry) {
    tileinfo info;
    walk_setup setup;
    if (!choose_databases(ctx, false, info, setup)) return 0;
    bool save;
    if (setup.user_mask) {
        save = BrushHost::get().main_drawing_undo();
    } else {
        save = BrushHost::get().main_drawing_undo() &&
               !(Picture::main_drawing_buffer != nullptr && Picture::main_drawing_buffer->undo_suspended);
    }
    // Each database is saved into its own plane of the entry. A companion
    // plane the entry holds no database for is not saved at all: the
    // default would put its tiles into the colour plane's saved database.
    RIP::IPictureDatabase* saved[4] = {};
    bool can_save[4] = {true, true, true, true};
    for (int i = 0; i < 4; ++i) {
        if (entry == nullptr || setup.user_mask) continue;
        saved[i] = saved_plane(entry, setup.plane[i]);
        if (saved[i] == nullptr && setup.plane[i] != kPlanePixel) can_save[i] = false;
    }
    int failed = 0;
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    for (int row = setup.first_row; row <= setup.last_row; ++row) {
        for (int col = setup.first_col; col <= setup.last_col; ++col) {
            for (int i = 0; i < 4; ++i) {
                RIP::IPictureDatabase* db = info.database[i];
                if (db == nullptr) continue;
                uint32_t* words = nullptr;
                if (!surface.hold_cell(db, col, row, words)) {
                    if (save) ++failed;
                    continue;
                }
                if (save && !can_save[i]) {
                    surface.note_failure(Picture::pixel_status::unsaved);
                    ++failed;
                    continue;
                }
                if (!surface.save_cell(db, col, row, save, saved[i])) ++failed;
            }
        }
    }
    return failed;
}

void unlock_tiles_touching_rect(contextinfo* ctx) {
    tileinfo info;
    walk_setup setup;
    if (!choose_databases(ctx, false, info, setup)) return;
    for (int row = setup.first_row; row <= setup.last_row; ++row)
        for (int col = setup.first_col; col <= setup.last_col; ++col)
            for (RIP::IPictureDatabase* db : info.database)
                if (db) Picture::PaintSurface::get().release_cell(db, col, row);
}

void for_all_preloaded_tiles_touching_rect(contextinfo* ctx, tile_walk_proc proc) {
    walk_tiles_for_paint(ctx, proc, [ctx, proc](tileinfo& info, int col, int row) {
        Picture::IPaintSurface& surface = Picture::PaintSurface::get();
        for (int i = 0; i < 4; ++i)
            info.words[i] = info.database[i] ? surface.held_cell(info.database[i], col, row) : nullptr;
        place(info, col, row);
        proc(ctx, &info);
    });
}

void for_all_preloaded_tiles_touching_rect_parallel(brush_engine& engine, contextinfo* ctx, tile_walk_proc proc) {
    tileinfo templ;
    walk_setup setup;
    if (proc == nullptr || !choose_databases(ctx, true, templ, setup)) return;
    // Without the per-thread records (engine not started) the walk runs on
    // the calling thread alone.
    if (!engine.tile_records || engine.threads < 1) {
        for_all_preloaded_tiles_touching_rect(ctx, proc);
        return;
    }
    const int threads = engine.threads;
    tileinfo* const records = engine.tile_records.get();
    for (int t = 0; t < threads; ++t) records[t] = templ;
    const int columns = setup.last_col - setup.first_col + 1;
    const int count = columns * (setup.last_row - setup.first_row + 1);
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    // Never more threads than there are records. The workers read the
    // records, the tile range, the surface and `ctx` (the dab, its state and
    // the procedures its store took), all taken before the region.
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (int k = 0; k < count; ++k) {
        tileinfo& info = records[omp_get_thread_num()];
        const int row = setup.first_row + k / columns;
        const int col = setup.first_col + k % columns;
        for (int i = 0; i < 4; ++i)
            info.words[i] = info.database[i] ? surface.held_cell(info.database[i], col, row) : nullptr;
        place(info, col, row);
        proc(ctx, &info);
    }
}

bool for_all_preloaded_tiles_touching_rect_opencl(contextinfo* ctx, buffer_kernel_proc proc) {
    if (proc == nullptr || ctx == nullptr || ctx->picture == nullptr || ctx->pen_rect == nullptr) return false;
    Picture::picture* p = ctx->picture;
    Rect r = *ctx->pen_rect;
    r.left = std::max<short>(r.left, 0);
    r.top = std::max<short>(r.top, 0);
    r.right = std::min<short>(r.right, short(p->width));
    r.bottom = std::min<short>(r.bottom, short(p->height));
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    RIP::IPictureDatabase* db = p->pixel_db.get();
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    std::vector<uint8_t> grain;
    for (int y = 0; y < h; ++y)
        if (!surface.read_row(db, r.top + y, r.left, w, pixels.data() + size_t(y) * size_t(w))) return false;
    // The grain the store took for the dab.
    if (const grain_sampler from = ctx->procs != nullptr ? ctx->procs->grain : grain_sampler{}) {
        grain.resize(pixels.size());
        for (int y = 0; y < h; ++y) {
            const unsigned char* row = from(r.left, r.top + y, w);
            if (row) std::copy(row, row + w, grain.begin() + ptrdiff_t(y) * w);
        }
    }
    proc(pixels.data(), grain.empty() ? nullptr : grain.data(), w, h, ctx);
    for (int y = 0; y < h; ++y)
        if (!surface.write_row(db, r.top + y, r.left, w, pixels.data() + size_t(y) * size_t(w))) return false;
    return true;
}

} // namespace Zantiq::Orvella::Brush
