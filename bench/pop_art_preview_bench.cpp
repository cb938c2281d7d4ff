// Speed of the Pop Art Fill dialog's live preview on one core: the started
// program, headless, with a 1000 x 800 document whose image layer is current;
// the dialog's run begun as the semi-modal host begins it (initialize: the
// layer check, then createEffect and the first preview), and each iteration a
// slider move, the contrast source set as the slider sets it, timed until the
// manager's executeEffect has restored the saved pixels, filled every row
// through the grain of the shipped "Pop Art Presets" paper (built at the first
// run, kept while its scale stays) and redrawn. Each move
// goes to a value a hair away from the last so that every one notifies.
// Reported in milliseconds per refresh, from the image and from the gradient.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"

#include <omp.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "effects/effects_manager.h"
#include "effects/esoterica/pop_art_fill_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace pop_art_preview_bench {

namespace Fx = Zantiq::Orvella::Effects;
namespace DB = Zantiq::Orvella::DataBinding;
using Clock = std::chrono::steady_clock;

constexpr int kPopArtWidth = 1000, kPopArtHeight = 800;

HeadlessLayerProgram& PopArtProgram() {
    static HeadlessLayerProgram program(
        kPopArtWidth, kPopArtHeight, 88675123u,
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kPopArtWidth, x, y, seed); }, true);
    return program;
}

bool PopArtMiddleRowChanged(HeadlessLayerProgram& program) {
    std::vector<uint32_t> row(kPopArtWidth);
    const int y = kPopArtHeight / 2;
    if (!tile_store::get_row(program.image()->pixel_db.get(), y, 0, kPopArtWidth, row.data())) return false;
    for (int x = 0; x < kPopArtWidth; ++x)
        if (row[size_t(x)] != program.pixels()[size_t(y) * kPopArtWidth + size_t(x)]) return true;
    return false;
}

void PopArtPreview(benchmark::State& state, short source) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = PopArtProgram();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    Fx::EffectsManager* manager = Fx::EffectsManager::getInstance();
    {
        auto dialog = std::make_unique<Fx::EsotericaPopArtFillDlg>();
        auto* contrast = dynamic_cast<DB::TypedDataSource<float>*>(
            DB::DataSourceRegistry::instance()->find(Fx::EsotericaPopArtFillDlg::kContrastName, false));
        auto* sources = dynamic_cast<DB::ListDataSource<short>*>(
            DB::DataSourceRegistry::instance()->find(Fx::EsotericaPopArtFillDlg::kSourceListName, false));
        if (contrast == nullptr || sources == nullptr) {
            state.SkipWithError("the dialog's sources are not registered");
            return;
        }
        contrast->setValue(3.0f, nullptr);
        if (!dialog->initialize() || !manager->runOpen()) {
            state.SkipWithError("the Pop Art Fill run could not be begun");
            return;
        }
        (void)sources->setSelectedKey(source);
        bool up = true;
        double total = 0;
        for (auto _ : state) {
            const float value = up ? 3.0f : 2.99f;
            up = !up;
            const auto start = Clock::now();
            contrast->setValue(value, nullptr);
            total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (!manager->wasExecuted()) {
                state.SkipWithError("the preview did not run");
                break;
            }
        }
        if (!PopArtMiddleRowChanged(program)) state.SkipWithError("the preview left the layer as it was");
        state.counters["ms_per_refresh"] = state.iterations() > 0 ? total / double(state.iterations()) : 0;
        dialog->cancelEffect();
    }
    omp_set_num_threads(before);
}

void BM_PopArtPreview1000x800Image(benchmark::State& state) {
    PopArtPreview(state, Fx::kPopArtImage);
}
BENCHMARK(BM_PopArtPreview1000x800Image)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PopArtPreview1000x800Gradient(benchmark::State& state) {
    PopArtPreview(state, Fx::kPopArtGradient);
}
BENCHMARK(BM_PopArtPreview1000x800Gradient)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace pop_art_preview_bench
