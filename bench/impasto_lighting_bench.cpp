// Speed of the lit composite: a 4000 x 3000 canvas with impasto heights read
// row by row as export reads it (one core), unlit, under the default lighting
// and under four coloured lights with reflection-free surface values, in rows
// per second; the lit runs also report their time over the unlit run's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/emap.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace impasto_lighting_bench {

constexpr int kWidth = 4000, kHeight = 3000;

// Builds the shared canvas in its constructor. Each failed step returns early and leaves doc null,
// so callers need to test only doc before using the canvas, its heights or its impasto settings.
struct PaintedCanvas {
    Picture::canvas* doc = nullptr;
    PaintedCanvas() {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        if (!Layers::composite_init()) return;
        Picture::canvas* c = Picture::make_picture(kHeight, kWidth, "", 0x00E0D0C0u, false, false);
        if (c == nullptr ||
            !Picture::picture_database::new_database(c->depth_db, c, kWidth, kHeight, 0x8000, RIP::tile_data_int32, true, 0, 65535))
            return;
        // One buffer serves both planes: each pass fills it with colours, writes them, then
        // overwrites it with heights for the same y.
        std::vector<unsigned int> row(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            // The largest value is 3999 * 7 + 2999 * 3 = 36990, so the mask never cuts anything
            // and neighbouring pixels always differ.
            for (int x = 0; x < kWidth; ++x) row[size_t(x)] = uint32_t((x * 7 + y * 3) & 0xFFFFFF);
            if (!tile_store::put_row(c->pixel_db.get(), y, 0, kWidth, row.data())) return;
            // Strokes of raised paint: slopes of many gradients, flat runs between.
            for (int x = 0; x < kWidth; ++x)
                row[size_t(x)] = 0x8000 + uint32_t((x / 3 + y / 5) % 40 < 25 ? ((x * 5 + y * 3) % 61) * 30 : 0);
            // Heights start from 0x8000. At x = 30, y = 0 the band index is 10, below 25, so the
            // height is 0x8000 + (150 % 61) * 30 = 0x8000 + 840; at x = 75 the index reaches 25
            // and the paint is flat up to x = 119. The highest stroke adds 60 * 30 = 1800, well
            // inside the 65535 limit.
            if (!tile_store::put_row(c->depth_db.get(), y, 0, kWidth, row.data())) return;
        }
        // Rows and the ratio benchmark assign through this pointer without testing it, so it has
        // to be set before doc is published.
        c->impasto = new Picture::CEmap();
        doc = c;
    }
};

// Built on the first call and kept for the whole run, so the benchmarks share one canvas and its
// cost stays outside the timed loops. A failed build is kept too: later calls see the same null
// doc and don't try again.
PaintedCanvas& painted() {
    static PaintedCanvas p;
    return p;
}

enum class Light { none, standard, coloured };

void Rows(benchmark::State& state, Light light) {
    PaintedCanvas& p = painted();
    if (p.doc == nullptr) {
        state.SkipWithError("the canvas could not be made");
        return;
    }
    Picture::canvas* c = p.doc;
    // The canvas still carries the previous benchmark's lighting, so both the switch and the
    // settings are reset here; otherwise the default run could inherit the four coloured lights.
    c->impasto_enabled = light != Light::none;
    *c->impasto = Picture::CEmap();
    if (light == Light::coloured) {
        c->impasto->num_illuminants = 4;
        // The lights differ in every varying term. For i = 3 the values are 34, 1.4, the triple
        // (-0.6, 0.5, 0.6) and the colour (1.0, 0.9, 0.4).
        for (int i = 0; i < 4; ++i)
            c->impasto->illuminants[i] = {0, int16_t(4 + 10 * i), 0.5f + 0.3f * float(i),
                                          {0.6f - 0.4f * float(i), 0.3f * float(i) - 0.4f, 0.6f},
                                          {1.0f, 0.3f + 0.2f * float(i), 1.0f - 0.2f * float(i)}};
        c->impasto->shine = 3000;
        c->impasto->picture = 3600;
        // Runs after the lights and surface values are filled in, and before the map is computed,
        // so that both steps work from the final settings.
        c->impasto->init_lightvec();
        if (!c->impasto->compute_map()) {
            state.SkipWithError("the lighting's map could not be made");
            return;
        }
    }
    Layers::LayersModel* model = Layers::installed_model();
    std::vector<unsigned int> out(kWidth);
    int row = 0;
    model->composite_start();
    for (auto _ : state) {
        if (!model->pb_get_composited(c, row, 0, kWidth, out.data())) {
            state.SkipWithError("a row could not be composited");
            return;
        }
        benchmark::DoNotOptimize(out.data());
        // Wraps from 2999 to 0, since the benchmark library picks the iteration count and it may
        // exceed the canvas height.
        row = row + 1 == kHeight ? 0 : row + 1;
    }
    // One iteration is one row, so the iteration count serves as the row count; the items below
    // count pixels, 4000 to a row.
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * kWidth);
}

void BM_ImpastoUnlitRows(benchmark::State& state) { Rows(state, Light::none); }
void BM_ImpastoDefaultLightingRows(benchmark::State& state) { Rows(state, Light::standard); }
void BM_ImpastoFourColouredLightsRows(benchmark::State& state) { Rows(state, Light::coloured); }
BENCHMARK(BM_ImpastoUnlitRows)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ImpastoDefaultLightingRows)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ImpastoFourColouredLightsRows)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The three on the same 100 rows in turn; the counters are the lit times over
// the unlit time.
void BM_ImpastoLitAgainstUnlit(benchmark::State& state) {
    PaintedCanvas& p = painted();
    if (p.doc == nullptr) {
        state.SkipWithError("the canvas could not be made");
        return;
    }
    Picture::canvas* c = p.doc;
    Layers::LayersModel* model = Layers::installed_model();
    std::vector<unsigned int> out(kWidth);
    // Prepared once ahead of the loop, so that each coloured turn only copies finished settings.
    Picture::CEmap coloured;
    coloured.num_illuminants = 4;
    for (int i = 0; i < 4; ++i)
        coloured.illuminants[i] = {0, int16_t(4 + 10 * i), 0.5f + 0.3f * float(i),
                                   {0.6f - 0.4f * float(i), 0.3f * float(i) - 0.4f, 0.6f}, {1.0f, 0.5f, 0.7f}};
    coloured.init_lightvec();
    (void)coloured.compute_map();
    double times[3] = {0, 0, 0};
    for (auto _ : state) {
        // Taking turns within each iteration spreads a change in machine speed over the three
        // sums, which separate runs would not do. Index 0 is unlit, 1 default, 2 coloured.
        for (int k = 0; k < 3; ++k) {
            c->impasto_enabled = k != 0;
            *c->impasto = k == 2 ? coloured : Picture::CEmap();
            model->composite_start();
            // The clock starts after the settings are copied and the composite is started, so the
            // sums hold row reading alone.
            const auto start = std::chrono::steady_clock::now();
            for (int row = 1000; row < 1100; ++row)
                if (!model->pb_get_composited(c, row, 0, kWidth, out.data())) {
                    state.SkipWithError("a row could not be composited");
                    return;
                }
            times[k] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize(out.data());
        }
    }
    // Each sum covers the same number of turns, so the iteration count cancels out: 0.2 s unlit
    // and 0.3 s default give 1.5.
    if (times[0] > 0) {
        state.counters["default_over_unlit"] = times[1] / times[0];
        state.counters["coloured_over_unlit"] = times[2] / times[0];
    }
}
BENCHMARK(BM_ImpastoLitAgainstUnlit)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace impasto_lighting_bench
