// Thick polylines on one core: a 10,000-segment polyline 8 pixels wide (a
// random walk of 6 to 18 pixel steps over a 2000 x 2000 area, the same every
// run) drawn by the line renderer with round caps and joins and a solid edge
// into a preview array in memory, beside Cairo stroking the same path with
// round caps and joins (default antialias) into an ARGB32 image surface. Both
// start from a cleared white picture each iteration; the ratio is Cairo's
// time over ours. The share of pixels whose coverage differs by more than a
// quarter shows both drew the same line.
#include "cairo_beside.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "imaging/line_rendering.h"

namespace {

constexpr int kLineBenchSide = 2000;
constexpr int kLineBenchSegments = 10000;

std::vector<std::pair<double, double>> LineBenchWalk() {
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> turn(-1.2, 1.2), step(6.0, 18.0);
    std::vector<std::pair<double, double>> points{{1000.0, 1000.0}};
    double heading = 0.0;
    for (int i = 0; i < kLineBenchSegments; ++i) {
        heading += turn(random);
        auto [x, y] = points.back();
        x += std::cos(heading) * step(random);
        y += std::sin(heading) * step(random);
        // Turn back inside the area.
        if (x < 20 || x > kLineBenchSide - 20 || y < 20 || y > kLineBenchSide - 20) {
            heading += 3.14159;
            x = std::min(std::max(x, 20.0), kLineBenchSide - 20.0);
            y = std::min(std::max(y, 20.0), kLineBenchSide - 20.0);
        }
        points.emplace_back(x, y);
    }
    return points;
}

void BM_PolylineBesideCairoStroke(benchmark::State& state) {
    namespace Im = Zantiq::Orvella::Imaging;
    const std::vector<std::pair<double, double>> walk = LineBenchWalk();
    std::vector<uint32_t> ours(size_t(kLineBenchSide) * kLineBenchSide);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kLineBenchSide, kLineBenchSide);
    Im::LineRenderer renderer;
    const auto fix = [](double v) { return int32_t(std::lround(v * 65536.0)); };
    // Half-width 4: 8 pixels across, the solid edge box-filtered as Cairo's.
    const int32_t half = fix(4.0);
    double oursSeconds = 0, cairoSeconds = 0;
    for (auto _ : state) {
        double start = cairo_beside::ThreadSeconds();
        renderer.start_preview_line_rendering(ours.data(), kLineBenchSide, kLineBenchSide, 0x000000u);
        Rect changed{};
        for (size_t i = 1; i < walk.size(); ++i)
            (void)renderer.render_line({fix(walk[i - 1].first), fix(walk[i - 1].second)},
                                       {fix(walk[i].first), fix(walk[i].second)}, half, half, &changed, true, false);
        (void)renderer.render_line_end(&changed, true, false);
        renderer.end_line_rendering();
        oursSeconds += cairo_beside::ThreadSeconds() - start;

        start = cairo_beside::ThreadSeconds();
        cairo_t* cr = cairo_create(surface);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 1, 1, 1, 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 8.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Our pixel (x, y) samples the point (x, y); Cairo's covers x .. x + 1.
        cairo_move_to(cr, walk[0].first + 0.5, walk[0].second + 0.5);
        for (size_t i = 1; i < walk.size(); ++i) cairo_line_to(cr, walk[i].first + 0.5, walk[i].second + 0.5);
        cairo_stroke(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairoSeconds += cairo_beside::ThreadSeconds() - start;
    }
    const auto* theirs = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    size_t differing = 0;
    for (int y = 0; y < kLineBenchSide; ++y)
        for (int x = 0; x < kLineBenchSide; ++x) {
            const int a = int(ours[size_t(y) * kLineBenchSide + size_t(x)] >> 24);
            const int b = int(theirs[size_t(y) * size_t(stride) + size_t(x)] >> 24);
            if (std::abs(a - b) > 64) ++differing;
        }
    cairo_surface_destroy(surface);
    const double n = double(state.iterations());
    state.counters["ours_ms"] = 1000 * oursSeconds / n;
    state.counters["cairo_ms"] = 1000 * cairoSeconds / n;
    state.counters["cairo_over_ours"] = cairoSeconds / oursSeconds;
    state.counters["differing_share"] = double(differing) / (double(kLineBenchSide) * kLineBenchSide);
}

} // namespace

BENCHMARK(BM_PolylineBesideCairoStroke)->Unit(benchmark::kMillisecond)->MinTime(1.0);
