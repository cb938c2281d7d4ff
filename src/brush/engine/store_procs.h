// Stamping dabs into pictures: the regular store procedure, its tile
// procedure with the undo save before paint, the regular tile procedure that
// walks the dab's spans inside a tile, and the span message handed to the
// compositing kernel in the `binding.span` slot. Each dab is one atomic region
// of the paint surface (picture/paint_surface.h), which collects what the
// stroke lost; why a dab was not stored is counted in the engine's store report.
#pragma once

#include <cstdint>
#include <memory>

#include "brush/engine/active_brush.h"
#include "brush/engine/grain_source.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::BrushDef {
class BrushDefinition;
}
namespace Zantiq::Orvella::Brush {

class IBrushHost;
struct wet_media_factors;
struct brush_engine;
struct brush_state_record;
class DabBatch;
struct contextinfo;
struct pen_header;
struct stroke_context;
struct tileinfo;

// Whether the picture a span paints is the canvas's drawing buffer (where
// the draw modes that obey the selection read it from the pixel's own top
// byte) or another picture.
enum class span_target : uint8_t { canvas, other };
// The target as the engine's drawing picture and drawing buffer say now;
// taken on the calling thread, before any worker paints.
span_target current_span_target();

// One span of a dab: the part of one dab row that falls into one tile row.
// The store procedures fill one per span and hand it with the brush state to
// the kernel in `binding.span`, which composites the span's pixels in place.
// Every row holds `count` entries. Its target must be given: the builder
// passes on what its store took on the calling thread.
struct VectorBrushMessage {
    explicit VectorBrushMessage(span_target painted) : target(painted) {}
    span_target target;
    // Bits 0-3: the draw mode (1 anywhere, 2 inside the selection, 3 outside
    // it; kernels do nothing for other values); kSpanWet, kSpanClone and
    // kSpanGrain tell which extra rows the span carries.
    uint16_t flags = 0;
    int32_t count = 0; // pixels in the span; below 1 nothing is done
    // The first destination value: a 32-bit pixel 0xTTRRGGBB in a tile row
    // (the top byte is the selection on the canvas, the transparency on a
    // layer), or for the masked kernels the first byte of an 8-bit plane.
    void* dst = nullptr;
    const uint8_t* mask = nullptr;       // dab coverage per pixel, 0 none to 255 full
    const uint8_t* grain = nullptr;      // paper grain per pixel (grain spans)
    uint32_t* clone_src = nullptr; // clone source pixels (clone spans; the warp may rewrite or replace the row)
    uint32_t* depth = nullptr;           // impasto depth row
    uint32_t* wet = nullptr;             // second pixel row (wet spans)
    // Selection per pixel in the top byte (255 inside): the destination row
    // itself, or a row fetched per thread when the state's sel_row_fetched
    // is set.
    const uint32_t* sel = nullptr;
    int32_t h = 0, v = 0; // document column of the first pixel, and row
    // The variant's watercolour factors for the wet kernels (wet spans), as
    // the store took them on the calling thread; a wet kernel handed none
    // paints nothing.
    const wet_media_factors* wet_media = nullptr;
    // The engine of the stroke whose dab the span belongs to, handed to the
    // clone warp (clone spans), which fetches through its clone mapping.
    const brush_engine* engine = nullptr;
};

// What the watercolour and lattice kernels take from the variant: its
// wetness, opacity and grain, and its lattice wetness and concentration.
struct wet_media_factors {
    float wetness = 0.0f;
    float opacity = 0.0f;
    float grain = 0.0f;
    float lbm_wetness = 0.0f;
    float concentration = 0.0f;
};
// A variant's factors (read on the calling thread).
wet_media_factors wet_media_of(const BrushDef::BrushDefinition& brush);

constexpr uint16_t kSpanDrawModeMask = 0x000F;
constexpr uint16_t kSpanWet = 0x2000;
constexpr uint16_t kSpanClone = 0x4000;
constexpr uint16_t kSpanGrain = 0x8000;

using vector_proc = void (*)(VectorBrushMessage*, brush_state_record*);

// A block of spans of one dab in one tile: `rows` spans over the same
// columns on consecutive tile rows, the first of them `first`. From one span
// to the next the destination and the selection move `stride` pixels, the
// coverage `mask_stride` bytes and the document row `v` one down. Blocks
// carry no grain, clone, depth or wet rows, and their selection is the
// destination row itself.
struct VectorBrushRows {
    explicit VectorBrushRows(span_target painted) : first(painted) {}
    VectorBrushMessage first;
    int32_t rows = 0;
    int32_t stride = 0;
    int32_t mask_stride = 0;
};
// A kernel's form for a block of rows: paints each span of the block
// exactly as the kernel's one-span form paints it, in one call.
using vector_rows_proc = void (*)(VectorBrushRows*, brush_state_record*);

// What a depth well's resaturation adds: the dab's depth (16.16) and the
// variant's "z-drawing-type" and "z-drawing-mask", taken by the well's
// preprocedure for each dab. Everything the resaturation reads comes in here.
struct depth_resat_args {
    int32_t depth = 0;
    int16_t z_drawing_type = 0;
    int16_t z_drawing_mask = 0;
};

// One smear of a depth well: the well under a dab of rows x cols words from
// `org` (rows `stride` words apart) smeared along the dab's movement
// (dv, dh) by the variant's `smoothing`, with rows x cols words of scratch
// at `averages`. Everything the smear reads comes in here.
struct depth_smear_args {
    uint32_t* org = nullptr;
    int stride = 0;
    int rows = 0, cols = 0;
    int dv = 0, dh = 0;
    uint32_t* averages = nullptr;
    float smoothing = 0.0f;
};
// What a dab's tile and span procedures paint with. A store procedure takes
// it from the procedure slots below on the calling thread just before it
// walks its dab and hands it down the walk, so the tiles and spans painted on
// worker threads (and the dabs a dab batch paints later) read no slot that
// the main thread may change meanwhile.
struct dab_procs;
struct eraser_kernel_set;
struct store_report;

// Where the spans of a layer find the canvas row beneath it: one row buffer
// of kFrisketRowPixels per worker thread, the layer and the host that reads
// the canvas under it.
struct canvas_beneath_rows {
    const std::unique_ptr<unsigned int[]>* rows = nullptr;
    int threads = 0;
    Picture::picture* layer = nullptr;
    IBrushHost* host = nullptr;
};

using tile_proc = void (*)(pen_header*, Point, tileinfo*, Picture::picture*, brush_state_record*,
                           const dab_procs&);

struct dab_procs {
    tile_proc tile = nullptr;       // the colour pass's tile procedure
    vector_proc span = nullptr;     // its kernel
    vector_proc warp = nullptr;     // the clone warp, run before `span` on clone spans
    tile_proc depth_tile = nullptr; // the depth pass's tile procedure
    vector_proc depth_span = nullptr;
    grain_sampler grain; // the stroke's paper grain at the dab's offset (empty: grain tiles paint nothing)
    // The clone source under the dab, colour and depth: buffer and row
    // length in pixels, and the dab rectangle in picture coordinates.
    uint32_t* clone = nullptr;
    int clone_width = 0;
    uint32_t* depth_clone = nullptr;
    int depth_clone_width = 0;
    Rect clone_rect = {0, 0, 0, 0};
    // The canvas rows beneath the target layer (spans whose state asks for
    // them; none: the destination row stands in).
    canvas_beneath_rows beneath;
    // The variant the stroke paints with (null outside a stroke's store).
    const brush_def_record* brush = nullptr;
    // The variant's factors for the wet kernels.
    wet_media_factors wet_media;
    // The picture being painted, as its spans are to see it.
    span_target target = span_target::other;
    // The batch open in the stroke's engine when the dab was stored: the
    // colour store hands it the dab's tiles (null: painted as walked).
    DabBatch* batch = nullptr;
    // What the walk counts its dropped tiles into, and the eraser's kernels
    // (the stroke's engine's).
    store_report* report = nullptr;
    const eraser_kernel_set* eraser = nullptr;
    // The stroke's engine, whose clone mapping the warp reads.
    const brush_engine* engine = nullptr;
};
// The procedures of the stroke's method binding, the stroke's grain at the
// current grain offsets, the clone source and the per-thread rows as they are
// now, and the engine's store report and eraser kernels.
dab_procs stroke_dab_procs(const stroke_context& stroke);

// The clone source of the current clone dab: the colour and the depth
// source's buffer and row length in pixels, and the dab rectangle in
// picture coordinates.
struct clone_source_slots {
    uint32_t* colour = nullptr;
    int colour_width = 0;
    uint32_t* depth = nullptr;
    int depth_width = 0;
    Rect rect = {0, 0, 0, 0};
};

// What became of the dabs since the last reset: `stored` dabs reached at
// least one tile; the others were dropped, counted by reason. `tiles_unsaved`
// counts tiles left unpainted because their undo save failed or the tile
// could not be had.
struct store_report {
    uint32_t stored = 0;
    uint32_t no_target = 0;      // no dab or no picture
    uint32_t outside = 0;        // wholly outside the picture
    uint32_t nothing_walked = 0; // no tile painted: the database set excluded the dab, or no tile could be saved
    uint32_t no_kernel = 0;
    uint32_t no_depth = 0;       // a depth dab on a picture without a depth plane
    uint32_t no_clone_source = 0;
    uint32_t no_clone_buffer = 0; // the brush buffers are not there
    uint32_t clone_too_large = 0; // the source rectangle exceeds the clone buffer (alert 24)
    uint32_t not_wet_layer = 0;   // a wet dab on a layer that is not a watercolour layer
    uint32_t tiles_unsaved = 0;
    uint32_t no_direction = 0;      // a moving dab before the stroke has a direction
    uint32_t scratch_too_small = 0; // the dab exceeds the per-thread scratch buffers
    uint32_t no_grain = 0;          // a grain-shaped dab without the paper grain
    uint32_t unreadable = 0;        // picture rows could not be read: nothing written
    uint32_t unwritable = 0;        // picture rows could not be written back
    uint32_t lost = 0;              // dabs that lost a read, a write or a save (any of the above tiles)
    // The work inside the dabs and beside them: particle path segments drawn
    // with the line rasteriser (and their summed length in pixels), and
    // speckles composed into dynamic stamps (and the sum of their pens' widths).
    uint32_t segments = 0;
    double segment_length = 0;
    uint32_t speckles = 0;
    uint64_t speckle_widths = 0;
};
void reset_store_report(brush_engine& engine);

// The dab's rectangle with its hot spot at `at`.
void get_pen_rect(pen_header* pen, Point at, Rect* out);
inline Rect pen_rect_at(pen_header* pen, Point at) {
    Rect r;
    get_pen_rect(pen, at, &r);
    return r;
}

// Walks the dab rows inside `clip` (dab placed with its hot spot at `at`),
// calling `span(coverage, count, first column, row)` in dab coordinates.
void for_all_pen_spans(pen_header* pen, Point at, const Rect& clip, void* data,
                       void (*span)(void* data, const unsigned char* coverage, int count,
                                    int column, int row));

// The regular store procedure (context type 0): the dab at `where` into the
// target picture's colour plane through `binding.span`.
void pen_store(stroke_context& stroke, pen_header* pen, Point where, int* ignored, Picture::picture* target,
               brush_state_record* state);
void pen_store_tile_proc(contextinfo* ctx, tileinfo* info);
// The colour family's tile procedure; its grain form is grain_tile. The
// family's two forms, and the mask family's, are one walk each.
extern const tile_proc regular_tile;

// The depth store procedure (context type 4): the dab into the colour and
// depth planes through `binding.depth_tile` and `binding.depth_span`, on the
// average depth under it. Needs the kernel and the picture's depth plane.
void pen_depth_store(stroke_context& stroke, pen_header* pen, Point where, int* ignored,
                     Picture::picture* target, brush_state_record* state);
void pen_depth_store_tile_proc(contextinfo* ctx, tileinfo* info);

// The clone store procedure (context type 0): the clone source under the
// dab is read once into the clone buffer (only when the variant's "resat"
// is 1.0), then the dab is walked with `binding.tile` (normally
// regular_clone_tile). No source or buffers, or a source rectangle larger
// than the buffer (alert 24): the dab is counted and not stored.
void clone_store(stroke_context& stroke, pen_header* pen, Point where, int* ignored,
                 Picture::picture* target, brush_state_record* state);
void regular_clone_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                        brush_state_record* state, const dab_procs& procs);
// The depth form (context type 4, `binding.depth_tile` normally
// regular_clone_depth_tile): the source is always read, then the dab is
// walked as pen_depth_store walks.
void clone_depth_store(stroke_context& stroke, pen_header* pen, Point where, int* ignored,
                       Picture::picture* target, brush_state_record* state);
void regular_clone_depth_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                              brush_state_record* state, const dab_procs& procs);
// The tile procedure of clone methods whose dabs are drawn elsewhere:
// paints nothing.
void drop_clone_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                     brush_state_record* state, const dab_procs& procs);

// The wet store procedures. wet_store (context type 1) paints a
// watercolour layer through `binding.tile`, saving the colour, water or depth,
// and wet planes; digital_wet_store (context type 0) paints the digital
// watercolour wet or marker plane. Both set the state's post_diffuse_mode
// (2 when the variant's "post-diffuse" is not above 0, else 0) first. Each
// plane is saved into the entry's saved database of its own plane.
void wet_store(stroke_context& stroke, pen_header* pen, Point where, int* ignored, Picture::picture* target,
               brush_state_record* state);
void wet_store_tile_proc(contextinfo* ctx, tileinfo* info);
void digital_wet_store(stroke_context& stroke, pen_header* pen, Point where, int* ignored,
                       Picture::picture* target, brush_state_record* state);
void digital_wet_store_tile_proc(contextinfo* ctx, tileinfo* info);

// The grain families: as their regular forms, with the grain row in each
// span (mode flag 0x8000). grain_tile on depth targets also hands the
// depth row's start as `wet`; grain_clone_tile on depth targets paints
// through `binding.depth_span`. The wet forms paint tile 2 from tile 1
// (grain_wet_tile) or tile 3 from tile 0 (grain_digital_wet_tile), the
// source row in `wet` (mode flags 0xA000).
extern const tile_proc grain_tile;
extern const tile_proc grain_mask_tile;
void grain_clone_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                      brush_state_record* state, const dab_procs& procs);
void grain_wet_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                    brush_state_record* state, const dab_procs& procs);
void grain_digital_wet_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                            brush_state_record* state, const dab_procs& procs);

// The erasing kernels, chosen per processor by the kernel code (null: that
// pass of the eraser is not made).
struct eraser_kernel_set {
    vector_proc pen_eraser = nullptr;          // colour
    vector_proc mask_eraser = nullptr;         // a layer's transparency
    vector_proc vp_pen_limit = nullptr;        // depth toward the flat level
    vector_proc wet_remove_density = nullptr;  // watercolour layers
    vector_proc digital_wet_remove_density = nullptr; // the digital watercolour wet plane
};

// The eraser store procedure (context type 6, every plane the picture has,
// each saved before the pass) with `binding.tile` (normally eraser_tile). On a
// watercolour layer it walks as wet_store does, and from then on `binding.tile`
// and `binding.span` stay the watercolour layer's (grain_wet_tile and the
// density-removing kernel).
void eraser_store(stroke_context& stroke, pen_header* pen, Point where, int* ignored,
                  Picture::picture* target, brush_state_record* state);
void eraser_store_tile_proc(contextinfo* ctx, tileinfo* info);
// Up to three passes over a tile: the colour (or a layer's transparency),
// the depth plane when the picture has one, and the digital watercolour
// wet plane.
void eraser_tile(pen_header* pen, Point at, tileinfo* info, Picture::picture* target,
                 brush_state_record* state, const dab_procs& procs);

// The mask store procedure (context type 2): the dab into the current mask,
// 8-bit channel or layer transparency, one byte per value at the brush
// state's pixel_stride and channel_offset, through `binding.span`.
void pen_mask_store(stroke_context& stroke, pen_header* pen, Point where, int* ignored,
                    Picture::picture* target, brush_state_record* state);
void pen_mask_store_tile_proc(contextinfo* ctx, tileinfo* info);
// The mask family's tile procedure; its grain form is grain_mask_tile.
extern const tile_proc regular_mask_tile;

// Rebuilds the host brush state's colour ramp: 256 colours from bkg_color
// (entry 0) to cur_color (entry 255), top bytes 0. The ramp is allocated on
// first use; when that fails the ramp stays missing.
void build_mask_table(brush_state_record& state);
// Releases the ramp (engine shut-down).
void dispose_mask_table(brush_state_record& state);

} // namespace Zantiq::Orvella::Brush
