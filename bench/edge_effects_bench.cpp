// The edge layers' engine on one core: burn, tear and bevel rendered over a
// 4000 x 3000 layer whose content is a rounded block inset by a tenth, in
// processor ms per megapixel, and a dialog's re-render of a 1000 x 800 tear
// layer in ms. The bevel's distances are computed within its width of every
// contour vertex, so its time grows with the square of the width: it is
// measured at the default width (a quarter of the layer) on 1000 x 800 and
// at a fiftieth of the layer on 4000 x 3000.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "plugins/builtin/edge_render.h"
#include "plugins/builtin/edge_settings.h"
#include "thread_clock.h"

namespace edge_effects_bench {

namespace Edges = Zantiq::Orvella::Plugins::Builtin::Edges;

struct Layer {
    Edges::EdgeRecord record;
    Edges::EdgeParams p;
    std::vector<uint32_t> source, pixels;
    std::vector<uint8_t> vertices, texture;
    std::vector<float> heights, edger, z, smooth;
    Edges::EdgePlanes planes;

    Layer(int64_t kind, int rows, int cols, int32_t margin) {
        record.effectKind = kind;
        record.rows = int16_t(rows);
        record.cols = int16_t(cols);
        record.size = int16_t(std::max(rows, cols));
        Edges::set_builtin_defaults(record);
        if (margin > 0) record.margin = margin;
        Edges::prepare_params(record, p);
        source.assign(size_t(p.pRows) * size_t(p.pCols), 0xFFFFFFFFu);
        const int inset = rows / 10;
        for (int y = inset; y < p.pRows - inset; ++y)
            for (int x = inset; x < p.pCols - inset; ++x) source[size_t(y) * size_t(p.pCols) + size_t(x)] = 0x00A08060u;
        pixels = source;
        vertices.assign(size_t(p.vRows) * size_t(p.vCols), 0);
        texture.assign(source.size(), 0x80);
        heights.assign(source.size(), 0);
        edger.assign(size_t(p.edgerSpan) * size_t(p.edgerSpan), 0);
        z.assign(vertices.size(), 0);
        smooth.assign(size_t(std::max(p.vRows, p.vCols)), 0);
        planes = Edges::EdgePlanes{p.pRows, p.pCols, p.vRows, p.vCols, pixels.data(), vertices.data(),
                                   heights.data(), edger.data(), z.data(), smooth.data(),
                                   record.usePaperTexture ? texture.data() : nullptr, nullptr, 0, 0};
    }
    void render() {
        std::copy(source.begin(), source.end(), pixels.begin());
        Edges::render_edges(record, p, planes, Edges::record_seed(record));
    }
};

void Run(benchmark::State& state, int64_t kind, int rows, int cols, int32_t margin, bool per_megapixel) {
    Layer layer(kind, rows, cols, margin);
    double seconds = 0;
    for (auto _ : state) {
        const double start = thread_clock::ThreadSeconds();
        layer.render();
        benchmark::DoNotOptimize(layer.pixels.data());
        const double spent = thread_clock::ThreadSeconds() - start;
        seconds += spent;
        state.SetIterationTime(spent);
    }
    const double ms = 1000.0 * seconds / double(state.iterations());
    if (per_megapixel) state.counters["ms_per_MP"] = ms / (double(rows) * double(cols) / 1e6);
    else state.counters["ms"] = ms;
}

void BM_Burn4000x3000(benchmark::State& s) { Run(s, Edges::kBurn, 3000, 4000, 0, true); }
void BM_Tear4000x3000(benchmark::State& s) { Run(s, Edges::kTear, 3000, 4000, 0, true); }
void BM_BevelFiftieth4000x3000(benchmark::State& s) { Run(s, Edges::kBevel, 3000, 4000, Edges::kFixedOne / 50, true); }
void BM_BevelDefault1000x800(benchmark::State& s) { Run(s, Edges::kBevel, 800, 1000, 0, true); }
void BM_TearDialogRerender1000x800(benchmark::State& s) { Run(s, Edges::kTear, 800, 1000, 0, false); }

BENCHMARK(BM_Burn4000x3000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Tear4000x3000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BevelFiftieth4000x3000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BevelDefault1000x800)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TearDialogRerender1000x800)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace edge_effects_bench
