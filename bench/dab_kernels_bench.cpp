// Speed of the span kernels: every kernel in its scalar form and, where it
// has them, its SSE and AVX2 forms, painting a set of spans that together
// hold one megapixel, with spans of 8, 64 and 240 pixels (a small dab, a
// medium one, a whole tile row), in draw mode 1 over opaque pixels (plain)
// and over partly clear layer pixels (layer). The marker paints the pixel
// rows as its cells over the clone source as the picture beneath. Reported in pixels per
// second; the forms of one kernel, length and target are registered next to
// each other so their speed-ups read off side by side. The wet kernels get a
// second row of water cells (1.0) and the depth kernels a row of depths.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/store_procs.h"
#include "brush/kernels/span_procs.h"
#include "support/current_brush.h"
#include "utility/simd_level.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace simd = Zantiq::Orvella::Utility::simd;

namespace {

constexpr int kKernelBenchPixels = 1 << 20;

// One megapixel of rows cut into spans of `length`: dab coverage with soft
// edges and empty stretches, paper grain, clone source and the pixels to
// paint (restored before every pass).
struct span_set {
    explicit span_set(int length, bool layer) : length(length) {
        std::mt19937 random(7);
        pristine.resize(kKernelBenchPixels);
        dst.resize(kKernelBenchPixels);
        mask.resize(kKernelBenchPixels);
        grain.resize(kKernelBenchPixels);
        clone.resize(kKernelBenchPixels);
        wet_pristine.resize(kKernelBenchPixels);
        wet.resize(kKernelBenchPixels);
        depth_pristine.resize(kKernelBenchPixels);
        depth.resize(kKernelBenchPixels);
        for (int i = 0; i < kKernelBenchPixels; ++i) {
            const int x = i % length;
            // A dab profile across the span: full in the middle, fading to
            // nothing at both ends.
            const int edge = std::min(x, length - 1 - x);
            mask[i] = uint8_t(std::min(255, edge * 64 + int(random() % 16)));
            grain[i] = uint8_t(random());
            clone[i] = uint32_t(random());
            const uint32_t top = layer ? uint32_t(random() % 256) : 0x80u;
            pristine[i] = top << 24 | (random() & 0xFFFFFF);
            wet_pristine[i] = 0x3F800000u; // 1.0f
            depth_pristine[i] = random() & 0xFFFF;
        }
        state.cur_color = 0x00C04020;
        state.opacity = 0xCCCC;
        state.opacity_16447 = uint16_t((int64_t(state.opacity) * 16447 + 0x8000) >> 16);
        state.opacity_516 = uint16_t((int64_t(state.opacity) * 516 + 0x8000) >> 16);
        state.opacity_258 = uint16_t((int64_t(state.opacity) * 258 + 0x8000) >> 16);
        state.opacity_257 = uint16_t((int64_t(state.opacity) * 257 + 0x8000) >> 16);
        state.opacity_u16 = uint16_t(state.opacity);
        state.grain = 0xA000;
        state.grain_u16 = 0xA000;
        state.grain_257 = uint16_t((int64_t(state.grain) * 257 + 0x8000) >> 16);
        state.transparent_target = layer ? 1 : 0;
        Brush::install_colormix_tables(state);
        // The colourising kernels' ramp from the second colour to the paint.
        for (int i = 0; i < 256; ++i) ramp[size_t(i)] = uint32_t(i) << 16 | uint32_t(255 - i) << 8 | 0x40;
        state.mask_table = ramp.data();
    }

    void paint(Brush::vector_proc proc) {
        Brush::VectorBrushMessage m(Brush::current_span_target());
        m.flags = 1 | Brush::kSpanGrain | Brush::kSpanClone;
        m.count = length;
        const Brush::wet_media_factors media = Brush::wet_media_of(active_brush().bdef);
        m.wet_media = &media;
        for (int at = 0; at + length <= kKernelBenchPixels; at += length) {
            m.dst = dst.data() + at;
            m.mask = mask.data() + at;
            m.grain = grain.data() + at;
            m.clone_src = clone.data() + at;
            m.wet = wet.data() + at;
            m.depth = depth.data() + at;
            m.sel = dst.data() + at;
            proc(&m, &state);
        }
    }

    int length;
    Brush::brush_state_record state;
    std::vector<uint32_t> pristine, dst, clone, wet_pristine, wet, depth_pristine, depth;
    std::vector<uint32_t> ramp = std::vector<uint32_t>(256);
    std::vector<uint8_t> mask, grain;
};

void run_kernel(benchmark::State& bench, Brush::vector_proc proc, int length, bool layer,
                simd::Level needs) {
    // Asked here, not at registration: registration runs among the static
    // initialisers, possibly before the processor detection's own.
    if (simd::detected_level() < needs) {
        bench.SkipWithError("this processor lacks the form's instruction set");
        return;
    }
    span_set spans(length, layer);
    for (auto _ : bench) {
        bench.PauseTiming();
        std::memcpy(spans.dst.data(), spans.pristine.data(), spans.dst.size() * sizeof(uint32_t));
        std::memcpy(spans.wet.data(), spans.wet_pristine.data(), spans.wet.size() * sizeof(uint32_t));
        std::memcpy(spans.depth.data(), spans.depth_pristine.data(), spans.depth.size() * sizeof(uint32_t));
        bench.ResumeTiming();
        spans.paint(proc);
        benchmark::DoNotOptimize(spans.dst.data());
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(int64_t(bench.iterations()) * kKernelBenchPixels);
}

const int kRegistered = [] {
    for (const Brush::span_proc_forms& forms : Brush::span_proc_list()) {
        for (bool layer : {false, true}) {
            for (int length : {8, 64, 240}) {
                const std::string base = "BM_DabKernel/" + std::string(forms.name) + "/" +
                                         (layer ? "layer" : "plain") + "/" + std::to_string(length) + "/";
                const struct {
                    const char* form;
                    Brush::vector_proc proc;
                    simd::Level needs;
                } entries[] = {{"scalar", forms.scalar, simd::Level::scalar},
                               {"SSE", forms.sse, simd::Level::sse2},
                               {"AVX2", forms.avx2, simd::Level::avx2}};
                for (const auto& e : entries) {
                    if (e.proc == nullptr) continue;
                    benchmark::RegisterBenchmark((base + e.form).c_str(), run_kernel, e.proc, length, layer, e.needs)
                        ->Unit(benchmark::kMillisecond);
                }
            }
        }
    }
    return 0;
}();

// The depth well's smear under a dab of `size` x `size` words moving by
// (2, 3), plain and AVX2, in well words per second.
void run_smoothing(benchmark::State& bench, void (*smooth)(const Brush::depth_smear_args&),
                   int size, simd::Level needs) {
    if (simd::detected_level() < needs) {
        bench.SkipWithError("this processor lacks the form's instruction set");
        return;
    }
    std::mt19937 random(11);
    std::vector<uint32_t> pristine(size_t(size) * size), well(pristine.size()), scratch(pristine.size());
    for (uint32_t& w : pristine) w = random() & 0xFFFF;
    Brush::depth_smear_args smear;
    smear.org = well.data();
    smear.stride = size;
    smear.rows = size;
    smear.cols = size;
    smear.dv = 2;
    smear.dh = 3;
    smear.averages = scratch.data();
    smear.smoothing = 0.5f;
    for (auto _ : bench) {
        bench.PauseTiming();
        well = pristine;
        bench.ResumeTiming();
        smooth(smear);
        benchmark::DoNotOptimize(well.data());
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(int64_t(bench.iterations()) * size * size);
}

const int kSmoothingRegistered = [] {
    for (int size : {16, 64}) {
        const std::string base = "BM_DepthWellSmoothing/" + std::to_string(size) + "/";
        benchmark::RegisterBenchmark((base + "scalar").c_str(), run_smoothing, Brush::process_depth_well_smoothing, size,
                                     simd::Level::scalar);
        benchmark::RegisterBenchmark((base + "AVX2").c_str(), run_smoothing, Brush::process_depth_well_smoothing_AVX2, size,
                                     simd::Level::avx2);
    }
    return 0;
}();

} // namespace
