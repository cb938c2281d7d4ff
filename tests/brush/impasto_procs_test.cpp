// The impasto depth kernels: the coverage weight, the pull toward the dab's
// average depth, each draw-to type's rule with its clamps and bits, the
// depth well's resaturation and its smear along the dab's movement (plain
// and AVX2).
#include <random>
#include <string>

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "span_kernel_fixture.h"
#include "support/current_brush.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace simd = Zantiq::Orvella::Utility::simd;

namespace impasto_procs_test {

using span_kernel_testing::SpanKernelTest;

class ImpastoProcs : public SpanKernelTest {
protected:
    void SetUp() override {
        SpanKernelTest::SetUp();
        saved_bdef_ = active_brush().bdef;
        state().smoothing = 0;
        state().smoothing_88 = 0;
        state().depth_88 = 256;
        state().draw_to_mask = 2;
        size_rows(4);
    }
    void TearDown() override {
        active_brush().bdef = saved_bdef_;
        SpanKernelTest::TearDown();
    }
    void run_depth(Brush::vector_proc proc, int mode, int count) {
        Brush::VectorBrushMessage m(Brush::current_span_target());
        m.flags = uint16_t(mode | Brush::kSpanGrain | Brush::kSpanClone);
        m.count = count;
        m.depth = depth.data();
        m.mask = mask.data();
        m.grain = grain.data();
        m.clone_src = clone.data();
        m.sel = sel.data();
        proc(&m, &state());
    }

private:
    Brush::brush_def_record saved_bdef_;
};

constexpr uint8_t kSubtract = 8, kInvert = 4;

// One depth word per case; bits 16 to 31 (0xABCD) are kept by every rule.
TEST_F(ImpastoProcs, RulesOfEachDrawToType) {
    const struct {
        const char* what;
        Brush::vector_proc proc;
        int mode;
        uint8_t m, k, grain;
        uint16_t d88;
        uint8_t bits;
        uint32_t src;
        int32_t d, want;
    } cases[] = {
        // w = 65535: inc = (256 x 65535) >> 15 = 511.
        {"pen", Brush::vp_pen, 1, 255, 0, 0, 256, 0, 0, 1000, 1511},
        {"pen subtract", Brush::vp_pen, 1, 255, 0, 0, 256, kSubtract, 0, 1000, 489},
        {"pen subtract at 0", Brush::vp_pen, 1, 255, 0, 0, 256, kSubtract, 0, 0, 0},
        {"pen at the top", Brush::vp_pen, 1, 255, 0, 0, 256, 0, 0, 65535, 65535},
        // Modes 2 and 3 at full selection: w = 65279, inc 509.
        {"pen inside", Brush::vp_pen, 2, 255, 255, 0, 256, 0, 0, 1000, 1509},
        {"pen outside", Brush::vp_pen, 3, 255, 0, 0, 256, 0, 0, 1000, 1509},
        {"pen outside, selected", Brush::vp_pen, 3, 255, 255, 0, 256, 0, 0, 1000, 1000},
        {"pen half coverage", Brush::vp_pen, 1, 128, 0, 0, 256, 0, 0, 1000, 1257},
        // Toward 32768 from either side, never past it.
        {"limit from below", Brush::vp_pen_limit, 1, 255, 0, 0, 768, 0, 0, 32000, 32768},
        {"limit from above", Brush::vp_pen_limit, 1, 255, 0, 0, 768, 0, 0, 33000, 32768},
        {"limit at 32768", Brush::vp_pen_limit, 1, 255, 0, 0, 768, 0, 0, 32768, 32768},
        {"limit far below", Brush::vp_pen_limit, 1, 255, 0, 0, 768, 0, 0, 20000, 21535},
        {"limit ignores subtract", Brush::vp_pen_limit, 1, 255, 0, 0, 768, kSubtract, 0, 20000, 21535},
        // Grain 128: inc = (128 x 65535) >> 15 = 255; inverted 127: 253.
        {"grain", Brush::vp_pen_grain, 1, 255, 0, 128, 256, 0, 0, 1000, 1255},
        {"grain inverted", Brush::vp_pen_grain, 1, 255, 0, 128, 256, kInvert, 0, 1000, 1253},
        {"grain 0", Brush::vp_pen_grain, 1, 255, 0, 0, 256, 0, 0, 1000, 1000},
        {"grain subtract", Brush::vp_pen_grain, 1, 255, 0, 255, 256, kSubtract, 0, 1000, 491},
        // White source: L' = 4095, inc = (4095 x 65535) >> 19 = 511.
        {"clone white", Brush::vp_clone, 1, 255, 0, 0, 256, 0, 0xFFFFFF, 1000, 1511},
        {"clone white inverted", Brush::vp_clone, 1, 255, 0, 0, 256, kInvert, 0xFFFFFF, 1000, 1000},
        {"clone black inverted", Brush::vp_clone, 1, 255, 0, 0, 256, kInvert, 0x000000, 1000, 1511},
        {"clone green", Brush::vp_clone, 1, 255, 0, 0, 256, 0, 0x00FF00, 1000, 1000 + ((((152 * 255) >> 4) * 65535) >> 19)},
        // Saturation 255 (pure red): inc = (255 x 65535) >> 12 = 4079.
        {"weave red", Brush::vp_weaving, 1, 255, 0, 0, 256, 0, 0xFF0000, 1000, 5079},
        {"weave grey", Brush::vp_weaving, 1, 255, 0, 0, 256, 0, 0x808080, 1000, 1000},
        {"weave grey inverted", Brush::vp_weaving, 1, 255, 0, 0, 256, kInvert, 0x808080, 1000, 5079},
        {"weave red subtract", Brush::vp_weaving, 1, 255, 0, 0, 256, kSubtract, 0xFF0000, 1000, 0},
        // The well: 65535 weights, not 65536.
        {"vector full", Brush::vp_vector, 1, 255, 0, 0, 256, 0, 1000, 5000, 999},
        {"vector full, source 0", Brush::vp_vector, 1, 255, 0, 0, 256, 0, 0, 5000, 0},
        {"vector half", Brush::vp_vector, 1, 128, 0, 0, 256, 0, 1000, 5000, 2992},
        {"vector source's top bits", Brush::vp_vector, 1, 255, 0, 0, 256, 0, 0xFFFF03E8u, 5000, 999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state().depth_88 = c.d88;
        state().draw_to_mask = uint8_t(2 | c.bits);
        depth[0] = 0xABCD0000u | uint32_t(c.d);
        mask[0] = c.m;
        sel[0] = uint32_t(c.k) << 24;
        grain[0] = c.grain;
        clone[0] = c.src;
        run_depth(c.proc, c.mode, 1);
        EXPECT_EQ(depth[0], 0xABCD0000u | uint32_t(c.want));
    }
}

// The pull toward the dab's average depth comes before the rule (not in vp_vector); its
// product needs 33 bits.
TEST_F(ImpastoProcs, PullTowardTheAverage) {
    const struct {
        Brush::vector_proc proc;
        int32_t z, d, want;
    } cases[] = {
        {Brush::vp_pen, 3000, 1000, 2999},
        {Brush::vp_pen, 0, 1000, 0},
        {Brush::vp_pen, 65535, 0, 65534},
        {Brush::vp_pen_limit, 65535, 0, 65534},
        {Brush::vp_vector, 65535, 0, 0},
    };
    state().smoothing = 0x10000;
    state().smoothing_88 = 256;
    state().depth_88 = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.z) + " " + std::to_string(c.d));
        state().depth_average = c.z;
        depth[0] = uint32_t(c.d);
        mask[0] = 255;
        clone[0] = 0;
        run_depth(c.proc, 1, 1);
        EXPECT_EQ(depth[0], uint32_t(c.want));
    }
    // Half the pull.
    state().smoothing_88 = 128;
    state().depth_average = 3000;
    depth[0] = 1000;
    run_depth(Brush::vp_pen, 1, 1);
    EXPECT_EQ(depth[0], 1999u);
}

// No count, a draw mode outside 1 to 3 or zero coverage: nothing changes.
TEST_F(ImpastoProcs, SpansThatPaintNothing) {
    for (Brush::vector_proc proc :
         {Brush::vp_vector, Brush::vp_pen, Brush::vp_pen_limit, Brush::vp_pen_grain, Brush::vp_clone, Brush::vp_weaving}) {
        for (const auto& [mode, count, m] : {std::tuple{0, 4, 255}, {4, 4, 255}, {15, 4, 255}, {1, 0, 255},
                                              {1, -1, 255}, {1, 4, 0}}) {
            depth = {0x11110100u, 2, 3, 0xFFFF};
            std::fill(mask.begin(), mask.end(), uint8_t(m));
            std::fill(clone.begin(), clone.end(), 0xFFFFFFu);
            const auto before = depth;
            run_depth(proc, mode, count);
            EXPECT_EQ(depth, before);
        }
    }
}

// Resaturation: 16 steps per 1.0 of depth, nothing below 1/16; the limit
// type moves toward 32768 whatever the subtract bit; words are rewritten
// whole.
TEST_F(ImpastoProcs, WellResaturation) {
    const struct {
        int32_t depth;
        int16_t type, mask;
        uint32_t before, want;
    } cases[] = {
        {0x10000, 1, 2, 1000, 1016},
        {0x10000, 1, 2 | kSubtract, 1000, 984},
        {0x10000, 1, 2, 65530, 65535},
        {0x10000, 1, 2 | kSubtract, 10, 0},
        {0x10000, 1, 2, 0xFFFF0010u, 0x20},
        {4095, 1, 2, 1000, 1000},
        {0, 1, 2, 0xFFFF0010u, 0xFFFF0010u},
        {-0x10000, 1, 2 | kSubtract, 1000, 1000},
        {0x10000, 2, 2, 32760, 32768},
        {0x10000, 2, 2, 32770, 32768},
        {0x10000, 2, 2 | kSubtract, 32700, 32716},
        {0x10000, 2, 2 | kSubtract, 40000, 39984},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " " + std::to_string(c.before));
        Brush::depth_resat_args args;
        args.depth = c.depth;
        args.z_drawing_type = int16_t(c.type);
        args.z_drawing_mask = int16_t(c.mask);
        uint32_t row[3] = {c.before, c.before, 77};
        process_depth_well_resat(row, 5, 9, 2, args);
        EXPECT_EQ(row[0], c.want);
        EXPECT_EQ(row[1], c.want);
        EXPECT_EQ(row[2], 77u);
    }
}

class WellSmoothing : public ImpastoProcs {
protected:
    void SetUp() override {
        ImpastoProcs::SetUp();
        scratch.assign(4096, 0xDEADBEEFu);
    }
    // A well of `rows` x `cols` words `stride` apart.
    void fill(int rows, int /*cols*/, int stride, std::mt19937& random) {
        well_stride = stride;
        well.assign(size_t(rows * stride), 0);
        for (uint32_t& w : well) w = uint32_t(random());
    }
    // The smear of the well from `org` (rows of the last fill's stride).
    Brush::depth_smear_args smear(uint32_t* org, int rows, int cols, int dv, int dh) {
        Brush::depth_smear_args a;
        a.org = org;
        a.stride = well_stride;
        a.rows = rows;
        a.cols = cols;
        a.dv = dv;
        a.dh = dh;
        a.averages = scratch.data();
        a.smoothing = smoothing;
        return a;
    }
    std::vector<uint32_t> scratch, well;
    int well_stride = 0;
    float smoothing = 1.0f; // blend weight 32768
};

// A horizontal movement of 3 averages the three words to the right (left
// for -3), clamped at the dab's edge; then the blend keeps bits 16 to 31.
TEST_F(WellSmoothing, HorizontalAndDiagonalPaths) {
    std::mt19937 random(5);
    const int rows = 3, cols = 6, stride = 9;
    for (const auto& [dv, dh] : {std::pair{0, 3}, {0, -3}, {2, 1}}) {
        SCOPED_TRACE(std::to_string(dv) + "," + std::to_string(dh));
        fill(rows, cols, stride, random);
        const std::vector<uint32_t> before = well;
        const auto at = [&](int i, int j) {
            return before[size_t(std::clamp(i, 0, rows - 1) * stride + std::clamp(j, 0, cols - 1))] & 0xFFFF;
        };
        process_depth_well_smoothing(smear(well.data(), rows, cols, dv, dh));
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < cols; ++j) {
                uint32_t sum;
                if (dv == 0) {
                    const int s = dh > 0 ? 1 : -1;
                    sum = at(i, j + s) + at(i, j + 2 * s) + at(i, j + 3 * s);
                } else {
                    // Row, column, row: (i+1, j), (i+1, j+1), (i+2, j+1).
                    sum = at(i + 1, j) + at(i + 1, j + 1) + at(i + 2, j + 1);
                }
                const uint32_t avg = sum / 3;
                EXPECT_EQ(scratch[size_t(i * cols + j)], avg);
                const uint32_t old = before[size_t(i * stride + j)];
                EXPECT_EQ(well[size_t(i * stride + j)],
                          (old & 0xFFFF0000u) | (((avg * 32768 + 32768 + (old & 0xFFFF) * 32767) >> 16) & 0xFFFF));
            }
            // Words past the dab's columns are not touched.
            for (int j = cols; j < stride; ++j) EXPECT_EQ(well[size_t(i * stride + j)], before[size_t(i * stride + j)]);
        }
    }
}

// A dab that did not move, or a brush without smoothing, leaves the well.
TEST_F(WellSmoothing, NoMovementOrNoSmoothingLeavesTheWell) {
    std::mt19937 random(6);
    for (auto smooth : {Brush::process_depth_well_smoothing, Brush::process_depth_well_smoothing_AVX2}) {
        for (const auto& [dv, dh, amount] : {std::tuple{0, 0, 1.0f}, {3, 1, 0.0009f}, {3, 1, 0.0f}}) {
            smoothing = amount;
            fill(4, 9, 9, random);
            const auto before = well;
            smooth(smear(well.data(), 4, 9, dv, dh));
            EXPECT_EQ(well, before);
        }
    }
}

// The AVX2 form walks the same paths: in the first 8 x (cols / 8) columns
// an average may be one higher (float rounding), elsewhere it is equal;
// the blended words follow.
TEST_F(WellSmoothing, Avx2FormAgreesWithThePlainForm) {
    if (simd::detected_level() < simd::Level::avx2) GTEST_SKIP() << "no AVX2";
    std::mt19937 random(7);
    int higher = 0;
    for (int cols = 1; cols <= 20; ++cols) {
        for (int rows = 1; rows <= 4; ++rows) {
            const int dv = int(random() % 11) - 5, dh = int(random() % 11) - 5;
            if (dv == 0 && dh == 0) continue;
            SCOPED_TRACE("cols " + std::to_string(cols) + " rows " + std::to_string(rows) + " dv " +
                         std::to_string(dv) + " dh " + std::to_string(dh));
            smoothing = float(random() % 101) / 100.0f;
            fill(rows, cols, cols + int(random() % 3), random);
            std::vector<uint32_t> plain = well;
            process_depth_well_smoothing(smear(plain.data(), rows, cols, dv, dh));
            const std::vector<uint32_t> plain_avg(scratch.begin(), scratch.begin() + rows * cols);
            process_depth_well_smoothing_AVX2(smear(well.data(), rows, cols, dv, dh));
            const int whole = cols & ~7;
            for (int i = 0; i < rows; ++i) {
                for (int j = 0; j < cols; ++j) {
                    const uint32_t a = scratch[size_t(i * cols + j)], p = plain_avg[size_t(i * cols + j)];
                    if (j < whole) {
                        ASSERT_TRUE(a == p || a == p + 1) << i << "," << j << ": " << a << " vs " << p;
                        higher += a != p;
                    } else {
                        ASSERT_EQ(a, p) << i << "," << j;
                    }
                    const size_t w = size_t(i * well_stride + j);
                    ASSERT_EQ(well[w] >> 16, plain[w] >> 16);
                    ASSERT_LE((well[w] & 0xFFFF) - (plain[w] & 0xFFFF), 1u);
                }
            }
        }
    }
    EXPECT_GT(higher, 0); // the rounding difference does show
}

} // namespace impasto_procs_test
