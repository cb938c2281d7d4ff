// The texture-mapped stroke: a stroke drawn as one continuous ribbon. Each
// segment becomes two textured quads, one each side of the centre line, and
// each outer bend a fan of triangles, all drawn by the bilinear warp
// rasteriser, which calls back here for every covered pixel with its segment
// parameter t and cross coordinate v (0 on side A's edge, 0.5 on the centre
// line, 1 on side B's edge). Drawing lags one segment behind the input: a
// segment's far end depends on the bend that follows it.
#pragma once

#include <cstdint>
#include <memory>

#include "brush/engine/brush_forward.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/store_procs.h"
#include "brush/media/warp_raster.h"
#include "picture/picture_forward.h"
#include "utility/pixel.h"
#include "utility/points.h"
#include "utility/rects.h"

struct mask_entry;

namespace Zantiq::Orvella::Brush {

// The corners remembered on one side from the bend at a segment's start:
// one point, or after an outer bend the previous edge end, the bisector
// point and the new edge start.
struct TMappedCorners {
    int count = 1;
    Zantiq::Orvella::Utility::CPoint2D point[3];
    const Zantiq::Orvella::Utility::CPoint2D& start() const { return point[count - 1]; }
    const Zantiq::Orvella::Utility::CPoint2D& end() const { return point[0]; }
};

struct TMappedStrokeState {
    bool first = true;
    Zantiq::Orvella::Utility::CPoint2D start_point;
    float start_radius = 0, start_opacity = 0;
    CPixel start_colour{0};
    float start_texture = 0;
    Zantiq::Orvella::Utility::CPoint2D start_normal;
    Zantiq::Orvella::Utility::CPoint2D end_point;
    float end_radius = 0, end_opacity = 0;
    CPixel end_colour{0};
    float end_texture = 0;
    Zantiq::Orvella::Utility::CPoint2D direction;
    float length = 0;
    float turn = 0;
    TMappedCorners corners[2]; // side A, side B
    bool arc_pending[2] = {false, false};
    float mip[4] = {0, 0, 0, 0}; // P0P1, P2P3, P2P1, P0P3
    bool use_mip = true;
};

// What the ribbon's pixels are painted with, taken on the calling thread
// before each render: the rows are painted on worker threads, which read
// only this copy.
struct TMappedPaint {
    Zantiq::Orvella::Brush::brush_state_record state;   // the brush state as the render began
    Zantiq::Orvella::Brush::vector_proc span = nullptr; // the span kernel of pattern-masked ribbons
    Zantiq::Orvella::Brush::span_target target =
        Zantiq::Orvella::Brush::span_target::other; // the picture the spans paint
    bool do_color = true;
    bool do_depth = false;
    int brush_source = 0;
    int profile = 0;
    int dab_type = 0;
};

class CMappedStroke {
public:
    CMappedStroke() = default;
    ~CMappedStroke() = default;
    CMappedStroke(const CMappedStroke&) = delete;
    CMappedStroke& operator=(const CMappedStroke&) = delete;

    // A stroke with its warp rasteriser set up on the target, painting for
    // the engine's `stroke` (its brush and its colour and depth passes); the
    // caller owns it. The colour is not kept: each segment brings its own
    // start and end colours.
    static CMappedStroke* Create(Zantiq::Orvella::Brush::stroke_context& stroke, Zantiq::Orvella::Picture::picture* target,
                                 Zantiq::Orvella::Picture::canvas* c, mask_entry* entry, CPixel colour);

    // Adds the segment from -> to and draws the one before it.
    void RenderLine(const Zantiq::Orvella::Utility::CPoint2D& from, const Zantiq::Orvella::Utility::CPoint2D& to, float from_radius, float to_radius,
                    float from_opacity, float to_opacity, const CPixel& from_colour,
                    const CPixel& to_colour, Zantiq::Orvella::Utility::CRect& changed, bool depth);
    // Draws the pending segment with a flat end; the next segment starts anew.
    void RenderLineEnd(Zantiq::Orvella::Utility::CRect& changed, bool depth);
    // A fan around `centre` from `start` through `angle` radians at `radius`,
    // positive or negative, texture from `start_texture` to `end_texture`.
    void RenderCircularSection(const Zantiq::Orvella::Utility::CPoint2D& centre, const Zantiq::Orvella::Utility::CPoint2D& centre_texture, float radius,
                               const Zantiq::Orvella::Utility::CPoint2D& start, const Zantiq::Orvella::Utility::CPoint2D& start_texture,
                               const Zantiq::Orvella::Utility::CPoint2D& end_texture, float angle, bool positive,
                               Zantiq::Orvella::Utility::CBounds2D& bounds, Zantiq::Orvella::Utility::CRect& changed, bool depth);
    void ComputeMipLevels(const Zantiq::Orvella::Utility::CPoint2D* quad, const Zantiq::Orvella::Utility::CPoint2D* texture);
    void SaveState(TMappedStrokeState& out) const { out = s_; }
    void RestoreState(const TMappedStrokeState& in) { s_ = in; }

    static void WritePixel(void* data, unsigned int* pixel, unsigned char grain, float t, float v,
                           short x, short y, short ox, short oy, Zantiq::Orvella::Picture::picture* canvas, bool depth);
    static void WritePixel8(void* data, unsigned char* pixel, unsigned char grain, float t, float v,
                            short x, short y, short ox, short oy, Zantiq::Orvella::Picture::picture* canvas, bool depth);

    CBilinearWarpRenderer* warp() { return warp_.get(); }
    const TMappedStrokeState& state() const { return s_; }
    const TMappedPaint& paint() const { return paint_; }
    // Number of fans drawn so far.
    int fans_drawn() const { return fans_; }

    // The largest number of triangles in one fan.
    static constexpr int kMaxFanTriangles = 100;

private:
    // One pixel of a 32-bit picture or an 8-bit mask: shaded, then laid
    // through the mask kernels for source 5 or mixed by the brush.
    template <class Word>
    static void WriteWord(void* data, Word* pixel, unsigned char grain, float t, float v, short x,
                          short y, short ox, short oy, Zantiq::Orvella::Picture::picture* canvas,
                          bool depth);
    // The colour and 16.16 weight for a pixel (for the pattern-masked
    // source 5, the coverage byte 0..255); false when nothing is laid.
    bool Shade(float t, float v, short x, short y, short ox, short oy, Zantiq::Orvella::Picture::picture* canvas,
               unsigned& colour, int& weight) const;
    // The selection byte of the canvas at a pixel's canvas position (0
    // outside the canvas or without one).
    static int SelectionAt(short x, short y, short ox, short oy, Zantiq::Orvella::Picture::picture* canvas);
    // Source 5's colour pass: one pixel composited as a one-pixel span
    // through the current span kernel with the coverage as its mask.
    void MaskedSpan(void* dst, unsigned char coverage, unsigned char grain, unsigned colour, short x,
                    short y, short ox, short oy, Zantiq::Orvella::Picture::picture* canvas, bool byte) const;
    // Source 5's depth pass: the depth in the pixel's low 16 bits raised (or,
    // with the erase bit, lowered) by the coverage times the depth amount.
    void MaskedDepth(unsigned int* pixel, unsigned char coverage, short x, short y, short ox, short oy,
                     Zantiq::Orvella::Picture::picture* canvas) const;
    // Copies what the pixels are painted with into paint_: each public
    // render takes it once on the calling thread, before any pixel.
    void TakePaintInputs();
    // RenderCircularSection without taking the paint inputs.
    void FanSection(const Zantiq::Orvella::Utility::CPoint2D& centre, const Zantiq::Orvella::Utility::CPoint2D& centre_texture, float radius,
                    const Zantiq::Orvella::Utility::CPoint2D& start, const Zantiq::Orvella::Utility::CPoint2D& start_texture, const Zantiq::Orvella::Utility::CPoint2D& end_texture,
                    float angle, bool positive, Zantiq::Orvella::Utility::CBounds2D& bounds, Zantiq::Orvella::Utility::CRect& changed, bool depth);
    // One side of the pending segment: the second half of its start fan,
    // the quad, and the first half of the new bend's fan when there is one.
    void DrawSide(int side, const Zantiq::Orvella::Utility::CPoint2D& end_corner, const Zantiq::Orvella::Utility::CPoint2D* new_bisector, float a_end,
                  Zantiq::Orvella::Utility::CBounds2D& bounds, Zantiq::Orvella::Utility::CRect& changed, bool depth);
    void Join(Zantiq::Orvella::Utility::CRect& changed, const Zantiq::Orvella::Utility::CRect& r);

    float tolerance_ = 0.1f;
    Zantiq::Orvella::Brush::stroke_context* stroke_ = nullptr;
    std::unique_ptr<CBilinearWarpRenderer> warp_;
    TMappedStrokeState s_;
    TMappedPaint paint_;
    int fans_ = 0;
};

} // namespace Zantiq::Orvella::Brush
