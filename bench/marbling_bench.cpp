// Speed of Apply Marbling on one core: five rake steps, bilinear, over a
// 4000 x 3000 image layer of colour noise beside libvips' vips_mapim given,
// as its index image, the source position our steps compute for every pixel;
// processor time per megapixel, vips_ratio above 1 when ours is faster (ours
// also maps every pixel through the five steps, copies the target and writes
// the rows back through the tile store). And the Apply Marbling dialog's
// refresh after a slider move on a 1000 x 800 document with the live preview
// on: the pull source set as the slider sets it, timed until the manager has
// restored the saved pixels, marbled the document with the dialog's one step
// (quality 1, as the dialog opens) and redrawn, and the dialog has drawn its
// small picture with the tines again; milliseconds per refresh.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "thread_clock.h"
#include "vips_beside.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "effects/esoterica/marbling_dialog.h"
#include "effects/effects_manager.h"
#include "picture/tile_store.h"

#include "effects/esoterica/marbling_effect.h"
#include "picture/canvas.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace marbling_bench {

namespace Fx = Zantiq::Orvella::Effects;

constexpr int kMbWidth = 4000, kMbHeight = 3000;
constexpr double kMbMegapixels = double(kMbWidth) * kMbHeight / 1e6;

HeadlessLayerProgram& MarblingNoiseProgram() {
    static HeadlessLayerProgram program(kMbWidth, kMbHeight, 20261231u, noise_pixel, true);
    return program;
}

Fx::MarbleStep MarblingBenchStep(float spacing, float pull, float waviness, float wavelength, bool horizontal) {
    Fx::MarbleStep s;
    s.spacing = spacing;
    s.pull = pull;
    s.waviness = waviness;
    s.wavelength = wavelength;
    s.horizontal = horizontal ? 1 : 0;
    return s;
}

// The placeholder and five steps across and along, as a dialog hands them over.
std::vector<Fx::MarbleStep> MarblingBenchSteps() {
    return {Fx::MarbleStep{},
            MarblingBenchStep(0.1f, 2.0f, 0.5f, 0.25f, true),
            MarblingBenchStep(0.08f, -1.5f, 1.0f, 0.5f, false),
            MarblingBenchStep(0.2f, 3.0f, 0.0f, 0.25f, true),
            MarblingBenchStep(0.05f, 1.0f, 2.0f, 0.1f, false),
            MarblingBenchStep(0.3f, -4.0f, 0.3f, 0.7f, true)};
}

// The source position of every pixel through the steps, in libvips' units
// (pixel centres at whole numbers: ours samples at the pixel's corner);
// `fieldMs`, when given, the processor time of the positions alone.
std::vector<float> MarblingIndex(const std::vector<Fx::MarbleStep>& steps, double* fieldMs = nullptr) {
    std::vector<Fx::PreparedMarbleStep> prepared;
    (void)Fx::prepare_marble_steps(Fx::applied_marble_steps(steps), prepared);
    std::vector<float> index(size_t(kMbWidth) * size_t(kMbHeight) * 2);
    std::vector<double> xs(kMbWidth), ys(kMbWidth);
    const double start = thread_clock::ThreadSeconds();
    for (int v = 0; v < kMbHeight; ++v) {
        // A whole row at a time, as the run maps its rows.
        for (int h = 0; h < kMbWidth; ++h) {
            xs[size_t(h)] = double(h) / kMbWidth;
            ys[size_t(h)] = double(v) / kMbHeight;
        }
        Fx::marble_through(prepared, kMbWidth, xs.data(), ys.data());
        for (int h = 0; h < kMbWidth; ++h) {
            float* at = index.data() + (size_t(v) * kMbWidth + size_t(h)) * 2;
            at[0] = float(xs[size_t(h)] * kMbWidth - 0.5);
            at[1] = float(ys[size_t(h)] * kMbHeight - 0.5);
        }
    }
    if (fieldMs != nullptr) *fieldMs = (thread_clock::ThreadSeconds() - start) * 1e3;
    return index;
}

void BM_MarblingFiveStepsBesideVipsMapim(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = MarblingNoiseProgram();
    if (program.image() == nullptr) {
        state.SkipWithError("the program or its layer could not be started");
        return;
    }
    Fx::EsotericaApplyMarblingEffect effect;
    Fx::EsotericaApplyMarblingArguments args;
    args.steps = MarblingBenchSteps();
    args.step_index = int32_t(args.steps.size()) - 1;
    args.current_step = args.steps.back();
    args.quality = Fx::kMarbleBilinear;
    const double ours = program.timeEffectPasses(state, effect, args);
    if (ours < 0) {
        omp_set_num_threads(before);
        return;
    }
    const double n = double(state.iterations()) * kMbMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    const std::vector<uint8_t> bytes = program.pixelBytes();
    double field = 0;
    const std::vector<float> index = MarblingIndex(args.steps, &field);
    const double vips = vips_beside::mapim_milliseconds(bytes, kMbWidth, kMbHeight, 4, index, 3);
    // The positions through the five steps are ours alone (libvips is handed
    // them): beside it, the rest of ours is the same work, the samples with
    // the target's copy and rows.
    const double fieldPerMp = field / kMbMegapixels, restPerMp = ours / n - fieldPerMp;
    state.counters["field_ms_per_mp"] = fieldPerMp;
    if (vips > 0) {
        state.counters["vips_ms_per_mp"] = vips / kMbMegapixels;
        state.counters["vips_ratio"] = ours > 0 ? (vips / kMbMegapixels) / (ours / n) : 0;
        state.counters["vips_ratio_less_field"] = restPerMp > 0 ? (vips / kMbMegapixels) / restPerMp : 0;
    }
    omp_set_num_threads(before);
}
BENCHMARK(BM_MarblingFiveStepsBesideVipsMapim)->Unit(benchmark::kMillisecond)->MinTime(1.0);

constexpr int kMbPreviewWidth = 1000, kMbPreviewHeight = 800;

HeadlessLayerProgram& MarblingPreviewProgram() {
    static HeadlessLayerProgram program(
        kMbPreviewWidth, kMbPreviewHeight, 362436069u,
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kMbPreviewWidth, x, y, seed); }, true);
    return program;
}

void BM_ApplyMarblingPreview1000x800(benchmark::State& state) {
    namespace DB = Zantiq::Orvella::DataBinding;
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = MarblingPreviewProgram();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    Fx::EffectsManager* manager = Fx::EffectsManager::getInstance();
    {
        auto dialog = std::make_unique<Fx::EsotericaApplyMarblingDlg>();
        const auto source = [](const char* name) {
            return DB::DataSourceRegistry::instance()->find(name, false);
        };
        auto* pull = dynamic_cast<DB::TypedDataSource<float>*>(source(Fx::kMarblingPullName));
        auto* preview = dynamic_cast<DB::TypedDataSource<bool>*>(source(Fx::kMarblingPreviewName));
        if (pull == nullptr || preview == nullptr) {
            state.SkipWithError("the dialog's sources are not registered");
            return;
        }
        pull->setValue(2.0f, nullptr);
        if (!dialog->initialize() || !manager->runOpen()) {
            state.SkipWithError("the Apply Marbling run could not be begun");
            return;
        }
        preview->setValue(true, nullptr);
        time_slider_refreshes(state, *pull, 2.0f, 1.99f);
        dialog->cancelEffect();
    }
    omp_set_num_threads(before);
}
BENCHMARK(BM_ApplyMarblingPreview1000x800)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace marbling_bench
