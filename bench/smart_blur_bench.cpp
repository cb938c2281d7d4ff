// Speed of Smart Blur's passes on a 4000 x 3000 picture (12 megapixels), at flow
// times 5 and 30 (amounts 5/32 and 30/32: five and thirty flow steps), on one
// thread and on every core. Reported in milliseconds per megapixel for the whole
// run (planes, luminance, flow, recombination and result) and per flow step.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "effects/smart_blur_passes.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace smart_blur_bench {

namespace Fx = Zantiq::Orvella::Effects;

constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;

// Smooth ramps with a hard edge and some noise, as a photograph has.
std::vector<uint32_t> Photo() {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    uint32_t x = 2463534242u;
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const uint32_t base = column < kWidth / 2 ? 40u : 180u;
            const uint32_t r = base + (row >> 5) % 50 + (x & 15), g = base + (column >> 6) % 40 + (x >> 8 & 15),
                           b = base + (x >> 16 & 31);
            pixels[size_t(row) * kWidth + column] = r << 16 | g << 8 | b;
        }
    return pixels;
}

struct Picture {
    canvas* doc = nullptr;
    std::vector<uint32_t> pixels = Photo();
    Picture() {
        ITileManager::instance()->SetPhysicalMemoryUsage(75);
        IRIP::init();
        if (!layers::composite_init()) return;
        doc = make_picture(kHeight, kWidth, "", 0x00FFFFFFu, false, false);
        if (doc) canvas::SetCanvasMainBuffer(doc);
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

void BM_smart_blur_5_one_core(benchmark::State& state) { Blur(state, 5.0f, 1); }
BENCHMARK(BM_smart_blur_5_one_core)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_smart_blur_30_one_core(benchmark::State& state) { Blur(state, 30.0f, 1); }
BENCHMARK(BM_smart_blur_30_one_core)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_smart_blur_5_all_cores(benchmark::State& state) { Blur(state, 5.0f, omp_get_num_procs()); }
BENCHMARK(BM_smart_blur_5_all_cores)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_smart_blur_30_all_cores(benchmark::State& state) { Blur(state, 30.0f, omp_get_num_procs()); }
BENCHMARK(BM_smart_blur_30_all_cores)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace smart_blur_bench
