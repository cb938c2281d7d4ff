// The perspective guides while a painter works with them: the cost per stroke
// point of snapping a wandering 200-point stroke to the guide lines of three
// vanishing points, beside the same stroke with snapping off; and the latency
// of one step of dragging a vanishing point, the guides (primary and
// secondary lines, horizon) drawn again over a 1000 x 800 view.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "picture/canvas.h"
#include "picture/guide_overlay.h"
#include "picture/guide_settings.h"
#include "transform/perspective_guide_snapping.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

constexpr int kGuidesViewWidth = 1000, kGuidesViewHeight = 800;
constexpr int kGuidesStrokePoints = 200;

int32_t GuidesFixed(double v) { return int32_t(std::lround(v * 65536.0)); }

// A 1000 x 800 document shown whole at 100 %, with three vanishing points.
void ThreePointGuides(Picture::canvas& c) {
    c.height = kGuidesViewHeight;
    c.width = kGuidesViewWidth;
    c.bounds = {0, 0, int16_t(kGuidesViewHeight), int16_t(kGuidesViewWidth)};
    c.zoom = 0x10000;
    Picture::canvas::rotation_matrix_for(0, c.rotation_matrix);
    c.picture_centre[0] = c.window_centre[0] = GuidesFixed(kGuidesViewWidth / 2.0);
    c.picture_centre[1] = c.window_centre[1] = GuidesFixed(kGuidesViewHeight / 2.0);
    c.update_transforms();
    Picture::PerspectiveGuidesData& p = c.perspective_guides;
    p.in_use = p.enabled = p.snap = true;
    p.primary_visible = p.secondary_visible = p.horizon_visible = true;
    p.num_points = 3;
    const double at[3][2] = {{-300, 300}, {1300, 300}, {500, 2500}};
    for (int i = 0; i < 3; ++i) {
        Picture::VanishingPoint& v = p.points[i];
        v.enable = true;
        v.num_control_points = 2;
        v.position = {GuidesFixed(at[i][0]), GuidesFixed(at[i][1])};
        v.control_points[0] = {GuidesFixed(400 + 50 * i), GuidesFixed(200)};
        v.control_points[1] = {GuidesFixed(450 + 50 * i), GuidesFixed(600)};
    }
}

std::vector<Zantiq::Orvella::Transform::Fixed2DVector> WanderingStroke() {
    std::vector<Zantiq::Orvella::Transform::Fixed2DVector> points;
    for (int i = 0; i < kGuidesStrokePoints; ++i)
        points.push_back({GuidesFixed(200 + 2.5 * i), GuidesFixed(420 + 9 * std::sin(i * 0.21) + 0.4 * i)});
    return points;
}

// Nanoseconds for the stroke's points through the snapping on this canvas.
double GuidesStrokeNs(Picture::canvas& c, const std::vector<Zantiq::Orvella::Transform::Fixed2DVector>& stroke,
                      int64_t& sum) {
    Zantiq::Orvella::Transform::PerspectiveGuides guides;
    const auto start = std::chrono::steady_clock::now();
    guides.Begin(&c, stroke[0]);
    for (const auto& p : stroke) {
        int32_t x = p.x, y = p.y;
        (void)guides.MouseMove(x, y, false);
        sum += x ^ y;
    }
    guides.MouseUp();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// The same stroke snapped and with snapping off, one after the other: ns
// per point of each and their ratio, the unsnapped time over the snapped
// (below 1 by what snapping costs).
void BM_SnappingCostPerStrokePoint(benchmark::State& state) {
    Picture::canvas snapped(false), free(false);
    ThreePointGuides(snapped);
    ThreePointGuides(free);
    free.perspective_guides.snap = false;
    const auto stroke = WanderingStroke();
    int64_t sum = 0;
    double snappedNs = 0, freeNs = 0;
    for (auto _ : state) {
        snappedNs += GuidesStrokeNs(snapped, stroke, sum);
        freeNs += GuidesStrokeNs(free, stroke, sum);
    }
    benchmark::DoNotOptimize(sum);
    const double points = double(state.iterations()) * kGuidesStrokePoints;
    state.counters["snapped_ns_per_point"] = snappedNs / points;
    state.counters["unsnapped_ns_per_point"] = freeNs / points;
    state.counters["ratio"] = snappedNs > 0 ? freeNs / snappedNs : 0;
}
BENCHMARK(BM_SnappingCostPerStrokePoint);

// One step of a drag: the vanishing point moves (what the tool does to the
// record) and the view's guides are drawn again.
void BM_DragVanishingPointStep(benchmark::State& state) {
    Picture::canvas c(false);
    ThreePointGuides(c);
    Picture::grid_tracing = false;
    std::vector<uint32_t> view(size_t(kGuidesViewWidth) * kGuidesViewHeight, 0xFFFFFFFFu);
    const Rect rect = {0, 0, int16_t(kGuidesViewHeight), int16_t(kGuidesViewWidth)};
    int step = 0;
    double ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int32_t dx = (step++ & 32) != 0 ? -0x30000 : 0x30000;
        c.perspective_guides.points[0].position.x += dx;
        render_grid(c, view.data(), rect);
        benchmark::DoNotOptimize(view.data());
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms_per_step"] = ms / double(state.iterations());
}
BENCHMARK(BM_DragVanishingPointStep)->Unit(benchmark::kMillisecond);

} // namespace
