#include "brush/engine/store_procs.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <omp.h>

#include "brush/engine/aa_pen.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/dab_batch.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/pen_store.h"
#include "brush/kernels/span_procs.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/paint_surface.h"
#include "picture/picture.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/classic/fix_math.h"
#include "platform/classic/memory.h"
#include "utility/hls.h"
#include "utility/parallel_rows.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Brush {

namespace parallel_rows = Zantiq::Orvella::Utility::parallel_rows;

bool IBrushHost::canvas_row_beneath(Picture::picture*, int v, int h, int count, uint32_t* dst) {
    Picture::canvas* c = Picture::main_drawing_buffer;
    if (c == nullptr || c->pixel_db.get() == nullptr) return false;
    return bool(Picture::PaintSurface::get().read_row(c->pixel_db.get(), v, h, count, dst));
}

bool IBrushHost::composite_row_below(Picture::picture* target, int v, int h, int count, uint32_t* dst) {
    Picture::canvas* c = Picture::main_drawing_buffer;
    if (c == nullptr) return false;
    if (Registered<Picture::ILayersModel>::get().pb_get_composited_below_floater(c, target, v, h, count,
                                                                        dst))
        return true;
    return canvas_row_beneath(target, v, h, count, dst);
}

void IBrushHost::composite_item_row(uint32_t* dst, const uint32_t* src, int count, int, bool use_opacity,
                                    unsigned short opacity) {
    const uint32_t o = use_opacity ? opacity : 0xFFFFu;
    for (int i = 0; i < count; ++i) {
        const uint32_t w = ((255u - (src[i] >> 24)) * 257u * o) / 65535u; // 0 to 65535
        uint32_t out = dst[i] & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d = int((dst[i] >> shift) & 0xFF), s = int((src[i] >> shift) & 0xFF);
            const int64_t moved = int64_t(s - d) * w;
            out |= uint32_t(d + int((moved + (moved < 0 ? -32767 : 32767)) / 65535)) << shift;
        }
        dst[i] = out;
    }
}

void IBrushHost::composite_start() {
    Registered<Picture::ILayersModel>::get().composite_start();
}

bool IBrushHost::clone_get_composited(Picture::picture* source, int v, int h, int count, uint32_t* dst) {
    if (source == nullptr || source->pixel_db.get() == nullptr || count < 0) return false;
    const int width = source->width, height = source->height;
    if (width <= 0 || height <= 0) return false;
    // A document with layers is read as it is seen: the layers model's rows.
    auto* doc = dynamic_cast<Picture::canvas*>(source);
    if (!source->is_pattern && doc != nullptr && !emptyqueue(&doc->children))
        return Registered<Picture::ILayersModel>::get().pb_get_composited(doc, v, h, count, dst);
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    if (!source->is_pattern) return bool(surface.read_row(source->pixel_db.get(), v, h, count, dst));
    // A pattern repeats: the row and the columns wrap.
    v = ((v % height) + height) % height;
    int x = ((h % width) + width) % width;
    while (count > 0) {
        const int n = std::min(count, width - x);
        if (!surface.read_row(source->pixel_db.get(), v, x, n, dst)) return false;
        dst += n;
        count -= n;
        x = 0;
    }
    return true;
}

void reset_store_report(brush_engine& engine) { engine.report = store_report{}; }

span_target current_span_target() {
    return Picture::main_drawing_picture == static_cast<Picture::picture*>(Picture::main_drawing_buffer) ? span_target::canvas
                                                                              : span_target::other;
}

wet_media_factors wet_media_of(const brush_def_record& b) {
    return {b.wetness, b.opacity, b.grain, b.lbm_wetness, b.concentration};
}

dab_procs stroke_dab_procs(const stroke_context& stroke) {
    const method_binding& binding = stroke.binding;
    brush_engine& e = stroke.engine;
    const clone_source_slots& clone = e.clone_source;
    const std::unique_ptr<unsigned int[]>* rows = e.beneath_rows.get();
    // Every member named, so that the record is built in place (a dab's
    // worth of work) rather than cleared first and then filled.
    return dab_procs{
        .tile = binding.tile,
        .span = binding.span,
        .warp = binding.warp,
        .depth_tile = binding.depth_tile,
        .depth_span = binding.depth_span,
        .grain = current_grain(e),
        .clone = clone.colour,
        .clone_width = clone.colour_width,
        .depth_clone = clone.depth,
        .depth_clone_width = clone.depth_width,
        .clone_rect = clone.rect,
        .beneath = {rows, rows ? e.threads : 0, Picture::main_drawing_picture, &BrushHost::get()},
        .brush = &stroke.brush(),
        .wet_media = wet_media_of(stroke.brush()),
        .target = current_span_target(),
        .batch = stroke.host.dab_batch,
        .report = &e.report,
        .eraser = &e.slots.eraser,
        .engine = &e};
}

namespace {

// A span's flags: the state's draw mode in bits 0-3 with the given row bits.
uint16_t span_flags(const brush_state_record* state, uint16_t rows) {
    return uint16_t((state ? state->draw_mode & kSpanDrawModeMask : 0) | rows);
}

// Whether a pen placed at (pv, ph) in a tile's coordinates misses the tile's
// width x height area entirely.
bool PenMissesTile(const pen_header* pen, int pv, int ph, int width, int height) {
    return ph >= width || ph + pen->width <= 0 || pv >= height || pv + pen->height <= 0;
}

// Where the span walk of a pen placed at (pv, ph) starts: its hot spot.
Point PenSpanOrigin(const pen_header* pen, int pv, int ph) {
    return Point{int16_t(pv + pen->hot_spot_v), int16_t(ph + pen->hot_spot_h)};
}

// The part of the tile that lies inside both the picture and the clone
// rectangle, in the tile's coordinates (empty when they don't meet).
Rect CloneClip(const tileinfo* info, const Picture::picture* target, const Rect& clone_rect) {
    const int ct = clone_rect.top - info->top, cl = clone_rect.left - info->left;
    const int cb = clone_rect.bottom - info->top, cr = clone_rect.right - info->left;
    return Rect{int16_t(std::max(0, ct)), int16_t(std::max(0, cl)),
                int16_t(std::min({240, target->height - info->top, cb})),
                int16_t(std::min({240, target->width - info->left, cr}))};
}

// The row of the canvas beneath the target layer for the tile row at
// picture row `v` from column `left`, in the calling thread's own row
// buffer; null when it cannot be had. Runs on worker threads: it reads only
// `b`, which the store took on the calling thread.
uint32_t* fetch_under_row(const canvas_beneath_rows* b, int v, int left, int count) {
    if (b == nullptr || b->rows == nullptr || b->host == nullptr) return nullptr;
    const int t = omp_get_thread_num();
    if (t < 0 || t >= b->threads || !b->rows[t]) return nullptr;
    uint32_t* row = b->rows[t].get();
    count = std::min(count, kFrisketRowPixels);
    if (!b->host->canvas_row_beneath(b->layer, v, left, count, row)) return nullptr;
    return row;
}

// A span's message as every span procedure starts it: the store's target,
// the kernel's flags, the span's coverage and its destination `dst`.
template <class Data>
VectorBrushMessage open_span_message(const Data* d, const unsigned char* coverage, int count, void* dst) {
    VectorBrushMessage msg(d->target);
    msg.flags = d->flags;
    msg.count = count;
    msg.dst = dst;
    msg.mask = coverage;
    return msg;
}

// The span's place in picture coordinates (tile row r, column x) and the
// paper grain under it when the span carries grain.
template <class Data>
void place_span_message(VectorBrushMessage& msg, const Data* d, int count, int r, int x) {
    msg.h = d->tile_left + x;
    msg.v = d->tile_top + r;
    if (d->grain) msg.grain = d->grain(msg.h, msg.v, count);
}

// The row a span reads the selection from: the canvas row beneath the
// target layer (`width` pixels) when the state asks for it and it can be
// had, else `own`.
template <class Data>
uint32_t* span_selection_row(const Data* d, int r, int width, uint32_t* own) {
    if (d->state && d->state->sel_row_fetched) {
        if (uint32_t* u = fetch_under_row(d->beneath, d->tile_top + r, d->tile_left, width)) return u;
    }
    return own;
}

struct regular_span_data {
    unsigned int* pixels;
    unsigned int* depth;
    int pv, ph;
    int tile_left, tile_top;
    uint16_t flags;
    vector_proc kernel;
    brush_state_record* state;
    span_target target; // as the store took it
    grain_sampler grain; // grain families: the paper grain under the span
    bool depth_as_wet = false; // grain spans on depth targets: `wet` is the depth row's start
    const canvas_beneath_rows* beneath = nullptr;
};

void regular_span(void* data, const unsigned char* coverage, int count, int column, int row) {
    auto* d = static_cast<regular_span_data*>(data);
    const int r = row + d->pv, x = d->ph + column;
    uint32_t* dest_row = d->pixels + r * Picture::kPaintCellSize;
    VectorBrushMessage msg = open_span_message(d, coverage, count, dest_row + x);
    if (d->depth) msg.depth = d->depth + r * Picture::kPaintCellSize + x;
    // The kernels read the canvas beneath a layer when the state asks for
    // it; otherwise the destination row itself. A row that cannot be had
    // falls back to the destination.
    msg.sel = span_selection_row(d, r, Picture::kPaintCellSize, dest_row) + x;
    place_span_message(msg, d, count, r, x);
    if (d->depth_as_wet && d->depth) msg.wet = d->depth + r * Picture::kPaintCellSize;
    d->kernel(&msg, d->state);
}

struct clone_span_data {
    unsigned int* pixels;
    unsigned int* depth; // depth targets
    vector_proc kernel;
    uint32_t* clone;
    int clone_width = 0, clone_top = 0, clone_left = 0; // clone rectangle in tile coordinates
    int pv = 0, ph = 0;
    int tile_left = 0, tile_top = 0;
    uint16_t flags;
    brush_state_record* state;
    span_target target; // as the store took it
    grain_sampler grain = {};
    vector_proc warp = nullptr; // colour clones: the warp before the kernel
    const brush_engine* engine = nullptr; // whose clone mapping the warp reads
    const canvas_beneath_rows* beneath = nullptr;
};

void regular_clone_span(void* data, const unsigned char* coverage, int count, int column, int row) {
    auto* d = static_cast<clone_span_data*>(data);
    const int r = row + d->pv, x = d->ph + column;
    uint32_t* dest_row = d->pixels + r * Picture::kPaintCellSize;
    VectorBrushMessage msg = open_span_message(d, coverage, count, dest_row + x);
    // The clip keeps r and x inside the clone rectangle.
    if (d->clone) msg.clone_src = d->clone + (r - d->clone_top) * d->clone_width + (x - d->clone_left);
    msg.sel = span_selection_row(d, r, Picture::kPaintCellSize, dest_row) + x;
    place_span_message(msg, d, count, r, x);
    if (d->depth) {
        msg.depth = d->depth + r * Picture::kPaintCellSize + x;
    } else if (d->warp) {
        msg.engine = d->engine;
        d->warp(&msg, d->state);
    }
    d->kernel(&msg, d->state);
}

// Walks the dab over the tiles of its rectangle with `proc` and counts the
// outcome.
void walk_dab(pen_header* dab, Picture::picture* p, Rect& r, brush_state_record* state, int16_t type,
              tile_walk_proc proc, const dab_procs& procs) {
    contextinfo ctx;
    ctx.picture = p;
    ctx.type = type;
    ctx.pen_rect = &r;
    ctx.state = state;
    ctx.pen = dab;
    ctx.flag = 0;
    ctx.procs = &procs;
    ctx.brush = procs.brush;
    // One atomic region a dab: a dab any of whose cells could not be had,
    // saved or read is lost, and the surface counts it for the stroke.
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    surface.begin_atomic();
    for_all_tiles_touching_rect(&ctx, proc);
    const Picture::paint_region region = surface.end_atomic();
    store_report& report = *procs.report;
    if (region.lost) ++report.lost;
    if (ctx.tiles_painted > 0)
        ++report.stored;
    else
        ++report.nothing_walked;
}

// Reads the clone source under the dab rectangle `dab` into clone buffer 0.
// False (counted) when the dab cannot be cloned.
bool fill_clone_buffer(const stroke_context& stroke, const Rect& dab, Picture::picture* target,
                       brush_state_record* state, bool depth) {
    brush_engine& e = stroke.engine;
    store_report& report = e.report;
    const brush_buffers& buffers = e.buffers;
    IBrushHost& host = BrushHost::get();
    const clone_source_info info = host.get_clone_info();
    if (info.source == nullptr) {
        ++report.no_clone_source;
        return false;
    }
    if (buffers.clone_buffers == nullptr || buffers.threads < 1 ||
        buffers.clone_buffers[0] == nullptr ||
        buffers.clone_composite_buffers == nullptr ||
        buffers.clone_composite_buffers[0] == nullptr) {
        ++report.no_clone_buffer;
        return false;
    }
    Picture::picture* source = info.source;
    const int buf_height = e.pens.clone_buf_height, buf_width = e.pens.clone_buf_width;
    int top = dab.top, left = dab.left;
    if (Picture::main_drawing_picture != nullptr && Picture::main_drawing_picture != Picture::main_drawing_buffer) {
        top += Picture::main_drawing_picture->v;
        left += Picture::main_drawing_picture->h;
    }
    if (stroke.binding.warp == nullptr) {
        top += info.dv;
        left += info.dh;
    }
    const int height = dab.bottom - dab.top, width = dab.right - dab.left;
    if (height > buf_height || width > buf_width) {
        EngineStrokeHost::get().stop_alert(24);
        ++report.clone_too_large;
        return false;
    }
    const int source_height = source->height, source_width = source->width;
    if (state != nullptr && state->random_clone_source && source_width > width && source_height > height) {
        left = int((int64_t(Utility::FixRand()) * (source_width - width)) >> 16);
        top = int((int64_t(Utility::FixRand()) * (source_height - height)) >> 16);
    }
    host.composite_start();
    // Colour is read only when the variant takes the source fully; depth
    // always.
    if (!depth && stroke.brush().resat != 1.0f) return true;
    uint32_t* buffer = buffers.clone_buffers[0];
    (depth ? e.clone_source.depth : e.clone_source.colour) = buffer;
    (depth ? e.clone_source.depth_width : e.clone_source.colour_width) = e.pens.clone_buf_width;
    if (stroke.binding.warp != nullptr) return true;
    const bool pattern = source->is_pattern;
    for (int v = top; v < top + height; ++v) {
        uint32_t* row = buffer + size_t(v - top) * size_t(buf_width);
        const bool in_source = v >= 0 && v < source_height;
        if (pattern || (in_source && left >= 0 && left + width <= source_width)) {
            if (!host.clone_get_composited(source, v, left, width, row)) {
                Picture::PaintSurface::get().note_failure(Picture::pixel_status::unreadable);
                std::fill(row, row + width, 0u);
            }
            continue;
        }
        // Where the source ends, the target's own pixels stand in.
        std::fill(row, row + width, 0u);
        const int target_row = dab.top - top + v;
        if (target != nullptr && target->pixel_db.get() != nullptr && target_row >= 0 &&
            target_row < target->height) {
            const int c0 = std::max(0, int(dab.left)), c1 = std::min<int>(target->width, dab.right);
            // A row that cannot be read stays 0; the surface counts it for the stroke.
            if (c1 > c0 && !Picture::PaintSurface::get().read_row(target->pixel_db.get(), target_row, c0, c1 - c0,
                                                         row + (c0 - dab.left)))
                std::fill(row, row + width, 0u);
        }
        if (in_source) {
            const int c0 = std::max(0, left), c1 = std::min(source_width, left + width);
            if (c1 > c0 && !host.clone_get_composited(source, v, c0, c1 - c0, row + (c0 - left))) {
                Picture::PaintSurface::get().note_failure(Picture::pixel_status::unreadable);
                std::fill(row + (c0 - left), row + (c1 - left), 0u);
            }
        }
    }
    return true;
}

// Saves the cell of `db` for undo before its first change. False when the
// cell could not be had or saved (the surface counts it).
bool SavedBeforePainting(RIP::IPictureDatabase* db, const tileinfo* info, bool save, RIP::IPictureDatabase* saved) {
    return bool(Picture::PaintSurface::get().save_cell(db, info->col, info->row, save, saved));
}

// Marks the cells of the given slots written.
void cells_written(const tileinfo* info, std::initializer_list<int> slots) {
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    for (int i : slots)
        if (info->words[i] != nullptr) surface.cell_written(info->database[i], info->col, info->row);
}

// Where the walked dab's corner lies in the tile's coordinates.
Point DabCornerInTile(const contextinfo* ctx, const tileinfo* info) {
    return {int16_t(ctx->pen_rect->top - info->top), int16_t(ctx->pen_rect->left - info->left)};
}

// The end of the colour and mask stores' tile walks: once the tile's cell
// was saved (`saved`), its plane 0 is painted with the dab's tile procedure
// (`fallback` when it has none), or, when `batched`, handed to the open dab
// batch to paint later in the tile's order of dabs.
void paint_saved_cell(contextinfo* ctx, tileinfo* info, bool saved, tile_proc fallback,
                      bool batched) {
    if (!saved || info->words[0] == nullptr) {
        ++ctx->procs->report->tiles_unsaved;
        return;
    }
    const dab_procs& procs = *ctx->procs;
    const tile_proc proc = procs.tile ? procs.tile : fallback;
    DabBatch* batch = batched ? procs.batch : nullptr;
    if (batch == nullptr || !batch->take(ctx, info, proc))
        proc(ctx->pen, DabCornerInTile(ctx, info), info, ctx->picture, ctx->state, procs);
    cells_written(info, {0});
    ++ctx->tiles_painted;
}

// The saved database of the newest entry that takes tiles of `db`, a plane
// of `p`: the colour plane's for colour, else that of the same plane.
RIP::IPictureDatabase* saved_plane_for(Picture::undo_stack_entry* entry, Picture::picture* p, RIP::IPictureDatabase* db) {
    if (entry == nullptr || p == nullptr) return nullptr;
    if (db == p->pixel_db.get()) return entry->undo_db.get();
    if (db == p->water_db.get()) return entry->plane2_db.get();
    if (db == p->depth_db.get()) return entry->plane3_db.get();
    if (db == p->wet_db.get()) return entry->plane4_db.get();
    if (db == p->marker_db.get()) return entry->plane5_db.get();
    return nullptr;
}

// Saves the tile of `db` at the walk position before its first change: 0
// done, else not saved (a save needed into an entry that has no database
// for the plane is refused rather than put into the colour plane's).
int touch_plane(Picture::picture* p, RIP::IPictureDatabase* db, const tileinfo* info, bool save,
                Picture::undo_stack_entry* entry) {
    if (db == nullptr) return 1;
    RIP::IPictureDatabase* saved = saved_plane_for(entry, p, db);
    // Only the colour plane has a default saved database.
    if (save && saved == nullptr && db != p->pixel_db.get()) {
        Picture::PaintSurface::get().note_failure(Picture::pixel_status::unsaved);
        return 1;
    }
    return SavedBeforePainting(db, info, save, saved) ? 0 : 1;
}

struct undo_target {
    bool save;
    Picture::undo_stack_entry* entry;
};

undo_target current_undo_target() {
    Picture::canvas* c = Picture::main_drawing_buffer;
    return {BrushHost::get().main_drawing_undo() && !(c != nullptr && c->undo_suspended),
            c ? c->get_latest_active_undo() : nullptr};
}

void set_post_diffuse_mode(const brush_def_record& brush, brush_state_record* state) {
    if (state != nullptr) state->post_diffuse_mode = brush.post_diffuse <= 0.0f ? 2 : 0;
}

struct mask_span_data {
    unsigned char* bytes;
    int row_bytes;
    int stride, offset;
    int pv, ph;
    int tile_left, tile_top, tile_width;
    uint16_t flags;
    brush_state_record* state;
    span_target target; // as the store took it
    vector_proc kernel;
    grain_sampler grain;
    const canvas_beneath_rows* beneath = nullptr;
};

void regular_mask_span(void* data, const unsigned char* coverage, int count, int column, int row) {
    auto* d = static_cast<mask_span_data*>(data);
    const int r = row + d->pv, x = d->ph + column;
    VectorBrushMessage msg = open_span_message(d, coverage, count, d->bytes + r * d->row_bytes + x * d->stride + d->offset);
    if (uint32_t* u = span_selection_row(d, r, d->tile_width, nullptr)) msg.sel = u + x;
    place_span_message(msg, d, count, r, x);
    d->kernel(&msg, d->state);
}

// Wet families: the kernel paints one plane's row (`dest`) from another's
// (`wet`) under the paper grain.
struct wet_span_data {
    unsigned int* dest_pixels;
    unsigned int* wet_pixels;
    int pv, ph;
    int tile_left, tile_top;
    uint16_t flags;
    brush_state_record* state;
    span_target target; // as the store took it
    vector_proc kernel;
    grain_sampler grain;
    const canvas_beneath_rows* beneath;
    // Required: every wet span carries the factors its store took.
    const wet_media_factors& wet_media;
};

// A cell row that is selected throughout: what a wet span reads when it
// obeys no selection. Made once, read by every thread.
const std::array<uint32_t, Picture::kPaintCellSize>& all_selected_row() {
    static const std::array<uint32_t, Picture::kPaintCellSize> row = [] {
        std::array<uint32_t, Picture::kPaintCellSize> r;
        r.fill(0xFF000000u);
        return r;
    }();
    return row;
}

void grain_wet_span(void* data, const unsigned char* coverage, int count, int column, int row) {
    auto* d = static_cast<wet_span_data*>(data);
    const int r = row + d->pv, x = d->ph + column;
    uint32_t* dest_row = d->dest_pixels + r * Picture::kPaintCellSize;
    VectorBrushMessage msg = open_span_message(d, coverage, count, dest_row + x);
    msg.wet = d->wet_pixels + r * Picture::kPaintCellSize + x;
    // The cells of a wet layer hold pigment, not a selection: a dab that
    // obeys the selection reads it from the canvas row beneath; without one
    // the whole row counts as selected.
    const int mode = d->flags & kSpanDrawModeMask;
    const bool obeys = mode == 2 || mode == 3 || (d->state && d->state->sel_row_fetched);
    const uint32_t* sel = all_selected_row().data();
    if (obeys) {
        if (uint32_t* u = fetch_under_row(d->beneath, d->tile_top + r, d->tile_left, Picture::kPaintCellSize)) sel = u;
    }
    msg.sel = sel + x;
    place_span_message(msg, d, count, r, x);
    msg.wet_media = &d->wet_media;
    d->kernel(&msg, d->state);
}

// The wet family pass over tile `dest` from tile `wet`.
void wet_family_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                     brush_state_record* state, const dab_procs& procs, int dest, int wet) {
    const int pv = at.v, ph = at.h;
    if (PenMissesTile(pen, pv, ph, Picture::kPaintCellSize, Picture::kPaintCellSize)) return;
    if (procs.span == nullptr || !procs.grain || info->words[dest] == nullptr ||
        info->words[wet] == nullptr)
        return;
    const Rect clip = {0, 0, int16_t(std::min(240, target->height - info->top)),
                       int16_t(std::min(240, target->width - info->left))};
    wet_span_data d{info->words[dest],
                    info->words[wet],
                    pv,
                    ph,
                    info->left,
                    info->top,
                    span_flags(state, kSpanGrain | kSpanWet),
                    state,
                    procs.target,
                    procs.span,
                    procs.grain,
                    &procs.beneath,
                    procs.wet_media};
    for_all_pen_spans(pen, PenSpanOrigin(pen, pv, ph), clip, &d,
                      grain_wet_span);
}

} // namespace

void get_pen_rect(pen_header* pen, Point at, Rect* out) {
    out->top = int16_t(at.v - pen->hot_spot_v);
    out->left = int16_t(at.h - pen->hot_spot_h);
    out->bottom = int16_t(out->top + pen->height);
    out->right = int16_t(out->left + pen->width);
}

namespace {

// The dab rows inside a clip (dab placed with its hot spot at `at`): rows
// first_row to last_row (exclusive) of the dab, `count` columns from
// first_col.
struct pen_span_range {
    int first_row = 0, last_row = 0, first_col = 0, count = 0;
    const unsigned char* bytes = nullptr; // the dab's coverage, `width` bytes a row
    int width = 0;

    bool empty() const { return count <= 0 || first_row >= last_row; }
    const unsigned char* coverage(int row) const { return bytes + row * width + first_col; }
    // Only a large piece of a dab is worth the worker threads: for the usual
    // dab starting and ending them costs more than the spans themselves.
    // Inside a parallel region (a dab batch painting its tiles) the rows stay
    // on the tile's thread.
    bool worth_threads() const { return int64_t(last_row - first_row) * count >= 32768 && !omp_in_parallel(); }
};

pen_span_range pen_spans_inside(pen_header* pen, Point at, const Rect& clip) {
    pen_span_range s;
    const int top = at.v - pen->hot_spot_v, left = at.h - pen->hot_spot_h;
    s.first_row = std::max<int>(clip.top, top) - top;
    s.last_row = std::min<int>(clip.bottom, top + pen->height) - top;
    s.first_col = std::max<int>(clip.left, left) - left;
    s.count = std::min<int>(clip.right, left + pen->width) - left - s.first_col;
    s.bytes = reinterpret_cast<const unsigned char*>(pen) + sizeof(pen_header);
    s.width = pen->width;
    return s;
}

// Rows in contiguous blocks per thread; each row is written by one thread.
// The workers read the dab's coverage and `data`, the span data its tile
// procedure filled from the procedures the store took (kernel, grain, clone
// rows, the canvas rows beneath) and the dab's state.
template <class Span>
void walk_pen_spans(pen_header* pen, Point at, const Rect& clip, void* data, Span&& span) {
    const pen_span_range s = pen_spans_inside(pen, at, clip);
    if (s.empty()) return;
    parallel_rows::for_each(s.first_row, s.last_row, s.worth_threads(), [&](int row) {
        span(data, s.coverage(row), s.count, s.first_col, row);
    });
}

// The tile procedures here name their span procedure at compile time, so
// that it is called directly on every row.
template <void (*Span)(void*, const unsigned char*, int, int, int)>
void each_pen_span(pen_header* pen, Point at, const Rect& clip, void* data) {
    walk_pen_spans(pen, at, clip, data,
                   [](void* d, const unsigned char* coverage, int count, int column, int row) {
                       Span(d, coverage, count, column, row);
                   });
}

} // namespace

void for_all_pen_spans(pen_header* pen, Point at, const Rect& clip, void* data,
                       void (*span)(void*, const unsigned char*, int, int, int)) {
    walk_pen_spans(pen, at, clip, data, span);
}

namespace {

// The plain colour spans of a dab in one tile as one block, through the
// kernel's block form: true when painted so; false (nothing painted) when the
// kernel has no block form, the spans read the canvas rows beneath, or the
// piece is large enough for its rows to go to the worker threads.
bool regular_block(pen_header* pen, Point at, tileinfo* info, const Rect& clip, vector_proc kernel,
                   uint16_t flags, brush_state_record* state, span_target target) {
    if (state != nullptr && state->sel_row_fetched) return false;
    const vector_rows_proc rows = span_rows_form(kernel);
    if (rows == nullptr) return false;
    const pen_span_range s = pen_spans_inside(pen, PenSpanOrigin(pen, at.v, at.h), clip);
    if (s.empty()) return true;
    if (s.worth_threads()) return false;
    const int r = s.first_row + at.v, x = at.h + s.first_col;
    uint32_t* first = info->words[0] + r * Picture::kPaintCellSize + x;
    VectorBrushRows block(target);
    block.first.flags = flags;
    block.first.count = s.count;
    block.first.dst = first;
    block.first.sel = first;
    block.first.mask = s.coverage(s.first_row);
    block.first.h = info->left + x;
    block.first.v = info->top + r;
    block.rows = s.last_row - s.first_row;
    block.stride = Picture::kPaintCellSize;
    block.mask_stride = s.width;
    rows(&block, state);
    return true;
}

void regular_family_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                         brush_state_record* state, const dab_procs& procs, bool grain) {
    const int pv = at.v, ph = at.h;
    if (PenMissesTile(pen, pv, ph, info->width, info->height)) return;
    const vector_proc kernel = info->type == 0   ? procs.span
                               : info->type == 4 ? procs.depth_span
                                                 : nullptr;
    if (kernel == nullptr || info->words[0] == nullptr) return;
    if (info->type == 4 && info->words[2] == nullptr) return;
    const Rect clip = {0, 0, int16_t(std::min(240, target->height - info->top)),
                       int16_t(std::min(240, target->width - info->left))};
    if (grain && !procs.grain) return;
    const uint16_t flags = span_flags(state, grain ? kSpanGrain : 0);
    if (!grain && info->type == 0 && regular_block(pen, at, info, clip, kernel, flags, state, procs.target))
        return;
    regular_span_data d{info->words[0],
                        info->type == 4 ? info->words[2] : nullptr,
                        pv,
                        ph,
                        info->left,
                        info->top,
                        flags,
                        kernel,
                        state,
                        procs.target,
                        grain ? procs.grain : grain_sampler{},
                        grain};
    d.beneath = &procs.beneath;
    each_pen_span<regular_span>(pen, PenSpanOrigin(pen, pv, ph), clip, &d);
}

// A tile family's walk, told whether its spans carry the paper grain.
using tile_family_walk = void (*)(pen_header*, Point, tileinfo*, Picture::picture*, brush_state_record*,
                                  const dab_procs&, bool grain);

// The tile procedure of a family's plain or grain form.
template <tile_family_walk Walk, bool Grain>
void store_family_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                       brush_state_record* state, const dab_procs& procs) {
    Walk(pen, at, info, target, state, procs, Grain);
}

} // namespace

constinit const tile_proc regular_tile = store_family_tile<regular_family_tile, false>;
constinit const tile_proc grain_tile = store_family_tile<regular_family_tile, true>;

void pen_store_tile_proc(contextinfo* ctx, tileinfo* info) {
    const undo_target u = current_undo_target();
    RIP::IPictureDatabase* db = info->database[0];
    // Saved before the first change, or not painted at all.
    const bool saved_first = SavedBeforePainting(db, info, u.save, u.entry ? u.entry->undo_db.get() : nullptr);
    paint_saved_cell(ctx, info, saved_first, regular_tile, true);
}

namespace {

// The dab, its picture and its rectangle when a dab can land on the picture
// with a kernel to paint it; otherwise counts why not and answers false.
bool DabLands(store_report& report, pen_header* pen, Point where, Picture::picture* target, bool has_kernel,
              pen_header*& dab, Picture::picture*& p, Rect& r) {
    dab = pen;
    p = target;
    if (dab == nullptr || p == nullptr) {
        ++report.no_target;
        return false;
    }
    get_pen_rect(dab, where, &r);
    if (r.top >= p->height || r.bottom < 0 || r.left >= p->width || r.right < 0) {
        ++report.outside;
        return false;
    }
    if (!has_kernel) {
        ++report.no_kernel;
        return false;
    }
    return true;
}

} // namespace

void pen_store(stroke_context& stroke, pen_header* pen, Point where, int*, Picture::picture* target,
               brush_state_record* state) {
    pen_header* dab = nullptr;
    Picture::picture* p = nullptr;
    Rect r;
    // Without a kernel nothing could be painted: nothing is saved either.
    const dab_procs procs = stroke_dab_procs(stroke);
    if (!DabLands(stroke.engine.report, pen, where, target, procs.span != nullptr, dab, p, r)) return;
    if (procs.batch != nullptr) procs.batch->begin_dab();
    walk_dab(dab, p, r, state, kStorePixels, pen_store_tile_proc, procs);
}

namespace {

void mask_family_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                      brush_state_record* state, const dab_procs& procs, bool grain) {
    const int pv = at.v, ph = at.h;
    if (PenMissesTile(pen, pv, ph, info->width, info->height)) return;
    if (procs.span == nullptr || info->words[0] == nullptr || state == nullptr) return;
    const Rect clip = {0, 0, int16_t(std::min<int>(info->height, target->height - info->top)),
                       int16_t(std::min<int>(info->width, target->width - info->left))};
    // Rows are 960 bytes: 240 pixels of four bytes, or 960 8-bit values.
    // A stride and offset that would leave the row are not painted.
    const int stride = state->pixel_stride, offset = state->channel_offset;
    if (stride < 1 || offset < 0 || offset >= stride || clip.right * stride > 4 * Picture::kPaintCellSize) return;
    if (grain && !procs.grain) return;
    const uint16_t flags = span_flags(state, grain ? kSpanGrain : 0);
    mask_span_data d{reinterpret_cast<unsigned char*>(info->words[0]),
                     4 * Picture::kPaintCellSize,
                     stride,
                     offset,
                     pv,
                     ph,
                     info->left,
                     info->top,
                     info->width,
                     flags,
                     state,
                     procs.target,
                     procs.span,
                     grain ? procs.grain : grain_sampler{}};
    d.beneath = &procs.beneath;
    each_pen_span<regular_mask_span>(pen, PenSpanOrigin(pen, pv, ph), clip, &d);
}

} // namespace

constinit const tile_proc regular_mask_tile = store_family_tile<mask_family_tile, false>;
constinit const tile_proc grain_mask_tile = store_family_tile<mask_family_tile, true>;

void pen_mask_store_tile_proc(contextinfo* ctx, tileinfo* info) {
    // Masks are saved whenever the stroke saves, into the newest entry's
    // default database; the walker holds the tile.
    const bool saved = bool(Picture::PaintSurface::get().save_cell(info->database[0], info->col, info->row,
                                                          BrushHost::get().main_drawing_undo(), nullptr));
    paint_saved_cell(ctx, info, saved, regular_mask_tile, false);
}

void pen_mask_store(stroke_context& stroke, pen_header* pen, Point where, int*, Picture::picture* target,
                    brush_state_record* state) {
    if (state == nullptr) {
        ++stroke.engine.report.no_target;
        return;
    }
    pen_header* dab = nullptr;
    Picture::picture* p = nullptr;
    Rect r;
    const dab_procs procs = stroke_dab_procs(stroke);
    if (!DabLands(stroke.engine.report, pen, where, target, procs.span != nullptr, dab, p, r)) return;
    walk_dab(dab, p, r, state, kStoreMask, pen_mask_store_tile_proc, procs);
}

void build_mask_table(brush_state_record& s) {
    if (s.color_ramp == nullptr) {
        s.color_ramp = NewPtr(256 * sizeof(uint32_t));
        if (s.color_ramp == nullptr) return;
    }
    auto* ramp = static_cast<uint32_t*>(const_cast<void*>(s.color_ramp));
    for (int i = 0; i < 255; ++i)
        ramp[i] = Utility::mix_colors(s.bkg_color, s.cur_color, uint16_t(FixRatio(int16_t(i), 255) & 0xFFFF)) &
                  0x00FFFFFFu;
    ramp[255] = Utility::mix_colors(s.bkg_color, s.cur_color, 0xFFFF) & 0x00FFFFFFu;
}

void dispose_mask_table(brush_state_record& s) {
    if (s.color_ramp == nullptr) return;
    DisposePtr(static_cast<Ptr>(const_cast<void*>(s.color_ramp)));
    s.color_ramp = nullptr;
}

void pen_depth_store_tile_proc(contextinfo* ctx, tileinfo* info) {
    auto* pen = ctx->pen;
    const Point at = DabCornerInTile(ctx, info);
    const undo_target u = current_undo_target();
    // Depth tiles are saved into the entry's depth plane; without one they
    // cannot be saved (the colour plane's saved database, which touch_tile
    // falls back to, is no place for depth), so the tile is left unpainted.
    RIP::IPictureDatabase* saved = u.entry ? u.entry->plane3_db.get() : nullptr;
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    if (u.save && saved == nullptr) {
        surface.note_failure(Picture::pixel_status::unsaved);
        ++ctx->procs->report->tiles_unsaved;
        return;
    }
    // The colour cell is held while the depth cell is saved.
    uint32_t* colour = nullptr;
    bool colour_held = false;
    if (!surface.hold_cell(info->database[0], info->col, info->row, colour, &colour_held)) {
        ++ctx->procs->report->tiles_unsaved;
        return;
    }
    const bool saved_first = SavedBeforePainting(info->database[2], info, u.save, saved);
    if (!colour_held) surface.release_cell(info->database[0], info->col, info->row);
    if (!saved_first || info->words[2] == nullptr || info->words[0] == nullptr) {
        ++ctx->procs->report->tiles_unsaved;
        return;
    }
    const dab_procs& procs = *ctx->procs;
    (procs.depth_tile ? procs.depth_tile : regular_tile)(pen, at, info, ctx->picture, ctx->state,
                                                         procs);
    cells_written(info, {2});
    ++ctx->tiles_painted;
}

namespace {

// The common checks of the depth stores: false (counted) when the dab is not
// to be walked or its picture has no depth plane.
bool depth_dab_walkable(const stroke_context& stroke, pen_header* pen, Point where, Picture::picture* target,
                        pen_header*& dab, Picture::picture*& p, Rect& r) {
    if (!DabLands(stroke.engine.report, pen, where, target, stroke.binding.depth_span != nullptr, dab, p, r)) return false;
    if (!p->depth_db.valid()) {
        ++stroke.engine.report.no_depth;
        return false;
    }
    return true;
}

// Gives the state the picture's depth averaged around `where` over two
// thirds of the brush's radius.
void take_depth_average(const stroke_context& stroke, Picture::picture* p, Point where, brush_state_record* state) {
    const float radius = stroke.brush().radius * 0.66f;
    const int32_t average = BrushHost::get().load_averaged_pixel_depth(p, where.h, where.v,
                                                                       int32_t(radius * 65536.0f + 0.5f));
    if (state) state->depth_average = average;
}

} // namespace

void pen_depth_store(stroke_context& stroke, pen_header* pen, Point where, int*, Picture::picture* target,
                     brush_state_record* state) {
    pen_header* dab = nullptr;
    Picture::picture* p = nullptr;
    Rect r;
    if (!depth_dab_walkable(stroke, pen, where, target, dab, p, r)) return;
    take_depth_average(stroke, p, where, state);
    walk_dab(dab, p, r, state, kStoreDepth, pen_depth_store_tile_proc, stroke_dab_procs(stroke));
}

namespace {

// Walks the pen's spans over the part of one tile inside the picture and
// the clone rectangle with `d`, whose placement (clone rectangle, pen and
// tile corners) and canvas rows it fills in here.
void walk_clone_spans(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                      const dab_procs& procs, clone_span_data d) {
    const Rect clip = CloneClip(info, target, procs.clone_rect);
    if (clip.bottom <= clip.top || clip.right <= clip.left) return;
    d.clone_top = procs.clone_rect.top - info->top;
    d.clone_left = procs.clone_rect.left - info->left;
    d.pv = at.v;
    d.ph = at.h;
    d.tile_left = info->left;
    d.tile_top = info->top;
    d.beneath = &procs.beneath;
    each_pen_span<regular_clone_span>(pen, PenSpanOrigin(pen, at.v, at.h), clip, &d);
}

void clone_family_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                       brush_state_record* state, const dab_procs& procs, bool grain) {
    if (PenMissesTile(pen, at.v, at.h, info->width, info->height)) return;
    // Type 0 paints colour (after the warp); grain clones on depth targets
    // paint through the depth kernel.
    const bool depth = grain && info->type == 4;
    const vector_proc kernel = info->type == 0 ? procs.span : depth ? procs.depth_span : nullptr;
    if (kernel == nullptr || info->words[0] == nullptr || (depth && info->words[2] == nullptr)) return;
    if (grain && !procs.grain) return;
    walk_clone_spans(pen, at, info, target, procs,
                     {.pixels = info->words[0],
                      .depth = depth ? info->words[2] : nullptr,
                      .kernel = kernel,
                      .clone = procs.clone,
                      .clone_width = procs.clone_width,
                      .flags = span_flags(state, uint16_t(kSpanClone | (grain ? kSpanGrain : 0))),
                      .state = state,
                      .target = procs.target,
                      .grain = grain ? procs.grain : grain_sampler{},
                      .warp = procs.warp,
                      .engine = procs.engine});
}

} // namespace

void regular_clone_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                        brush_state_record* state, const dab_procs& procs) {
    clone_family_tile(pen, at, info, target, state, procs, false);
}

void grain_clone_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                      brush_state_record* state, const dab_procs& procs) {
    clone_family_tile(pen, at, info, target, state, procs, true);
}

void grain_wet_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                    brush_state_record* state, const dab_procs& procs) {
    wet_family_tile(pen, at, info, target, state, procs, 2, 1);
}

void grain_digital_wet_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                            brush_state_record* state, const dab_procs& procs) {
    wet_family_tile(pen, at, info, target, state, procs, 3, 0);
}

void clone_store(stroke_context& stroke, pen_header* pen, Point where, int*, Picture::picture* target,
                 brush_state_record* state) {
    pen_header* dab = nullptr;
    Picture::picture* p = nullptr;
    Rect r;
    if (!DabLands(stroke.engine.report, pen, where, target, stroke.binding.span != nullptr, dab, p, r)) return;
    if (!fill_clone_buffer(stroke, r, p, state, false)) return;
    stroke.engine.clone_source.rect = r;
    walk_dab(dab, p, r, state, kStorePixels, pen_store_tile_proc, stroke_dab_procs(stroke));
}

void wet_store_tile_proc(contextinfo* ctx, tileinfo* info) {
    const Point at = DabCornerInTile(ctx, info);
    const undo_target u = current_undo_target();
    Picture::picture* p = ctx->picture;
    for (int i : {0, 2, 1}) {
        if (touch_plane(p, info->database[i], info, u.save, u.entry) != 0) {
            ++ctx->procs->report->tiles_unsaved;
            return;
        }
    }
    const dab_procs& procs = *ctx->procs;
    if (info->words[1] == nullptr || info->words[2] == nullptr || procs.tile == nullptr) {
        ++ctx->procs->report->tiles_unsaved;
        return;
    }
    procs.tile(ctx->pen, at, info, p, ctx->state, procs);
    cells_written(info, {0, 1, 2});
    ++ctx->tiles_painted;
}

void digital_wet_store_tile_proc(contextinfo* ctx, tileinfo* info) {
    const Point at = DabCornerInTile(ctx, info);
    if (info->words[0] == nullptr || info->words[3] == nullptr) {
        ++ctx->procs->report->tiles_unsaved;
        return;
    }
    const undo_target u = current_undo_target();
    Picture::picture* p = ctx->picture;
    const int pen = ctx->procs->brush->pen_type;
    int failed;
    if (pen == 44 || pen == 45) {
        // The marker plane is not saved; the colour plane is.
        failed = Picture::PaintSurface::get().save_cell(info->database[3], info->col, info->row, false, nullptr) ? 0 : 1;
        if (failed == 0) failed = touch_plane(p, info->database[0], info, u.save, u.entry);
    } else {
        failed = touch_plane(p, info->database[3], info, u.save, u.entry);
    }
    if (failed != 0) {
        ++ctx->procs->report->tiles_unsaved;
        return;
    }
    ctx->procs->tile(ctx->pen, at, info, p, ctx->state, *ctx->procs);
    cells_written(info, {0, 3});
    ++ctx->tiles_painted;
}

namespace {

// The wet stores' walk: the post-diffuse mode set, the common checks (a
// dab that is not to be walked is counted and dropped), then the dab over
// its tiles. `watercolour_only` drops (counted) a dab whose layer is not a
// watercolour layer.
void walk_wet_dab(stroke_context& stroke, pen_header* pen, Point where, Picture::picture* target,
                  brush_state_record* state, bool watercolour_only, int16_t type,
                  tile_walk_proc proc) {
    set_post_diffuse_mode(stroke.brush(), state);
    pen_header* dab = nullptr;
    Picture::picture* p = nullptr;
    Rect r;
    const method_binding& binding = stroke.binding;
    if (!DabLands(stroke.engine.report, pen, where, target, binding.tile != nullptr && binding.span != nullptr, dab, p, r))
        return;
    if (watercolour_only && p->kind != Picture::kCruiserWaterColor) {
        ++stroke.engine.report.not_wet_layer;
        return;
    }
    walk_dab(dab, p, r, state, type, proc, stroke_dab_procs(stroke));
}

} // namespace

void wet_store(stroke_context& stroke, pen_header* pen, Point where, int*, Picture::picture* target,
               brush_state_record* state) {
    walk_wet_dab(stroke, pen, where, target, state, true, kStoreWet, wet_store_tile_proc);
}

void digital_wet_store(stroke_context& stroke, pen_header* pen, Point where, int*, Picture::picture* target,
                       brush_state_record* state) {
    walk_wet_dab(stroke, pen, where, target, state, false, kStorePixels, digital_wet_store_tile_proc);
}

void eraser_store_tile_proc(contextinfo* ctx, tileinfo* info) {
    const Point at = DabCornerInTile(ctx, info);
    if (info->words[0] == nullptr) {
        ++ctx->procs->report->tiles_unsaved;
        return;
    }
    const undo_target u = current_undo_target();
    for (int i : {0, 2, 1, 3}) {
        if (info->database[i] == nullptr) continue;
        if (info->words[i] == nullptr ||
            touch_plane(ctx->picture, info->database[i], info, u.save, u.entry) != 0) {
            ++ctx->procs->report->tiles_unsaved;
            return;
        }
    }
    const dab_procs& procs = *ctx->procs;
    (procs.tile ? procs.tile : eraser_tile)(ctx->pen, at, info, ctx->picture, ctx->state, procs);
    cells_written(info, {0, 1, 2, 3});
    ++ctx->tiles_painted;
}

void eraser_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                 brush_state_record* state, const dab_procs& procs) {
    if (state == nullptr) return;
    // Each pass paints with its own kernel.
    dab_procs pass = procs;
    info->type = 0;
    // Colour, or the transparency of a layer.
    if (Picture::main_drawing_picture != Picture::main_drawing_buffer && !BrushHost::get().erase_on_layers()) {
        state->pixel_stride = 4;
        state->channel_offset = 3;
        pass.span = procs.eraser->mask_eraser;
        if (pass.span) regular_mask_tile(pen, at, info, target, state, pass);
    } else {
        pass.span = procs.eraser->pen_eraser;
        if (pass.span) regular_tile(pen, at, info, target, state, pass);
    }
    // Depth toward the flat level, without pulling toward the average.
    if (info->words[2] != nullptr && procs.eraser->vp_pen_limit != nullptr) {
        state->depth_amount = state->opacity;
        state->depth_step = uint16_t(state->opacity >> 8);
        state->depth_pull = 0;
        state->depth_pull_scale = 0;
        const float radius = procs.brush->radius * 0.66f;
        state->depth_average = BrushHost::get().load_averaged_pixel_depth(
            target, info->left + at.h + pen->hot_spot_h, info->top + at.v + pen->hot_spot_v,
            int32_t(radius * 65536.0f + 0.5f));
        info->type = 4;
        pass.depth_span = procs.eraser->vp_pen_limit;
        regular_tile(pen, at, info, target, state, pass);
        info->type = 0;
    }
    // The digital watercolour wet plane.
    const int pen_type = procs.brush->pen_type;
    if (target->digital_wet != nullptr && target->wet_db.valid() && pen_type != 44 && pen_type != 45 &&
        procs.eraser->digital_wet_remove_density != nullptr) {
        pass.span = procs.eraser->digital_wet_remove_density;
        grain_digital_wet_tile(pen, at, info, target, state, pass);
    }
}

void eraser_store(stroke_context& stroke, pen_header* pen, Point where, int*, Picture::picture* target,
                  brush_state_record* state) {
    pen_header* dab = nullptr;
    Picture::picture* p = nullptr;
    Rect r;
    if (!DabLands(stroke.engine.report, pen, where, target, true, dab, p, r)) return;
    const eraser_kernel_set& kernels = stroke.engine.slots.eraser;
    store_report& report = stroke.engine.report;
    if (p->kind == Picture::kCruiserWaterColor) {
        // Watercolour layers erase by removing density; the replacement
        // stays for later dabs.
        set_post_diffuse_mode(stroke.brush(), state);
        if (kernels.wet_remove_density == nullptr) {
            ++report.no_kernel;
            return;
        }
        stroke.binding.tile = grain_wet_tile;
        stroke.binding.span = kernels.wet_remove_density;
        walk_dab(dab, p, r, state, kStoreWet, wet_store_tile_proc, stroke_dab_procs(stroke));
        return;
    }
    if (stroke.binding.tile == nullptr || stroke.binding.tile == eraser_tile) {
        const bool mask_pass = Picture::main_drawing_picture != Picture::main_drawing_buffer && !BrushHost::get().erase_on_layers();
        if ((mask_pass ? kernels.mask_eraser : kernels.pen_eraser) == nullptr) {
            ++report.no_kernel;
            return;
        }
    }
    walk_dab(dab, p, r, state, kStoreEraser, eraser_store_tile_proc, stroke_dab_procs(stroke));
}

void drop_clone_tile(pen_header*, Point, tileinfo*, Picture::picture*, brush_state_record*,
                     const dab_procs&) {}

void regular_clone_depth_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                              brush_state_record* state, const dab_procs& procs) {
    if (PenMissesTile(pen, at.v, at.h, info->width, info->height)) return;
    if (info->type != 4 || procs.depth_span == nullptr || info->words[0] == nullptr ||
        info->words[2] == nullptr)
        return;
    walk_clone_spans(pen, at, info, target, procs,
                     {.pixels = info->words[0],
                      .depth = info->words[2],
                      .kernel = procs.depth_span,
                      .clone = procs.depth_clone,
                      .clone_width = procs.depth_clone_width,
                      .flags = span_flags(state, kSpanClone),
                      .state = state,
                      .target = procs.target});
}

void clone_depth_store(stroke_context& stroke, pen_header* pen, Point where, int*, Picture::picture* target,
                       brush_state_record* state) {
    pen_header* dab = nullptr;
    Picture::picture* p = nullptr;
    Rect r;
    if (!depth_dab_walkable(stroke, pen, where, target, dab, p, r)) return;
    if (!fill_clone_buffer(stroke, r, p, state, true)) return;
    take_depth_average(stroke, p, where, state);
    stroke.engine.clone_source.rect = r;
    walk_dab(dab, p, r, state, kStoreDepth, pen_depth_store_tile_proc, stroke_dab_procs(stroke));
}

} // namespace Zantiq::Orvella::Brush
