// Speed of Adjust Colour on one core, on the started program's 1000 x 800
// image layer: (1) the uniform change over the whole layer (a tenth of a turn
// of hue, saturation up and value down by a tenth) beside MagickCore's
// ModulateImage with the same kind of change (hue 120 %, saturation 120 %,
// brightness 90 %: both convert every pixel to a hue space and back), processor
// time per megapixel, magick_ratio above 1 when ours is faster; (2) the
// dialog's live preview: the run begun as the semi-modal host begins it, each
// iteration a hue slider move timed until the manager has restored the saved
// pixels, run the change and redrawn, in milliseconds per refresh. The same
// two for Adjust Selected Colours: (3) its pass over the whole layer (a band
// of a fifth of the hue circle round an orange with the dialog's soft edges,
// shifted a tenth of a turn, saturation up and value down by a tenth) beside
// the same ModulateImage (its dialog's preview refresh is timed with the
// other tonal dialogs').
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "magick_beside.h"
#include "thread_clock.h"

#include <omp.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "effects/tonal/adjust_color_dialog.h"
#include "effects/effects_manager.h"
#include "imaging/hue_shift.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace adjust_color_bench {

namespace Fx = Zantiq::Orvella::Effects;
namespace Im = Zantiq::Orvella::Imaging;
namespace DB = Zantiq::Orvella::DataBinding;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1000, kHeight = 800;
constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;

HeadlessLayerProgram& Program() {
    static HeadlessLayerProgram program(
        kWidth, kHeight, 88172645u,
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kWidth, x, y, seed); }, true);
    return program;
}

void BM_AdjustColorBesideModulate(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = Program();
    if (program.image() == nullptr) {
        state.SkipWithError("the program or its layer could not be started");
        return;
    }
    Im::HueShiftRule rule;
    rule.set(0.1, 0.1, -0.1);
    Im::HueShiftRun run;
    run.target = Picture::effect_target{program.image()->pixel_db.get(), 0, 0, false};
    const Rect whole{0, 0, kHeight, kWidth};
    double ours = 0;
    for (auto _ : state) {
        const double start = thread_clock::ThreadSeconds();
        if (Im::run_hue_shift(run, whole, rule) != Im::HueShiftResult::done) {
            state.SkipWithError("the run did not finish");
            break;
        }
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
    }
    const double n = double(state.iterations()) * kMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    const double magick =
        magick_beside::modulate_milliseconds(program.pixels(), kWidth, kHeight, 90, 120, 120, 3);
    if (magick > 0) {
        state.counters["magick_ms_per_mp"] = magick / kMegapixels;
        state.counters["magick_ratio"] = ours > 0 ? (magick / kMegapixels) / (ours / n) : 0;
    }
    // The layer back as it was for the benchmarks after.
    (void)program.restorePixels();
    omp_set_num_threads(before);
}
BENCHMARK(BM_AdjustColorBesideModulate)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_AdjustColorPreview1000x800(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = Program();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    Fx::EffectsManager* manager = Fx::EffectsManager::getInstance();
    {
        auto dialog = std::make_unique<Fx::AdjustColorDialog>();
        auto* hue = dynamic_cast<DB::TypedDataSource<float>*>(
            DB::DataSourceRegistry::instance()->find(Fx::AdjustColorDialog::kHueName, false));
        if (hue == nullptr) {
            state.SkipWithError("the dialog's hue source is not registered");
            return;
        }
        hue->setValue(0.0f, nullptr);
        if (!dialog->initialize() || !manager->runOpen()) {
            state.SkipWithError("the Adjust Colour run could not be begun");
            return;
        }
        bool up = true;
        double total = 0;
        for (auto _ : state) {
            const float value = up ? 0.2f : 0.19f;
            up = !up;
            const auto start = Clock::now();
            hue->setValue(value, nullptr);
            total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (!manager->wasExecuted()) {
                state.SkipWithError("the preview did not run");
                break;
            }
        }
        state.counters["ms_per_refresh"] =
            state.iterations() > 0 ? total / double(state.iterations()) : 0;
        // Cancel: the preview taken back, the run ended with no undo step.
        dialog->cancelEffect();
        hue->setValue(0.0f, nullptr);
    }
    omp_set_num_threads(before);
}
BENCHMARK(BM_AdjustColorPreview1000x800)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AdjustSelectedColorsBesideModulate(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = Program();
    if (program.image() == nullptr) {
        state.SkipWithError("the program or its layer could not be started");
        return;
    }
    Im::SelectedColourRule rule;
    rule.change.set(0.1, 0.1, -0.1);
    const int32_t feather[3] = {Im::colour_fixed(0.2), Im::colour_fixed(0.5), Im::colour_fixed(0.5)};
    const int32_t edge[3] = {Im::colour_fixed(0.2), Im::colour_fixed(1.0), Im::colour_fixed(1.0)};
    rule.setCloseness(0x00D08040u, feather, edge);
    Im::HueShiftRun run;
    run.target = Picture::effect_target{program.image()->pixel_db.get(), 0, 0, false};
    const Rect whole{0, 0, kHeight, kWidth};
    double ours = 0;
    for (auto _ : state) {
        const double start = thread_clock::ThreadSeconds();
        if (Im::run_selected_colours(run, whole, rule) != Im::HueShiftResult::done) {
            state.SkipWithError("the run did not finish");
            break;
        }
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
        // Each run starts from the same pixels.
        state.PauseTiming();
        (void)program.restorePixels();
        state.ResumeTiming();
    }
    const double n = double(state.iterations()) * kMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    const double magick =
        magick_beside::modulate_milliseconds(program.pixels(), kWidth, kHeight, 90, 120, 120, 3);
    if (magick > 0) {
        state.counters["magick_ms_per_mp"] = magick / kMegapixels;
        state.counters["magick_ratio"] = ours > 0 ? (magick / kMegapixels) / (ours / n) : 0;
    }
    (void)program.restorePixels();
    omp_set_num_threads(before);
}
BENCHMARK(BM_AdjustSelectedColorsBesideModulate)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace adjust_color_bench
