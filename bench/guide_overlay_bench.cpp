// Cost of drawing the guides over a 1920 x 1080 view of a 2048 x 2048
// document: the rectangular grid at 33 %, 100 % and 300 %, the perspective
// grid, and the symmetry planes with two vanishing points and their fans of
// secondary lines. Frames per second are the items processed.
#include <benchmark/benchmark.h>

#include <numbers>
#include <vector>

#include "picture/canvas.h"
#include "picture/guide_overlay.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

constexpr int kViewWidth = 1920, kViewHeight = 1080;
constexpr int kDocSide = 2048;

// Converts to 16.16 fixed point, dropping any fraction below 1/65536: 0.33 gives 21626. The result
// must fit an int, so values have to stay below 32768.
int to_fixed_point(double v) { return int(v * 65536.0); }

// The document centred in the view at a zoom (percent).
void CentredView(Picture::canvas& c, double zoom) {
    // The square document puts its middle, 1024, on the view's middle at 960 by 540. At 100 % it
    // reaches past all four view edges; at 33 % it is only about 675 pixels wide, so much of the
    // view lies outside it.
    c.height = c.width = kDocSide;
    c.bounds = {0, 0, kDocSide, kDocSide};
    c.zoom = to_fixed_point(zoom / 100.0);
    Picture::canvas::rotation_matrix_for(0, c.rotation_matrix);
    c.picture_centre[0] = c.picture_centre[1] = to_fixed_point(kDocSide / 2);
    c.window_centre[0] = to_fixed_point(kViewWidth / 2);
    c.window_centre[1] = to_fixed_point(kViewHeight / 2);
    // Comes last, once the zoom, rotation and both centres are set.
    c.update_transforms();
}

// Times render_grid alone, as the caller has already set up the canvas and the global grid
// settings. The buffer is filled with grey once, so later frames draw over the guides of earlier
// ones.
void Frames(benchmark::State& state, Picture::canvas& c) {
    std::vector<uint32_t> view(size_t(kViewWidth) * kViewHeight, 0xFF808080u);
    // Rect takes top, left, bottom, right, hence the height before the width.
    const Rect rect = {0, 0, kViewHeight, kViewWidth};
    for (auto _ : state) {
        render_grid(c, view.data(), rect);
        benchmark::DoNotOptimize(view.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RectangularGrid(benchmark::State& state) {
    // The grid record is global to the process, so each benchmark starts from a fresh one;
    // otherwise perspective_on could carry over from another run.
    Picture::global_grid_data() = Picture::grid_record{};
    Picture::global_grid_data().h_spacing = Picture::global_grid_data().v_spacing = 32.0f;
    Picture::grid_tracing = true;
    Picture::canvas c(false);
    CentredView(c, double(state.range(0)));
    Frames(state, c);
    // Also global, so it is switched off again for whatever runs next.
    Picture::grid_tracing = false;
}
BENCHMARK(BM_RectangularGrid)->Arg(33)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_PerspectiveGrid(benchmark::State& state) {
    Picture::global_grid_data() = Picture::grid_record{};
    Picture::global_grid_data().perspective_on = true;
    Picture::global_grid_data().perspective_spacing = 32;
    Picture::grid_tracing = true;
    Picture::canvas c(false);
    CentredView(c, 100.0);
    Frames(state, c);
    Picture::grid_tracing = false;
}
BENCHMARK(BM_PerspectiveGrid)->Unit(benchmark::kMillisecond);

void BM_SymmetryAndPerspectiveGuides(benchmark::State& state) {
    Picture::global_grid_data() = Picture::grid_record{};
    // The grid stays off, leaving the symmetry planes and perspective guides to be timed.
    Picture::grid_tracing = false;
    Picture::canvas c(false);
    CentredView(c, 100.0);
    c.symmetry.planesVisibility = true;
    c.symmetry.planeCount = 4;
    // Radians, 45 degrees apart; planeCount matches the number of angles.
    c.symmetry.planeAngles = {0.0, std::numbers::pi / 4, std::numbers::pi / 2,
                              3 * std::numbers::pi / 4};
    // Plain document pixels, unlike the fixed-point positions below.
    c.symmetry.centre_h = c.symmetry.centre_v = 1024.0;
    c.symmetry.color = 0x00FFFF;
    Picture::PerspectiveGuidesData& p = c.perspective_guides;
    p.enabled = true;
    p.num_points = 2;
    p.primary_visible = p.secondary_visible = true;
    for (int i = 0; i < 2; ++i) {
        p.points[i].enable = true;
        p.points[i].num_control_points = 2;
        // The points land at 200 and 1800, both paired with 700, and share the same two control
        // points.
        p.points[i].position = {to_fixed_point(200 + 1600 * i), to_fixed_point(700)};
        p.points[i].control_points[0] = {to_fixed_point(1024), to_fixed_point(1200)};
        p.points[i].control_points[1] = {to_fixed_point(1024), to_fixed_point(1800)};
    }
    Frames(state, c);
}
BENCHMARK(BM_SymmetryAndPerspectiveGuides)->Unit(benchmark::kMillisecond);

} // namespace
