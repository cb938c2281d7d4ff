// What every span kernel keeps, in every form: spans with a count below 1 or
// a draw mode outside 1 to 3 are left alone (and take no dither token),
// pixels without coverage are never written; the kernels are found by name
// and the form installed follows the processor; the colour-mix tables.
#include "span_kernel_fixture.h"
#include "brush/kernels/span_pixel.h"
#include "utility/umbral_mix_tables.h"

namespace simd = Zantiq::Orvella::Utility::simd;

namespace span_contract_test {

using span_kernel_testing::SpanKernelTest;

using SpanContract = SpanKernelTest;

// Every form of every kernel that this processor can run.
std::vector<std::pair<std::string, vector_proc>> runnable_forms() {
    std::vector<std::pair<std::string, vector_proc>> out;
    const bool avx2 = simd::detected_level() >= simd::Level::avx2;
    for (const span_proc_forms& f : span_proc_list()) {
        out.emplace_back(std::string(f.name), f.scalar);
        if (f.sse) out.emplace_back(std::string(f.name) + "_SSE", f.sse);
        if (f.avx2 && avx2) out.emplace_back(std::string(f.name) + "_AVX2", f.avx2);
    }
    return out;
}

void fill_span(std::vector<uint32_t>& dst, std::vector<uint8_t>& mask, std::vector<uint8_t>& grain,
               std::vector<uint32_t>& clone, std::vector<uint32_t>& sel) {
    for (size_t i = 0; i < dst.size(); ++i) {
        dst[i] = 0x64A0B0C0u + uint32_t(i) * 0x01010101u;
        mask[i] = uint8_t(255 - i);
        grain[i] = uint8_t(i * 13);
        clone[i] = 0x10204060u + uint32_t(i);
        sel[i] = 0x80000000u;
    }
}

TEST_F(SpanContract, CountsBelowOneAndUnknownDrawModesDoNothing) {
    const struct {
        int mode;
        int count;
    } cases[] = {{1, 0}, {1, -1}, {2, -17}, {3, INT32_MIN}, {0, 16}, {4, 16}, {15, 16}};
    for (const auto& [name, proc] : runnable_forms()) {
        for (int transparent : {0, 1}) {
            for (const auto& k : cases) {
                SCOPED_TRACE(name + " mode " + std::to_string(k.mode) + " count " + std::to_string(k.count));
                size_rows(16);
                fill_span(dst, mask, grain, clone, sel);
                state().transparent_target = uint8_t(transparent);
                const std::vector<uint32_t> before = dst;
                set_cursor(7);
                run(proc, k.mode, k.count);
                EXPECT_EQ(dst, before);
                EXPECT_EQ(cursor(), 7);
            }
        }
    }
}

// Each kernel takes the picture it paints (the canvas or another) from its
// span, as the store took it before the workers started: pictures the main
// thread switches afterwards do not reach the span.
TEST_F(SpanContract, KernelsTakeTheCanvasOrLayerChoiceFromTheirSpan) {
    // A flat noise table, so that both runs of a span draw the same noise.
    std::vector<float> flat_noise(kNoiseEntries + kNoisePadding, 0.25f);
    state().noise = flat_noise.data();
    int kernels_that_tell = 0;
    for (const auto& [name, proc] : runnable_forms()) {
        for (int mode = 2; mode <= 3; ++mode) {
            std::vector<uint32_t> painted[2];
            for (int on_canvas : {1, 0}) {
                SCOPED_TRACE(name + " mode " + std::to_string(mode) + (on_canvas ? " canvas" : " layer"));
                const span_target target = on_canvas ? span_target::canvas : span_target::other;
                // What the span paints while the engine's pictures agree.
                size_rows(16);
                fill_span(dst, mask, grain, clone, sel);
                paint_canvas(on_canvas != 0);
                ASSERT_EQ(current_span_target(), target);
                set_cursor(5);
                run(proc, mode, 16);
                painted[on_canvas] = dst;
                // The same span after the main thread switched pictures.
                size_rows(16);
                fill_span(dst, mask, grain, clone, sel);
                paint_canvas(on_canvas == 0);
                set_cursor(5);
                run_as(target, proc, mode, 16);
                EXPECT_EQ(dst, painted[on_canvas]);
            }
            if (painted[0] != painted[1]) ++kernels_that_tell;
        }
    }
    EXPECT_GT(kernels_that_tell, 10);
}

TEST_F(SpanContract, PixelsWithoutCoverageAreNeverWritten) {
    for (const auto& [name, proc] : runnable_forms()) {
        for (int mode = 1; mode <= 3; ++mode) {
            for (int target = 0; target < 3; ++target) { // canvas, plain, layer
                SCOPED_TRACE(name + " mode " + std::to_string(mode) + " target " + std::to_string(target));
                size_rows(19);
                fill_span(dst, mask, grain, clone, sel);
                paint_canvas(target == 0);
                state().transparent_target = uint8_t(target == 2);
                state().clone_flags = uint8_t(mode - 1); // none, obey, copy
                // Covered and uncovered pixels mixed, and a whole group of 8
                // without coverage.
                for (size_t i = 0; i < mask.size(); ++i)
                    if (i % 3 == 1 || (i >= 8 && i < 16)) mask[i] = 0;
                const std::vector<uint32_t> before = dst;
                run(proc, mode, int(dst.size()));
                for (size_t i = 0; i < dst.size(); ++i) {
                    if (mask[i] == 0) {
                        EXPECT_EQ(dst[i], before[i]) << "pixel " << i;
                    }
                }
            }
        }
    }
}

TEST(SpanProcList, NamesFormsAndTheFormForEachLevel) {
    const span_proc_forms* pen = find_span_proc_forms("pen_opacity");
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->scalar, &pen_opacity);
    EXPECT_EQ(span_proc_form(*pen, simd::Level::scalar), &pen_opacity);
    EXPECT_EQ(span_proc_form(*pen, simd::Level::sse2), &pen_opacity_SSE);
    EXPECT_EQ(span_proc_form(*pen, simd::Level::avx2), &pen_opacity_AVX2);
    // A kernel without vector forms keeps its scalar form at every level.
    const span_proc_forms* flat = find_span_proc_forms("flat_overwrite");
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(span_proc_form(*flat, simd::Level::avx2), &flat_overwrite);
    EXPECT_EQ(find_span_proc_forms("no_such_kernel"), nullptr);
    // Names are unique.
    for (const span_proc_forms& f : span_proc_list()) EXPECT_EQ(find_span_proc_forms(f.name), &f);
}

TEST(SpanProcList, TheProcessorsFormIsInstalled) {
    const simd::Level before = simd::active_level();
    simd::set_active_level(simd::Level::scalar);
    EXPECT_EQ(span_proc_for_processor(&grain_clone_opacity), &grain_clone_opacity);
    simd::set_active_level(simd::Level::sse2);
    EXPECT_EQ(span_proc_for_processor(&grain_clone_opacity), &grain_clone_opacity_SSE);
    simd::set_active_level(simd::Level::avx2);
    EXPECT_EQ(span_proc_for_processor(&grain_clone_opacity),
              simd::detected_level() >= simd::Level::avx2 ? &grain_clone_opacity_AVX2 : &grain_clone_opacity_SSE);
    // Procedures that are not span kernels come back unchanged.
    vector_proc other = [](VectorBrushMessage*, brush_state_record*) {};
    EXPECT_EQ(span_proc_for_processor(other), other);
    simd::set_active_level(before);
}

TEST(ColormixTables, InstalledFromTheCoreLibraryAndLongEnough) {
    brush_state_record s;
    ASSERT_TRUE(install_colormix_tables(s));
    EXPECT_EQ(s.atab, Umbral::getAbsorptionTable());
    EXPECT_EQ(s.dtab, Umbral::getDensityTable());
    // The largest index a kernel forms: a paint density at full amount
    // ((D * 65535) >> 16) over the darkest channel, or the threshold forms'
    // full density over it.
    const short largest = *std::max_element(s.atab, s.atab + Umbral::kAbsorptionEntries);
    EXPECT_LT(size_t(largest) * 2, Umbral::getDensityTableSize());
    // White adds no density, and a channel goes through both tables
    // unchanged.
    EXPECT_EQ(s.atab[255], 0);
    for (int x = 0; x < 256; ++x) EXPECT_EQ(s.dtab[s.atab[x]], x) << x;
}

TEST(ColormixTables, MissingTableRefused) {
    short absorption[256] = {};
    unsigned char density[16] = {};
    const struct {
        short* a;
        unsigned char* d;
    } cases[] = {{nullptr, density}, {absorption, nullptr}, {nullptr, nullptr}};
    for (const auto& k : cases) {
        Umbral::overrideMixTables(k.a, k.d);
        brush_state_record s;
        EXPECT_FALSE(install_colormix_tables(s));
        EXPECT_EQ(s.atab, nullptr);
        EXPECT_EQ(s.dtab, nullptr);
    }
    Umbral::clearMixTableOverride();
}

} // namespace span_contract_test

namespace span_contract_test {

// Opening a layer pixel: nothing for coverage 0; an opaque pixel keeps its
// colours and stays opaque; otherwise colours over white and the clear part
// shrunk by the coverage (a clear pixel at full coverage becomes opaque).
TEST(LayerPixels, LoadAndDecode) {
    const struct {
        uint32_t pixel;
        int coverage;
        bool loaded;
        int t, r, g, b;
    } cases[] = {
        {0x64A0B0C0u, 0, false, -1, -1, -1, -1},
        {0x00102030u, 200, true, 0, 0x10, 0x20, 0x30},
        {0xFF102030u, 255, true, 0, 255, 255, 255},
        {0xFF102030u, 100, true, 155, 255, 255, 255},
        // t = 100: over white 255 - ((255 - x) * 155 * 257 + 0x8000) >> 16,
        // clear part (255 - 50) - ((155 * 205 * 257 + 0x8000) >> 16).
        {0x64A0B0C0u, 50, true, 80, 197, 207, 217},
    };
    for (const auto& k : cases) {
        int t = -1, r = -1, g = -1, b = -1;
        EXPECT_EQ(Zantiq::Orvella::Brush::span_kernels::trans_mask_load(k.pixel, k.coverage,
                                                                              t, r, g, b),
                  k.loaded)
            << std::hex << k.pixel;
        EXPECT_EQ(t, k.t);
        EXPECT_EQ(r, k.r);
        EXPECT_EQ(g, k.g);
        EXPECT_EQ(b, k.b);
    }
    int t, r, g, b;
    EXPECT_EQ(Zantiq::Orvella::Brush::span_kernels::trans_mask_decode(0x00102030u, t, r, g, b), 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, 0x10);
    EXPECT_EQ(Zantiq::Orvella::Brush::span_kernels::trans_mask_decode(0x64A0B0C0u, t, r, g, b), 1);
    EXPECT_EQ(t, 100);
    EXPECT_EQ(r, 197);
    EXPECT_EQ(g, 207);
    EXPECT_EQ(b, 217);
}

TEST(AlphaBlendNoise, ValuesInsideTheOpenHalfRangeThenZeros) {
    float lowest = 1.0f, highest = -1.0f;
    for (int i = 0; i < kNoiseEntries; ++i) {
        ASSERT_GT(engine_noise().values[i], -0.5f) << i;
        ASSERT_LT(engine_noise().values[i], 0.5f) << i;
        lowest = std::min(lowest, engine_noise().values[i]);
        highest = std::max(highest, engine_noise().values[i]);
    }
    // Spread over the range, not a constant.
    EXPECT_LT(lowest, -0.49f);
    EXPECT_GT(highest, 0.49f);
    for (int i = kNoiseEntries; i < kNoiseEntries + kNoisePadding; ++i)
        EXPECT_EQ(engine_noise().values[i], 0.0f) << i;
}

} // namespace span_contract_test
