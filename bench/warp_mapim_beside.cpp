// libvips' vips_mapim timed on a picture held in memory, for the warp
// benchmarks (see warp_mapim_beside.h). Its operation cache is off, so every
// run resamples anew.
#include "warp_mapim_beside.h"

#include <vips/vips.h>

#include <algorithm>
#include <ctime>

namespace warp_mapim_beside {

namespace {

// Start-up happens on the first call and its outcome is kept. The cache and thread settings hold
// for the whole process, not just for this measurement.
bool MapimStarted() {
    static const bool started = [] {
        if (VIPS_INIT("orvella_bench") != 0) return false;
        vips_cache_set_max(0);
        vips_concurrency_set(1);
        return true;
    }();
    return started;
}

// Seconds and nanoseconds are joined into milliseconds: 2 s and 500,000,000 ns give 2,500.
// Processor time leaves out any time the process spends waiting.
double MapimProcessMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

} // namespace

double mapim_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                          const std::vector<float>& index, int runs) {
    // Starting comes first in the test, so no libvips call below is reached after a failed start.
    if (!MapimStarted() || bytes.size() < size_t(width) * size_t(height) * size_t(bands) ||
        index.size() < size_t(width) * size_t(height) * 2)
        return -1.0;
    double best = -1.0;
    for (int run = 0; run < std::max(runs, 1); ++run) {
        VipsImage* in = vips_image_new_from_memory(bytes.data(), bytes.size(), width, height, bands,
                                                   VIPS_FORMAT_UCHAR);
        VipsImage* map = vips_image_new_from_memory(index.data(), index.size() * sizeof(float), width, height, 2,
                                                    VIPS_FORMAT_FLOAT);
        // Either image may have been made without the other, so each is released on its own before
        // giving up.
        if (in == nullptr || map == nullptr) {
            if (in != nullptr) g_object_unref(in);
            if (map != nullptr) g_object_unref(map);
            return -1.0;
        }
        const double start = MapimProcessMilliseconds();
        VipsImage* out = nullptr;
        size_t size = 0;
        void* result = nullptr;
        // The static interpolator belongs to libvips and is not released here, which lets the
        // failure paths return directly.
        if (vips_mapim(in, &out, map, "interpolate", vips_interpolate_bilinear_static(), nullptr) == 0)
            result = vips_image_write_to_memory(out, &size);
        const double ms = MapimProcessMilliseconds() - start;
        // The references are dropped after the clock is read, so releasing them is not timed.
        if (out != nullptr) g_object_unref(out);
        g_object_unref(map);
        g_object_unref(in);
        if (result == nullptr) return -1.0;
        // The written buffer belongs to the caller and is freed on each run.
        g_free(result);
        if (best < 0 || ms < best) best = ms;
    }
    return best;
}

} // namespace warp_mapim_beside
