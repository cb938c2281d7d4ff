// Depth of Field's round lens aperture: the weight table of one radius, the
// loading of a pixel's neighbourhood from a picture held in memory and the
// weighted sum over it, and the pass that blurs each pixel of a rectangle
// with the aperture its steering value picks between a least and a most
// radius.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/warp_sampler.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Imaging {

// How the footprint's words are summed.
enum class ApertureMode : uint8_t {
    colour,  // red, green and blue; the result's mask byte 0
    alpha,   // a layer's transparency: colour weighted by opacity, the mask averaged
    channel, // a channel's values in the low byte
};

// One aperture: a square kernel of side 2n + 1 around the centre pixel.
class LensAperture {
public:
    // `radius` in 16.16 pixels; n = ceil(radius - 0.5), no table yet.
    explicit LensAperture(int32_t radius);

    // Builds the weight table (integers summing to about 65536); false when
    // it cannot be had (the table stays empty).
    bool compute();

    int extent() const { return mExtent; }
    int side() const { return 2 * mExtent + 1; }
    int32_t radius() const { return mRadius; }
    const std::vector<int32_t>& weights() const { return mWeights; }

    // Fills `out` (side x side words, row by row) with the pixels around
    // (row, column). Past a plain picture's edges rows repeat the edge row and
    // columns the edge pixel marked fully transparent; a wrapping picture
    // reads round its other side.
    void load(const WarpSource& source, bool wraps, int row, int column, uint32_t* out) const;

    // The weighted result of one loaded footprint.
    uint32_t integrate(const uint32_t* footprint, ApertureMode mode, bool opacityMask) const;

private:
    int32_t mRadius;
    int mExtent;
    std::vector<int32_t> mWeights;
};

// The number of apertures between the least and the most radius.
inline constexpr int kLensApertures = 256;

// The radius (16.16) of aperture k of the run from `least` to `most` (16.16).
int32_t lens_aperture_radius(int32_t least, int32_t most, int k);

// Blurs `rect` of `source` into `out` (rows of rect's width): the pixel whose
// steering value (`values`, one byte a pixel of the rectangle, row by row) is
// v takes aperture 255 - v, so 255 keeps the least radius. The colour mode
// keeps each pixel's own mask byte. `rowDone(rows finished)` returns true to
// stop: the answer is then false; false too when the tables cannot be had.
bool depth_of_field_rect(const WarpSource& source, bool wraps, const Rect& rect, int32_t least, int32_t most,
                         const uint8_t* values, ApertureMode mode, bool opacityMask, uint32_t* out,
                         const std::function<bool(int)>& rowDone);

} // namespace Zantiq::Orvella::Imaging
