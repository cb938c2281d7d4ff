// One-pixel-thick anti-aliased straight segments with a colour, an opacity
// and a parameter interpolated along them, drawn tile by tile into a
// picture's colour plane, the drawing mask, the depth plane or a watercolour
// layer's pigment and water planes, or (blend mode 0) sampled: nothing is
// written and the coverage-weighted average colour under the segment is
// returned. Bristle, spray, knife, blend and spatter brushes draw every
// bristle or particle path with it.
//
// For parallel drawing the owner preloads, saves for undo and locks every
// tile a step will touch (PreloadTiles) on the calling thread, draws on
// worker threads with `preloaded` set (one line object per thread: the
// per-tile members and the sums are members), then calls UnlockTiles.
#pragma once

#include <cstdint>

#include "brush/engine/brush_mix.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_store.h"
#include "picture/picture_forward.h"
#include "utility/pixel.h"
#include "utility/random.h"
#include "utility/rects.h"

struct mask_entry;

namespace Zantiq::Orvella::Brush {

// The segments of one stroke sample: `count` records of `stride` floats,
// each beginning with its segment's x0, y0, x1, y1.
struct TSpeckleDef {
    const float* speckles = nullptr;
    int count = 0;
    int stride = 4;
};

// A per-column colour and opacity source: called with the parameter t
// (16.16), the colour and the opacity (16.16) of the column, both of which it
// may change.
using aa_line_hook = void (*)(void* data, int t, CPixel& color, int& opacity, bool depth);

// The coverage fractions (in 1/256 of a pixel) of the rows one column of a
// line covers, from the line's centre V and its half-height h across the
// column (16.16): answers how many rows (one to three) and fills `f` from the
// top row down.
int aal_column_fractions(int64_t V, int64_t h, int f[3]);

// std::llround (halves away from zero) without the library call, which the
// half-height of every segment would otherwise make.
int64_t aal_llround(double v);

class CAntiAliasedLine {
public:
    CAntiAliasedLine();

    // Draws (or, in mode 0, samples) the segment in picture coordinates;
    // w0, w1 are the end opacities (1.0 full), c0, c1 the colours (depth
    // values with `depth`). `changed` gets the union of the rectangles
    // touched (empty when none). With `preloaded` the tiles must have been
    // preloaded. With `jitter` each end point moves by up to 1/8 pixel from
    // the line's own random stream. True except in mode 0, where it answers
    // whether any pixel was sampled (and then stores the average).
    bool PictureLineTo(float x0, float y0, float w0, CPixel c0, float x1, float y1, float w1,
                       CPixel c1, Zantiq::Orvella::Utility::CRect& changed, Zantiq::Orvella::Brush::BlendMode mode,
                       bool depth, bool preloaded, bool jitter);
    // The pixel rectangle the segment touches, clipped to `bounds`; empty
    // (Nullify) for a zero-length segment or one outside the bounds.
    void LineToRect(float x0, float y0, float x1, float y1, Zantiq::Orvella::Utility::CRect& r) const;
    // Loads, saves for undo and locks the tiles under the segments, or under
    // a rectangle, for the preloaded form of PictureLineTo.
    void PreloadTiles(const TSpeckleDef& def, bool depth);
    void PreloadTiles(const Zantiq::Orvella::Utility::CRect& r, bool depth);
    // Unlocks the tiles of the last preload.
    void UnlockTiles();
    // Whether a depth preload also holds the cells the colour segments draw
    // (the picture's own pixels: no drawing mask, no watercolour layer).
    bool DepthPreloadHoldsColour() const;

    static void LineToTileProc(Zantiq::Orvella::Brush::contextinfo* ctx,
                               Zantiq::Orvella::Brush::tileinfo* info);
    static void LineToPreloadedTileProc(Zantiq::Orvella::Brush::contextinfo* ctx,
                                        Zantiq::Orvella::Brush::tileinfo* info);

    // Clips a segment to the clip rectangle grown by 2 pixels, moving the
    // opacity, t and colour of a clipped end with it; false when nothing
    // remains.
    bool Clip(float& x0, float& y0, float& w0, float& t0, CPixel& c0, float& x1, float& y1, float& w1,
              float& t1, CPixel& c1, bool depth) const;
    // Draws into the blocks currently attached, without a tile walk.
    void LineTo(float x0, float y0, float w0, CPixel c0, float x1, float y1, float w1, CPixel c1,
                Zantiq::Orvella::Utility::CRect& drawn, Zantiq::Orvella::Brush::BlendMode mode, short dh, short dv,
                Zantiq::Orvella::Picture::canvas* selection, bool depth);

    // The span loops: x-major segments with x0 < x1, and the rest with
    // y0 < y1. `drawn` gets the rectangle covered within the clip rectangle
    // (untouched when no column is drawn); (dh, dv) turns a block position
    // into a canvas position for the selection of `selection` (null: none).
    void HorizInner(float x0, float y0, float w0, float t0, CPixel c0, float x1, float y1, float w1,
                    float t1, CPixel c1, Zantiq::Orvella::Utility::CRect& drawn, Zantiq::Orvella::Brush::BlendMode mode,
                    short dh, short dv, Zantiq::Orvella::Picture::canvas* selection, bool depth);
    void VertInner(float x0, float y0, float w0, float t0, CPixel c0, float x1, float y1, float w1,
                   float t1, CPixel c1, Zantiq::Orvella::Utility::CRect& drawn, Zantiq::Orvella::Brush::BlendMode mode,
                   short dh, short dv, Zantiq::Orvella::Picture::canvas* selection, bool depth);

    // Adds one sampled pixel (weight 16.16) or mask byte to the sums. (x, y)
    // is the pixel's canvas position when the target is a layer; with the
    // brush state's pick-up-underlying flag a pixel that is not opaque is
    // taken over what lies beneath the layer there, else with its
    // transparent-target flag over white.
    void SumColor(unsigned pixel, int weight, int x, int y, bool depth);
    void SumColor8(unsigned char value, int weight);

    // Reseeds the jitter stream (each line object has its own, so worker
    // threads never share one).
    void SeedJitter(int seed) { jitter_random.Reset(seed); }

    uint32_t* sample_result = nullptr;
    Zantiq::Orvella::Utility::CRect clip;   // block coordinates; set per tile
    Zantiq::Orvella::Utility::CRect bounds; // the target's area (0, 0, width, height); set by the owner
    // The attached blocks: 32-bit pixels (or densities, or depths), the
    // water floats of a watercolour layer, 8-bit mask values; each with its
    // row length in values.
    uint32_t* pixels = nullptr;
    uint32_t* water = nullptr;
    int pixel_row = 240;
    bool top_byte = false;
    uint8_t* mask_bytes = nullptr;
    int mask_row = 0;
    Zantiq::Orvella::Picture::picture* target = nullptr;
    Zantiq::Orvella::Picture::canvas* target_canvas = nullptr;
    mask_entry* mask = nullptr;
    // The brush state of the stroke the line draws for: its selection mode,
    // pick-up and transparency flags. Set by the owner; only read.
    const Zantiq::Orvella::Brush::brush_state_record* state = nullptr;
    // Its variant, whose dab type the pixels mix with and whose media the
    // line's tile walks open. Set by the owner with the state.
    const Zantiq::Orvella::Brush::brush_def_record* brush = nullptr;
    // The slot of the stroke's watercolour line procedure (its method
    // binding's line) that pigment and water are laid with on a watercolour
    // layer; a line finding it empty fills it with the grainy build-up.
    // Null: the grainy build-up, kept nowhere. Set by the owner.
    Zantiq::Orvella::Brush::wc_line_proc* wet_line = nullptr;
    void* hook_data = nullptr;
    aa_line_hook hook = nullptr;
    float red_sum = 0, green_sum = 0, blue_sum = 0, weight_sum = 0, scalar_sum = 0, mask_sum = 0;
    // The owner's previous segment of the same path (x0, y0, x1, y1), or
    // null; used to adjust the joint.
    const float* previous_segment = nullptr;
    Rect preload_rect = {0, 0, 0, 0};
    Zantiq::Orvella::Brush::contextinfo preload_context;
    Zantiq::Orvella::Utility::CRandom jitter_random;

private:
    template <bool Vertical>
    void inner(float x0, float y0, float w0, float t0, CPixel c0, float x1, float y1, float w1,
               float t1, CPixel c1, Zantiq::Orvella::Utility::CRect& drawn, Zantiq::Orvella::Brush::BlendMode mode, short dh,
               short dv, Zantiq::Orvella::Picture::canvas* selection, bool depth);
    void tile_proc(Zantiq::Orvella::Brush::contextinfo* ctx, Zantiq::Orvella::Brush::tileinfo* info,
                   bool preloaded);
    int16_t context_mode(bool depth) const;
};

// The selection weight of a coverage at a canvas position, by a brush
// state's selection mode `span_mode` (2 inside, 3 outside, others:
// unchanged).
void selection_multiply(Zantiq::Orvella::Picture::canvas* selection, int span_mode, short x, short y, int& coverage);

} // namespace Zantiq::Orvella::Brush
