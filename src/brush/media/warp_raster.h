// The bilinear warp rasteriser: maps a quadrilateral of source coordinates
// onto a quadrilateral of a picture and calls its owner's pixel procedure for
// every covered pixel, with the source coordinates interpolated there and the
// paper grain under it. Quads that bend noticeably are cut into up to sixteen
// pieces, each piece into two triangles, and triangles are scan-converted
// tile by tile, a row (stripe) at a time; the rows of one triangle may run on
// worker threads.
#pragma once

#include <cstdint>
#include <vector>

#include "brush/engine/active_brush.h"
#include "brush/engine/brush_forward.h"
#include "brush/engine/grain_source.h"
#include "picture/picture_forward.h"
#include "utility/pixel_blocks.h"
#include "utility/points.h"
#include "utility/rects.h"

struct mask_entry;

namespace Zantiq::Orvella::Brush {

// The owner's procedures: (data, pixel or byte, grain, u, v, x, y, ox, oy,
// canvas, depth). x and y are the pixel's position in the target picture; ox
// and oy the target's origin in the canvas when the canvas is passed.
using warp_pixel_proc = void (*)(void* data, unsigned int* pixel, unsigned char grain, float u,
                                 float v, short x, short y, short ox, short oy, Zantiq::Orvella::Picture::picture* canvas,
                                 bool depth);
using warp_mask_proc = void (*)(void* data, unsigned char* value, unsigned char grain, float u,
                                float v, short x, short y, short ox, short oy, Zantiq::Orvella::Picture::picture* canvas,
                                bool depth);

// Destination quad P(s, t) = A + B s + C t + D s t with |D|, then the source quad.
struct TBilinearWarp {
    Zantiq::Orvella::Utility::CPoint2D A, B, C, D;
    float lenD;
    Zantiq::Orvella::Utility::CPoint2D A2, B2, C2, D2;
    float lenD2;
};

struct TBilinearTriangle {
    Zantiq::Orvella::Utility::CPoint2D d[3];
    Zantiq::Orvella::Utility::CPoint2D s[3];
};

struct TBilinearStripeState {
    short row = 0;
    float xA = 0, xB = 0;
    float uA = 0, uB = 0;
    float vA = 0, vB = 0;
    short ox = 0, oy = 0;
    Zantiq::Orvella::Picture::picture* canvas = nullptr;
};

class CBilinearWarpRenderer {
public:
    // Per-row increments of xA, uA, vA, xB, uB, vB.
    struct StripeDeltas {
        float xA, uA, vA, xB, uB, vB;
    };

    CBilinearWarpRenderer() = default;

    void SetContext(Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* canvas, mask_entry* entry, float threshold);
    void SetPixelProc(void* data, warp_pixel_proc pixel, warp_mask_proc mask);
    // Draws into a block directly instead of a picture's tiles.
    void SetLowLevelContext(Zantiq::Orvella::Utility::CPicture* block, bool topByte);
    void SetLowLevelContext(Zantiq::Orvella::Utility::CMask8* mask);
    // Whether a triangle's rows may be spread over worker threads (on until
    // set: the owner sets the program's multicore setting of its stroke).
    void SetMulticore(bool on) { multicore_ = on; }
    // The variant whose media the tile walks open (null: the owner's
    // current brush).
    void SetBrush(const Zantiq::Orvella::Brush::brush_def_record* brush) { brush_ = brush; }

    // Four destination and four source points at (0, 0), (1, 0), (1, 1),
    // (0, 1); `changed` receives the pixels touched.
    void Render(const Zantiq::Orvella::Utility::CPoint2D* destination, const Zantiq::Orvella::Utility::CPoint2D* source, Zantiq::Orvella::Utility::CRect& changed, bool depth);
    void OutputWarp(TBilinearWarp* warp, Zantiq::Orvella::Utility::CRect& changed, bool depth);
    void RenderTriangle(const Zantiq::Orvella::Utility::CPoint2D& d0, const Zantiq::Orvella::Utility::CPoint2D& d1, const Zantiq::Orvella::Utility::CPoint2D& d2,
                        const Zantiq::Orvella::Utility::CPoint2D& s0, const Zantiq::Orvella::Utility::CPoint2D& s1, const Zantiq::Orvella::Utility::CPoint2D& s2, Zantiq::Orvella::Utility::CRect& changed,
                        bool depth);
    // One triangle into the target picture (or the low-level block when one
    // is attached and there is no target), once for each wrap-around alias.
    void PictureRasterizeTriangle(TBilinearTriangle* triangle, Zantiq::Orvella::Utility::CRect& changed, bool depth);
    static void RasterizeTriangleTileProc(Zantiq::Orvella::Brush::contextinfo* ctx,
                                          Zantiq::Orvella::Brush::tileinfo* info);
    // Scan-converts a triangle given in the attached block's coordinates.
    void RasterizeTriangle(const TBilinearTriangle* triangle, short ox, short oy, Zantiq::Orvella::Picture::picture* canvas,
                           bool depth);
    void StripeBilinear(const TBilinearStripeState& state, bool depth) const;
    void DoStripeParallel(TBilinearStripeState& state, short& row, short end,
                          const StripeDeltas& deltas, bool depth) const;

    // The paper grain the pixels are painted with (taken by the owner on the
    // calling thread; empty: no grain, every pixel gets 0).
    void SetGrain(const Zantiq::Orvella::Brush::grain_sampler& grain) { grain_ = grain; }

    // Number of triangles drawn so far (for the owner's statistics).
    int triangles_drawn() const { return triangles_; }

private:
    void Rows(TBilinearStripeState state, short first, short end, const StripeDeltas& deltas,
              bool depth) const;

    Zantiq::Orvella::Picture::picture* target_ = nullptr;
    const Zantiq::Orvella::Brush::brush_def_record* brush_ = nullptr;
    Zantiq::Orvella::Picture::canvas* canvas_ = nullptr;
    mask_entry* entry_ = nullptr;
    Zantiq::Orvella::Utility::CPicture* block_ = nullptr;
    bool top_byte_ = false;
    Zantiq::Orvella::Utility::CMask8* mask_ = nullptr;
    int tile_x_ = 0, tile_y_ = 0;
    Zantiq::Orvella::Utility::CRect bounds_;
    float threshold_ = 1.0f;
    short depth_counter_ = 0;
    warp_pixel_proc pixel_proc_ = nullptr;
    warp_mask_proc mask_proc_ = nullptr;
    void* data_ = nullptr;
    bool multicore_ = true;
    Zantiq::Orvella::Brush::grain_sampler grain_;
    int triangles_ = 0;
    mutable std::vector<TBilinearStripeState> stripes_;
};

} // namespace Zantiq::Orvella::Brush
