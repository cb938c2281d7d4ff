// Speed of Smart Blur's passes on a 4000 x 3000 picture (12 megapixels), at flow
// times 5 and 30 (amounts 5/32 and 30/32: five and thirty flow steps), on one
// thread and on every core. Reported in milliseconds per megapixel for the whole
// run (planes, luminance, flow, recombination and result) and per flow step.
// Beside them, on one core, Smart Blur through the effects framework on the
// started program's 4000 x 3000 image layer (createEffect, executeEffect,
// deleteEffect: the undo copy, the saved source, its restore, the passes and
// the redraws), with the bare passes timed on the same layer in the same
// iterations for the ratio, the bare passes' time over the framework's (below
// 1 by what the framework adds).
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"

#include <omp.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "effects/effects_manager.h"
#include "effects/focus/smart_blur_effect.h"
#include "effects/focus/smart_blur_passes.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace smart_blur_bench {

namespace Fx = Zantiq::Orvella::Effects;

constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;

// Smooth ramps with a hard edge and some noise, as a photograph has.
std::vector<uint32_t> Photo() {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    uint32_t x = 2463534242u;
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column)
            pixels[size_t(row) * kWidth + column] = photograph_pixel(kWidth, column, row, x) & 0x00FFFFFFu;
    return pixels;
}

struct Picture {
    Zantiq::Orvella::Picture::canvas* doc = nullptr;
    std::vector<uint32_t> pixels = Photo();
    Picture() {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        if (!Layers::composite_init()) return;
        doc = Zantiq::Orvella::Picture::make_picture(kHeight, kWidth, "", 0x00FFFFFFu, false, false);
        if (doc) Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(doc);
    }
    void reset() {
        for (int y = 0; y < kHeight; ++y)
            (void)tile_store::put_row(doc->pixel_db.get(), y, 0, kWidth, pixels.data() + size_t(y) * kWidth);
    }
};

Picture& picture_under_test() {
    static Picture p;
    return p;
}

void Blur(benchmark::State& state, float flowTime, int threads) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    Picture& p = picture_under_test();
    if (p.doc == nullptr) {
        state.SkipWithError("the picture could not be made");
        return;
    }
    const float amount = flowTime / 32.0f;
    const Fx::SmartBlurPlan plan = Fx::smart_blur_plan(amount);
    const Rect rect{0, 0, kHeight, kWidth};
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (Fx::smartBlur(Fx::smart_blur_target(p.doc), &rect, false, false, amount) != Fx::SmartBlurResult::done) {
            state.SkipWithError("the blur did not finish");
            break;
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    omp_set_num_threads(before);
    const double n = double(state.iterations()) * kMegapixels;
    state.counters["ms_per_mp"] = total / n;
    state.counters["ms_per_mp_per_step"] = total / n / plan.iterations;
    state.counters["steps"] = plan.iterations;
    state.counters["threads"] = threads;
}

void BM_SmartBlur5OneCore(benchmark::State& state) { Blur(state, 5.0f, 1); }
BENCHMARK(BM_SmartBlur5OneCore)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SmartBlur30OneCore(benchmark::State& state) { Blur(state, 30.0f, 1); }
BENCHMARK(BM_SmartBlur30OneCore)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SmartBlur5AllCores(benchmark::State& state) { Blur(state, 5.0f, omp_get_num_procs()); }
BENCHMARK(BM_SmartBlur5AllCores)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SmartBlur30AllCores(benchmark::State& state) { Blur(state, 30.0f, omp_get_num_procs()); }
BENCHMARK(BM_SmartBlur30AllCores)->Unit(benchmark::kMillisecond)->Iterations(2);

// The started program with a document holding a 4000 x 3000 image layer of
// the same photograph, current and selected; its pixels kept for the resets.
HeadlessLayerProgram& program_under_test() {
    static HeadlessLayerProgram program(
        kWidth, kHeight, 2463534242u,
        // Opaque: the photograph's top byte would make the layer empty.
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kWidth, x, y, seed) & 0x00FFFFFFu; },
        true);
    return program;
}

bool LayerRow(HeadlessLayerProgram& program, int y, std::vector<uint32_t>& row) {
    row.resize(kWidth);
    return tile_store::get_row(program.image()->pixel_db.get(), y, 0, kWidth, row.data());
}

void FrameworkBlur(benchmark::State& state, float flowTime) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = program_under_test();
    Zantiq::Orvella::Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    Fx::EffectsManager* manager = Fx::EffectsManager::getInstance();
    Fx::SmartBlurArguments args;
    args.amount = flowTime / 32.0f;
    const Rect whole{0, 0, kHeight, kWidth};
    double frameworkMs = 0, bareMs = 0;
    std::vector<uint32_t> bareRow, frameworkRow;
    bool checked = false;
    for (auto _ : state) {
        state.PauseTiming();
        if (!program.restorePixels()) {
            state.SkipWithError("the layer could not be reset");
            break;
        }
        const auto bareStart = std::chrono::steady_clock::now();
        const bool bareDone = Fx::smartBlur(Fx::smart_blur_target(program.image()), &whole, false,
                                            false, args.amount) == Fx::SmartBlurResult::done;
        bareMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - bareStart)
                .count();
        if (!bareDone || (!checked && !LayerRow(program, kHeight / 2, bareRow)) ||
            !program.restorePixels()) {
            state.SkipWithError("the bare passes did not finish");
            break;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool created =
            manager->createEffect(Fx::kSmartBlurName, &args, false, Fx::kSmartBlurUndoCode);
        const bool applied = created && manager->executeEffect(&args);
        manager->deleteEffect();
        frameworkMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        state.PauseTiming();
        if (!applied) {
            state.SkipWithError("the framework's run did not apply the effect");
            break;
        }
        if (!checked) {
            if (!LayerRow(program, kHeight / 2, frameworkRow) || frameworkRow != bareRow) {
                state.SkipWithError("the framework's result differs from the bare passes'");
                break;
            }
            checked = true;
        }
        // The run's undo step goes, so that the history does not grow.
        Zantiq::Orvella::Picture::undo(true);
        state.ResumeTiming();
    }
    omp_set_num_threads(before);
    const double n = double(state.iterations()) * kMegapixels;
    state.counters["framework_ms_per_mp"] = frameworkMs / n;
    state.counters["bare_ms_per_mp"] = bareMs / n;
    state.counters["ratio"] = frameworkMs > 0 ? bareMs / frameworkMs : 0;
    state.counters["steps"] = Fx::smart_blur_plan(args.amount).iterations;
}

void BM_SmartBlurFramework5OneCore(benchmark::State& state) {
    FrameworkBlur(state, 5.0f);
}
BENCHMARK(BM_SmartBlurFramework5OneCore)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SmartBlurFramework30OneCore(benchmark::State& state) {
    FrameworkBlur(state, 30.0f);
}
BENCHMARK(BM_SmartBlurFramework30OneCore)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace smart_blur_bench
