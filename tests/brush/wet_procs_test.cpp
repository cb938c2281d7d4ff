// The watercolour layer's kernels: pigment fields moved, added, thinned and
// held to their 10 bits, water added, the lattice kernels' float rules, oil
// composited over oil cells, and spans that paint nothing.
#include <bit>
#include <string>

#include "brush/engine/engine_context.h"
#include "span_kernel_fixture.h"
#include "support/current_brush.h"

namespace wet_procs_test {

using span_kernel_testing::SpanKernelTest;

uint32_t cell(uint32_t r, uint32_t g, uint32_t b) { return r << 20 | g << 10 | b; }
uint32_t water(float w) { return std::bit_cast<uint32_t>(w); }
float water_of(uint32_t bits) { return std::bit_cast<float>(bits); }

class WetProcs : public SpanKernelTest {
protected:
    void SetUp() override {
        SpanKernelTest::SetUp();
        saved_def_ = active_brush().bdef;
        active_brush().bdef.wetness = 1.0f;
        active_brush().bdef.lbm_wetness = 1.0f;
        active_brush().bdef.concentration = 1.0f;
        active_brush().bdef.opacity = 1.0f;
        active_brush().bdef.grain = 0.0f;
        // Densities chosen for the figures: white 0, value 1 the darkest
        // the real table reaches, value 0 exactly one full field.
        for (int v = 0; v < 256; ++v) atab_[v] = short(4 * (255 - v));
        atab_[0] = 1023;
        atab_[1] = 3193;
        state().atab = atab_;
        size_rows(4);
    }
    void TearDown() override {
        active_brush().bdef = saved_def_;
        SpanKernelTest::TearDown();
    }
    void run_wet(vector_proc proc, int mode, int count) {
        const wet_media_factors media = wet_media_of(active_brush().bdef);
        run_wet_with(proc, mode, count, &media);
    }
    void run_wet_with(vector_proc proc, int mode, int count, const wet_media_factors* media) {
        VectorBrushMessage m(current_span_target());
        m.flags = uint16_t(mode | kSpanWet | kSpanGrain);
        m.count = count;
        m.dst = dst.data();
        m.wet = wet.data();
        m.mask = mask.data();
        m.grain = grain.data();
        m.sel = sel.data();
        m.wet_media = media;
        proc(&m, &state());
    }
    // Paint whose three densities are those of byte value v.
    void paint_value(uint32_t v) { state().cur_color = v << 16 | v << 8 | v; }

private:
    short atab_[256];
    Zantiq::Orvella::BrushDef::BrushDefinition saved_def_;
};

// Methods 22 and 24 at full opacity: the rate r and the field it gives.
TEST_F(WetProcs, WatercolourFieldsFollowTheRate) {
    const struct {
        const char* what;
        vector_proc proc;
        int mode;
        uint8_t m, p, k;
        int32_t grain;
        uint32_t paint; // byte value
        uint32_t field, want;
    } cases[] = {
        // r = 255: 1023 * 255 >> 8 = 1019 added, held at 1023.
        {"add dark, empty", wet_subtractive, 1, 255, 128, 0, 0x10000, 0, 0, 1019},
        {"add dark, 4", wet_subtractive, 1, 255, 128, 0, 0x10000, 0, 4, 1023},
        {"add dark, 5 held", wet_subtractive, 1, 255, 128, 0, 0x10000, 0, 5, 1023},
        {"add the darkest, held", wet_subtractive, 1, 255, 128, 0, 0x10000, 1, 700, 1023},
        {"add white", wet_subtractive, 1, 255, 128, 0, 0x10000, 255, 300, 300},
        // Modes 2 and 3 at full selection: r = 254.
        {"add dark inside", wet_subtractive, 2, 255, 128, 255, 0x10000, 0, 0, 1015},
        {"add dark outside", wet_subtractive, 3, 255, 128, 0, 0x10000, 0, 0, 1015},
        // Grain 255 at full strength: f = 383, r = 382 (381 with a selection).
        {"add dark, grain 255", wet_subtractive, 1, 255, 255, 0, 0x10000, 0, 0, 1023},
        {"add 2 / grain 255", wet_subtractive, 1, 255, 255, 0, 0x10000, 253, 0, 11},
        {"add 2 / grain 255 inside", wet_subtractive, 2, 255, 255, 255, 0x10000, 253, 0, 11},
        // grain 0 at full strength: f = 127, r = 126.
        {"add 2 / grain 0", wet_subtractive, 1, 255, 0, 0, 0x10000, 253, 0, 3},
        // Grain strength 0: f = 256 whatever the grain.
        {"add 2 / no grain", wet_subtractive, 1, 255, 0, 0, 0, 253, 0, 7},
        // Towards the paint, overshooting where r is above 256.
        {"move to 1023", grain_wet_subtractive, 1, 255, 128, 0, 0x10000, 0, 100, 1019},
        {"move to white overshoots", grain_wet_subtractive, 1, 255, 255, 0, 0x10000, 255, 1000, 0},
        {"move up overshoots", grain_wet_subtractive, 1, 255, 255, 0, 0x10000, 0, 800, 1023},
        {"move to 4", grain_wet_subtractive, 1, 255, 128, 0, 0x10000, 254, 100, 4},
        {"half coverage", grain_wet_subtractive, 1, 128, 128, 0, 0x10000, 0, 0, 511},
        {"half selection", grain_wet_subtractive, 2, 255, 128, 128, 0x10000, 0, 0, 507},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_grain(c.grain);
        paint_value(c.paint);
        dst[0] = cell(c.field, c.field, c.field) | 0xC0000000u;
        mask[0] = c.m;
        grain[0] = c.p;
        sel[0] = uint32_t(c.k) << 24;
        wet[0] = water(0.0f);
        run_wet(c.proc, c.mode, 1);
        EXPECT_EQ(dst[0], cell(c.want, c.want, c.want)); // bits 30-31 cleared
        EXPECT_GT(water_of(wet[0]), 0.0f);
    }
}

// Water: m x wetness x opacity / 255 in mode 1, s x m x ... / 65025 in modes
// 2 and 3, added without limit; cells outside the selection are skipped.
TEST_F(WetProcs, WatercolourWaterAndSelection) {
    active_brush().bdef.wetness = 0.5f;
    active_brush().bdef.opacity = 0.8f;
    paint_value(255);
    for (int mode = 1; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        mask = {255, 100, 255, 255};
        sel = {0xFF000000u, 0x80000000u, 0, 0xFF000000u};
        wet = {water(20.0f), water(1.0f), water(1.0f), water(1.0f)};
        dst = {1, 2, 3, 4};
        run_wet(wet_subtractive, mode, 4);
        const float w1 = 0.0039215689f * 0.5f * 0.8f;
        const float w2 = 1.5379e-5f * 0.5f * 0.8f;
        if (mode == 1) {
            EXPECT_EQ(water_of(wet[0]), 20.0f + 255.0f * w1);
            EXPECT_EQ(water_of(wet[1]), 1.0f + 100.0f * w1);
        } else if (mode == 2) {
            EXPECT_EQ(water_of(wet[0]), 20.0f + float(255 * 255) * w2);
            EXPECT_EQ(water_of(wet[1]), 1.0f + float(128 * 100) * w2);
            EXPECT_EQ(wet[2], water(1.0f)); // k = 0: skipped
            EXPECT_EQ(dst[2], 3u);
        } else {
            EXPECT_EQ(wet[0], water(20.0f)); // k = 255: skipped
            EXPECT_EQ(dst[0], 1u);
            EXPECT_EQ(water_of(wet[1]), 1.0f + float(127 * 100) * w2);
            EXPECT_EQ(water_of(wet[2]), 1.0f + float(255 * 255) * w2);
        }
    }
}

// Both cells thinned by keep = 65535 - u; every non-zero field loses at
// least 1, even at opacity 0; cells outside the selection are thinned too.
TEST_F(WetProcs, RemoveDensityThinsBothCells) {
    const struct {
        int mode;
        uint32_t opacity;
        uint8_t m, k;
        uint32_t field, want;
    } cases[] = {
        {1, 0, 255, 0, 5, 4},
        {1, 0, 255, 0, 1023, 1022},
        {1, 0xFFFF, 255, 0, 1023, 0}, // u = 65534: keep 1
        {1, 0x8000, 255, 0, 1000, 500},
        {2, 0xFFFF, 255, 0, 1000, 999},  // k = 0 not skipped
        {2, 0xFFFF, 255, 255, 1000, 7}, // u = 65023: keep 512
        {3, 0xFFFF, 255, 255, 1000, 999},
        {3, 0xFFFF, 255, 0, 1000, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.field);
        state().opacity_u16 = uint16_t(c.opacity);
        dst[0] = cell(c.field, 0, c.field);
        wet[0] = cell(0, c.field, 0) | 0x40000000u;
        mask[0] = c.m;
        sel[0] = uint32_t(c.k) << 24;
        run_wet(wet_remove_density, c.mode, 1);
        EXPECT_EQ(dst[0], cell(c.want, 0, c.want));
        EXPECT_EQ(wet[0], cell(0, c.want, 0));
    }
    // A pixel whose cells are both empty is left alone; an empty field stays 0.
    dst = {0, 0, 0, 0};
    wet = {0, 0x3FFFFFFFu, 0, 0};
    mask = {255, 255, 0, 255};
    state().opacity_u16 = 0;
    run_wet(wet_remove_density, 1, 2);
    EXPECT_EQ(dst[0], 0u);
    EXPECT_EQ(dst[1], 0u);
    EXPECT_EQ(wet[1], cell(1022, 1022, 1022));
}

// The lattice kernels with known factors: opacity 1.0 (0xFFFF x 1.5259e-5),
// lattice wetness and concentration 1, no grain.
TEST_F(WetProcs, LatticeKernelsFollowTheirRules) {
    state().opacity_u16 = 0xFFFF;
    paint_value(0); // density 1023: P = o
    const float o = float(0xFFFF) * 1.5259e-5f;
    const float a = 255.0f * (o * 1.0f * 0.0039215684f);
    // Water rises towards 10.
    mask[0] = 255;
    wet[0] = water(2.0f);
    dst[0] = cell(100, 200, 1023);
    run_wet(wet_LBM_cover, 1, 1);
    EXPECT_EQ(water_of(wet[0]), 2.0f + 0.1f * a * (10.0f - 2.0f));
    // Cover at full coverage reaches the paint (o just below 1); the full
    // field stays.
    EXPECT_NEAR(int(dst[0] >> 20), 1023, 1);
    EXPECT_NEAR(int(dst[0] >> 10 & 1023), 1023, 1);
    EXPECT_EQ(dst[0] & 1023, 1023u);

    // Cover never lowers a field above the paint's fraction.
    paint_value(128); // 4 x 127 = 508
    // 17 is one of the fields a float round trip would lower by 1.
    for (uint32_t above : {509u, 600u, 900u, 1023u}) {
        dst[0] = cell(above, 100, 17);
        mask[0] = 255;
        grain[0] = 0;
        paint_value(above == 1023u ? 0 : 128);
        run_wet(wet_LBM_cover, 1, 1);
        EXPECT_EQ(dst[0] >> 20, above);
    }
    paint_value(255); // white: nothing to raise towards
    dst[0] = cell(17, 17, 17);
    run_wet(wet_LBM_cover, 1, 1);
    EXPECT_EQ(dst[0], cell(17, 17, 17));
    paint_value(128);
    dst[0] = cell(900, 100, 600);
    wet[0] = water(10.0f);
    run_wet(wet_LBM_cover, 1, 1);
    EXPECT_EQ(dst[0] >> 20, 900u);
    EXPECT_EQ(dst[0] & 1023, 600u);
    EXPECT_EQ(water_of(wet[0]), 10.0f); // water at 10 stays at 10
    EXPECT_GT(dst[0] >> 10 & 1023, 100u);

    // Replace at full coverage takes the paint's density whatever was there.
    dst[0] = cell(900, 0, 1023);
    run_wet(wet_LBM_replace, 1, 1);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(int(dst[0] >> (10 * ch) & 1023), 508, 1);

    // Buildup over dry paper: the added pigment spread over the new water.
    dst[0] = cell(0, 0, 0);
    wet[0] = water(0.0f);
    run_wet(wet_LBM_buildup, 1, 1);
    const float w_new = water_of(wet[0]);
    const float p = 508.0f * o * 1.0f * 0.0009775171f;
    const uint32_t want = uint32_t((p * (1.0f * a) + 0.0f) * (1023.0f / w_new));
    EXPECT_EQ(dst[0], cell(std::min(want, 1023u), std::min(want, 1023u), std::min(want, 1023u)));
}

// With no lattice wetness (or no opacity) the lattice kernels change
// nothing, pigment included.
TEST_F(WetProcs, LatticeWithoutWaterPaintsNothing) {
    for (vector_proc proc : {wet_LBM_buildup, wet_LBM_cover, wet_LBM_replace, wet_LBM_oil}) {
        for (int mode = 1; mode <= 3; ++mode) {
            for (int no_opacity = 0; no_opacity < 2; ++no_opacity) {
                active_brush().bdef.lbm_wetness = no_opacity ? 1.0f : 0.0f;
                state().opacity_u16 = no_opacity ? 0 : 0xFFFF;
                paint_value(0);
                dst = {cell(1, 2, 3), 0x80102030u, 0, 7};
                wet = {water(1.0f), water(3.0f), 0, water(10.0f)};
                mask = {255, 255, 255, 255};
                sel = {0xFF000000u, 0x80000000u, 0x80000000u, 0x80000000u};
                const auto cells = dst;
                const auto waters = wet;
                run_wet(proc, mode, 4);
                EXPECT_EQ(dst, cells);
                EXPECT_EQ(wet, waters);
            }
        }
    }
}

// Dried pigment: the increment D x o x c^2 / 255 x m x q; cover holds the
// field at c x D, lowering a field already above it; dst is untouched.
TEST_F(WetProcs, DriedPigmentBuildupAndCover) {
    state().opacity_u16 = 0xFFFF;
    active_brush().bdef.concentration = 0.5f;
    paint_value(128); // 508
    const float o = float(0xFFFF) * 1.5259e-5f;
    const float inc = 508.0f * (o * 0.5f * 0.5f) * 0.0039215684f * (128.0f * 1.0f);
    mask[0] = 128;
    dst[0] = 12345;
    wet[0] = cell(1000, 100, 0);
    run_wet(wet_LBM_add_dried_buildup, 1, 1);
    EXPECT_EQ(dst[0], 12345u);
    EXPECT_EQ(wet[0], cell(std::min(1023u, uint32_t(1000.0f + inc)), uint32_t(100.0f + inc), uint32_t(inc)));
    wet[0] = cell(1000, 100, 0);
    run_wet(wet_LBM_add_dried_cover, 1, 1);
    EXPECT_EQ(wet[0], cell(254, uint32_t(100.0f + inc), uint32_t(inc))); // cap 0.5 x 508
    EXPECT_EQ(dst[0], 12345u);
}

// Oil over oil cells: an empty cell takes the paint with coverage Q; a
// covered cell is composited; Q of 0 clears an empty cell's stray colour.
TEST_F(WetProcs, OilCompositesOverOilCells) {
    state().opacity_u16 = 0xFFFF;
    state().cur_color = 0x00204080;
    const struct {
        uint8_t m;
        float concentration;
        uint32_t before, want;
    } cases[] = {
        {255, 1.0f, 0x00000000u, 0xFF204080u},  // Q = 1 (o rounds to 1)
        {128, 1.0f, 0x00000000u, 0x80204080u},  // Q = 128/255: coverage 128
        {255, 1.0f, 0x80FFFFFFu, 0xFF204080u},  // Q = 1 covers whatever was there
        {255, 0.0f, 0x00123456u, 0x00000000u},  // Q = 0 over an empty cell
        {255, 0.0f, 0x40123456u, 0x40123456u},  // Q = 0 over oil: kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        active_brush().bdef.concentration = c.concentration;
        dst[0] = c.before;
        mask[0] = c.m;
        wet[0] = water(0.0f);
        run_wet(wet_LBM_oil, 1, 1);
        EXPECT_EQ(dst[0], c.want);
    }
    // Half coverage of white over a full cell of black paint: about grey.
    active_brush().bdef.concentration = 1.0f;
    state().cur_color = 0x00FFFFFF;
    dst[0] = 0xFF000000u;
    mask[0] = 128;
    run_wet(wet_LBM_oil, 1, 1);
    EXPECT_EQ(dst[0], 0xFF808080u);
}

// No count, or a draw mode outside 1 to 3, changes nothing in any kernel.
TEST_F(WetProcs, SpansThatPaintNothing) {
    const vector_proc procs[] = {grain_wet_subtractive, wet_remove_density, wet_subtractive,
                                 wet_LBM_buildup, wet_LBM_cover, wet_LBM_replace,
                                 wet_LBM_add_dried_buildup, wet_LBM_add_dried_cover, wet_LBM_oil};
    paint_value(0);
    for (vector_proc proc : procs) {
        for (const auto& [mode, count] : {std::pair{0, 4}, {4, 4}, {15, 4}, {1, 0}, {1, -3}}) {
            dst = {cell(500, 500, 500), 1, 2, 3};
            wet = {water(1.0f), cell(9, 9, 9), 0, 0};
            mask = {255, 255, 255, 255};
            sel = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
            const auto cells = dst;
            const auto waters = wet;
            run_wet(proc, mode, count);
            EXPECT_EQ(dst, cells);
            EXPECT_EQ(wet, waters);
        }
        // A zero coverage byte leaves the cell untouched.
        dst = {cell(500, 500, 500), 1, 2, 3};
        wet = {water(1.0f), cell(9, 9, 9), 0, 0};
        mask = {0, 0, 0, 0};
        const auto cells = dst;
        const auto waters = wet;
        run_wet(proc, 1, 4);
        EXPECT_EQ(dst, cells);
        EXPECT_EQ(wet, waters);
    }
}

// The kernels paint with the factors their span carries: a variant changed
// after the store took them (as the main thread may while workers paint)
// does not reach the span, and a span without factors paints nothing.
TEST_F(WetProcs, KernelsPaintWithTheSpansFactorsNotTheVariantsLaterOnes) {
    const struct {
        const char* name;
        vector_proc proc;
    } kernels[] = {
        {"grain_wet_subtractive", grain_wet_subtractive}, {"wet_subtractive", wet_subtractive},
        {"wet_LBM_buildup", wet_LBM_buildup},             {"wet_LBM_cover", wet_LBM_cover},
        {"wet_LBM_replace", wet_LBM_replace},             {"wet_LBM_add_dried_buildup", wet_LBM_add_dried_buildup},
        {"wet_LBM_add_dried_cover", wet_LBM_add_dried_cover}, {"wet_LBM_oil", wet_LBM_oil},
    };
    const wet_media_factors taken{0.75f, 0.6f, 0.5f, 0.8f, 0.7f};
    const wet_media_factors later{0.2f, 0.3f, 0.9f, 0.25f, 0.35f};
    auto use = [](const wet_media_factors& f) {
        active_brush().bdef.wetness = f.wetness;
        active_brush().bdef.opacity = f.opacity;
        active_brush().bdef.grain = f.grain;
        active_brush().bdef.lbm_wetness = f.lbm_wetness;
        active_brush().bdef.concentration = f.concentration;
    };
    const uint8_t grains[4] = {0, 60, 200, 255};
    auto fill = [&] {
        for (int i = 0; i < 4; ++i) {
            dst[i] = cell(100 + 50 * i, 300, 900 - 100 * i);
            wet[i] = water(0.5f * float(i));
            mask[i] = uint8_t(64 * i + 63);
            grain[i] = grains[i];
            sel[i] = 0xFF000000u;
        }
    };
    paint_value(40);
    for (const auto& k : kernels) {
        SCOPED_TRACE(k.name);
        for (int mode : {1, 2}) {
            // What the taken factors paint when the variant still has them.
            use(taken);
            fill();
            run_wet(k.proc, mode, 4);
            const auto want_cells = dst, want_water = wet;
            // The same span after the variant changed.
            use(later);
            fill();
            run_wet_with(k.proc, mode, 4, &taken);
            EXPECT_EQ(dst, want_cells);
            EXPECT_EQ(wet, want_water);
            // With the later factors the kernel paints otherwise, so the
            // comparison above tells them apart.
            fill();
            run_wet(k.proc, mode, 4);
            EXPECT_TRUE(dst != want_cells || wet != want_water);
            // No factors: nothing painted.
            fill();
            const auto before_cells = dst, before_water = wet;
            run_wet_with(k.proc, mode, 4, nullptr);
            EXPECT_EQ(dst, before_cells);
            EXPECT_EQ(wet, before_water);
        }
    }
}

} // namespace wet_procs_test
