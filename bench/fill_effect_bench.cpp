// Speed of the Fill effect on one core: an opaque colour laid on a 4000 x
// 3000 image layer of colour noise through a feathered selection (a soft
// disc whose coverage falls off over 400 pixels), beside pixman compositing
// the same solid colour OVER the same picture through the same coverage as
// an A8 mask taken out of the selection's bytes (timed with it), processor
// time per megapixel (pixman_ratio above 1 when ours is faster; ours also
// reads and writes the rows through the tile store); and
// the Fill dialog's preview after an amount change on a 1000 x 800 document,
// in milliseconds.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include "headless_layer_program.h"
#include "pixman_solid_over.h"
#include "thread_clock.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "canvasedit/fill.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "effects/fill/fill_dialog.h"
#include "effects/fill/fill_effect.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace fill_effect_bench {

namespace Fx = Zantiq::Orvella::Effects;

constexpr int kFillWidth = 4000, kFillHeight = 3000;
constexpr double kFillMegapixels = double(kFillWidth) * kFillHeight / 1e6;
constexpr uint32_t kFillColour = 0x2040E0u;

HeadlessLayerProgram& FillNoiseProgram() {
    static HeadlessLayerProgram program(kFillWidth, kFillHeight, 20261231u, noise_pixel, true);
    return program;
}

// The selection byte of the feathered disc at (x, y): 0 inside, 255 outside,
// a linear fall-off between.
uint8_t FeatheredSelection(int x, int y) {
    const double dx = x - kFillWidth / 2.0, dy = y - kFillHeight / 2.0;
    const double d = std::sqrt(dx * dx + dy * dy), inner = 1000.0, feather = 400.0;
    if (d <= inner) return 0;
    if (d >= inner + feather) return 255;
    return uint8_t(std::lround((d - inner) / feather * 255.0));
}

// The selection written into the canvas's top bytes, as the selection mask
// lives there; false when a row cannot be written.
bool SelectFeatheredDisc(Picture::canvas* c) {
    std::vector<uint32_t> row(static_cast<size_t>(kFillWidth));
    for (int y = 0; y < kFillHeight; ++y) {
        if (!tile_store::get_row(c->pixel_db.get(), y, 0, kFillWidth, row.data())) return false;
        for (int x = 0; x < kFillWidth; ++x)
            row[size_t(x)] = (row[size_t(x)] & 0x00FFFFFFu) | uint32_t(FeatheredSelection(x, y)) << 24;
        if (!tile_store::put_row(c->pixel_db.get(), y, 0, kFillWidth, row.data())) return false;
    }
    return true;
}

// pixman's best time of `runs` composites, in milliseconds of this thread,
// with the time of taking its A8 coverage out of the selection as the
// document holds it (the top bytes of the canvas's words, 255 unselected):
// the same work as the fill's, which reads the selection there.
double PixmanFillMilliseconds(const std::vector<uint32_t>& pixels, int runs) {
    const int stride = (kFillWidth + 3) & ~3;
    std::vector<uint32_t> selection(size_t(kFillWidth) * kFillHeight);
    for (int y = 0; y < kFillHeight; ++y)
        for (int x = 0; x < kFillWidth; ++x)
            selection[size_t(y) * kFillWidth + size_t(x)] = 0x00FFFFFFu | uint32_t(FeatheredSelection(x, y)) << 24;
    std::vector<uint8_t> coverage(size_t(stride) * kFillHeight);
    double taking = -1;
    for (int run = 0; run < runs; ++run) {
        const double start = thread_clock::ThreadSeconds();
        for (int y = 0; y < kFillHeight; ++y) {
            const uint32_t* from = selection.data() + size_t(y) * kFillWidth;
            uint8_t* to = coverage.data() + size_t(y) * size_t(stride);
            for (int x = 0; x < kFillWidth; ++x) to[x] = uint8_t(255u - (from[x] >> 24));
        }
        benchmark::DoNotOptimize(coverage.data());
        const double ms = (thread_clock::ThreadSeconds() - start) * 1e3;
        taking = taking < 0 ? ms : std::min(taking, ms);
    }
    const double composite = pixman_solid_over_milliseconds(pixels, kFillWidth, kFillHeight, coverage, stride,
                                                            pixman_color_t{0x2020, 0x4040, 0xE0E0, 0xFFFF}, runs);
    return composite < 0 ? -1 : taking + composite;
}

void BM_FillFeatheredBesidePixman(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = FillNoiseProgram();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr || program.image() == nullptr) return;
    if (!SelectFeatheredDisc(c)) {
        state.SkipWithError("the selection could not be written");
        return;
    }
    Fx::FillEffect effect;
    Fx::FillEffectArguments args;
    args.fillSource = 0;
    args.amount = 1.0f;
    args.colour = kFillColour;
    // Through the selection mask (the feathered selection is no plain area).
    const double ours = program.timeEffectPasses(state, effect, args, false, true);
    if (ours < 0) {
        omp_set_num_threads(before);
        return;
    }
    const double n = double(state.iterations()) * kFillMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    const double peer = PixmanFillMilliseconds(program.pixels(), 3);
    if (peer > 0) {
        state.counters["pixman_ms_per_mp"] = peer / kFillMegapixels;
        state.counters["pixman_ratio"] = ours > 0 ? (peer / kFillMegapixels) / (ours / n) : 0;
    }
    omp_set_num_threads(before);
}
BENCHMARK(BM_FillFeatheredBesidePixman)->Unit(benchmark::kMillisecond)->MinTime(1.0);

HeadlessLayerProgram& FillViewProgram() {
    static HeadlessLayerProgram program(1000, 800, 20261230u, noise_pixel, false);
    return program;
}

// One amount change in the open dialog: the preview it runs (the source
// copy put back, the fill, the redraw asked for), in milliseconds.
void BM_FillDialogPreviewRefresh(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = FillViewProgram();
    if (program.makeCurrent(state) == nullptr) return;
    double ms = 0;
    {
        Fx::FillDialog dialog;
        if (!dialog.initialize()) {
            state.SkipWithError("the dialog could not begin its run");
            return;
        }
        auto* amount = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<float>*>(
            Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(std::string(Fx::FillDialog::kAmountName),
                                                                                false));
        if (amount == nullptr) {
            state.SkipWithError("the amount is not registered");
            dialog.cancelEffect();
            return;
        }
        float value = 0.5f;
        for (auto _ : state) {
            value = value == 0.5f ? 0.75f : 0.5f;
            const double start = thread_clock::ThreadSeconds();
            amount->setValue(value, nullptr);
            ms += (thread_clock::ThreadSeconds() - start) * 1e3;
        }
        amount->setValue(1.0f, nullptr);
        dialog.cancelEffect();
    }
    state.counters["preview_ms"] = state.iterations() > 0 ? ms / double(state.iterations()) : 0;
    omp_set_num_threads(before);
}
BENCHMARK(BM_FillDialogPreviewRefresh)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace fill_effect_bench
