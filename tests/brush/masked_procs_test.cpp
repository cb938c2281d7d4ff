// The masked kernels on an 8-bit plane: the weights, thresholds and amounts
// of every kernel in the three draw modes at the figures that pin them, the
// plane's step, and spans that paint nothing.
#include <string>

#include "brush/engine/brush_engine.h"
#include "span_kernel_fixture.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace masked_procs_test {

using span_kernel_testing::SpanKernelTest;

class MaskedProcs : public SpanKernelTest {
protected:
    void SetUp() override {
        SpanKernelTest::SetUp();
        // Linear tables: a density d over value v gives v - d, so a test
        // reads the amount a kernel adds straight off the value.
        for (int v = 0; v < 256; ++v) atab_[v] = short(255 - v);
        for (int x = 0; x < int(sizeof dtab_); ++x) dtab_[x] = uint8_t(std::max(0, 255 - x));
        state().atab = atab_;
        state().dtab = dtab_;
        state().mask_step = 1;
        size_rows(8);
        plane.assign(8, 0);
    }
    void run_plane(Brush::vector_proc proc, int mode, int count, uint8_t* first) {
        Brush::VectorBrushMessage m(Brush::current_span_target());
        m.flags = uint16_t(mode | Brush::kSpanGrain);
        m.count = count;
        m.dst = first;
        m.mask = mask.data();
        m.grain = grain.data();
        m.sel = sel.data();
        proc(&m, &state());
    }

    std::vector<uint8_t> plane;

private:
    short atab_[256];
    uint8_t dtab_[1024];
};

// One value per case, at full opacity and grain strength unless stated.
TEST_F(MaskedProcs, KernelsFollowTheirWeights) {
    const struct {
        const char* what;
        Brush::vector_proc proc;
        int mode;
        uint8_t m, p, k;
        uint32_t paint;   // its lowest byte is the target
        int32_t opacity;  // 16.16
        uint8_t v, want;
    } cases[] = {
        // w = 32766 in mode 1, 32767 in modes 2 and 3.
        {"eraser full", Brush::mask_eraser, 1, 255, 0, 0, 0, 0x10000, 0, 255},
        {"eraser half outside", Brush::mask_eraser, 3, 128, 0, 0, 0, 0x10000, 0, 128},
        {"pen full", Brush::pen_mask, 1, 255, 0, 0, 0, 0x10000, 255, 0},
        {"pen full inside", Brush::pen_mask, 2, 255, 0, 255, 0, 0x10000, 200, 0},
        {"pen half", Brush::pen_mask, 1, 128, 0, 0, 0, 0x10000, 200, 100},
        {"pen onto its own value", Brush::pen_mask, 1, 255, 0, 0, 77, 0x10000, 77, 77},
        {"pen outside the selection", Brush::pen_mask, 2, 255, 0, 0, 0, 0x10000, 200, 200},
        // The coverage only gates.
        {"flat", Brush::flat_mask_overwrite, 1, 1, 0, 0, 255, 0x10000, 0, 255},
        {"flat half selection", Brush::flat_mask_overwrite, 2, 1, 0, 128, 200, 0x10000, 0, 100},
        // g = 255: 32767 in mode 1, 32512 in modes 2 and 3; g = 0: nothing.
        {"grain full", Brush::grain_pen_opacity_mask, 1, 255, 255, 0, 255, 0x10000, 0, 255},
        {"grain full inside", Brush::grain_pen_opacity_mask, 2, 255, 255, 255, 255, 0x10000, 0, 253},
        {"grain 0", Brush::grain_pen_opacity_mask, 1, 255, 0, 0, 255, 0x10000, 40, 40},
        // Bandpass: T = 7 at coverage 8; grain 48 is level 6: d = 1, b = 8.
        {"band full", Brush::grain_bandpass_opacity_mask, 1, 255, 255, 0, 255, 0x10000, 0, 255},
        {"band edge", Brush::grain_bandpass_opacity_mask, 1, 8, 48, 0, 255, 0x10000, 0, 8},
        {"band closed", Brush::grain_bandpass_opacity_mask, 1, 8, 56, 0, 255, 0x10000, 0, 0},
        // Threshold: T = 63 at coverage 8.
        {"threshold under", Brush::grain_threshold_overwrite_mask, 1, 8, 63, 0, 99, 0x10000, 0, 99},
        {"threshold over", Brush::grain_threshold_overwrite_mask, 1, 8, 64, 0, 99, 0x10000, 0, 0},
        {"threshold inside", Brush::grain_threshold_overwrite_mask, 2, 8, 63, 255, 99, 0x10000, 0, 99},
        {"threshold no selection", Brush::grain_threshold_overwrite_mask, 2, 255, 0, 0, 99, 0x10000, 0, 0},
        // Z-buffer: the level raises, never lowers.
        {"zbuf raises", Brush::pen_zbuf_mask, 1, 128, 0, 0, 0, 0x10000, 100, 128},
        {"zbuf keeps", Brush::pen_zbuf_mask, 1, 128, 0, 0, 0, 0x10000, 200, 200},
        {"zbuf inside", Brush::pen_zbuf_mask, 2, 255, 0, 255, 0, 0x10000, 0, 254},
        {"zbuf half opacity", Brush::pen_zbuf_mask, 1, 255, 0, 0, 0, 0x8000, 0, 127},
        // Opacity 1.5 gives level 382, held at 255 instead of wrapping to 126.
        {"zbuf boosted opacity", Brush::pen_zbuf_mask, 1, 255, 0, 0, 0, 0x18000, 200, 255},
        // Subtractive, paint density 255 over 255: the value drops by
        // (255 a) >> 16.
        {"subtractive", Brush::pen_subtractive_mask, 1, 100, 0, 0, 0, 0x10000, 255, 156},
        {"subtractive full", Brush::pen_subtractive_mask, 1, 255, 0, 0, 0, 0x10000, 255, 1},
        {"subtractive inside", Brush::pen_subtractive_mask, 2, 100, 0, 100, 0, 0x10000, 255, 216},
        {"subtractive outside", Brush::pen_subtractive_mask, 3, 100, 0, 155, 0, 0x10000, 255, 216},
        {"grain subtractive", Brush::grain_pen_subtractive_mask, 1, 100, 128, 0, 0, 0x10000, 255, 205},
        {"grain subtractive full", Brush::grain_pen_subtractive_mask, 1, 255, 255, 0, 0, 0x10000, 255, 1},
        {"grain subtractive inside", Brush::grain_pen_subtractive_mask, 2, 255, 255, 255, 0, 0x10000, 255, 2},
        // T = m - 1: b = 16 at coverage 3, nothing at coverage 1, full from 33.
        {"band subtractive", Brush::bandpass_subtractive_mask, 1, 3, 255, 0, 0, 0x10000, 255, 240},
        {"band subtractive none", Brush::bandpass_subtractive_mask, 1, 1, 0, 0, 0, 0x10000, 255, 255},
        {"band subtractive 33", Brush::bandpass_subtractive_mask, 1, 33, 255, 0, 0, 0x10000, 255, 1},
        {"grain band subtractive", Brush::grain_bandpass_subtractive_mask, 1, 8, 48, 0, 0, 0x10000, 255, 248},
        {"grain band subtractive closed", Brush::grain_bandpass_subtractive_mask, 1, 8, 56, 0, 0, 0x10000, 255, 255},
        // P = (255 x opacity_u16) >> 16 in every mode where p <= T.
        {"threshold subtractive", Brush::grain_threshold_subtractive_mask, 1, 255, 0, 0, 0, 0x8000, 255, 128},
        {"threshold subtractive inside", Brush::grain_threshold_subtractive_mask, 2, 255, 0, 255, 0, 0x8000, 255, 128},
        {"threshold subtractive outside", Brush::grain_threshold_subtractive_mask, 3, 255, 0, 0, 0, 0x8000, 255, 128},
        {"threshold subtractive over", Brush::grain_threshold_subtractive_mask, 1, 8, 64, 0, 0, 0x8000, 255, 255},
        {"threshold subtractive no selection", Brush::grain_threshold_subtractive_mask, 2, 255, 0, 0, 0, 0x8000, 255, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_grain(0x10000);
        set_brush_state_opacity(Brush::ActiveBrushOwner::get().brush(), c.opacity);
        state().cur_color = c.paint;
        plane[0] = c.v;
        mask[0] = c.m;
        grain[0] = c.p;
        sel[0] = uint32_t(c.k) << 24;
        run_plane(c.proc, c.mode, 1, plane.data());
        EXPECT_EQ(plane[0], c.want);
    }
}

// The plane's values lie mask_step bytes apart: erasing the transparency
// bytes of layer pixels clears the covered ones and leaves their colours.
TEST_F(MaskedProcs, PlaneStepReachesOnlyItsBytes) {
    std::vector<uint32_t> pixels = {0x00102030u, 0x40112233u, 0x00445566u, 0x80778899u};
    state().mask_step = 4;
    mask = {255, 255, 0, 255};
    run_plane(Brush::mask_eraser, 1, 4, reinterpret_cast<uint8_t*>(pixels.data()) + 3);
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF102030u, 0xFF112233u, 0x00445566u, 0xFF778899u}));
}

// A second z-buffer dab with a lower level leaves the first dab's values.
TEST_F(MaskedProcs, ZBufferKeepsTheHigherDab) {
    mask = {255, 200, 100, 0};
    run_plane(Brush::pen_zbuf_mask, 1, 4, plane.data());
    const std::vector<uint8_t> first = plane;
    EXPECT_EQ(first, (std::vector<uint8_t>{255, 200, 100, 0, 0, 0, 0, 0}));
    set_brush_state_opacity(Brush::ActiveBrushOwner::get().brush(), 0x8000);
    mask = {255, 255, 255, 255};
    run_plane(Brush::pen_zbuf_mask, 1, 4, plane.data());
    EXPECT_EQ(plane, (std::vector<uint8_t>{255, 200, 127, 127, 0, 0, 0, 0}));
}

// No count, a draw mode outside 1 to 3, or zero coverage: nothing written.
TEST_F(MaskedProcs, SpansThatPaintNothing) {
    const Brush::vector_proc procs[] = {Brush::pen_mask,
                                        Brush::mask_eraser,
                                        Brush::flat_mask_overwrite,
                                        Brush::grain_pen_opacity_mask,
                                        Brush::grain_bandpass_opacity_mask,
                                        Brush::grain_threshold_overwrite_mask,
                                        Brush::pen_zbuf_mask,
                                        Brush::pen_subtractive_mask,
                                        Brush::grain_pen_subtractive_mask,
                                        Brush::bandpass_subtractive_mask,
                                        Brush::grain_bandpass_subtractive_mask,
                                        Brush::grain_threshold_subtractive_mask};
    state().cur_color = 0x80;
    for (Brush::vector_proc proc : procs) {
        for (const auto& [mode, count, m] : {std::tuple{0, 4, 255}, {4, 4, 255}, {15, 4, 255}, {1, 0, 255},
                                              {1, -2, 255}, {1, 4, 0}, {2, 4, 0}}) {
            plane = {10, 20, 30, 40, 50, 60, 70, 80};
            std::fill(mask.begin(), mask.end(), uint8_t(m));
            std::fill(sel.begin(), sel.end(), 0xFF000000u);
            run_plane(proc, mode, count, plane.data());
            EXPECT_EQ(plane, (std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 70, 80}));
        }
    }
}

} // namespace masked_procs_test

namespace masked_procs_test {

// The method table installs these kernels by name: each name finds its
// kernel, with the AVX2 form where there is one.
TEST(WetMaskAndDepthKernelList, NamesTheMethodTableLooksUp) {
    const struct {
        const char* name;
        Brush::vector_proc scalar, avx2;
    } kernels[] = {
        {"grain_wet_subtractive", Brush::grain_wet_subtractive, nullptr},
        {"wet_remove_density", Brush::wet_remove_density, nullptr},
        {"wet_subtractive", Brush::wet_subtractive, nullptr},
        {"wet_LBM_buildup", Brush::wet_LBM_buildup, nullptr},
        {"wet_LBM_cover", Brush::wet_LBM_cover, nullptr},
        {"wet_LBM_replace", Brush::wet_LBM_replace, nullptr},
        {"wet_LBM_add_dried_buildup", Brush::wet_LBM_add_dried_buildup, nullptr},
        {"wet_LBM_add_dried_cover", Brush::wet_LBM_add_dried_cover, nullptr},
        {"wet_LBM_oil", Brush::wet_LBM_oil, nullptr},
        {"grain_digital_wet_subtractive", Brush::grain_digital_wet_subtractive, Brush::grain_digital_wet_subtractive_AVX2},
        {"digital_wet_remove_density", Brush::digital_wet_remove_density, nullptr},
        {"digital_wet_diffuse_subtractive", Brush::digital_wet_diffuse_subtractive, nullptr},
        {"pen_mask", Brush::pen_mask, nullptr},
        {"mask_eraser", Brush::mask_eraser, nullptr},
        {"flat_mask_overwrite", Brush::flat_mask_overwrite, nullptr},
        {"grain_pen_opacity_mask", Brush::grain_pen_opacity_mask, nullptr},
        {"grain_bandpass_opacity_mask", Brush::grain_bandpass_opacity_mask, nullptr},
        {"grain_threshold_overwrite_mask", Brush::grain_threshold_overwrite_mask, nullptr},
        {"pen_zbuf_mask", Brush::pen_zbuf_mask, nullptr},
        {"pen_subtractive_mask", Brush::pen_subtractive_mask, nullptr},
        {"grain_pen_subtractive_mask", Brush::grain_pen_subtractive_mask, nullptr},
        {"bandpass_subtractive_mask", Brush::bandpass_subtractive_mask, nullptr},
        {"grain_bandpass_subtractive_mask", Brush::grain_bandpass_subtractive_mask, nullptr},
        {"grain_threshold_subtractive_mask", Brush::grain_threshold_subtractive_mask, nullptr},
        {"vp_vector", Brush::vp_vector, nullptr},
        {"vp_pen", Brush::vp_pen, nullptr},
        {"vp_pen_limit", Brush::vp_pen_limit, nullptr},
        {"vp_pen_grain", Brush::vp_pen_grain, nullptr},
        {"vp_clone", Brush::vp_clone, nullptr},
        {"vp_weaving", Brush::vp_weaving, nullptr},
    };
    for (const auto& k : kernels) {
        SCOPED_TRACE(k.name);
        const Brush::span_proc_forms* forms = Brush::find_span_proc_forms(k.name);
        ASSERT_NE(forms, nullptr);
        EXPECT_EQ(forms->scalar, k.scalar);
        EXPECT_EQ(forms->sse, nullptr);
        EXPECT_EQ(forms->avx2, k.avx2);
    }
}

} // namespace masked_procs_test
