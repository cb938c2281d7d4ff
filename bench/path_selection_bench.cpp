// Path selections on one core: 100 Bezier path selections (about 20,000
// points) rendered anti-aliased into a 4000 x 3000 selection mask beside
// Cairo filling the same outlines into an A8 surface; feathering a megapixel
// mask by 8 and by 64 pixels beside pixman's separable Gaussian convolution
// of the same A8 plane, and by 5, 8 and 30 pixels beside libvips' Gaussian
// blur of that plane; and tracing a dithered 2048 x 2048 mask into path
// selections. Ours and theirs run back to back in each iteration; the ratio
// is their time over ours (the path selections' in this thread's processor
// time, which other work on a shared machine does not enter, after a first
// render of each that is timed apart).
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "masks/feather.h"
#include "thread_clock.h"
#include "vips_beside.h"
#include "masks/frisket.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_render.h"
#include "masks/mask_trace.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "platform/classic/memory.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace {

using PathClock = std::chrono::steady_clock;

double path_seconds(PathClock::time_point a, PathClock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A small deterministic stream for the test content.
struct PathRandom {
    uint32_t s = 20261218u;
    double next() {
        s = s * 1664525u + 1013904223u;
        return double(s >> 8) / double(1u << 24);
    }
};

constexpr int kPathCanvasWidth = 4000, kPathCanvasHeight = 3000;
constexpr int kPathCount = 100, kCurvesPerPath = 50, kStepsPerCurve = 4;

// 100 closed blobs, each 50 cubic curves flattened into 4 points: the
// outlines in pixels.
std::vector<std::vector<double>> bezier_blobs() {
    PathRandom random;
    std::vector<std::vector<double>> paths;
    for (int p = 0; p < kPathCount; ++p) {
        const double cx = 200 + random.next() * (kPathCanvasWidth - 400);
        const double cy = 200 + random.next() * (kPathCanvasHeight - 400);
        const double radius = 80 + random.next() * 500;
        std::vector<double> anchors;
        for (int i = 0; i < kCurvesPerPath; ++i) {
            const double a = 2 * M_PI * i / kCurvesPerPath;
            const double r = radius * (0.6 + 0.4 * random.next());
            anchors.push_back(cx + r * std::cos(a));
            anchors.push_back(cy + r * std::sin(a));
        }
        std::vector<double> xy;
        for (int i = 0; i < kCurvesPerPath; ++i) {
            const int j = (i + 1) % kCurvesPerPath;
            const double x0 = anchors[2 * i], y0 = anchors[2 * i + 1], x3 = anchors[2 * j], y3 = anchors[2 * j + 1];
            const double x1 = x0 + (x3 - x0) / 3 + (random.next() - 0.5) * 60, y1 = y0 + (y3 - y0) / 3 + (random.next() - 0.5) * 60;
            const double x2 = x0 + 2 * (x3 - x0) / 3 + (random.next() - 0.5) * 60,
                         y2 = y0 + 2 * (y3 - y0) / 3 + (random.next() - 0.5) * 60;
            for (int k = 0; k < kStepsPerCurve; ++k) {
                const double t = double(k) / kStepsPerCurve, u = 1 - t;
                xy.push_back(u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3);
                xy.push_back(u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3);
            }
        }
        paths.push_back(std::move(xy));
    }
    return paths;
}

frisket* blob_frisket(const std::vector<double>& xy) {
    const int n = int(xy.size() / 2);
    frisket* f = new frisket;
    f->flags = FRI_RENDERED;
    f->point_count = int16_t(n);
    f->points = NewHandle(Size((n + 1) * sizeof(frisket_point)));
    frisket_point* p = f->point_array();
    for (int i = 0; i < n; ++i) p[i] = frisket_point{int32_t(std::lround(xy[2 * i] * 65536)), int32_t(std::lround(xy[2 * i + 1] * 65536))};
    p[n] = p[0];
    frisket_bounds(f);
    return f;
}

void BM_RenderPathSelectionsVsCairo(benchmark::State& state) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    const std::vector<std::vector<double>> paths = bezier_blobs();
    Picture::canvas* doc = Picture::make_picture(kPathCanvasHeight, kPathCanvasWidth, "", 0xFF000000u, false, false);
    if (doc == nullptr) {
        state.SkipWithError("document not made");
        return;
    }
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    size_t points = 0;
    for (const auto& xy : paths) {
        append_frisket(&doc->frisket_queue, blob_frisket(xy));
        points += xy.size() / 2;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kPathCanvasWidth, kPathCanvasHeight);
    // Ours and Cairo's render, each in this thread's processor seconds.
    const auto render_ours = [&] {
        const double start = thread_clock::ThreadSeconds();
        Rect out;
        Masks::render_frisket_queue(doc, &doc->frisket_queue, out);
        return thread_clock::ThreadSeconds() - start;
    };
    const auto render_cairo = [&] {
        const double start = thread_clock::ThreadSeconds();
        cairo_t* cr = cairo_create(surface);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        for (const auto& xy : paths) {
            cairo_move_to(cr, xy[0], xy[1]);
            for (size_t i = 2; i < xy.size(); i += 2) cairo_line_to(cr, xy[i], xy[i + 1]);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        return thread_clock::ThreadSeconds() - start;
    };
    // The first render of each touches its mask's memory for the first time
    // (the document's tiles, four bytes a pixel, Cairo's surface one), which
    // costs what the system takes to hand out pages: timed apart, so that the
    // ratio compares drawing into masks already in memory.
    const double firstOurs = render_ours(), firstCairo = render_cairo();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double a = render_ours(), b = render_cairo();
        benchmark::ClobberMemory();
        ours += a;
        theirs += b;
        state.SetIterationTime(a + b);
    }
    // Both masks after the last run: the share of pixels whose coverage
    // differs by more than a quarter shows both drew the same shapes.
    const uint8_t* theirsBytes = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint32_t> row(kPathCanvasWidth);
    long differing = 0;
    for (int y = 0; y < kPathCanvasHeight; ++y) {
        if (!tile_store::get_row(doc->pixel_db.get(), y, 0, kPathCanvasWidth, row.data())) break;
        for (int x = 0; x < kPathCanvasWidth; ++x)
            differing += std::abs(255 - int(row[size_t(x)] >> 24) - int(theirsBytes[size_t(y) * size_t(stride) + size_t(x)])) > 64;
    }
    state.counters["differing_share"] = double(differing) / (double(kPathCanvasWidth) * kPathCanvasHeight);
    const double n = double(state.iterations());
    state.counters["points"] = double(points);
    state.counters["ours_ms"] = 1000 * ours / n;
    state.counters["cairo_ms"] = 1000 * theirs / n;
    state.counters["ratio"] = theirs / ours;
    state.counters["first_ours_ms"] = 1000 * firstOurs;
    state.counters["first_cairo_ms"] = 1000 * firstCairo;
    cairo_surface_destroy(surface);
    free_frisket_queue(&doc->frisket_queue);
    dispose_picture(doc);
}
BENCHMARK(BM_RenderPathSelectionsVsCairo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kFeatherSide = 1024;

// A mask held in memory for the feather.
class BenchPlane : public Masks::MaskPlane {
public:
    BenchPlane() : values(size_t(kFeatherSide) * kFeatherSide) {}
    int width() const override { return kFeatherSide; }
    int height() const override { return kFeatherSide; }
    bool read_row(int row, int column, int count, uint8_t* out) override {
        std::memcpy(out, &values[size_t(row) * kFeatherSide + size_t(column)], size_t(count));
        return true;
    }
    bool write_row(int row, int column, int count, const uint8_t* in) override {
        std::memcpy(&values[size_t(row) * kFeatherSide + size_t(column)], in, size_t(count));
        return true;
    }
    std::vector<uint8_t> values;
};

// Discs and bars of selection on an unselected megapixel.
std::vector<uint8_t> feather_content() {
    std::vector<uint8_t> v(size_t(kFeatherSide) * kFeatherSide, 255);
    PathRandom random;
    for (int k = 0; k < 40; ++k) {
        const double cx = random.next() * kFeatherSide, cy = random.next() * kFeatherSide, r = 20 + random.next() * 120;
        for (int y = std::max(0, int(cy - r)); y < std::min(kFeatherSide, int(cy + r)); ++y)
            for (int x = std::max(0, int(cx - r)); x < std::min(kFeatherSide, int(cx + r)); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) v[size_t(y) * kFeatherSide + x] = 0;
    }
    return v;
}

// Feather radius in pixels as the argument. pixman blurs with a Gaussian of
// sigma radius / 2 (its kernel reaches 2.5 sigma either side, about as far
// as our passes); its convolution costs the kernel's area per pixel, so at
// the larger radius it runs on a strip of the plane and is scaled to a
// megapixel.
void BM_FeatherVsPixmanGaussian(benchmark::State& state) {
    const int radius = int(state.range(0));
    const std::vector<uint8_t> content = feather_content();
    BenchPlane plane;
    const int pixman_rows = radius <= 8 ? kFeatherSide : 32;
    int n_values = 0;
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n_values, pixman_double_to_fixed(radius / 2.0), pixman_double_to_fixed(radius / 2.0), PIXMAN_KERNEL_IMPULSE,
        PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_GAUSSIAN, PIXMAN_KERNEL_GAUSSIAN, 0, 0);
    std::vector<uint8_t> source = content, target(content.size());
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8, kFeatherSide, kFeatherSide,
                                                   reinterpret_cast<uint32_t*>(source.data()), kFeatherSide);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8, kFeatherSide, kFeatherSide,
                                                   reinterpret_cast<uint32_t*>(target.data()), kFeatherSide);
    pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n_values);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        plane.values = content;
        const auto t0 = PathClock::now();
        Rect r{0, 0, kFeatherSide, kFeatherSide};
        if (Masks::feather_mask_plane(plane, r, radius << 16) != Masks::FeatherResult::done) {
            state.SkipWithError("feather failed");
            break;
        }
        const auto t1 = PathClock::now();
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kFeatherSide, pixman_rows);
        const auto t2 = PathClock::now();
        benchmark::ClobberMemory();
        ours += path_seconds(t0, t1);
        theirs += path_seconds(t1, t2) * (double(kFeatherSide) / pixman_rows);
        state.SetIterationTime(path_seconds(t0, t2));
    }
    const double n = double(state.iterations());
    state.counters["ours_ms_per_Mpix"] = 1000 * ours / n;
    state.counters["pixman_ms_per_Mpix"] = 1000 * theirs / n;
    state.counters["ratio"] = theirs / ours;
    pixman_image_unref(src);
    pixman_image_unref(dst);
    free(params);
}
BENCHMARK(BM_FeatherVsPixmanGaussian)->Arg(8)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Feather radius in pixels as the argument, beside libvips' Gaussian blur of
// the same one-band 8-bit plane on one thread, with the spread of our passes
// (along each axis a box of 2 r1 + 1 and one of 2 r2 + 1 values, whose
// variances (d^2 - 1) / 12 add up) and the kernel cut at 1 % of its peak.
// vips_ratio is libvips' processor time over ours (above 1, ours is faster).
void BM_FeatherVsVipsGaussian(benchmark::State& state) {
    const int radius = int(state.range(0));
    const std::vector<uint8_t> content = feather_content();
    const Masks::FeatherRadii radii = Masks::feather_radii(radius << 16);
    const auto box_variance = [](int r) { return r > 0 ? ((2.0 * r + 1) * (2.0 * r + 1) - 1) / 12.0 : 0.0; };
    const double sigma = std::sqrt(box_variance(radii.r1) + box_variance(radii.r2));
    BenchPlane plane;
    double ours = 0;
    for (auto _ : state) {
        plane.values = content;
        const auto t0 = PathClock::now();
        const double cpu = thread_clock::ThreadSeconds();
        Rect r{0, 0, kFeatherSide, kFeatherSide};
        if (Masks::feather_mask_plane(plane, r, radius << 16) != Masks::FeatherResult::done) {
            state.SkipWithError("feather failed");
            break;
        }
        ours += thread_clock::ThreadSeconds() - cpu;
        const auto t1 = PathClock::now();
        state.SetIterationTime(path_seconds(t0, t1));
    }
    const double theirs = vips_beside::gaussian_milliseconds(content, kFeatherSide, kFeatherSide, 1, sigma, 0.01, 3);
    const double mp = double(kFeatherSide) * kFeatherSide / 1e6;
    const double n = double(state.iterations());
    state.counters["ours_ms_per_Mpix"] = 1000 * ours / n / mp;
    state.counters["vips_ms_per_Mpix"] = theirs / mp;
    state.counters["vips_ratio"] = ours > 0 && theirs > 0 ? (theirs / mp) / (1000 * ours / n / mp) : 0;
    state.counters["sigma"] = sigma;
    state.counters["vips_taps"] = vips_beside::gaussian_taps(sigma, 0.01);
}
BENCHMARK(BM_FeatherVsVipsGaussian)->Arg(5)->Arg(8)->Arg(30)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A dithered radial ramp (8 x 8 ordered dither): many small outlines and
// holes, and saddle cells everywhere.
void BM_TraceDitheredMask(benchmark::State& state) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    const int side = int(state.range(0));
    Picture::canvas* doc = Picture::make_picture(short(side), short(side), "", 0xFF000000u, false, false);
    if (doc == nullptr) {
        state.SkipWithError("document not made");
        return;
    }
    static const int bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    std::vector<unsigned int> row(side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x - side / 2.0, y - side / 2.0) / (side / 2.0);
            const int level = int(std::min(1.0, d) * 64);
            row[size_t(x)] = (level > bayer[y & 7][x & 7] ? 255u : 0u) << 24;
        }
        if (!tile_store::put_row(doc->pixel_db.get(), y, 0, side, row.data())) {
            state.SkipWithError("mask not written");
            dispose_picture(doc);
            return;
        }
    }
    Masks::MaskTracer tracer;
    double outlines = 0;
    for (auto _ : state) {
        frisket* g = tracer.generate_frisket_from_mask(doc, Rect{0, 0, short(side), short(side)});
        state.PauseTiming();
        outlines = g ? double(countqueue(&g->subpaths)) : 0;
        if (g) freefrisket(g);
        state.ResumeTiming();
    }
    state.counters["top_outlines"] = outlines;
    dispose_picture(doc);
}
BENCHMARK(BM_TraceDitheredMask)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
