// The gradient ramp engine on one core: linear, radial and spiral ramps of a
// three-colour sampled gradient laid row by row (the rows of one fill after
// one extents pass, as a fill asks for them) over 4000 x 3000 pixels, beside Cairo's linear and radial gradients
// of the same colours painted through pixman into a surface of the same size
// (the spiral, which Cairo has no form of, beside its radial). Each iteration
// runs both back to back; the ratio is Cairo's time over ours, per megapixel.
// Also a 24-point control-point gradient of straight segments laid as a
// linear ramp over the same size (the ramp built from the points each time),
// its rows asked for one by one as a fill asks for them, beside pixman's
// linear gradient of the same 24 stops: a ramp that does not change down the
// region lays one row and copies it to the others, as pixman does.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

#include "cairo_beside.h"
#include "content/content_library.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_item.h"
#include "content/types/gradient_points.h"
#include "content/types/gradient_ramp.h"

namespace {

namespace RampC = Zantiq::Orvella::Content;

constexpr int kRampBenchWidth = 4000, kRampBenchHeight = 3000;
constexpr uint32_t kRampBenchColours[3] = {0xE62814u, 0x1E5ADCu, 0xFAF078u};

cairo_pattern_t* RampBenchCairoPattern(bool radial) {
    const double w = kRampBenchWidth, h = kRampBenchHeight;
    cairo_pattern_t* p = radial ? cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, 2500.0)
                                : cairo_pattern_create_linear(0, 0, w, 0);
    for (int i = 0; i < 3; ++i) {
        const uint32_t c = kRampBenchColours[i];
        cairo_pattern_add_color_stop_rgb(p, i / 2.0, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                         (c & 0xFF) / 255.0);
    }
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    return p;
}

void BM_RampBesideCairo(benchmark::State& state, int16_t type, bool cairoRadial) {
    RampC::GradientRampState ramp;
    RampC::GradientRampState* before = RampC::ContentOfProgram().gradientRamp.lend(&ramp);
    RampC::Gradient& edit = RampC::GetEditItem();
    edit.Revision = RampC::kGradientSampled;
    edit.GradOrder = 0;
    edit.SetColourSamples(std::vector<uint32_t>(kRampBenchColours, kRampBenchColours + 3));
    ramp.type_index = type;
    ramp.angle = 0;
    ramp.spirality = 65536;
    ramp.totrect = Rect{0, 0, kRampBenchHeight, kRampBenchWidth};
    ramp.gseedx = kRampBenchWidth / 2;
    ramp.gseedy = kRampBenchHeight / 2;
    ramp.changed = true;
    std::vector<uint32_t> pixels(size_t(kRampBenchWidth) * kRampBenchHeight);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kRampBenchWidth, kRampBenchHeight);
    cairo_pattern_t* pattern = RampBenchCairoPattern(cairoRadial);

    double ours = 0.0, theirs = 0.0;
    for (auto _ : state) {
        const double t0 = cairo_beside::ThreadSeconds();
        RampC::test_update_ramp();
        RampC::rectextents();
        RampC::RampRows rows;
        for (int y = 0; y < kRampBenchHeight; ++y)
            rows.scan(pixels.data() + size_t(y) * kRampBenchWidth, 0, short(y), short(kRampBenchWidth));
        benchmark::DoNotOptimize(pixels[pixels.size() / 2]);
        const double t1 = cairo_beside::ThreadSeconds();
        cairo_beside::PaintSource(surface, pattern);
        const double t2 = cairo_beside::ThreadSeconds();
        ours += t1 - t0;
        theirs += t2 - t1;
        state.SetIterationTime(t2 - t0);
    }
    cairo_beside::ReportPerMegapixel(state, ours, theirs, double(kRampBenchWidth) * kRampBenchHeight / 1e6);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
    edit.SetColourSamples({});
    RampC::ContentOfProgram().gradientRamp.lend(before);
}

// 24 points, evenly spaced, with colours that step around the cube.
RampC::GradientPointRow TwentyFourPoints() {
    RampC::GradientPointRow row;
    row.count = 24;
    for (int i = 0; i < 24; ++i) {
        const uint32_t c = uint32_t(i * 0x0B3D71) & 0xFFFFFFu;
        row.points[size_t(i)] = {0, 0, int32_t(int64_t(i) * 0x10000 / 23), c, 0};
        row.segments[size_t(i)] = {RampC::kGradientSegmentLinear, RampC::kGradientBlendRgb, RampC::kGradientSegmentSpare};
    }
    return row;
}

void BM_ControlPointRampBesidePixman(benchmark::State& state) {
    RampC::GradientRampState ramp;
    RampC::GradientRampState* before = RampC::ContentOfProgram().gradientRamp.lend(&ramp);
    const RampC::GradientPointRow row = TwentyFourPoints();
    RampC::Gradient& edit = RampC::GetEditItem();
    edit.GradOrder = 0;
    if (!edit.SetControlPoints(row)) {
        state.SkipWithError("the points could not be stored");
        return;
    }
    ramp.type_index = RampC::kRampLinear;
    ramp.angle = 0;
    ramp.spirality = 65536;
    ramp.totrect = Rect{0, 0, kRampBenchHeight, kRampBenchWidth};
    ramp.gseedx = kRampBenchWidth / 2;
    ramp.gseedy = kRampBenchHeight / 2;
    std::vector<uint32_t> pixels(size_t(kRampBenchWidth) * kRampBenchHeight);

    std::vector<pixman_gradient_stop_t> stops(24);
    for (int i = 0; i < 24; ++i) {
        const uint32_t c = row.points[size_t(i)].colour;
        stops[size_t(i)].x = pixman_fixed_t(row.points[size_t(i)].location);
        stops[size_t(i)].color = {uint16_t(((c >> 16) & 0xFF) * 257), uint16_t(((c >> 8) & 0xFF) * 257),
                                  uint16_t((c & 0xFF) * 257), 0xFFFF};
    }
    const pixman_point_fixed_t from{0, 0}, to{pixman_int_to_fixed(kRampBenchWidth), 0};
    pixman_image_t* gradient = pixman_image_create_linear_gradient(&from, &to, stops.data(), 24);
    std::vector<uint32_t> theirPixels(pixels.size());
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_x8r8g8b8, kRampBenchWidth, kRampBenchHeight,
                                                      theirPixels.data(), kRampBenchWidth * 4);
    double ours = 0.0, theirs = 0.0;
    for (auto _ : state) {
        const double t0 = cairo_beside::ThreadSeconds();
        ramp.changed = true;
        RampC::test_update_ramp();
        RampC::rectextents();
        RampC::RampRows rows;
        for (int y = 0; y < kRampBenchHeight; ++y)
            rows.scan(pixels.data() + size_t(y) * kRampBenchWidth, 0, short(y), short(kRampBenchWidth));
        benchmark::DoNotOptimize(pixels[pixels.size() / 2]);
        const double t1 = cairo_beside::ThreadSeconds();
        pixman_image_composite32(PIXMAN_OP_SRC, gradient, nullptr, target, 0, 0, 0, 0, 0, 0, kRampBenchWidth,
                                 kRampBenchHeight);
        benchmark::DoNotOptimize(theirPixels[theirPixels.size() / 2]);
        const double t2 = cairo_beside::ThreadSeconds();
        ours += t1 - t0;
        theirs += t2 - t1;
        state.SetIterationTime(t2 - t0);
    }
    const double n = double(state.iterations()), megapixels = double(kRampBenchWidth) * kRampBenchHeight / 1e6;
    state.counters["ours_ms_per_mpix"] = 1000 * ours / n / megapixels;
    state.counters["pixman_ms_per_mpix"] = 1000 * theirs / n / megapixels;
    state.counters["pixman_over_ours"] = theirs / ours;
    pixman_image_unref(target);
    pixman_image_unref(gradient);
    edit.SetColourSamples({});
    RampC::ContentOfProgram().gradientRamp.lend(before);
}

BENCHMARK(BM_ControlPointRampBesidePixman)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_RampBesideCairo, linear_12mpix, RampC::kRampLinear, false)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_RampBesideCairo, radial_12mpix, RampC::kRampRadial, true)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_RampBesideCairo, spiral_beside_radial_12mpix, RampC::kRampSpiral, true)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
