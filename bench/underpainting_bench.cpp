// Speed of the underpainting preview per megapixel on one core: the started
// program, headless, with a 1000 x 1000 document whose image layer is
// current; each iteration is one change of a setting as the controls make it
// (the saved pixels put back, the whole sequence run, the redraw), with the
// smart blur alternating between two close amounts so every run does the same
// work. Reported in milliseconds per megapixel. Then the palette's refresh
// after a slider move: a preset colour scheme chosen, the saturation slider
// moved through the palette dispatcher, which writes the settings, puts the
// saved pixels back and runs the sequence again; in milliseconds per refresh.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"

#include <omp.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "autopaint/underpainting_behavior.h"
#include "autopaint/underpainting_controls.h"
#include "commands/palette_dispatch.h"
#include "databinding/quiet_palette_object.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace underpainting_bench {

namespace Fx = Zantiq::Orvella::Effects;
using Clock = std::chrono::steady_clock;

constexpr int kSide = 1000;

HeadlessLayerProgram& Program() {
    static HeadlessLayerProgram program(
        kSide, kSide, 88172645u, [](int x, int y, uint32_t& seed) { return photograph_pixel(kSide, x, y, seed); },
        true);
    return program;
}

bool MiddleRowChanged(HeadlessLayerProgram& program) {
    std::vector<uint32_t> row(kSide);
    const int y = kSide / 2;
    if (!tile_store::get_row(program.image()->pixel_db.get(), y, 0, kSide, row.data())) return false;
    for (int x = 0; x < kSide; ++x)
        if (row[size_t(x)] != program.pixels()[size_t(y) * kSide + size_t(x)]) return true;
    return false;
}

void BM_UnderpaintingPreviewPerMegapixel(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = Program();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    Fx::UnderpaintingBehavior* u = Fx::UnderpaintingBehavior::instance();
    u->m_Brightness = 58;
    u->m_Contrast = 54;
    u->m_Hue = 0.05;
    bool high = true;
    double total = 0;
    for (auto _ : state) {
        u->m_SmartBlur = high ? 0.30 : 0.29;
        high = !high;
        const auto start = Clock::now();
        u->DoUnderpainting();
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!u->prepared()) {
            state.SkipWithError("the underpainting could not be prepared");
            break;
        }
    }
    if (!MiddleRowChanged(program)) state.SkipWithError("the preview left the layer as it was");
    const double megapixels = double(kSide) * kSide / 1e6;
    state.counters["ms_per_megapixel"] =
        state.iterations() > 0 ? total / double(state.iterations()) / megapixels : 0;
    // Reset: the layer as it was, no undo step.
    Fx::ResetPendingUnderpainting();
    omp_set_num_threads(before);
}
BENCHMARK(BM_UnderpaintingPreviewPerMegapixel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The saturation slider as the palette dispatcher reads it.
class SaturationSlider : public Zantiq::Orvella::DataBinding::QuietPaletteObject<> {
public:
    bool HasFixed() override { return true; }
    int GetFixed() override { return fixed; }
    int fixed = 0;
};

void BM_UnderpaintingPaletteRefreshAfterASliderMove(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = Program();
    if (program.makeCurrent(state) == nullptr) {
        omp_set_num_threads(before);
        return;
    }
    Fx::UnderpaintingUI::instance()->SelectColorScheme(5);
    Fx::UnderpaintingBehavior* u = Fx::UnderpaintingBehavior::instance();
    SaturationSlider slider;
    bool up = true;
    double total = 0;
    for (auto _ : state) {
        // 0.3 and -0.3: every move is a change the controls run.
        slider.fixed = up ? 19661 : -19661;
        up = !up;
        const auto start = Clock::now();
        function_dispatcher("UP Set Saturation", &slider, 0, 0);
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!u->prepared()) {
            state.SkipWithError("the slider move ran no preview");
            break;
        }
    }
    state.counters["ms_per_refresh"] = state.iterations() > 0 ? total / double(state.iterations()) : 0;
    Fx::ResetPendingUnderpainting();
    omp_set_num_threads(before);
}
BENCHMARK(BM_UnderpaintingPaletteRefreshAfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace underpainting_bench
