// MagickCore's ModulateImage timed on one thread over a copy of the pixels.
#include "magick_beside.h"

#include <magick/MagickCore.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace magick_beside {

namespace {

double ThreadMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

bool MagickStarted() {
    static const bool started = [] {
        MagickCoreGenesis(nullptr, MagickFalse);
        // One thread, as the program's run uses.
        (void)SetMagickResourceLimit(ThreadResource, 1);
        return true;
    }();
    return started;
}

} // namespace

double modulate_milliseconds(const std::vector<uint32_t>& pixels, int width, int height,
                             double brightness, double saturation, double hue, int repeats) {
    if (!MagickStarted() || pixels.size() < size_t(width) * size_t(height)) return 0;
    ExceptionInfo* exception = AcquireExceptionInfo();
    char geometry[96];
    std::snprintf(geometry, sizeof geometry, "%.4f,%.4f,%.4f", brightness, saturation, hue);
    double best = 0;
    for (int i = 0; i < repeats; ++i) {
        // The words are blue, green, red, alpha bytes in memory.
        Image* image = ConstituteImage(size_t(width), size_t(height), "BGRA", CharPixel,
                                       pixels.data(), exception);
        if (image == nullptr) break;
        const double start = ThreadMilliseconds();
        const bool done = ModulateImage(image, geometry) == MagickTrue;
        const double spent = ThreadMilliseconds() - start;
        DestroyImage(image);
        if (!done) break;
        best = i == 0 ? spent : std::min(best, spent);
    }
    DestroyExceptionInfo(exception);
    return best;
}

double negate_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, int repeats) {
    if (!MagickStarted() || pixels.size() < size_t(width) * size_t(height)) return 0;
    ExceptionInfo* exception = AcquireExceptionInfo();
    double best = 0;
    for (int i = 0; i < repeats; ++i) {
        Image* image = ConstituteImage(size_t(width), size_t(height), "BGRA", CharPixel, pixels.data(), exception);
        if (image == nullptr) break;
        const double start = ThreadMilliseconds();
        const bool done = NegateImage(image, MagickFalse) == MagickTrue;
        const double spent = ThreadMilliseconds() - start;
        DestroyImage(image);
        if (!done) break;
        best = i == 0 ? spent : std::min(best, spent);
    }
    DestroyExceptionInfo(exception);
    return best;
}

} // namespace magick_beside
