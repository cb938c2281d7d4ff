// MagickCore's MotionBlurImage timed on one thread over a copy of the pixels.
#include "magick_motion_beside.h"

#include <magick/MagickCore.h>

#include <algorithm>
#include <ctime>

namespace magick_motion_beside {

namespace {

double MotionThreadMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

bool MotionMagickStarted() {
    static const bool started = [] {
        MagickCoreGenesis(nullptr, MagickFalse);
        // One thread, as the program's run uses.
        (void)SetMagickResourceLimit(ThreadResource, 1);
        return true;
    }();
    return started;
}

} // namespace

double motion_blur_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, double radius,
                                double sigma, double angle, int repeats) {
    if (!MotionMagickStarted() || pixels.size() < size_t(width) * size_t(height)) return 0;
    ExceptionInfo* exception = AcquireExceptionInfo();
    double best = 0;
    for (int i = 0; i < repeats; ++i) {
        // The words are blue, green, red, alpha bytes in memory.
        Image* image = ConstituteImage(size_t(width), size_t(height), "BGRA", CharPixel, pixels.data(), exception);
        if (image == nullptr) break;
        const double start = MotionThreadMilliseconds();
        Image* blurred = MotionBlurImage(image, radius, sigma, angle, exception);
        const double spent = MotionThreadMilliseconds() - start;
        DestroyImage(image);
        if (blurred == nullptr) break;
        DestroyImage(blurred);
        best = i == 0 ? spent : std::min(best, spent);
    }
    DestroyExceptionInfo(exception);
    return best;
}

} // namespace magick_motion_beside
