// The quick-curve tool's work per drag step on one core, in the started
// program (headless, with a document window of its own): one pointer sample
// kept, smoothed with its neighbours and added to the collected points.
// Reported per step in microseconds of this thread's processor time. Also
// the fitting of a 10,000-sample freehand loop into Bezier records, in ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document/doc_event.h"
#include "document/doc_window.h"
#include "document/edit_area.h"
#include "headless_layer_program.h"
#include "shapes/quick_curve.h"
#include "thread_clock.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace quick_curve_sampling_bench {

using namespace Zantiq::Orvella;

constexpr int kSide = 1200;
// Samples per gesture before a new one starts (under the collected cap).
constexpr int kGestureSamples = 4000;

struct Stage {
    HeadlessLayerProgram program{kSide, kSide, 1, noise_pixel, false};
    std::unique_ptr<Document::DocWindow> window;
    Document::EditArea* area = nullptr;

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
        }
        return area != nullptr;
    }
    // The k-th sample of a wavy loop, 4 pixels and 10 time units apart.
    Document::DocEvent Sample(int k) const {
        const double a = 2 * M_PI * k / kGestureSamples;
        const double r = 400 * (1 + 0.1 * std::sin(9 * a));
        Document::DocEvent e(area, Document::DocPoint{int32_t(600 + r * std::cos(a)), int32_t(600 + r * std::sin(a))},
                             true, 0);
        e.when = uint32_t(10 * k);
        return e;
    }
};

Stage& stage() {
    static Stage s;
    return s;
}

void BM_QuickCurveSamplingStep(benchmark::State& state) {
    Stage& s = stage();
    if (!s.ready(state)) return;
    int k = 0;
    double seconds = 0;
    Shapes::quick_curve_down_start(s.Sample(0));
    for (auto _ : state) {
        if (++k == kGestureSamples) {
            state.PauseTiming();
            Shapes::quick_curve_down_cancel();
            k = 1;
            Shapes::quick_curve_down_start(s.Sample(0));
            state.ResumeTiming();
        }
        const Document::DocEvent e = s.Sample(k);
        const double t0 = thread_clock::ThreadSeconds();
        Shapes::quick_curve_collect(e, false);
        seconds += thread_clock::ThreadSeconds() - t0;
    }
    const int32_t* xy = nullptr;
    benchmark::DoNotOptimize(Shapes::quick_curve_entry(&xy));
    Shapes::quick_curve_down_cancel();
    state.counters["step_us"] = benchmark::Counter(seconds * 1e6 / double(state.iterations()));
}
BENCHMARK(BM_QuickCurveSamplingStep)->Unit(benchmark::kMicrosecond);

void BM_QuickCurveFit10000(benchmark::State& state) {
    constexpr int n = 10000;
    std::vector<Shapes::save_point> samples(n + 1);
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n;
        const double r = 400 * (1 + 0.1 * std::sin(9 * a));
        samples[size_t(k)].x = 600 + r * std::cos(a);
        samples[size_t(k)].y = 600 + r * std::sin(a);
    }
    double seconds = 0;
    for (auto _ : state) {
        std::vector<Shapes::save_point> p = samples;
        const double t0 = thread_clock::ThreadSeconds();
        benchmark::DoNotOptimize(Shapes::fit_quick_curve(p, n, true));
        seconds += thread_clock::ThreadSeconds() - t0;
    }
    state.counters["fit_ms"] = benchmark::Counter(seconds * 1e3 / double(state.iterations()));
}
BENCHMARK(BM_QuickCurveFit10000)->Unit(benchmark::kMillisecond);

} // namespace quick_curve_sampling_bench
