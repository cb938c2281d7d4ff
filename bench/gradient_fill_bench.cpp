// Gradient fills on one core: a linear and a radial gradient of three colour
// stops written over a 1000 x 1000 picture (one megapixel) by the shape
// kernel's gradient (table lookups of its sampled ramp), beside Cairo's
// gradients (cairo_pattern_create_linear and _radial, the same stops, pad
// extend, painted with the source operator). Each iteration runs both back to
// back; the ratio is Cairo's time over ours. The mean difference of our
// picture from Cairo's (0..255 per channel) shows both drew the same ramp.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cairo_beside.h"
#include "shapekernel/gradient.h"
#include "shapekernel/gradient_fill.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace {

// Thread processor time, so that other work on a shared machine stays out.
constexpr int kGradientSide = 1000;

struct GradientBenchStop {
    float position;
    int r, g, b;
};
constexpr GradientBenchStop kGradientBenchStops[] = {
    {0.0f, 230, 40, 20}, {0.45f, 30, 90, 220}, {1.0f, 250, 240, 120}};

void GradientBenchRamp(ShapeKernel::CGradient& gradient) {
    std::vector<ShapeKernel::CGradient::Stop> stops;
    for (const GradientBenchStop& s : kGradientBenchStops)
        stops.push_back({s.position, CPixel(uint32_t(s.r) << 16 | uint32_t(s.g) << 8 | uint32_t(s.b)), 0.0f, 0,
                         ShapeKernel::CGradient::kMixRGB});
    gradient.SetStops(stops.data(), int(stops.size()));
}

cairo_pattern_t* GradientBenchCairoPattern(bool radial) {
    const double side = kGradientSide;
    cairo_pattern_t* p = radial ? cairo_pattern_create_radial(side / 2, side / 2, 0, side / 2, side / 2, side / 2)
                                : cairo_pattern_create_linear(0, 0, side, side);
    for (const GradientBenchStop& s : kGradientBenchStops)
        cairo_pattern_add_color_stop_rgb(p, s.position, s.r / 255.0, s.g / 255.0, s.b / 255.0);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    return p;
}

void BM_GradientFillBesideCairo(benchmark::State& state, bool radial) {
    ShapeKernel::CGradient gradient;
    GradientBenchRamp(gradient);
    gradient.Prep();
    const float side = float(kGradientSide);
    ShapeKernel::CGradientFill fill =
        radial ? ShapeKernel::CGradientFill::Radial(gradient, side / 2, side / 2, side / 2)
               : ShapeKernel::CGradientFill::Linear(gradient, 0, 0, side, side);
    Utility::CRect bounds(0, 0, kGradientSide, kGradientSide);
    Utility::CPicture picture(&bounds);
    if (!picture.valid) {
        state.SkipWithError("no memory for the picture");
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kGradientSide, kGradientSide);
    cairo_pattern_t* pattern = GradientBenchCairoPattern(radial);

    // One untimed pass: how far our picture lies from Cairo's.
    fill.FillPicture(picture, bounds);
    cairo_beside::PaintSource(surface, pattern);
    double diff = 0.0;
    {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < kGradientSide; ++y) {
            const uint32_t* cairo_row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
            const CPixel* our_row = picture.Row(y);
            for (int x = 0; x < kGradientSide; ++x)
                for (int shift = 0; shift < 24; shift += 8)
                    diff += std::abs(int((our_row[x].value >> shift) & 0xFF) - int((cairo_row[x] >> shift) & 0xFF));
        }
    }

    double ours = 0.0, theirs = 0.0;
    for (auto _ : state) {
        const double t0 = cairo_beside::ThreadSeconds();
        fill.FillPicture(picture, bounds);
        benchmark::DoNotOptimize(picture.Row(kGradientSide / 2)[kGradientSide / 2].value);
        const double t1 = cairo_beside::ThreadSeconds();
        cairo_beside::PaintSource(surface, pattern);
        const double t2 = cairo_beside::ThreadSeconds();
        ours += t1 - t0;
        theirs += t2 - t1;
        state.SetIterationTime(t2 - t0);
    }
    cairo_beside::ReportPerMegapixel(state, ours, theirs, double(kGradientSide) * kGradientSide / 1e6);
    state.counters["mean_diff_vs_cairo"] = diff / (3.0 * kGradientSide * kGradientSide);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
}

BENCHMARK_CAPTURE(BM_GradientFillBesideCairo, linear_1mpix, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_GradientFillBesideCairo, radial_1mpix, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
