// Speed of the Smart Blur dialog's live preview on one core: the started
// program, headless, with a 1000 x 800 document whose image layer is current;
// the dialog's run begun as the semi-modal host begins it (initialize: the
// layer check, then createEffect), and each iteration a slider move, the amount
// source set as the slider sets it, timed until the manager's executeEffect has
// restored the saved pixels, run the passes and redrawn: the preview is then in
// the document. Two amounts, five and thirty flow steps; each move goes to a
// value a hair away from the last so that every one notifies and keeps the
// step count. Reported in milliseconds per refresh, on one core and, for
// thirty steps, on every core.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"

#include <omp.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "effects/effects_manager.h"
#include "effects/focus/smart_blur_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace effect_preview_bench {

namespace Fx = Zantiq::Orvella::Effects;
namespace DB = Zantiq::Orvella::DataBinding;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1000, kHeight = 800;

// Ramps with a hard edge and some grain, as a photograph has.
HeadlessLayerProgram& Program() {
    static HeadlessLayerProgram program(
        kWidth, kHeight, 2463534242u,
        // Opaque: the photograph's top byte would make the layer empty.
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kWidth, x, y, seed) & 0x00FFFFFFu; },
        true);
    return program;
}

// The layer's middle row differs from the original somewhere.
bool MiddleRowChanged(HeadlessLayerProgram& program) {
    std::vector<uint32_t> row(kWidth);
    Picture::layer* l = program.image();
    const int y = kHeight / 2;
    if (!tile_store::get_row(l->pixel_db.get(), y, 0, kWidth, row.data())) return false;
    for (int x = 0; x < kWidth; ++x)
        if (row[size_t(x)] != program.pixels()[size_t(y) * kWidth + size_t(x)]) return true;
    return false;
}

// On one core, or on every core the process may use (`threads` 0).
void Preview(benchmark::State& state, float flowTime, int threads = 1) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads > 0 ? threads : omp_get_num_procs());
    HeadlessLayerProgram& program = Program();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    Fx::EffectsManager* manager = Fx::EffectsManager::getInstance();
    {
        auto dialog = std::make_unique<Fx::SmartBlurDialog>();
        auto* amount = dynamic_cast<DB::TypedDataSource<float>*>(
            DB::DataSourceRegistry::instance()->find(Fx::SmartBlurDialog::kAmountName, false));
        if (amount == nullptr) {
            state.SkipWithError("the dialog's amount source is not registered");
            return;
        }
        amount->setValue(0.0f, nullptr);
        if (!dialog->initialize() || !manager->runOpen()) {
            state.SkipWithError("the Smart Blur run could not be begun");
            return;
        }
        const float high = flowTime / 32.0f, low = (flowTime - 0.01f) / 32.0f;
        bool up = true;
        double total = 0;
        for (auto _ : state) {
            const float value = up ? high : low;
            up = !up;
            const auto start = Clock::now();
            amount->setValue(value, nullptr);
            total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (!manager->wasExecuted()) {
                state.SkipWithError("the preview did not run");
                break;
            }
        }
        if (!MiddleRowChanged(program)) state.SkipWithError("the preview left the layer as it was");
        state.counters["ms_per_refresh"] =
            state.iterations() > 0 ? total / double(state.iterations()) : 0;
        state.counters["steps"] = Fx::smart_blur_plan(high).iterations;
        // Cancel: the preview taken back, the run ended with no undo step.
        dialog->cancelEffect();
    }
    omp_set_num_threads(before);
}

void BM_SmartBlurPreview1000x800Flow5(benchmark::State& state) {
    Preview(state, 5.0f);
}
BENCHMARK(BM_SmartBlurPreview1000x800Flow5)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SmartBlurPreview1000x800Flow30(benchmark::State& state) {
    Preview(state, 30.0f);
}
BENCHMARK(BM_SmartBlurPreview1000x800Flow30)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same on every core: what a slider's preview waits for on the machine.
void BM_SmartBlurPreview1000x800Flow30AllCores(benchmark::State& state) {
    Preview(state, 30.0f, 0);
}
BENCHMARK(BM_SmartBlurPreview1000x800Flow30AllCores)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace effect_preview_bench
