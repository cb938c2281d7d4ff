// The timing every MagickCore benchmark shares: MagickCore started once, on
// one thread as the program's runs use, then the best of `repeats` runs of an
// operation over a fresh image of the pixels, in processor milliseconds of
// the calling thread. Included only by the files built with MagickCore's
// options.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <magick/MagickCore.h>

#include "thread_clock.h"

namespace magick_timing {

inline bool Started() {
    static const bool started = [] {
        MagickCoreGenesis(nullptr, MagickFalse);
        (void)SetMagickResourceLimit(ThreadResource, 1);
        return true;
    }();
    return started;
}

// `operation(image, exception)` answers the image it made, the image itself
// when it works in place, or null when it failed; 0 when MagickCore could
// not start, the pixels are fewer than width x height or the first run failed.
template <class Operation>
double best_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, int repeats,
                         Operation operation) {
    if (!Started() || pixels.size() < std::size_t(width) * std::size_t(height)) return 0;
    ExceptionInfo* exception = AcquireExceptionInfo();
    double best = 0;
    for (int i = 0; i < repeats; ++i) {
        // The words are blue, green, red, alpha bytes in memory.
        Image* image =
            ConstituteImage(std::size_t(width), std::size_t(height), "BGRA", CharPixel, pixels.data(), exception);
        if (image == nullptr) break;
        const double start = thread_clock::ThreadSeconds();
        Image* result = operation(image, exception);
        const double spent = (thread_clock::ThreadSeconds() - start) * 1e3;
        if (result != nullptr && result != image) DestroyImage(result);
        DestroyImage(image);
        if (result == nullptr) break;
        best = i == 0 ? spent : std::min(best, spent);
    }
    DestroyExceptionInfo(exception);
    return best;
}

} // namespace magick_timing
