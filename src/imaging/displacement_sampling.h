// Sampling a plane of pixel words held in memory at displaced 16.16 positions:
// the nearest pixel or the bilinear sample (plain, or with pixels outside the
// plane and their transparency weighed in), and the average of several samples
// along a displacement, for the effects that fetch each output pixel from
// somewhere else (Glass Distortion, Image Warp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/warp_sampler.h"

namespace Zantiq::Orvella::Imaging {

// How positions beyond a plane's edges are brought back: held at the edge, or
// the plane repeated (plain, rows of each repeat shifted, or columns shifted).
enum class PlaneEdges : uint8_t { kClamp, kWrap, kWrapRowsShifted, kWrapColumnsShifted };

// A plane of `width` x `height` words, row r at words + r * stride. `shift` is
// the pattern's shift in pixels per repeat for the shifted repeats.
struct SamplePlane {
    const uint32_t* words = nullptr;
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;
    PlaneEdges edges = PlaneEdges::kClamp;
    int shift = 0;
};

// How one sample is taken. Positions are 16.16 pixels: pixel k covers k .. k + 1.
enum class SampleForm : uint8_t {
    // The pixel holding the position rounded to whole pixels ((p + 0x8000) >> 16).
    kNearest,
    // The 2 x 2 pixels around the position less half a pixel, interpolated
    // vertically then horizontally with 15-bit fractions, every byte.
    kBilinear,
    // The same, pixels beyond an unrepeated plane's edges transparent (top
    // byte 255); each pixel's colour weighs by its opacity (255 - top byte).
    kBilinearTransparent,
};

// The sample of the plane at (x, y) by every rule above. A plane without
// pixels gives 0.
uint32_t sample_plane_anywhere(const SamplePlane& plane, int64_t x, int64_t y, SampleForm form);

// The same sample; the nearest and the bilinear sample of a position whose
// pixels lie inside the plane are taken here, in the caller's loop.
inline uint32_t sample_plane(const SamplePlane& plane, int64_t x, int64_t y, SampleForm form) {
    if (plane.words != nullptr) {
        if (form == SampleForm::kBilinear) {
            const int64_t u = x - 0x8000, v = y - 0x8000;
            if (u >= 0 && v >= 0 && (u >> 16) + 1 < plane.width && (v >> 16) + 1 < plane.height) {
                const uint32_t* top = plane.words + (v >> 16) * plane.stride + (u >> 16);
                return bilinear_words(top[0], top[1], top[plane.stride], top[plane.stride + 1],
                                      int((u & 0xFFFF) >> 1), int((v & 0xFFFF) >> 1));
            }
        } else if (form == SampleForm::kNearest) {
            const int64_t column = (x + 0x8000) >> 16, row = (y + 0x8000) >> 16;
            if (x >= -0x8000 && y >= -0x8000 && column < plane.width && row < plane.height)
                return plane.words[row * plane.stride + column];
        }
    }
    return sample_plane_anywhere(plane, x, y, form);
}

// One row of bilinear samples: out[i] is sample_plane at (x[i] - shiftX,
// y[i] - shiftY) by SampleForm::kBilinear. The avx2 form takes four samples
// at a time where their pixels lie inside the plane.
void sample_plane_bilinear_row(const SamplePlane& plane, const int32_t* x, const int32_t* y, int64_t shiftX,
                               int64_t shiftY, int count, uint32_t* out);

// The average of `count` samples at (x + j dx, y + j dy), j = 1 .. count (one
// sample at the full displacement for a count of 1 or less), each byte
// rounded as (sum + count / 2) / count.
uint32_t sample_along(const SamplePlane& plane, int64_t x, int64_t y, int32_t dx, int32_t dy,
                      int count, SampleForm form);

// One row of `width` displaced samples: out[i] is sample_along at
// (x0 + i * 65536, y) by (dx[i], dy[i]).
void displace_row(const SamplePlane& plane, int64_t x0, int64_t y, const int32_t* dx,
                  const int32_t* dy, int width, int count, SampleForm form, uint32_t* out);

} // namespace Zantiq::Orvella::Imaging
