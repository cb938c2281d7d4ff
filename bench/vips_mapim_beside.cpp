// libvips' vips_mapim timed with the bilinear interpolator (see
// vips_mapim_beside.h). Its operation cache is off, so every run maps anew.
#include "vips_mapim_beside.h"

#include <vips/vips.h>

#include <algorithm>
#include <ctime>

namespace vips_mapim_beside {

namespace {

// The static initialiser runs once, so a failed start is remembered and returned to every later
// call without another try.
bool MapimStarted() {
    static const bool started = [] {
        if (VIPS_INIT("orvella_bench") != 0) return false;
        vips_cache_set_max(0);
        vips_concurrency_set(1);
        return true;
    }();
    return started;
}

double MapimProcessMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

} // namespace

double mapim_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                          const std::vector<float>& index, int runs) {
    const size_t pixels = size_t(width) * size_t(height);
    // The sizes are multiplied as size_t, so a large picture does not overflow int. A 100 x 50
    // picture of 3 bands needs 15,000 bytes and 10,000 floats.
    if (!MapimStarted() || bytes.size() < pixels * size_t(bands) || index.size() < pixels * 2)
        return -1.0;
    VipsInterpolate* bilinear = vips_interpolate_new("bilinear");
    if (bilinear == nullptr) return -1.0;
    double best = -1.0;
    // A count of zero or less still makes one run.
    for (int run = 0; run < std::max(runs, 1); ++run) {
        // Both images wrap the vectors' memory without copying it, so the vectors must outlive
        // them.
        VipsImage* in = vips_image_new_from_memory(bytes.data(), bytes.size(), width, height, bands,
                                                   VIPS_FORMAT_UCHAR);
        VipsImage* map = vips_image_new_from_memory(index.data(), pixels * 2 * sizeof(float), width,
                                                    height, 2, VIPS_FORMAT_FLOAT);
        if (in == nullptr || map == nullptr) {
            if (in != nullptr) g_object_unref(in);
            if (map != nullptr) g_object_unref(map);
            best = -1.0;
            break;
        }
        // libvips works lazily: vips_mapim sets up the pipeline and the write to memory computes
        // the pixels, so the clock spans both calls.
        const double start = MapimProcessMilliseconds();
        VipsImage* out = nullptr;
        size_t size = 0;
        void* result = nullptr;
        if (vips_mapim(in, &out, map, "interpolate", bilinear, nullptr) == 0)
            result = vips_image_write_to_memory(out, &size);
        const double ms = MapimProcessMilliseconds() - start;
        if (out != nullptr) g_object_unref(out);
        g_object_unref(map);
        g_object_unref(in);
        if (result == nullptr) {
            // One failed run discards the earlier times. Leaving by break, not return, still
            // releases the interpolator below.
            best = -1.0;
            break;
        }
        g_free(result);
        // A negative best means no time yet: runs of 12, 10 and 11 ms leave 10.
        best = best < 0 ? ms : std::min(best, ms);
    }
    g_object_unref(bilinear);
    return best;
}

} // namespace vips_mapim_beside
