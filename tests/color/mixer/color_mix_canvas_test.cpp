// The mixer pad's life cycle and view geometry: set-up, zoom steps and their
// notifications, scale reset, clearing, the update rectangle and its mapping
// into the view, re-made pads and the colour set from the pad.
#include "mixer_fixture.h"

#include <climits>
#include <cmath>

namespace {

using mixer_test::CategoryRecorder;
using mixer_test::MixerPadTest;
using mixer_test::SourceWatch;
using MixerViewRect = Zantiq::Orvella::Platform::Rect;

TEST_F(MixerPadTest, SetUpMakesABarePadWithNoPaintedRows) {
    CColorMixCanvas& p = pad();
    ASSERT_TRUE(p.HasCanvas());
    EXPECT_EQ(CColorMixCanvas::Canvas()->width, kMixerPadSize);
    EXPECT_EQ(CColorMixCanvas::Canvas()->height, kMixerPadSize);
    EXPECT_EQ(p.PadWidth(), kMixerPadSize);
    // Dirtying a word and its row's bounds first makes the checks below prove that a second set-up
    // wipes them, not merely that the fixture began clean.
    Paint(3, 4, 0xFF123456u);
    p.FirstPaintedRow() = 4;
    p.RowLeft()[4] = 3;
    ASSERT_EQ(p.SetupColorMixCanvas(), kMixerOk);
    EXPECT_EQ(PadWord(3, 4), 0u);
    // An unpainted pad holds an inverted range, with the first row at INT_MAX above the last row
    // at -1. Each row's left and right bounds take the same form, checked here on the touched row
    // 4 and on the pad's last row, 1599.
    EXPECT_EQ(p.FirstPaintedRow(), INT_MAX);
    EXPECT_EQ(p.LastPaintedRow(), -1);
    EXPECT_EQ(p.RowLeft()[4], INT_MAX);
    EXPECT_EQ(p.RowRight()[1599], -1);
    // The shipped defaults name the sample tool as the first one.
    EXPECT_EQ(p.Tool(), kMixerToolSample);
    EXPECT_EQ(PublishedTool(), kMixerToolSample);
}

TEST_F(MixerPadTest, ZoomStepsDoubleAndHalveWithinTheirLimitsAndAlwaysNotify) {
    struct Case {
        // Each list starts from scale 1 and repeats its last value: the extra step at the limit, 8
        // going in or 0.25 going out, must leave the scale where it is.
        bool in;
        std::vector<float> scales;
    } const cases[] = {{true, {2, 4, 8, 8}}, {false, {0.5f, 0.25f, 0.25f}}};
    for (const Case& c : cases) {
        CColorMixCanvas::ResetScale();
        MixerViewRect r;
        // ResetScale may have requested a redraw. Fetching the rectangle takes that request, and
        // the recorder made afterwards counts nothing but the zoom steps.
        pad().GetUpdateRect(r);
        CategoryRecorder palette(226);
        for (std::size_t i = 0; i < c.scales.size(); ++i) {
            c.in ? CColorMixCanvas::DoMixerPaletteZoomIn() : CColorMixCanvas::DoMixerPaletteZoomOut();
            EXPECT_FLOAT_EQ(CColorMixCanvas::Scale(), c.scales[i]) << (c.in ? "in" : "out") << " step " << i;
            // The count also rises at the limit: the fourth step in leaves the scale at 8 but is
            // still the fourth notification, and it still requests a redraw.
            EXPECT_EQ(palette.updates, int(i + 1));
            EXPECT_TRUE(NeedsUpdate());
            pad().GetUpdateRect(r);
            EXPECT_FALSE(NeedsUpdate());
        }
    }
}

TEST_F(MixerPadTest, ResetScaleReturnsToOneOnlyWhenAway) {
    for (float scale : {0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f}) {
        CColorMixCanvas::SetParams(scale, gCRPoint{0.3f, 0.7f}, 0xFFFFFFFBu, false);
        MixerViewRect r;
        // SetParams leaves a redraw request behind, so it is taken here. Otherwise the scale 1
        // case would find one that ResetScale never made.
        pad().GetUpdateRect(r);
        CategoryRecorder palette(226);
        CColorMixCanvas::ResetScale();
        EXPECT_FLOAT_EQ(CColorMixCanvas::Scale(), 1.0f);
        const bool away = scale != 1.0f;
        EXPECT_EQ(palette.updates, away ? 1 : 0) << scale;
        EXPECT_EQ(NeedsUpdate(), away) << scale;
        // Only the scale goes back; the pan stays at 0.3 in each case.
        EXPECT_FLOAT_EQ(CColorMixCanvas::Pan().x, 0.3f);
    }
}

TEST_F(MixerPadTest, ClearKeepsPanAndPaintedRowsAndResetsScale) {
    CColorMixCanvas::SetParams(4.0f, gCRPoint{0.2f, 0.9f}, 0xFFFFFFFBu, false);
    Paint(10, 20, 0xFF00FF00u);
    pad().FirstPaintedRow() = 20;
    pad().LastPaintedRow() = 20;
    // The first pass starts at scale 4 and the second at 1. Clearing with notification must give
    // one update even though the scale is reset on the way, and clearing without it must give
    // none.
    for (bool notify : {true, false}) {
        MixerViewRect r;
        pad().GetUpdateRect(r);
        CategoryRecorder palette(226);
        CColorMixCanvas::DoMixerPaletteClear(notify);
        EXPECT_EQ(palette.updates, notify ? 1 : 0);
        EXPECT_TRUE(NeedsUpdate());
        EXPECT_EQ(PadWord(10, 20), 0u);
        EXPECT_FLOAT_EQ(CColorMixCanvas::Scale(), 1.0f);
        EXPECT_FLOAT_EQ(CColorMixCanvas::Pan().x, 0.2f);
        EXPECT_FLOAT_EQ(CColorMixCanvas::Pan().y, 0.9f);
        // Clearing empties the words but leaves the painted-row range alone, unlike set-up, which
        // resets both.
        EXPECT_EQ(pad().FirstPaintedRow(), 20);
        // The pending rectangle is in pad coordinates, so it runs to the pad's size and not to the
        // view's.
        const gCRect& pending = pad().PendingUpdateRect();
        EXPECT_EQ(pending.right, kMixerPadSize);
        EXPECT_EQ(pending.bottom, kMixerPadSize);
    }
}

TEST_F(MixerPadTest, UpdateRectKeepsOnlyTheLastAndNotifiesOnce) {
    SourceWatch watch("mixer-needs-update");
    ASSERT_TRUE(watch.found());
    EXPECT_EQ(CColorMixCanvas::UpdateRect(gCRect{10, 10, 20, 20}), kMixerOk);
    // This rectangle replaces the first and is not merged with it: the result is 20 by 10, this
    // one's own size. Its left edge maps to 700 - 600 = 100 and its top to 650 - 650 = 0.
    EXPECT_EQ(CColorMixCanvas::UpdateRect(gCRect{700, 650, 720, 660}), kMixerOk);
    // The first call already raised the flag, so the second changes nothing a watcher sees.
    // Fetching the rectangle lowers the flag, which is the second change.
    EXPECT_EQ(watch.changes, 1);
    MixerViewRect r;
    pad().GetUpdateRect(r);
    EXPECT_EQ(watch.changes, 2);
    EXPECT_FALSE(NeedsUpdate());
    // Scale 1, pan centred in 400 by 300: the view starts at pad (600, 650).
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, 20);
    EXPECT_EQ(r.height, 10);
}

TEST_F(MixerPadTest, GetUpdateRectAfterZoomOutIsTheWholeView) {
    // At scale 0.5 the pad still measures 800 view pixels a side, more than the 400 by 300 view,
    // so the result stops at the view's edges.
    CColorMixCanvas::DoMixerPaletteZoomOut();
    MixerViewRect r;
    pad().GetUpdateRect(r);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, kViewWidth);
    EXPECT_EQ(r.height, kViewHeight);
    EXPECT_FALSE(NeedsUpdate());
}

TEST_F(MixerPadTest, MapRectRoundsEdgesUpUnlessWithinAHundredth) {
    struct Case {
        float scale;
        int edge;
    } const cases[] = {{1.0005f, 10}, {1.002f, 11}, {1.0f, 10}, {1.05f, 11}};
    // With the pan at 0 the edge is 10 times the scale: 10.005 is within a hundredth of 10 and
    // stays 10, while 10.02 and 10.5 go up to 11.
    for (const Case& c : cases) {
        CColorMixCanvas::SetParams(c.scale, gCRPoint{0, 0}, 0xFFFFFFFBu, false);
        const ::Rect mapped = pad().MapRect(gCRect{10, 10, 10, 10});
        EXPECT_EQ(mapped.left, c.edge) << c.scale;
        EXPECT_EQ(mapped.top, c.edge) << c.scale;
    }
    // Edges beyond the view stop at its sides.
    CColorMixCanvas::SetParams(1.0f, gCRPoint{0, 0}, 0xFFFFFFFBu, false);
    const ::Rect mapped = pad().MapRect(gCRect{-50, -50, 5000, 5000});
    EXPECT_EQ(mapped.left, 0);
    EXPECT_EQ(mapped.top, 0);
    EXPECT_EQ(mapped.right, kViewWidth);
    EXPECT_EQ(mapped.bottom, kViewHeight);
}

TEST_F(MixerPadTest, CanvasColourAndParamsRequestARedraw) {
    CategoryRecorder palette(226);
    CColorMixCanvas::SetCanvasColor(0xFF102030u);
    EXPECT_EQ(CColorMixCanvas::CanvasColor(), 0xFF102030u);
    EXPECT_EQ(palette.updates, 1);
    EXPECT_TRUE(NeedsUpdate());
    MixerViewRect r;
    // The request is taken here so that the next check can show that SetBackgroundColor raises
    // none.
    pad().GetUpdateRect(r);
    // The framework's setter only stores.
    pad().SetBackgroundColor(0xFF405060u);
    EXPECT_EQ(pad().GetBackgroundColor(), 0xFF405060u);
    EXPECT_FALSE(NeedsUpdate());
    CColorMixCanvas::SetParams(2.0f, gCRPoint{0.1f, 0.2f}, 0xFFABCDEFu, false);
    // The last argument of SetParams decides the notification alone: false leaves the count at 1
    // while the redraw is still requested, and true brings it to 2.
    EXPECT_EQ(palette.updates, 1);
    EXPECT_TRUE(NeedsUpdate());
    EXPECT_FLOAT_EQ(CColorMixCanvas::Scale(), 2.0f);
    EXPECT_EQ(CColorMixCanvas::CanvasColor(), 0xFFABCDEFu);
    CColorMixCanvas::SetParams(2.0f, gCRPoint{0.1f, 0.2f}, 0xFFABCDEFu, true);
    EXPECT_EQ(palette.updates, 2);
}

TEST_F(MixerPadTest, CreateProjectRefusesEmptySizesAndKeepsTheReportedSize) {
    EXPECT_EQ(pad().CreateProject(0, 10), kMixerMissing);
    EXPECT_EQ(pad().CreateProject(10, -1), kMixerMissing);
    // A refused size leaves the existing canvas in place.
    ASSERT_TRUE(pad().HasCanvas());
    ASSERT_EQ(pad().CreateProject(800, 600), kMixerOk);
    EXPECT_EQ(CColorMixCanvas::Canvas()->width, 800);
    EXPECT_EQ(CColorMixCanvas::Canvas()->height, 600);
    EXPECT_EQ(pad().PadHeight(), 600);
    // GetWidth and GetHeight keep reporting the standard pad size after a re-make, so code that
    // needs the real extent has to use PadWidth and PadHeight.
    EXPECT_EQ(pad().GetWidth(), kMixerPadSize);
    EXPECT_EQ(pad().GetHeight(), kMixerPadSize);
    EXPECT_EQ(pad().RowLeft()[599], INT_MAX);
}

TEST_F(MixerPadTest, FinalizeDropsTheViewBuffer) {
    pad().generatePixelRowPointers(0, 0, 10, 10, kViewWidth, kViewHeight);
    EXPECT_NE(pad().getPixelRowPointer(0), nullptr);
    CColorMixCanvas::Finalize();
    // Row pointers belong to the view buffer and are null once it is dropped, while the pad's own
    // canvas outlives Finalize.
    EXPECT_EQ(pad().getPixelRowPointer(0), nullptr);
    EXPECT_TRUE(pad().HasCanvas());
}

} // namespace
