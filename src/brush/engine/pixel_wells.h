// Pixel wells: the small pictures of paint that cloning brushes and brushes
// with a two-dimensional well carry along a stroke, one well per symmetry
// copy (slot 0 the stroke itself, slots 1 to 23 its mirror copies). At the
// first point each well is filled with the picture around the copy's first
// dab; before every dab the well is widened to cover the dab, the picture
// under the dab is sampled and the well is resaturated toward the paint
// colour or the clone source; the pen store then paints the dab from the
// well as a cloning brush paints from its source (the engine's
// clone_source.colour); after the dab the well takes up the sampled picture
// by the brush's bleed.
//
// Wells are rows of 32-bit pixels (0xTTRRGGBB), each row as long as the
// well rectangle (the pen set's wellbuf_rect, relative to the dab centre) is
// wide. The blocks are allocated with the brush buffers (wellbuf,
// wellbuf2); a null block means the slot has no well and is left alone.
//
// Also here: the colour wells of the media brushes, one colour per bristle
// or particle, as pure functions of their arguments and the brush settings.
//
// Everything but the colour wells runs on the thread that strokes; the
// row loops of the mixes may run on OpenMP threads, each on its own rows.
#pragma once

#include <cstdint>
#include <functional>

#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_tracking.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Brush {

struct EngineContext;
struct pen_header;
struct stroke_context;

// Method categories as the host reports them (the cloning category is 4).
enum MethodCategory : int {
    kCategoryBuildup = 0,
    kCategoryCover = 1,
    kCategoryEraser = 2,
    kCategoryDrip = 3,
    kCategoryCloning = 4,
    kCategoryWet = 5,
    kCategoryDigitalWet = 6,
    kCategoryMarker = 7,
    kCategoryPlugin = 8,
};
// The category of a method code; -1 for codes that have none.
int method_category(int pen_type);
// The variant's category: the host's answer when it has the callback,
// else that of "pen-type".
int current_method_category(const brush_def_record& brush);

// Behaviour flags the wells read.
enum : int32_t {
    kBehaviorTwoDimensionalWell = 0x40,
    kBehaviorMultiColorBrush = 0x200000,
    kBehaviorDeformableBrush = 0x400000,
};

// ---- well state (24 slots, one per symmetry copy)
struct pixel_well_state {
    // The rectangle, relative to the dab centre, each well was last loaded
    // for or used with: the part of the well that holds paint.
    Rect last_rect[kWellSlots] = {};
    // The multi-colour loading point chosen with the dropper, and whether it
    // is still to be used.
    Point multicol_source = {0, 0};
    bool multicol_source_valid = false;
};

// ---- predicates, for the variant a stroke paints with
bool use_pixel_well(const brush_def_record& brush);
bool use_multi_color_loading(const brush_def_record& brush);
bool use_deformable_brush(const brush_def_record& brush);
// Chooses `p` as the multi-colour loading point of the engine's wells.
void multi_color_loading_setup(brush_engine& engine, Point p);

// ---- the stroke's calls: the wells of the stroke's engine, filled from the
// picture its context draws into, with the brush the stroke paints with
// Loads well 0 around the first dab point `p` and one well per mirror copy
// of the drawing canvas's symmetry, each around the copy's mirrored point;
// offset_h and offset_v are the stroke's playback offsets (16.16).
void pixel_well_init(const stroke_context& stroke, Point p, int offset_h, int offset_v);
// Loads well k alone around p.
void pixel_well_init(const stroke_context& stroke, int k, Point p);
// Calls load(k, q) for slot 0 at p and for every mirror copy of the symmetry
// of the canvas `host` draws into at the copy's mirrored point (whole
// pixels), in the stroke's order of copies; the depth wells load along the
// same chain.
void for_each_well_copy(const EngineContext& host, Point p, int offset_h, int offset_v,
                        const std::function<void(int k, Point q)>& load);
// The drawing picture's column clipping of `full` columns from `first`
// against a picture `W` wide: `skip` columns left of it, `n` read from
// `left`, `over` right of it.
struct well_columns {
    int full, skip, left, n, over;
};
well_columns clip_well_columns(int first, int full, int W);
// Before a dab of copy k at p: widens, samples and resaturates the well and
// points the pen store's clone source at the dab's place in it.
void pixel_well_preproc(const stroke_context& stroke, int k, Point p, pen_header* dab);
// After the dab: the well remembers the dab's rectangle and takes up the
// sampled picture under the dab by "bleed".
void pixel_well_postproc(const stroke_context& stroke, int k, Point p, pen_header* dab);

// ---- the steps, for the pen store and for tests
// Widens `well` so that the dab's rectangle (at the origin) is covered,
// replicating the edge pixels of `last_rect` outward; true when it had to.
bool check_expand_2d_well(pen_header* dab, uint32_t* well, const Rect* well_rect,
                          const Rect* last_rect);
// Fills `block` (rows of `full` pixels, one per row of R) with P's colour
// pixels under R: rows outside the picture read its nearest row; `n` pixels
// from column `left` are placed after `skip` pixels, the first `skip`
// repeat the first pixel read and the last `over` the last one. Pixels are
// conditioned for the well as they are read (opaque on the canvas with
// alpha wells; the paint colour on a layer with no resaturation; flattened
// over white on a transparent target without alpha wells).
void load_buffer(const stroke_context& stroke, Picture::picture* P, uint32_t* block, const Rect& R, int H,
                 int full, int left, int n, int skip, int over);
// As load_buffer, with what the eye sees: the layer P composited over the
// canvas beneath it. `layer_block` receives the layer's own pixels.
void load_buffer_composited(const stroke_context& stroke, Picture::picture* P, uint32_t* block,
                            uint32_t* layer_block, const Rect& R, int full, int left, int n,
                            int skip, int over);
// Mixes the paint colour into the dab's part of a well (rows `width`
// pixels apart, starting at `well`) by `amount`; sets the clone source's
// rect to `dab`.
void buffer_mix(const stroke_context& stroke, uint32_t* well, const Rect& dab, int width,
                float amount);
// Mixes the clone source under R into the well rows from `well` (the clone
// source's colour_width apart) by `amount`: for each row of R the source row
// (clamped to 0..H-1) from column `left`, n pixels, into `row` after `skip`
// pixels, the pads repeating the nearest pixel fetched; `full` pixels of
// each row are mixed.
void buffer_cloning_mix(const stroke_context& stroke, uint32_t* well, uint32_t* row, const Rect& R,
                        int H, int full, int left, int n, int skip, int over, float amount);
// The plain cloning mix of one row: well[i] toward source[i] by a, a long
// row's pixels shared among the OpenMP threads in static blocks.
void cloning_mix_row(uint32_t* well, const uint32_t* source, int count, float a);
// Whether the well mixes of the brush may run on several threads in an
// engine with context `host`.
bool well_multicore_allowed(const EngineContext& host, const brush_def_record& brush);

// ---- colour wells (pure; any thread)
namespace Wells {
// The well's first colour at a stroke's first point: the clone colour, the
// brush colour at full resaturation, else the canvas colour under the point
// mixed toward the brush colour by "resat".
uint32_t Initialize(const ActiveBrush& brush, const Utility::BrushSavePnt* point, uint32_t colour,
                    bool use_clone_colour, bool map_clone);
// The clone source's pixel at the point (`fallback` without a source);
// opaque with alpha wells.
uint32_t Initialize_clone(const brush_def_record& brush, const Utility::BrushSavePnt* point,
                          uint32_t fallback, bool map_clone);
// The canvas colour under the point as the well takes it up: a mask's grey,
// the wet or digital-wet plane, the composite under a layer, or the drawing
// picture's pixel conditioned for the well.
uint32_t Initialize_sample_resat_color(const ActiveBrush& brush,
                                       const Utility::BrushSavePnt* point);
// The target layer's pixel over what lies beneath it.
uint32_t Initialize_sample_resat_color_composited(const Utility::BrushSavePnt* point,
                                                  Picture::picture* target);
// The target's own pixel, conditioned for the well.
uint32_t Initialize_sample_resat_color_layer(const ActiveBrush& brush,
                                             const Utility::BrushSavePnt* point, Picture::picture* target);
// The paint of one step of a stroke of engine `e`: the well resaturated
// toward `resat_colour`.
uint32_t Preprocess(brush_engine& e, const brush_def_record& brush, uint32_t resat_colour,
                    uint32_t well_colour, float amount, BrushTrackingState* state);
// Whether Postprocess reads the colour picked up under the step (it does
// only for a variant that bleeds); a step whose variant doesn't can skip
// sampling it.
bool PostprocessReadsPicked(const brush_def_record& brush);
// The well after bleeding toward the colour picked up under the step.
uint32_t Postprocess(brush_engine& e, const brush_def_record& brush, uint32_t well_colour,
                     uint32_t picked_colour, BrushTrackingState* state);
// Scales both opacities by their pixels' transparency; a fully transparent
// paint takes the whole well pixel.
void UpdateOpacitiesAndColorsForAlphaWells(float& paint_opacity, uint32_t& paint,
                                           float& second_opacity, uint32_t& well);
} // namespace Wells

} // namespace Zantiq::Orvella::Brush
