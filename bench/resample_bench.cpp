// Resizing a 4000 x 3000 picture to half and to double its size: our streaming
// row resampler (area averaging down, bilinear and bicubic up) beside pixman's
// bilinear filter and Cairo's bilinear and "good" filters, measured back to
// back in the same iterations. Destinations are produced in strips of rows so
// that no library holds the whole doubled picture; each benchmark reports the
// milliseconds of every method and the ratios ours / theirs.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "resample/resizepic.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Resample = Zantiq::Orvella::Resample;

namespace {

// With strips of 128 rows, 1500 destination rows take 11 full strips and one of 92, and 6000 rows
// take 46 full strips and one of 112.
constexpr int kResizeSourceWidth = 4000;
constexpr int kResizeSourceHeight = 3000;
constexpr int kResizeStrip = 128;

using ResizeClock = std::chrono::steady_clock;

struct ResizeSourcePicture {
    std::vector<uint32_t> words;
    // 12,000,000 words of 4 bytes, about 48 MB; the product is taken in size_t.
    ResizeSourcePicture() : words(size_t(kResizeSourceWidth) * kResizeSourceHeight) {
        uint32_t x = 2024;
        for (size_t i = 0; i < words.size(); ++i) {
            // A linear congruential step that wraps modulo 2^32. The fixed seed gives the same
            // picture on every run, and the noise is taken from the top byte because the low bits
            // of such a generator repeat after short periods.
            x = x * 1664525u + 1013904223u;
            // Smooth gradients with some noise, opaque (pixman and Cairo read
            // the top byte as alpha; ours as transparency: 0xFF000000 in theirs).
            const uint32_t r = uint32_t((i % kResizeSourceWidth) * 255 / kResizeSourceWidth);
            // The quotient i / width is the row, so green grows down the picture as red grows
            // across it. Integer division keeps both within a byte: the last row gives 2999 * 255
            // / 3000 = 254.
            const uint32_t g = uint32_t((i / kResizeSourceWidth) * 255 / kResizeSourceHeight);
            words[i] = 0xFF000000u | r << 16 | g << 8 | (x >> 24);
        }
    }
};

// Built on the first call and shared by all methods afterwards. BM_ResizePicture calls it before
// its loop so that making the picture does not count in the time of the first resize.
const ResizeSourcePicture& resize_source() {
    static const ResizeSourcePicture picture;
    return picture;
}

// Hands the source to the resampler one row per call, top to bottom. It keeps only a moving
// pointer and no row count, so each run needs a new reader and may ask for at most
// kResizeSourceHeight rows, each into room for kResizeSourceWidth words.
struct ResizeRowReader {
    const uint32_t* next;
    static short read(void* context, void* row) {
        auto* r = static_cast<ResizeRowReader*>(context);
        std::copy(r->next, r->next + kResizeSourceWidth, static_cast<uint32_t*>(row));
        r->next += kResizeSourceWidth;
        return 0;
    }
};

// Takes the place of storing the result: it folds the first and last word of each finished row
// into a checksum, which costs next to nothing beside the resampling. The width must be at least
// 1.
struct ResizeRowSink {
    int width;
    uint32_t checksum = 0;
    static short write(void* context, void* row) {
        auto* s = static_cast<ResizeRowSink*>(context);
        const auto* words = static_cast<const uint32_t*>(row);
        s->checksum += words[0] ^ words[s->width - 1];
        return 0;
    }
};

double resize_ours(int dw, int dh, bool bicubic) {
    const auto start = ResizeClock::now();
    ResizeRowReader reader{resize_source().words.data()};
    ResizeRowSink sink{dw};
    // Sizes go in as height before width, first the source's and then the destination's, the
    // reverse of this function's own parameter order.
    const short result = Resample::resizepic(bicubic, kResizeSourceHeight, kResizeSourceWidth, dh, dw,
                                             &ResizeRowReader::read, &reader, &ResizeRowSink::write, &sink,
                                             false, RIP::tile_data_pixels, 0.0, 0.0);
    benchmark::DoNotOptimize(sink.checksum);
    if (result != Resample::kResizeDone) return -1.0;
    return std::chrono::duration<double, std::milli>(ResizeClock::now() - start).count();
}

double resize_pixman_bilinear(int dw, int dh) {
    const auto start = ResizeClock::now();
    // pixman takes a non-const pointer, but the picture is only ever a source here, so the shared
    // words stay unchanged for the other methods.
    auto* data = const_cast<uint32_t*>(resize_source().words.data());
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kResizeSourceWidth, kResizeSourceHeight,
                                                   data, kResizeSourceWidth * 4);
    pixman_transform_t t;
    // pixman's transform leads from destination to source, so the factors are source over
    // destination: halving gives 4000 / 2000 = 2.0 and doubling 0.5, both exact in 16.16 fixed
    // point.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kResizeSourceWidth) / dw),
                                pixman_double_to_fixed(double(kResizeSourceHeight) / dh));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Samples beyond the border repeat the edge pixel; without this they would read as transparent
    // and blend into the outer pixels when enlarging.
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    // pixman does not own these words, so the vector has to outlive dst, which is released before
    // the function returns.
    std::vector<uint32_t> strip(size_t(dw) * kResizeStrip);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, kResizeStrip, strip.data(), dw * 4);
    for (int top = 0; top < dh; top += kResizeStrip) {
        // Only the source offset moves with top; every strip lands on row 0 of the same buffer and
        // overwrites the one before. The offset counts in destination rows, since the transform is
        // applied after it.
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, top, 0, 0, 0, 0, dw,
                                 std::min(kResizeStrip, dh - top));
        benchmark::DoNotOptimize(strip.data());
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
    return std::chrono::duration<double, std::milli>(ResizeClock::now() - start).count();
}

double resize_cairo_filter(int dw, int dh, cairo_filter_t filter) {
    const auto start = ResizeClock::now();
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(resize_source().words.data()));
    // Cairo wraps the words without copying them, so they must remain in place until src is
    // destroyed.
    cairo_surface_t* src = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, kResizeSourceWidth,
                                                               kResizeSourceHeight, kResizeSourceWidth * 4);
    cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, dw, kResizeStrip);
    for (int top = 0; top < dh; top += kResizeStrip) {
        // A new context for each strip starts from the identity matrix, so the translations do not
        // add up from strip to strip.
        cairo_t* cr = cairo_create(dst);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        // Translating before scaling makes the shift count in destination pixels. When doubling,
        // source row 64 maps to 128 - top, row 0 of the second strip; in the other order top would
        // be scaled as well.
        cairo_translate(cr, 0, -top);
        cairo_scale(cr, double(dw) / kResizeSourceWidth, double(dh) / kResizeSourceHeight);
        cairo_set_source_surface(cr, src, 0, 0);
        // Filter and extend belong to the pattern that cairo_set_source_surface has just made, so
        // they have to be set after it.
        cairo_pattern_set_filter(cairo_get_source(cr), filter);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Cairo must finish pending drawing before the pixels are reached directly through the
        // data pointer.
        cairo_surface_flush(dst);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(dst));
    }
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
    return std::chrono::duration<double, std::milli>(ResizeClock::now() - start).count();
}

// Arguments: destination width, height, bicubic (for enlargements).
void BM_ResizePicture(benchmark::State& state) {
    const int dw = int(state.range(0)), dh = int(state.range(1));
    const bool bicubic = state.range(2) != 0;
    (void)resize_source();
    double t_ours = 0, t_pixman = 0, t_cairo_bilinear = 0, t_cairo_good = 0;
    // The benchmark's own time covers all four methods together; the counters hold the separate
    // times.
    for (auto _ : state) {
        t_ours += resize_ours(dw, dh, bicubic);
        t_pixman += resize_pixman_bilinear(dw, dh);
        t_cairo_bilinear += resize_cairo_filter(dw, dh, CAIRO_FILTER_BILINEAR);
        t_cairo_good += resize_cairo_filter(dw, dh, CAIRO_FILTER_GOOD);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = t_ours / n;
    state.counters["pixman_bilinear_ms"] = t_pixman / n;
    state.counters["cairo_bilinear_ms"] = t_cairo_bilinear / n;
    state.counters["cairo_good_ms"] = t_cairo_good / n;
    // Both totals cover the same iterations, so the count cancels out. Above 1 ours is the slower:
    // 60 ms against 40 ms gives 1.5.
    state.counters["ours_over_pixman"] = t_ours / t_pixman;
    state.counters["ours_over_cairo_bilinear"] = t_ours / t_cairo_bilinear;
    state.counters["ours_over_cairo_good"] = t_ours / t_cairo_good;
}

// The bicubic flag reaches our resampler alone, so the last two rows measure the other libraries
// with unchanged settings.
BENCHMARK(BM_ResizePicture)
    ->ArgNames({"width", "height", "bicubic"})
    ->Args({kResizeSourceWidth / 2, kResizeSourceHeight / 2, 0})
    ->Args({kResizeSourceWidth * 2, kResizeSourceHeight * 2, 0})
    ->Args({kResizeSourceWidth * 2, kResizeSourceHeight * 2, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
