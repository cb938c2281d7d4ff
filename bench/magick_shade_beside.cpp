// MagickCore's ShadeImage timed on one thread over a copy of the pixels.
#include "magick_shade_beside.h"

#include <magick/MagickCore.h>

#include <algorithm>
#include <ctime>

namespace magick_shade_beside {

namespace {

double ShadeThreadMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

} // namespace

double shade_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, double azimuth,
                          double elevation, int repeats) {
    static const bool started = [] {
        MagickCoreGenesis(nullptr, MagickFalse);
        // One thread, as the program's run uses.
        (void)SetMagickResourceLimit(ThreadResource, 1);
        return true;
    }();
    if (!started || pixels.size() < size_t(width) * size_t(height)) return 0;
    ExceptionInfo* exception = AcquireExceptionInfo();
    double best = 0;
    for (int i = 0; i < repeats; ++i) {
        // The words are blue, green, red, alpha bytes in memory.
        Image* image = ConstituteImage(size_t(width), size_t(height), "BGRA", CharPixel, pixels.data(), exception);
        if (image == nullptr) break;
        const double start = ShadeThreadMilliseconds();
        Image* shaded = ShadeImage(image, MagickFalse, azimuth, elevation, exception);
        const double spent = ShadeThreadMilliseconds() - start;
        DestroyImage(image);
        if (shaded == nullptr) break;
        DestroyImage(shaded);
        best = i == 0 ? spent : std::min(best, spent);
    }
    DestroyExceptionInfo(exception);
    return best;
}

} // namespace magick_shade_beside
