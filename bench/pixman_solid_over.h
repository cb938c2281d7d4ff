// pixman compositing one solid colour OVER a picture through an A8 coverage
// mask, as the colour-laying benchmarks set it beside ours: the best time of
// a number of runs, each on a fresh copy of the picture.
#pragma once

#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "thread_clock.h"

// `coverage` holds `height` rows of `stride` bytes (stride a multiple of 4);
// `pixels` width x height 0xAARRGGBB words. Milliseconds of this thread.
inline double pixman_solid_over_milliseconds(const std::vector<uint32_t>& pixels, int width, int height,
                                             std::vector<uint8_t>& coverage, int stride,
                                             const pixman_color_t& colour, int runs) {
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, width, height,
                                                    reinterpret_cast<uint32_t*>(coverage.data()), stride);
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    double best = -1;
    std::vector<uint32_t> target;
    for (int run = 0; run < runs; ++run) {
        target = pixels;
        pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, target.data(), width * 4);
        const double start = thread_clock::ThreadSeconds();
        pixman_image_composite32(PIXMAN_OP_OVER, solid, mask, dst, 0, 0, 0, 0, 0, 0, width, height);
        const double ms = (thread_clock::ThreadSeconds() - start) * 1e3;
        pixman_image_unref(dst);
        best = best < 0 ? ms : std::min(best, ms);
    }
    pixman_image_unref(solid);
    pixman_image_unref(mask);
    return best;
}
