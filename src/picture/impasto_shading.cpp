/*
 * Merges spans of paint heights into a height field, pixel by pixel, keeping the top byte of each
 * field word. The merge method is per-thread state, so the thread that runs
 * call_depth_combine_proc must itself have called depth_combine_setup; until then it adds.
 * depth_composite_add ignores that state and does the plain addition without a switch per pixel.
 */
#include "picture/impasto_shading.h"

#include <algorithm>
#include <cmath>

namespace Picture = Zantiq::Orvella::Picture;

namespace Zantiq::Orvella::Picture {

namespace {

thread_local short tMethod = 0;

// Taking the height as signed 64-bit lets a carve pass below zero before the clamp: field 0x100
// less h 0x300 is stored as 0 instead of wrapping round.
inline uint32_t WithHeight(uint32_t word, int64_t height) {
    const int64_t h = std::clamp<int64_t>(height, 0, kDepthMax);
    return (word & 0xFF000000u) | uint32_t(h);
}

inline int64_t Height(uint32_t word) { return int64_t(word & 0x00FFFFFFu); }

// A layer's height from the flat level, limited to the ceiling.
inline int64_t LayerHeight(uint32_t word, int ceiling) {
    const int64_t h = std::max<int64_t>(Height(word) - int64_t(kDepthFlat), 0);
    return ceiling > 0 ? std::min<int64_t>(h, ceiling) : h;
}

} // namespace

} // namespace Zantiq::Orvella::Picture

namespace Umbral {

void depth_combine_setup(short method) { Picture::tMethod = method; }

short depth_combine_method() { return Picture::tMethod; }

void call_depth_combine_proc(uint32_t* dst, const uint32_t* heights, const uint32_t* colour,
                             int ceiling, int count) {
    const short method = Picture::tMethod;
    for (int i = 0; i < count; ++i) {
        const int64_t h = Picture::LayerHeight(heights[i], ceiling);
        const int64_t field = Picture::Height(dst[i]);
        switch (method) {
        case 1:
            dst[i] = Picture::WithHeight(dst[i], field - h);
            break;
        case 2:
            dst[i] = Picture::WithHeight(dst[i], std::max<int64_t>(field, int64_t(Picture::kDepthBase) + h));
            break;
        case 3: {
            // The colour's top byte is transparency, so 0 means full cover: a byte of 155 gives
            // cover 100, and h 1000 adds 1000 * 100 / 255 = 392.
            const int64_t cover = colour ? 255 - int64_t(colour[i] >> 24) : 255;
            dst[i] = Picture::WithHeight(dst[i], field + h * cover / 255);
            break;
        }
        default:
            dst[i] = Picture::WithHeight(dst[i], field + h);
            break;
        }
    }
}

void depth_composite_add(uint32_t* dst, const uint32_t* heights, const uint32_t*, int ceiling,
                         int count) {
    // Two 24-bit heights sum within a word, never below 0: the clamp is a minimum, and the loop
    // runs in vector registers.
    const uint32_t limit = ceiling > 0 ? uint32_t(std::min<int64_t>(ceiling, Picture::kDepthMax)) : Picture::kDepthMax;
    // The ceiling also picks the zero level: a word of 0x9000 adds 0x1000 under a large ceiling,
    // but 0x9000 when the ceiling is 0.
    const uint32_t base = ceiling > 0 ? Picture::kDepthFlat : 0u;
    for (int i = 0; i < count; ++i) {
        const uint32_t word = heights[i] & 0x00FFFFFFu;
        const uint32_t h = std::min(word > base ? word - base : 0u, limit);
        dst[i] = (dst[i] & 0xFF000000u) | std::min((dst[i] & 0x00FFFFFFu) + h, Picture::kDepthMax);
    }
}

} // namespace Umbral

