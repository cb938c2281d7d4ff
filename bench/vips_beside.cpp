// libvips' Gaussian blur timed on a picture held in memory, for the effect
// benchmarks (see vips_beside.h). Its operation cache is off, so every run
// computes the blur anew.
#include "vips_beside.h"

#include <vips/vips.h>

#include <algorithm>
#include <ctime>

namespace vips_beside {

namespace {

bool Started() {
    static const bool started = [] {
        if (VIPS_INIT("orvella_bench") != 0) return false;
        vips_cache_set_max(0);
        vips_concurrency_set(1);
        return true;
    }();
    return started;
}

// The process's processor time in milliseconds: the blur runs on a worker
// thread while the calling one waits, and on a shared machine the wall clock
// also counts the time other work held the core.
double ProcessMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

} // namespace

std::vector<uint8_t> interleaved_bands(const std::vector<uint32_t>& words, int bands) {
    static const int kShift[4] = {16, 8, 0, 24};
    std::vector<uint8_t> bytes(words.size() * size_t(bands));
    for (size_t i = 0; i < words.size(); ++i)
        for (int b = 0; b < bands; ++b) bytes[i * size_t(bands) + size_t(b)] = uint8_t(words[i] >> kShift[b]);
    return bytes;
}

double gaussian_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands, double sigma,
                             double min_ampl, int runs) {
    if (!Started() || bytes.size() < size_t(width) * size_t(height) * size_t(bands)) return -1.0;
    double best = -1.0;
    for (int run = 0; run < std::max(runs, 1); ++run) {
        VipsImage* in = vips_image_new_from_memory(bytes.data(), bytes.size(), width, height, bands,
                                                   VIPS_FORMAT_UCHAR);
        if (in == nullptr) return -1.0;
        const double start = ProcessMilliseconds();
        VipsImage* out = nullptr;
        size_t size = 0;
        void* result = nullptr;
        if (vips_gaussblur(in, &out, sigma, "min_ampl", min_ampl, nullptr) == 0)
            result = vips_image_write_to_memory(out, &size);
        const double ms = ProcessMilliseconds() - start;
        if (out != nullptr) g_object_unref(out);
        g_object_unref(in);
        if (result == nullptr) return -1.0;
        g_free(result);
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

double conv_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                         const std::vector<int>& mask, int mask_width, int mask_height, double scale, int runs) {
    if (!Started() || bytes.size() < size_t(width) * size_t(height) * size_t(bands) ||
        mask.size() < size_t(mask_width) * size_t(mask_height))
        return -1.0;
    VipsImage* matrix = vips_image_new_matrix(mask_width, mask_height);
    if (matrix == nullptr) return -1.0;
    for (int y = 0; y < mask_height; ++y)
        for (int x = 0; x < mask_width; ++x) *VIPS_MATRIX(matrix, x, y) = mask[size_t(y) * mask_width + x];
    vips_image_set_double(matrix, "scale", scale);
    vips_image_set_double(matrix, "offset", 0.0);
    double best = -1.0;
    for (int run = 0; run < std::max(runs, 1); ++run) {
        VipsImage* in = vips_image_new_from_memory(bytes.data(), bytes.size(), width, height, bands,
                                                   VIPS_FORMAT_UCHAR);
        if (in == nullptr) break;
        const double start = ProcessMilliseconds();
        VipsImage* out = nullptr;
        size_t size = 0;
        void* result = nullptr;
        if (vips_conv(in, &out, matrix, "precision", VIPS_PRECISION_INTEGER, nullptr) == 0)
            result = vips_image_write_to_memory(out, &size);
        const double ms = ProcessMilliseconds() - start;
        if (out != nullptr) g_object_unref(out);
        g_object_unref(in);
        if (result == nullptr) {
            best = -1.0;
            break;
        }
        g_free(result);
        best = best < 0 ? ms : std::min(best, ms);
    }
    g_object_unref(matrix);
    return best;
}

int gaussian_taps(double sigma, double min_ampl) {
    if (!Started()) return 0;
    VipsImage* mask = nullptr;
    if (vips_gaussmat(&mask, sigma, min_ampl, "separable", TRUE, "precision", VIPS_PRECISION_INTEGER, nullptr) != 0)
        return 0;
    const int taps = mask->Xsize;
    g_object_unref(mask);
    return taps;
}

double hist_maplut_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                                const uint8_t* table, int runs) {
    if (!Started() || table == nullptr || bytes.size() < size_t(width) * size_t(height) * size_t(bands)) return -1.0;
    VipsImage* lut = vips_image_new_from_memory(table, 256, 256, 1, 1, VIPS_FORMAT_UCHAR);
    if (lut == nullptr) return -1.0;
    double best = -1.0;
    for (int run = 0; run < std::max(runs, 1); ++run) {
        VipsImage* in = vips_image_new_from_memory(bytes.data(), bytes.size(), width, height, bands,
                                                   VIPS_FORMAT_UCHAR);
        if (in == nullptr) break;
        const double start = ProcessMilliseconds();
        VipsImage* histogram = nullptr;
        VipsImage* out = nullptr;
        size_t size = 0;
        void* result = nullptr;
        void* counts = nullptr;
        if (vips_hist_find(in, &histogram, nullptr) == 0) counts = vips_image_write_to_memory(histogram, &size);
        if (counts != nullptr && vips_maplut(in, &out, lut, nullptr) == 0) result = vips_image_write_to_memory(out, &size);
        const double ms = ProcessMilliseconds() - start;
        if (histogram != nullptr) g_object_unref(histogram);
        if (out != nullptr) g_object_unref(out);
        g_object_unref(in);
        g_free(counts);
        if (result == nullptr) {
            best = -1.0;
            break;
        }
        g_free(result);
        best = best < 0 ? ms : std::min(best, ms);
    }
    g_object_unref(lut);
    return best;
}

double maplut_milliseconds(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                           const std::vector<uint8_t>& tables, int runs) {
    if (!Started() || bands < 1 || tables.size() != size_t(256) * size_t(bands) ||
        bytes.size() < size_t(width) * size_t(height) * size_t(bands))
        return -1.0;
    // A 256 x 1 table image whose band b maps band b: its bytes interleaved.
    std::vector<uint8_t> entries(tables.size());
    for (size_t i = 0; i < 256; ++i)
        for (size_t b = 0; b < size_t(bands); ++b) entries[i * size_t(bands) + b] = tables[b * 256 + i];
    VipsImage* lut = vips_image_new_from_memory(entries.data(), entries.size(), 256, 1, bands, VIPS_FORMAT_UCHAR);
    if (lut == nullptr) return -1.0;
    double best = -1.0;
    for (int run = 0; run < std::max(runs, 1); ++run) {
        VipsImage* in = vips_image_new_from_memory(bytes.data(), bytes.size(), width, height, bands,
                                                   VIPS_FORMAT_UCHAR);
        if (in == nullptr) break;
        const double start = ProcessMilliseconds();
        VipsImage* out = nullptr;
        size_t size = 0;
        void* result = nullptr;
        if (vips_maplut(in, &out, lut, nullptr) == 0) result = vips_image_write_to_memory(out, &size);
        const double ms = ProcessMilliseconds() - start;
        if (out != nullptr) g_object_unref(out);
        g_object_unref(in);
        if (result == nullptr) {
            best = -1.0;
            break;
        }
        g_free(result);
        best = best < 0 ? ms : std::min(best, ms);
    }
    g_object_unref(lut);
    return best;
}

} // namespace vips_beside
