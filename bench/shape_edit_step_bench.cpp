// One step of a drag on a closed 10,000-anchor shape, on one core, in the
// started program (headless, with a document window of its own): the
// direct selection tool's anchor drag (the move and the overlay rectangle
// the tool asks for after it), and the layer adjuster's turn and skew by a
// handle (every anchor rebuilt from the copy taken at the press, the bounds
// recomputed, the changed area invalidated). Reported per step in
// microseconds of this thread's processor time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "document/doc_event.h"
#include "document/doc_window.h"
#include "document/edit_area.h"
#include "headless_layer_program.h"
#include "picture/picture.h"
#include "shapes/shape_create.h"
#include "shapes/point_selection.h"
#include "shapes/shape_handles.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_walk.h"
#include "thread_clock.h"
#include "tools/direct_selection_tool.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;
namespace Platform = Zantiq::Orvella::Platform;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_edit_step_bench {

using namespace Zantiq::Orvella;

constexpr int kAnchors = 10000;
constexpr int kSide = 1200;
constexpr double kCentre = 600, kRadius = 450;

int32_t Fix(double v) { return int32_t(std::lround(v * 65536.0)); }

// A wavy ring of smooth curved segments, filled and stroked, selected.
Picture::shape* AddRing(Picture::canvas* c) {
    Picture::shape* s = Shapes::make_shape(c, nullptr, Shapes::kShapePath, kAnchors, 0);
    if (s == nullptr) return nullptr;
    int n = 0;
    Shapes::control_point* r = Shapes::shape_points(s, n);
    if (r == nullptr || n != kAnchors) return nullptr;
    auto at = [](double a) {
        const double radius = kRadius * (1 + 0.05 * std::sin(12 * a));
        return std::pair<double, double>(kCentre + radius * std::cos(a), kCentre + radius * std::sin(a));
    };
    const double step = 2 * M_PI / n;
    for (int i = 0; i < n; ++i) {
        const auto [x, y] = at(i * step);
        const auto [xa, ya] = at(i * step + step / 3);
        const auto [xb, yb] = at((i + 1) * step - step / 3);
        r[i].flags = Shapes::kPointSegmentCubic;
        r[i].point = Utility::CFixedPoint2(Fix(x), Fix(y));
        r[i].wing = Utility::CFixedPoint2(Fix(xa), Fix(ya));
        r[i].handle = Utility::CFixedPoint2(Fix(xb), Fix(yb));
    }
    r[n] = r[0];
    s->flags &= ~uint32_t(Shapes::kShapePathOpen);
    s->flags |= Picture::kCruiserHasFill | Picture::kCruiserHasStroke;
    s->stroke_width = 2 * 65536;
    Shapes::shape_bounds(s);
    append_cruiser(&c->children, s);
    s->selected = true;
    c->selected_cruiser = s;
    return s;
}

struct Stage {
    HeadlessLayerProgram program{kSide, kSide, 1, noise_pixel, false};
    std::unique_ptr<Document::DocWindow> window;
    Document::EditArea* area = nullptr;
    Picture::shape* ring = nullptr;

    bool ready(benchmark::State& state) {
        Picture::canvas* c = program.makeCurrent(state);
        if (c == nullptr) return false;
        if (window == nullptr) {
            window = std::make_unique<Document::DocWindow>(Platform::Rect{0, 0, kSide + 16, kSide + 16});
            window->CreateControls(*c);
            window->resize_window();
            area = window->GetEditArea();
            area->set_view_transform_canvas();
            Document::EditArea::SetCurrent(area);
            ring = AddRing(c);
        }
        if (ring == nullptr || area == nullptr) {
            state.SkipWithError("the shape or its window was not made");
            return false;
        }
        return true;
    }
    Document::DocEvent At(int x, int y, uint32_t modifiers = 0) const {
        Point in{int16_t(y), int16_t(x)}, out{};
        area->picture_point_to_window_point(&in, &out);
        Document::DocEvent e(area, Document::DocPoint{out.h, out.v}, true, modifiers);
        e.when = 1000000;
        return e;
    }
};

Stage& stage() {
    static Stage s;
    return s;
}

void BM_ShapePointDragStep(benchmark::State& state) {
    Stage& s = stage();
    if (!s.ready(state)) return;
    Tools::IShapeGestures& gestures = Tools::ShapeGestures::get();
    // An unselected anchor: the press drags it alone.
    Shapes::deselect_all_control_points();
    int n = 0;
    const Shapes::control_point* r = Shapes::shape_points(s.ring, n);
    const int x = (r[0].point.x + 0x8000) >> 16, y = (r[0].point.y + 0x8000) >> 16;
    const uint8_t gesture = gestures.PointerDown(s.At(x, y));
    if (gesture != 2) {
        state.SkipWithError("the press did not take the anchor");
        return;
    }
    gestures.PointerMove(s.At(x - 10, y), gesture); // past the press's slack
    (void)gestures.OverlayRect(s.area, gesture);
    int k = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double t0 = thread_clock::ThreadSeconds();
        gestures.PointerMove(s.At(x - 20 - (k & 15), y + (k & 7)), gesture);
        ++k;
        benchmark::DoNotOptimize(gestures.OverlayRect(s.area, gesture));
        seconds += thread_clock::ThreadSeconds() - t0;
    }
    gestures.PointerUp(s.At(x - 20, y), gesture);
    state.counters["step_us"] = benchmark::Counter(seconds * 1e6 / double(state.iterations()));
}
BENCHMARK(BM_ShapePointDragStep)->Unit(benchmark::kMicrosecond);

// A handle drag of the ring: `drag(event, phase)` from the press on.
template <class Drag> void HandleSteps(benchmark::State& state, Drag drag, int x0, int y0) {
    Stage& s = stage();
    if (!s.ready(state)) return;
    drag(s.At(x0, y0), Shapes::kHandlePress);
    int k = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double t0 = thread_clock::ThreadSeconds();
        drag(s.At(x0 - 5 - (k & 31), y0 + 5 + (k & 15)), Shapes::kHandleDrag);
        ++k;
        seconds += thread_clock::ThreadSeconds() - t0;
    }
    drag(s.At(x0, y0), Shapes::kHandleRelease);
    state.counters["step_us"] = benchmark::Counter(seconds * 1e6 / double(state.iterations()));
}

void BM_ShapeHandleRotateStep(benchmark::State& state) {
    HandleSteps(state, [](const Document::DocEvent& e, int phase) { Shapes::shapes_rot_down(e, phase); }, 1080, 1080);
}
BENCHMARK(BM_ShapeHandleRotateStep)->Unit(benchmark::kMicrosecond);

void BM_ShapeHandleSkewStep(benchmark::State& state) {
    HandleSteps(state, [](const Document::DocEvent& e, int phase) { Shapes::shapes_skew_down(e, phase, 5); }, 1080, 600);
}
BENCHMARK(BM_ShapeHandleSkewStep)->Unit(benchmark::kMicrosecond);

} // namespace shape_edit_step_bench
