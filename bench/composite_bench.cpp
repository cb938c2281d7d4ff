// Speed of the scan-line compositing kernels (every composite method over a one-megapixel
// row set), the flat-colour kernel and the single-pixel linear and subtractive mixes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "utility/color_mix.h"
#include "utility/composite.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Passed to the kernels as a short, so the width must stay at or below 32767.
constexpr int kRowWidth = 1024;
constexpr int kRows = 1024; // 1 megapixel in all

// Indexed by method number, so the order must follow the composite method values; a new method
// needs its name at its own index.
const char* const kMethodNames[Utility::kCompositeMethodCount] = {
    "normal",   "replace_chroma", "reverse_out", "z_buffer",   "pseudocolor", "dissolve",
    "multiply", "screen",         "overlay",     "soft_light", "hard_light",  "darken",
    "lighten",  "difference",     "hue",         "saturation", "color",       "luminosity"};

// Deterministic pixel rows and a coverage row mixing empty, partial and full entries.
struct RowSet {
    // Declaration order matters: src takes its length from dst, which must be constructed first.
    std::vector<CPixel> dst, src, pristine;
    std::vector<int> mask;

    RowSet() : dst(size_t(kRowWidth) * kRows), src(dst.size()), mask(kRowWidth) {
        uint32_t x = 12345;
        for (size_t i = 0; i < dst.size(); ++i) {
            // Unsigned arithmetic wraps modulo 2^32, so each run gets the same pixels and timings
            // stay comparable.
            x = x * 1664525u + 1013904223u;
            dst[i] = x;
            x = x * 1664525u + 1013904223u;
            src[i] = x;
        }
        pristine = dst;
        // Of each eight entries one is 0, one is 0x10000 and six are partial: i = 2 gives 194, i =
        // 1023 gives 99231 & 0xFFFF = 33695. Full coverage is one above the 16-bit range, hence
        // int entries.
        for (int i = 0; i < kRowWidth; ++i)
            mask[i] = i % 8 == 0 ? 0 : i % 8 == 1 ? 0x10000 : (i * 97) & 0xFFFF;
    }
};

// Built on the first call and then shared, so callers fetch it before their timed loop to keep the
// construction out of the measure.
RowSet& rows() {
    static RowSet set;
    return set;
}

void BM_CompositeScan(benchmark::State& state) {
    const short method = short(state.range(0));
    const int opacity = int(state.range(1));
    RowSet& r = rows();
    // The kernel writes into dst, so each run starts from the pristine copy. Within a run, later
    // iterations composite over the earlier results, which keeps the copy out of the timing.
    r.dst = r.pristine;
    for (auto _ : state) {
        for (int row = 0; row < kRows; ++row) {
            size_t at = size_t(row) * kRowWidth;
            Utility::composite_scan(method, opacity, r.dst.data() + at, r.src.data() + at, r.mask.data(),
                           short(kRowWidth));
        }
        // Makes the compiler treat the written pixels as observed, so the stores can't be dropped.
        benchmark::ClobberMemory();
    }
    // Items are pixels, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * int64_t(kRowWidth) * kRows);
    state.SetLabel(kMethodNames[method]);
}
// 0xC000 is three quarters of the full opacity 0x10000.
BENCHMARK(BM_CompositeScan)
    ->ArgsProduct({benchmark::CreateDenseRange(0, Utility::kCompositeMethodCount - 1, 1), {0xC000}})
    ->Args({0, 0x10000}); // the normal method's full-opacity path

void BM_CompositeFlatColor(benchmark::State& state) {
    const short method = short(state.range(0));
    const int opacity = int(state.range(1));
    RowSet& r = rows();
    r.dst = r.pristine;
    const CPixel color = 0x00C08040u;
    for (auto _ : state) {
        for (int row = 0; row < kRows; ++row)
            Utility::composite_flat_color(method, opacity, r.dst.data() + size_t(row) * kRowWidth, color,
                                 r.mask.data(), short(kRowWidth));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kRowWidth) * kRows);
    state.SetLabel(kMethodNames[method]);
}
BENCHMARK(BM_CompositeFlatColor)
    ->Args({Utility::kCompositeNormal, 0x10000})
    ->Args({Utility::kCompositeNormal, 0xC000})
    ->Args({Utility::kCompositeMultiply, 0xC000});

void BM_MixColors(benchmark::State& state) {
    RowSet& r = rows();
    const size_t n = r.dst.size();
    for (auto _ : state) {
        uint32_t acc = 0;
        // The cast keeps the low 16 bits as the weight: i = 2 gives 81006 - 65536 = 15470. As
        // 40503 is odd, all 65536 weights occur before one repeats. The XOR makes every result
        // count.
        for (size_t i = 0; i < n; ++i)
            acc ^= Utility::mix_colors(r.dst[i], r.src[i], (unsigned short)(i * 40503u));
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(BM_MixColors);

void BM_Colormix1(benchmark::State& state) {
    // Loading happens before the loop, so it isn't timed; on failure the benchmark is skipped
    // without a mix.
    if (!Utility::load_colormix_tables()) {
        state.SkipWithError("subtractive tables missing");
        return;
    }
    RowSet& r = rows();
    const size_t n = r.dst.size();
    for (auto _ : state) {
        uint32_t acc = 0;
        // Weights follow the same sequence as in BM_MixColors, so the two rates can be set side by
        // side.
        for (size_t i = 0; i < n; ++i)
            acc ^= Utility::colormix1(r.dst[i], r.src[i], (unsigned short)(i * 40503u));
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(BM_Colormix1);

} // namespace
