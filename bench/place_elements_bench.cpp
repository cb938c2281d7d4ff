// Speed of Place Elements on one core: the started program, headless (the one
// the stroke benchmarks share), with a white 4000 x 3000 document painted
// with the current brush. Each iteration is one whole run through the
// effects manager as one undo step: the target kept for undo, the layout of
// 500 points on one sphere with the default 100 relaxation passes, and the
// 500 dabs farthest first. Beside it the layout alone. Milliseconds of the
// thread's processor time.
#include <benchmark/benchmark.h>

#include "libmypaint_beside.h"
#include "thread_clock.h"

#include <omp.h>

#include <vector>

#include "app/headless_documents.h"
#include "effects/effects_manager.h"
#include "effects/esoterica/place_elements_effect.h"
#include "imaging/sphere_elements.h"
#include "picture/canvas.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace place_elements_bench {

namespace Fx = Zantiq::Orvella::Effects;
namespace Im = Zantiq::Orvella::Imaging;

constexpr int kPlaceWidth = 4000, kPlaceHeight = 3000;

Im::SphereElementSettings PlaceSettings() {
    Im::SphereElementSettings s;
    s.points = 500;
    s.levels = 1;
    return s;
}

void BM_PlaceElements500On4000x3000(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    if (!libmypaint_beside::Program::get().started()) return state.SkipWithError("the program did not start");
    Picture::canvas* c = Zantiq::Orvella::App::NewHeadlessDocument(short(kPlaceWidth), short(kPlaceHeight));
    if (c == nullptr) return state.SkipWithError("the document could not be made");
    Picture::canvas::SetCanvasMainBuffer(c);
    Fx::EffectsManager* manager = Fx::EffectsManager::getInstance();
    double seconds = 0;
    size_t painted = 0;
    for (auto _ : state) {
        Fx::PlaceElementsArguments args;
        args.settings = PlaceSettings();
        args.layoutSeed = 1234567;
        const double start = thread_clock::ThreadSeconds();
        bool applied = manager->createEffect(Fx::kPlaceElementsName, &args, false, Fx::kPlaceElementsToken);
        applied = applied && manager->executeEffect(&args);
        manager->deleteEffect();
        seconds += thread_clock::ThreadSeconds() - start;
        if (!applied) {
            state.SkipWithError("the run changed nothing");
            break;
        }
        painted = args.elements.size();
        state.PauseTiming();
        c->dispose_undo_redo();
        state.ResumeTiming();
    }
    if (state.iterations() > 0) state.counters["ms"] = seconds * 1e3 / double(state.iterations());
    state.counters["elements"] = double(painted);
    Zantiq::Orvella::App::CloseHeadlessDocument(c);
    omp_set_num_threads(before);
}
BENCHMARK(BM_PlaceElements500On4000x3000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlaceElementsLayoutOf500(benchmark::State& state) {
    std::vector<Im::SphereElement> elements;
    double seconds = 0;
    for (auto _ : state) {
        const double start = thread_clock::ThreadSeconds();
        const Im::SphereLayout laid = Im::lay_out_sphere_elements(
            PlaceSettings(), Rect{0, 0, short(kPlaceHeight), short(kPlaceWidth)}, 1234567, elements);
        seconds += thread_clock::ThreadSeconds() - start;
        if (laid != Im::SphereLayout::laid_out || elements.size() != 500) {
            state.SkipWithError("the layout failed");
            break;
        }
        benchmark::DoNotOptimize(elements.data());
    }
    if (state.iterations() > 0) state.counters["ms"] = seconds * 1e3 / double(state.iterations());
}
BENCHMARK(BM_PlaceElementsLayoutOf500)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace place_elements_bench
