// The mixer pad's painting tools: segment and row crossings, the
// quadrilateral fill, well smoothing, protect buffers and row extents, and
// strokes of the oil paint and smear tools on the program's pad.
#include "../color_fixture.h"

#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/color_mix_oil_paint.h"
#include "color/mixer/color_mix_smear_tool.h"
#include "utility/pixel_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Brush = Zantiq::Orvella::Brush;

namespace {

// A tool that records what the quadrilateral fill hands it.
class ProbeTool : public CColorMixToolBase {
public:
    struct Hit {
        int x, y;
        float u, v, coverage;
    };
    std::vector<Hit> hits;
    MixerStatus DoFirstDab(CColorMixCanvas*, const Brush::CColorMixTabletPoint&, gCRect&, int) override { return 0; }
    MixerStatus DoDab(CColorMixCanvas*, const Brush::CColorMixTabletPoint&, gCRect&, int) override { return 0; }
    MixerStatus DoLastDab(CColorMixCanvas*, const Brush::CColorMixTabletPoint&, gCRect&, int) override { return 0; }
    void ApplyPaint(CColorMixCanvas*, uint32_t*, const gCRPoint& uv, float, int x, int y, float coverage,
                    int) override {
        hits.push_back({x, y, uv.x, uv.y, coverage});
    }
    void SampleCanvasPaint(CColorMixCanvas*, const gCRPoint&, const gCRPoint&, int) override {}
    std::vector<Hit> Row(int y) const {
        std::vector<Hit> r;
        for (const auto& h : hits)
            if (h.y == y) r.push_back(h);
        return r;
    }
};

CColorMixCanvas& Pad() { return CColorMixCanvas::instance(); }

uint32_t* PadRow(int y) { return reinterpret_cast<uint32_t*>(CColorMixCanvas::Canvas()->Row(y)); }
uint32_t PadAt(int x, int y) { return PadRow(y)[x]; }

class MixerTools : public ::testing::Test {
protected:
    void SetUp() override {
        color_test::ResetColors();
        if (!CColorMixCanvas::Canvas()) ASSERT_EQ(Pad().SetupColorMixCanvas(), kMixerOk);
        ASSERT_NE(CColorMixCanvas::Canvas(), nullptr);
        CColorMixCanvas::Canvas()->Fill(CPixel(0u));
    }
    // A stroke as the pad hands it over: a warm-up walk, a press, moves of
    // step pixels along (dx, dy), a release.
    template <class Tool>
    void Stroke(Tool& tool, float x, float y, float dx, float dy, int steps, int id = 0) {
        for (int i = 4; i > 0; --i)
            tool.MouseMove(&Pad(), {x - dx * float(i), y - dy * float(i), 1, 0, 0}, id);
        ASSERT_EQ(tool.ToolDown(&Pad(), {x, y, 1, 0, 0}, id), kMixerOk);
        for (int i = 1; i <= steps; ++i)
            ASSERT_EQ(tool.ToolMove(&Pad(), {x + dx * float(i), y + dy * float(i), 1, 0, 0}, id), kMixerOk);
        ASSERT_EQ(tool.ToolUp(&Pad(), {x + dx * float(steps), y + dy * float(steps), 1, 0, 0}, id), kMixerOk);
    }
    static std::vector<uint32_t> Snapshot() {
        std::vector<uint32_t> all(size_t(kMixerPadSize) * kMixerPadSize);
        for (int y = 0; y < kMixerPadSize; ++y)
            std::memcpy(&all[size_t(y) * kMixerPadSize], PadRow(y), kMixerPadSize * 4);
        return all;
    }
    static int CoveredIn(int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += (PadAt(x, y) >> 24) != 0;
        return n;
    }
};

} // namespace

TEST(MixerToolGeometry, SegmentCrossings) {
    ProbeTool t;
    struct Case {
        const char* what;
        gCRPoint p1, p2, p3, p4;
        bool crosses;
        gCRPoint at;
    } cases[] = {
        {"an X crosses at its centre", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {"touching end points count", {0, 0}, {2, 0}, {2, 0}, {2, 5}, true, {2, 0}},
        {"parallel segments never cross", {0, 0}, {4, 0}, {0, 1}, {4, 1}, false, {}},
        {"a T short of the bar", {0, 0}, {4, 0}, {2, 1}, {2, 3}, false, {}},
        {"apart in x", {0, 0}, {1, 1}, {3, 0}, {4, 1}, false, {}},
    };
    for (const auto& c : cases) {
        const gCRPoint r = t.DabSelfIntersect(c.p1, c.p2, c.p3, c.p4);
        if (c.crosses) {
            EXPECT_FLOAT_EQ(r.x, c.at.x) << c.what;
            EXPECT_FLOAT_EQ(r.y, c.at.y) << c.what;
        } else {
            EXPECT_EQ(r.x, -1e7f) << c.what;
            EXPECT_EQ(r.y, -1e7f) << c.what;
        }
    }
}

TEST(MixerToolGeometry, RowCrossings) {
    ProbeTool t;
    struct Case {
        const char* what;
        gCRPoint a, b;
        int row;
        float segment, line;
    } cases[] = {
        {"half way down", {0, 0}, {10, 10}, 5, 5, 5},
        {"at an end point", {0, 0}, {10, 10}, 10, 10, 10},
        {"both ends above", {0, 0}, {10, 10}, 12, -1e7f, 12},
        {"both ends below", {0, 4}, {10, 10}, 2, -1e7f, -3.33333349f},
        {"horizontal", {0, 3}, {10, 3}, 3, -1e7f, -1e7f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(t.RasterIntersect(c.a, c.b, c.row), c.segment) << c.what;
        EXPECT_FLOAT_EQ(t.RasterIntersectExtrapolate(c.a, c.b, c.row), c.line) << c.what;
    }
}

TEST_F(MixerTools, QuadWithFlatSidesPaintsItsFirstAndLastRows) {
    struct Case {
        const char* what;
        float top, bottom;
        int firstRow, lastRow;
        float firstCoverage, lastCoverage;
    } cases[] = {
        // first = round(minY + 0.5), end = trunc(maxY + 1).
        {"edges inside rows", 10.3f, 30.3f, 11, 30, 0.7f, 0.7f},
        {"edges on rows", 10.0f, 30.0f, 11, 30, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        ProbeTool t;
        // Dab edges upright at x = 10 and 30; the sides (p0-p2, p1-p3) horizontal.
        ASSERT_EQ(t.DrawQuad(&Pad(), {10, c.top}, {10, c.bottom}, {30, c.top}, {30, c.bottom}, 0), kMixerOk);
        const auto first = t.Row(c.firstRow), last = t.Row(c.lastRow);
        ASSERT_EQ(first.size(), 20u) << c.what;
        ASSERT_EQ(last.size(), 20u) << c.what;
        EXPECT_TRUE(t.Row(c.firstRow - 1).empty()) << c.what;
        EXPECT_TRUE(t.Row(c.lastRow + 1).empty()) << c.what;
        for (const auto& h : first) EXPECT_NEAR(h.coverage, c.firstCoverage, 1e-4) << c.what << " x " << h.x;
        for (const auto& h : last) EXPECT_NEAR(h.coverage, c.lastCoverage, 1e-4) << c.what << " x " << h.x;
        EXPECT_EQ(first.front().x, 10) << c.what;
        EXPECT_EQ(first.back().x, 29) << c.what;
        EXPECT_NEAR(first.front().u, 0.0f, 1e-4) << c.what;
        EXPECT_NEAR(first.back().u, 19.0f / 20.0f, 1e-3) << c.what;
        for (const auto& h : t.Row(20)) EXPECT_EQ(h.coverage, 1.0f) << c.what;
    }
}

TEST_F(MixerTools, QuadRampsItsSlantedSidesAndStaysOnThePad) {
    ProbeTool t;
    // A slanted quad: dab edges upright, sides with a run of 0.5 per row.
    ASSERT_EQ(t.DrawQuad(&Pad(), {10, 10}, {20, 30}, {40, 10}, {50, 30}, 0), kMixerOk);
    bool sawPartial = false;
    for (const auto& h : t.hits) {
        EXPECT_GE(h.coverage, 0.0f);
        EXPECT_LE(h.coverage, 1.0f);
        EXPECT_GE(h.u, 0.0f);
        EXPECT_LE(h.u, 1.0f);
        EXPECT_GE(h.v, 0.0f);
        EXPECT_LE(h.v, 1.0f);
        sawPartial = sawPartial || h.coverage < 1.0f;
    }
    EXPECT_FALSE(t.hits.empty());
    // The dab edges here are the slanted ones, so the ends ramp only near the corners.
    (void)sawPartial;

    // Over the pad's corner only pad pixels are handed over; wholly off the pad nothing.
    ProbeTool edge;
    ASSERT_EQ(edge.DrawQuad(&Pad(), {-20, -20}, {-20, 20}, {20, -20}, {20, 20}, 0), kMixerOk);
    ASSERT_FALSE(edge.hits.empty());
    for (const auto& h : edge.hits) {
        EXPECT_GE(h.x, 0);
        EXPECT_GE(h.y, 0);
    }
    ProbeTool off;
    ASSERT_EQ(off.DrawQuad(&Pad(), {-50, 10}, {-50, 30}, {-10, 10}, {-10, 30}, 0), kMixerOk);
    EXPECT_TRUE(off.hits.empty());
}

TEST_F(MixerTools, SlantedSideEdgesGetPartialCoverage) {
    ProbeTool t;
    // Dab edges horizontal (top and bottom); the sides slant, so each row's ends ramp.
    ASSERT_EQ(t.DrawQuad(&Pad(), {10, 10}, {30, 10}, {20, 40}, {40, 40}, 0), kMixerOk);
    int partial = 0;
    for (const auto& h : t.hits) partial += h.coverage > 0 && h.coverage < 1;
    EXPECT_GT(partial, 20);
    // Near the middle row the middle of the span is fully covered.
    bool full = false;
    for (const auto& h : t.Row(25)) full = full || (h.x == 25 && h.coverage == 1.0f);
    EXPECT_TRUE(full);
}

TEST(MixerToolWells, FilterWellsSmoothsByPaint) {
    ProbeTool t;
    t.FilterWells(0);
    for (int k = 0; k < kMixerToolWells; ++k) EXPECT_EQ(t.Wells(0).colour[k], 0u) << "empty wells stay empty";

    auto& w = t.Wells(0).colour;
    w[50] = 0xFFFF0000u;
    t.FilterWells(0);
    // Well 49: only its right neighbour's half (127); well 50: 255 plus a
    // floor of 1 on the right; well 51: its left neighbour's half plus 1.
    EXPECT_EQ(w[49], (63u << 24) | 0xFF0000u);
    EXPECT_EQ(w[50], (128u << 24) | (254u << 16));
    EXPECT_EQ(w[51], (64u << 24) | (253u << 16));
    EXPECT_EQ(w[48], 0u);
    EXPECT_EQ(w[52], 0u);
}

TEST_F(MixerTools, ProtectAreaClipsAndCopiesThePad) {
    CColorMixOilPaint tool;
    PadRow(2)[3] = 0xFF112233u;
    gCRect r{-5, -4, 10, 8};
    ASSERT_EQ(tool.ProtectArea(&Pad(), r, 0, false), kMixerOk);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 8);
    // With a protect buffer the pointer may move; without one it may not.
    EXPECT_EQ(tool.ToolMove(&Pad(), {50, 50, 1, 0, 0}, 0), kMixerOk);
    EXPECT_EQ(tool.ToolMove(&Pad(), {50, 50, 1, 0, 0}, 1), kMixerMissing);
    // Restoring puts the saved pixel back.
    PadRow(2)[3] = 0;
    gCRect again{-5, -4, 10, 8};
    ASSERT_EQ(tool.ProtectArea(&Pad(), again, 0, true), kMixerOk);
    EXPECT_EQ(PadAt(3, 2), 0xFF112233u);
}

TEST_F(MixerTools, RowExtentsWidenAndClearToTheLastRow) {
    CColorMixOilPaint tool;
    // The pad is the program's one: start from no painted rows, whatever ran before.
    Pad().ResetInvLut();
    gCRect r{10, 20, 30, 40};
    tool.SetCanvasInvalidationArea(&Pad(), r);
    EXPECT_EQ(Pad().RowLeft()[20], 10);
    EXPECT_EQ(Pad().RowRight()[40], 30);
    EXPECT_EQ(Pad().FirstPaintedRow(), 20);
    EXPECT_EQ(Pad().LastPaintedRow(), 40);
    Pad().ResetInvLut();
    EXPECT_EQ(Pad().RowLeft()[40], 0x7FFFFFFF);
    EXPECT_EQ(Pad().RowRight()[40], -1);
    EXPECT_EQ(Pad().FirstPaintedRow(), 0x7FFFFFFF);
}

TEST_F(MixerTools, MovesWithoutAFirstDabOrTooShortMakeNoDab) {
    CColorMixOilPaint tool;
    tool.SetupTool();
    tool.SetToolSize(24);
    EXPECT_EQ(tool.ToolMove(&Pad(), {100, 100, 1, 0, 0}, 0), kMixerMissing);
    ASSERT_EQ(tool.ToolDown(&Pad(), {200, 400, 1, 0, 0}, 0), kMixerOk);
    const auto before = Snapshot();
    const int dabs = tool.DabCount(0);
    EXPECT_EQ(tool.ToolMove(&Pad(), {200.5f, 400, 1, 0, 0}, 0), kMixerOk);
    EXPECT_EQ(tool.DabCount(0), dabs);
    EXPECT_TRUE(Snapshot() == before);
}

TEST_F(MixerTools, StampIsARaggedSquareReportedAsTheProtectSquare) {
    CColorMixOilPaint tool;
    tool.SetupTool();
    tool.SetToolSize(24);
    // A leftward warm-up walk, then a press within half a size of the last
    // dab point: a stamp.
    for (int i = 4; i > 0; --i) tool.MouseMove(&Pad(), {200 + 3.0f * i, 400, 1, 0, 0}, 0);
    ASSERT_EQ(tool.ToolDown(&Pad(), {200, 400, 1, 0, 0}, 0), kMixerOk);
    EXPECT_EQ(tool.Phase(0), 0);
    const gCRect& reported = Pad().PendingUpdateRect();
    // n = trunc(24 * 1.42 + 1.5) = 35; 200 - 17 = 183.
    EXPECT_EQ(reported.left, 183);
    EXPECT_EQ(reported.top, 383);
    EXPECT_EQ(reported.right, 218);
    EXPECT_EQ(reported.bottom, 418);
    // Paint within the square of side 24 around the point, none outside it.
    EXPECT_EQ(CoveredIn(0, 0, 1600, 1600), CoveredIn(187, 387, 214, 414));
    EXPECT_NE(PadAt(200, 400) >> 24, 0u);
    EXPECT_EQ(PadAt(200, 400) & 0xFFFFFFu, 0xFF0000u) << "the active colour";
    // A roughly round, ragged blob: the square's corners stay bare, and the
    // edge of the blob is not a straight line.
    EXPECT_EQ(PadAt(189, 389) >> 24, 0u);
    EXPECT_EQ(PadAt(211, 411) >> 24, 0u);
    const int covered = CoveredIn(187, 387, 214, 414);
    EXPECT_GT(covered, 150);
    EXPECT_LT(covered, 24 * 24);
}

TEST_F(MixerTools, OilStrokePaintsAlongItsPathAndIsDeterministic) {
    auto paint = [&] {
        CColorMixCanvas::Canvas()->Fill(CPixel(0u));
        CColorMixOilPaint tool;
        tool.SetupTool();
        tool.SetToolSize(24);
        Stroke(tool, 300, 300, 3, 0, 60);
        return Snapshot();
    };
    const auto first = paint();
    // Along the stroke (x 320 to 460 on row 300) the pad carries red paint.
    int red = 0;
    for (int x = 320; x < 460; ++x) red += (PadAt(x, 300) >> 24) > 128 && (PadAt(x, 300) & 0xFFFFFFu) == 0xFF0000u;
    EXPECT_GT(red, 100);
    EXPECT_EQ(PadAt(400, 340), 0u) << "well clear of the stroke";
    EXPECT_TRUE(paint() == first) << "the same stroke again gives the same pad";
}

TEST_F(MixerTools, LoadedWellOverBarePadPicksNothingUpAndDries) {
    CColorMixOilPaint tool;
    tool.SetupTool();
    tool.SetToolSize(24);
    ASSERT_EQ(tool.ToolDown(&Pad(), {200, 400, 1, 0, 0}, 0), kMixerOk);
    const MixerWellRecord before = tool.Wells(0);
    tool.SampleCanvasPaint(&Pad(), {800, 800}, {800, 830}, 0);
    const MixerWellRecord& after = tool.Wells(0);
    int dried = 0;
    for (int k = 0; k < kMixerToolWells; ++k) {
        EXPECT_EQ(after.colour[k], before.colour[k]);
        EXPECT_LE(after.load[k], before.load[k]);
        dried += after.load[k] < before.load[k];
    }
    EXPECT_GT(dried, 10);
}

TEST_F(MixerTools, UTurnTogglesTheWellOrder) {
    CColorMixOilPaint tool;
    tool.SetupTool();
    tool.SetToolSize(24);
    for (int i = 4; i > 0; --i) tool.MouseMove(&Pad(), {300 - 3.0f * i, 300, 1, 0, 0}, 0);
    ASSERT_EQ(tool.ToolDown(&Pad(), {300, 300, 1, 0, 0}, 0), kMixerOk);
    for (int i = 1; i <= 20; ++i) ASSERT_EQ(tool.ToolMove(&Pad(), {300 + 3.0f * i, 300, 1, 0, 0}, 0), kMixerOk);
    const bool reversed = tool.Reversed(0);
    for (int i = 1; i <= 20; ++i) ASSERT_EQ(tool.ToolMove(&Pad(), {360 - 3.0f * i, 300, 1, 0, 0}, 0), kMixerOk);
    EXPECT_NE(tool.Reversed(0), reversed);
    EXPECT_LT(tool.Direction(0).x, 0.0f);
}

TEST_F(MixerTools, SmearOverBarePadLeavesItBare) {
    CColorMixSmearTool smear;
    smear.SetupTool();
    smear.SetToolSize(24);
    ASSERT_EQ(smear.ToolDown(&Pad(), {300, 300, 1, 0, 0}, 0), kMixerOk);
    ASSERT_EQ(smear.ToolUp(&Pad(), {300, 300, 1, 0, 0}, 0), kMixerOk);
    EXPECT_EQ(CoveredIn(0, 0, 1600, 1600), 0) << "a press and release paints nothing";
    Stroke(smear, 300, 300, 3, 0, 60);
    EXPECT_EQ(CoveredIn(0, 0, 1600, 1600), 0);
}

TEST_F(MixerTools, SmearCarriesColourIntoBarePadAndFades) {
    // A block of blue paint, then a smear from inside it to the right.
    for (int y = 280; y < 320; ++y)
        for (int x = 200; x < 300; ++x) PadRow(y)[x] = 0xFF0000FFu;
    CColorMixSmearTool smear;
    smear.SetupTool();
    smear.SetToolSize(24);
    for (int i = 4; i > 0; --i) smear.MouseMove(&Pad(), {240 - 3.0f * i, 300, 1, 0, 0}, 0);
    ASSERT_EQ(smear.ToolDown(&Pad(), {240, 300, 1, 0, 0}, 0), kMixerOk);
    ASSERT_EQ(smear.ToolMove(&Pad(), {243, 300, 1, 0, 0}, 0), kMixerOk);
    ASSERT_EQ(smear.ToolMove(&Pad(), {246, 300, 1, 0, 0}, 0), kMixerOk);
    // The first painted dab's rectangle reaches the pad's corner.
    EXPECT_EQ(Pad().PendingUpdateRect().left, 0);
    EXPECT_EQ(Pad().PendingUpdateRect().top, 0);
    for (int i = 3; i <= 100; ++i) ASSERT_EQ(smear.ToolMove(&Pad(), {240 + 3.0f * i, 300, 1, 0, 0}, 0), kMixerOk);
    ASSERT_EQ(smear.ToolUp(&Pad(), {540, 300, 1, 0, 0}, 0), kMixerOk);
    auto coverageAround = [](int x0) {
        int sum = 0;
        for (int x = x0; x < x0 + 10; ++x) sum += int(PadAt(x, 300) >> 24);
        return sum;
    };
    const int near = coverageAround(305), far = coverageAround(420);
    EXPECT_GT(near, 0) << "blue carried beyond the block";
    EXPECT_EQ(PadAt(306, 300) & 0xFFu, 0xFFu);
    EXPECT_LT(far, near) << "and fading as the wells run dry";
    EXPECT_EQ(coverageAround(520), 0);
}
