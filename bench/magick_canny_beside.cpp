// MagickCore's CannyEdgeImage timed on one thread over a copy of the pixels.
#include "magick_canny_beside.h"

#include <magick/MagickCore.h>

#include <algorithm>
#include <ctime>

namespace magick_canny_beside {

namespace {

double CannyThreadMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

} // namespace

double canny_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, double radius, double sigma,
                          double lower, double upper, int repeats) {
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
        const double start = CannyThreadMilliseconds();
        Image* edges = CannyEdgeImage(image, radius, sigma, lower, upper, exception);
        const double spent = CannyThreadMilliseconds() - start;
        DestroyImage(image);
        if (edges == nullptr) break;
        DestroyImage(edges);
        best = i == 0 ? spent : std::min(best, spent);
    }
    DestroyExceptionInfo(exception);
    return best;
}

} // namespace magick_canny_beside
