// Speed of auto-painting on one core: the started program, headless (the
// one the stroke benchmarks share), with a white 4000 x 3000 document and a
// 4000 x 3000 photograph as its clone source; each iteration is one played run at the
// lowest density (6000 strokes), every stroke a transformed copy of the
// built-in stroke painted with a cloning brush that takes the photograph's
// colours, the whole run one undo step. Reported in strokes per second.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "libmypaint_beside.h"

#include <omp.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "autopaint/autopainting.h"
#include "brush/engine/engine_context.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "utility/random.h"

namespace autopainting_bench {

namespace AP = Zantiq::Orvella::AutoPaint;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 4000, kHeight = 3000;

// The photograph the strokes take their colours from (closed again by the
// caller, so that the benchmarks after this one have the memory back).
canvas* Photograph() {
    canvas* c = Zantiq::Orvella::App::NewHeadlessDocument(short(kWidth), short(kHeight));
    if (c == nullptr) return c;
    std::vector<uint32_t> row(kWidth);
    uint32_t seed = 88172645u;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) row[size_t(x)] = photograph_pixel(kWidth, x, y, seed);
        if (!tile_store::put_row(c->pixel_db.get(), y, 0, kWidth, row.data())) {
            Zantiq::Orvella::App::CloseHeadlessDocument(c);
            return nullptr;
        }
    }
    return c;
}

void BM_autopainting_strokes_over_4000x3000(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    if (!libmypaint_beside::Program::get().started()) return state.SkipWithError("the program did not start");
    canvas* source = Photograph();
    canvas* c = Zantiq::Orvella::App::NewHeadlessDocument(short(kWidth), short(kHeight));
    if (c == nullptr || source == nullptr) {
        for (canvas* made : {source, c})
            if (made != nullptr) Zantiq::Orvella::App::CloseHeadlessDocument(made);
        state.SkipWithError("the documents could not be made");
        return;
    }
    canvas::SetCanvasMainBuffer(c);
    ::clone_source = source;
    glbOrvella.bdef.clone_sample = 1;
    AP::AutoPainting* engine = AP::AutoPainting::instance();
    AP::AutoPaintingSettings& s = engine->settings();
    s.sourceCopy = s.smartStrokes = s.randomStrokes = false;
    // The current brush, not the style's.
    s.brushCategory[0] = s.brushVariant[0] = 0;
    s.numberOfStrokes = 0; // the least density: 500 strokes per million pixels
    s.speed = 0x10000;
    s.pressure = s.length = 0x10000;
    s.randomness = 0x8000;
    s.randomPressure = s.randomLength = s.randomRotation = true;
    s.rotation = 0x10000;
    const double strokes = std::ceil(AP::AutoPainting::NumberOfRandomStrokes());
    double seconds = 0;
    for (auto _ : state) {
        seed = 1234567;
        random_going = true;
        const int steps = countqueue(&c->undo_queue);
        const auto start = Clock::now();
        engine->play();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (countqueue(&c->undo_queue) != steps + 1) {
            state.SkipWithError("the run left no undo step");
            break;
        }
        state.PauseTiming();
        c->dispose_undo_redo();
        state.ResumeTiming();
    }
    if (seconds > 0) state.counters["strokes/s"] = strokes * double(state.iterations()) / seconds;
    state.counters["strokes"] = strokes;
    glbOrvella.bdef.clone_sample = 0;
    ::clone_source = nullptr;
    Zantiq::Orvella::App::CloseHeadlessDocument(source);
    Zantiq::Orvella::App::CloseHeadlessDocument(c);
    omp_set_num_threads(before);
}
BENCHMARK(BM_autopainting_strokes_over_4000x3000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace autopainting_bench
