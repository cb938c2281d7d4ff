// Speed of the raster store's layer composite methods: each method's span procedure, chosen by
// the composite set-up, laying a 2048 x 2048 layer onto a canvas row by row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "rip/combine_methods.h"
#include "rip/combine_setup.h"
#include "rip/rip_color_helpers.h"
#include "utility/umbral_mix_tables.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace {

constexpr int kLayerSide = 2048;

// A layer of every kind of pixel (opaque, transparent and partly covered) over an opaque
// canvas; the canvas is restored before each pass.
struct LayerAndCanvas {
    std::vector<unsigned int> layer, canvas, pristine;

    LayerAndCanvas() : layer(size_t(kLayerSide) * kLayerSide), canvas(layer.size()) {
        uint32_t x = 12345;
        for (size_t i = 0; i < layer.size(); ++i) {
            x = x * 1664525u + 1013904223u;
            uint32_t top = (i / 61) % 4 == 0 ? 0xFF : (i / 61) % 4 == 1 ? 0x00 : x >> 24;
            layer[i] = (top << 24) | (x & 0x00FFFFFFu);
            x = x * 1664525u + 1013904223u;
            canvas[i] = x & 0x00FFFFFFu;
        }
        pristine = canvas;
        RIP::RIPFloatCombine::InitializeFloatCombine();
        RIP::HostInfoStorage::absorption_table = Umbral::getAbsorptionTable();
        RIP::HostInfoStorage::density_table = Umbral::getDensityTable();
    }
};

LayerAndCanvas& data() {
    static LayerAndCanvas d;
    return d;
}

// range(0): method number; range(1): opacity; range(2): 1 for the floating-point variant
// (source mask with destinationAlpha), 0 for the source-mask variant mask_flat.
void BM_LayerCombine(benchmark::State& state) {
    const short method = short(state.range(0));
    const unsigned short opacity = (unsigned short)(state.range(1));
    const bool alpha = state.range(2) != 0;
    LayerAndCanvas& d = data();
    RIP::RIPFloatCombine::float_combine_setup(opacity, false, method, true, false, false, false, alpha,
                                         false);
    RIP::RIPCombineProc proc = RIP::RIPFloatCombine::GetFloatCombineProc();
    for (auto _ : state) {
        state.PauseTiming();
        d.canvas = d.pristine;
        state.ResumeTiming();
        for (int row = 0; row < kLayerSide; ++row) {
            size_t at = size_t(row) * kLayerSide;
            RIP::RIPFloatCombine::SetCombineCoordinates(0, row);
            proc(d.canvas.data() + at, d.layer.data() + at, short(kLayerSide));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kLayerSide) * kLayerSide);
    RIP::CombineFamily family;
    RIP::CombineVariant variant;
    if (CombineProcedureName(proc, family, variant))
        state.SetLabel(std::string(Umbral::MergeModes::LayerCombineText(method)) + " " +
                       CombineFamilyName(family) + "_" + CombineVariantName(variant));
}

void LayerCombineArgs(benchmark::internal::Benchmark* b) {
    for (short method = 0; method <= Umbral::MergeModes::kLastLayerCombine; ++method) {
        // One number of each pair that shares its procedures (0 and 8, 4 and 11).
        if (!Umbral::MergeModes::IsLayerCombine(method) || method == 8 || method == 11) continue;
        b->Args({method, 0xC000, 0});
        b->Args({method, 0xC000, 1});
    }
    b->Args({0, 0xFFFF, 0}); // normal at full opacity: the `max` procedures
}

BENCHMARK(BM_LayerCombine)->Apply(LayerCombineArgs)->Unit(benchmark::kMillisecond);

} // namespace
