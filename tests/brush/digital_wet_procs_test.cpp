// The digital wet layer's kernels: which cells take paint, the wetness
// byte's rule, the colour moved, thinned or added through the colour-mix
// tables, and the AVX2 form against the scalar form on seeded random spans.
#include <random>
#include <string>

#include "brush/engine/brush_engine.h"
#include "span_kernel_fixture.h"
#include "support/current_brush.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace simd = Zantiq::Orvella::Utility::simd;

namespace digital_wet_procs_test {

using span_kernel_testing::SpanKernelTest;

class DigitalWetProcs : public SpanKernelTest {
protected:
    void SetUp() override {
        SpanKernelTest::SetUp();
        size_rows(4);
        under.assign(4, 0);
        state().no_post_diffuse = 0;
    }
    void run_cells(Brush::vector_proc proc, int mode, int count, int at = 0) {
        Brush::VectorBrushMessage m(Brush::current_span_target());
        m.flags = uint16_t(mode | Brush::kSpanWet | Brush::kSpanGrain);
        m.count = count;
        m.dst = dst.data() + at;
        m.wet = under.data() + at;
        m.mask = mask.data() + at;
        m.grain = grain.data() + at;
        m.sel = sel.data() + at;
        proc(&m, &state());
    }
    uint32_t mix(uint32_t density, uint32_t y) const { return state_tab_d()[density + uint32_t(state_tab_a()[y])]; }
    const short* state_tab_a() const { return active_brush().BSR.atab; }
    const uint8_t* state_tab_d() const { return active_brush().BSR.dtab; }

    std::vector<uint32_t> under; // the picture's own pixels
};

// The wetness byte of a painted cell: an empty cell takes the dab byte; odd
// wetness keeps the smaller odd dab byte, even wetness the larger even one
// or any odd one; then bit 1 is taken from no_post_diffuse.
TEST_F(DigitalWetProcs, WetnessByteRule) {
    const struct {
        uint32_t wetness; // 0: an empty cell
        uint8_t dab;
        uint32_t chosen; // before bit 1 is set
    } cases[] = {
        {6, 9, 9}, {6, 4, 6}, {6, 8, 8}, {7, 5, 5}, {7, 8, 7}, {7, 9, 7}, {255, 254, 255}, {2, 1, 1}, {0, 9, 9},
        {0, 0x40, 0x40},
    };
    set_grain(0);
    set_brush_state_opacity(Brush::ActiveBrushOwner::get().brush(), 0);
    state().cur_color = 0xFFFFFF;
    for (Brush::vector_proc proc :
         {Brush::grain_digital_wet_subtractive, Brush::digital_wet_diffuse_subtractive}) {
        for (const auto& c : cases) {
            for (uint8_t no_post : {0, 2}) {
                SCOPED_TRACE(std::to_string(c.wetness) + " under " + std::to_string(c.dab) + " no_post " +
                             std::to_string(no_post));
                state().no_post_diffuse = no_post;
                dst[0] = c.wetness == 0 ? 0u : c.wetness << 24 | 0x808080;
                mask[0] = c.dab;
                run_cells(proc, 1, 1);
                EXPECT_EQ(dst[0] >> 24, (c.chosen & ~2u) | no_post);
                // An empty cell mixes from white: white paint leaves it white.
                if (c.wetness == 0) {
                    EXPECT_EQ(dst[0] & 0xFFFFFF, 0xFFFFFFu);
                }
            }
        }
    }
}

// On a layer whose transparency is kept, a dry cell over a fully clear pixel
// takes no paint; the same over top byte 254, a wet cell, the canvas or a
// layer with transparent_target set does.
TEST_F(DigitalWetProcs, TransparencyDecidesWhichCellsTakePaint) {
    const struct {
        bool canvas;
        uint8_t transparent_target;
        uint32_t cell, under;
        bool painted;
    } cases[] = {
        {false, 0, 0, 0xFF000000u, false},
        {false, 0, 0x00FFFFFFu, 0xFF000000u, false},
        {false, 0, 0, 0xFE000000u, true},
        {false, 0, 0x01FFFFFFu, 0xFF000000u, true},
        {false, 1, 0, 0xFF000000u, true},
        {true, 0, 0, 0xFF000000u, true},
    };
    state().cur_color = 0; // black
    for (Brush::vector_proc proc :
         {Brush::grain_digital_wet_subtractive, Brush::digital_wet_diffuse_subtractive}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.cell);
            paint_canvas(c.canvas);
            state().transparent_target = c.transparent_target;
            dst[0] = c.cell;
            under[0] = c.under;
            mask[0] = 255;
            run_cells(proc, 1, 1);
            if (c.painted)
                EXPECT_NE(dst[0], c.cell);
            else
                EXPECT_EQ(dst[0], c.cell);
        }
    }
}

// The colour at known factors: grain strength 0 gives the contrast
// Q = 383 (the moved density times about 1.5) and F = 383, a = 382.
TEST_F(DigitalWetProcs, ColourFollowsTheDensities) {
    set_grain(0);
    set_brush_state_opacity(Brush::ActiveBrushOwner::get().brush(), 0x10000);
    state().cur_color = 0x00804020;
    const short* atab = state_tab_a();
    const uint8_t* dtab = state_tab_d();
    dst[0] = 0x01C0A0E0u;
    mask[0] = 255;
    run_cells(Brush::grain_digital_wet_subtractive, 1, 1);
    const uint32_t paint[3] = {0x20, 0x40, 0x80};
    const uint32_t was[3] = {0xE0, 0xA0, 0xC0};
    uint32_t want = 1u << 24;
    for (int ch = 0; ch < 3; ++ch) {
        const int32_t z = atab[was[ch]];
        const int32_t moved = z + ((32767 * (atab[paint[ch]] - z) + 0x4000) >> 15);
        want |= uint32_t(dtab[(moved * 383) >> 8]) << (8 * ch);
    }
    EXPECT_EQ(dst[0], want);

    dst[0] = 0x01C0A0E0u;
    run_cells(Brush::digital_wet_diffuse_subtractive, 1, 1);
    want = 1u << 24;
    for (int ch = 0; ch < 3; ++ch) want |= mix((uint32_t(atab[paint[ch]]) * 382) >> 8, was[ch]) << (8 * ch);
    EXPECT_EQ(dst[0], want);

    // Draw mode 2 at half selection: the contrast halves, the colour lightens.
    dst[0] = 0x01000000u | 0x404040;
    sel[0] = 0x80000000u;
    state().cur_color = 0x404040;
    run_cells(Brush::grain_digital_wet_subtractive, 2, 1);
    const uint32_t light = dtab[(atab[0x40] * ((128 * 383) >> 8)) >> 8];
    EXPECT_EQ(dst[0], 0x01000000u | light << 16 | light << 8 | light);
    EXPECT_GT(light, 0x40u);
}

// Thinning: keep = 65535 - u; at opacity 0 every non-empty cell is rewritten
// through the tables and its bit 1 refreshed; empty cells stay; the
// selection does not skip.
TEST_F(DigitalWetProcs, RemoveDensity) {
    const short* atab = state_tab_a();
    const uint8_t* dtab = state_tab_d();
    state().no_post_diffuse = 2;
    const struct {
        int mode;
        uint32_t opacity;
        uint8_t k;
        uint32_t keep;
    } cases[] = {
        {1, 0, 0, 65535},
        {1, 0xFFFF, 0, 1},
        {2, 0xFFFF, 0, 65535},
        {2, 0xFFFF, 255, 512},
        {3, 0xFFFF, 255, 65535},
        {3, 0x8000, 0, 65535 - ((255u * (0x8000u * 255u)) >> 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.k);
        state().opacity_u16 = uint16_t(c.opacity);
        dst = {0x05102030u, 0, 0x01FFFFFFu, 0x05102030u};
        mask = {255, 255, 255, 0};
        sel = {uint32_t(c.k) << 24, 0, uint32_t(c.k) << 24, 0};
        run_cells(Brush::digital_wet_remove_density, c.mode, 4);
        uint32_t want = 0x07u << 24;
        for (int ch = 0; ch < 3; ++ch)
            want |= uint32_t(dtab[(uint32_t(atab[0x05102030u >> (8 * ch) & 255]) * c.keep + 0x8000) >> 16])
                    << (8 * ch);
        EXPECT_EQ(dst[0], want);
        EXPECT_EQ(dst[1], 0u);
        EXPECT_EQ(dst[3], 0x05102030u);
    }
}

// No count, a draw mode outside 1 to 3, zero coverage and cells outside the
// selection change nothing.
TEST_F(DigitalWetProcs, SpansThatPaintNothing) {
    state().cur_color = 0;
    for (Brush::vector_proc proc :
         {Brush::grain_digital_wet_subtractive, Brush::grain_digital_wet_subtractive_AVX2,
          Brush::digital_wet_remove_density, Brush::digital_wet_diffuse_subtractive}) {
        for (const auto& [mode, count] : {std::pair{0, 4}, {4, 4}, {15, 4}, {1, 0}, {1, -1}}) {
            dst = {0x01808080u, 0, 0x03FFFFFFu, 0x01808080u};
            mask = {255, 255, 255, 255};
            const auto before = dst;
            run_cells(proc, mode, count);
            EXPECT_EQ(dst, before);
        }
        dst = {0x01808080u, 0x01808080u, 0x03FFFFFFu, 0x01808080u};
        mask = {0, 0, 0, 0};
        auto before = dst;
        run_cells(proc, 1, 4);
        EXPECT_EQ(dst, before);
        if (proc == Brush::digital_wet_remove_density) continue;
        mask = {255, 255, 255, 255};
        sel = {0, 0, 0xFF000000u, 0xFF000000u};
        run_cells(proc, 2, 2);
        run_cells(proc, 3, 2, 2);
        EXPECT_EQ(dst, before);
    }
}

// The AVX2 form gives the scalar form's cells on seeded random spans of
// every length from 0 to 17 at every alignment, in every draw mode, on the
// canvas and on layers with and without transparent_target; with the
// core library's tables and with an absorption table whose last entry (the
// one the groups do not gather) is not 0.
TEST_F(DigitalWetProcs, Avx2FormEqualsTheScalarForm) {
    if (simd::detected_level() < simd::Level::avx2) GTEST_SKIP() << "no AVX2";
    std::mt19937 random(20261218);
    const auto byte = [&] { return uint32_t(random() & 255); };
    short shifted[256];
    for (int v = 0; v < 256; ++v) shifted[v] = short(state().atab[v] + 7);
    const short* tables[] = {state().atab, shifted};
    for (const short* atab : tables) {
        for (int count = 0; count <= 17; ++count) {
            for (int at = 0; at < 8; ++at) {
                for (int mode = 1; mode <= 3; ++mode) {
                    for (int target = 0; target < 3; ++target) {
                        SCOPED_TRACE("count " + std::to_string(count) + " at " + std::to_string(at) + " mode " +
                                     std::to_string(mode) + " target " + std::to_string(target) +
                                     (atab == shifted ? " shifted table" : ""));
                        const size_t n = size_t(at + count + 8);
                        size_rows(n);
                        under.assign(n, 0);
                        for (size_t i = 0; i < n; ++i) {
                            const uint32_t kind = random() % 4;
                            dst[i] = kind == 0 ? 0u : kind == 1 ? uint32_t(random()) & 0x00FFFFFFu : uint32_t(random());
                            under[i] = (random() % 2 ? 0xFF000000u : byte() << 24) | (random() & 0xFFFFFF);
                            mask[i] = uint8_t(random() % 4 == 0 ? 0 : byte());
                            grain[i] = uint8_t(byte());
                            const uint32_t k = random() % 4 == 0 ? 0 : random() % 4 == 0 ? 255 : byte();
                            sel[i] = k << 24;
                        }
                        // Whole groups without coverage now and then.
                        if (random() % 3 == 0)
                            for (size_t i = size_t(at); i < std::min(n, size_t(at + 8)); ++i) mask[i] = 0;
                        set_brush_state_opacity(Brush::ActiveBrushOwner::get().brush(),
                                                random() % 4 == 0 ? 0x10000
                                                                  : int32_t(random() % 0x10001));
                        const int32_t strengths[] = {0, 0x10000, int32_t(random() % 0x10001)};
                        set_grain(strengths[random() % 3]);
                        state().cur_color = random() & 0xFFFFFF;
                        state().no_post_diffuse = uint8_t(random() % 2 ? 2 : 0);
                        state().transparent_target = uint8_t(target == 2);
                        paint_canvas(target == 0);
                        state().atab = const_cast<short*>(atab);
                        const std::vector<uint32_t> before = dst;
                        run_cells(Brush::grain_digital_wet_subtractive, mode, count, at);
                        const std::vector<uint32_t> want = dst;
                        dst = before;
                        run_cells(Brush::grain_digital_wet_subtractive_AVX2, mode, count, at);
                        ASSERT_EQ(dst, want);
                    }
                }
            }
        }
    }
}

} // namespace digital_wet_procs_test
