// The Correct Colours curves: brightness and contrast at their ends, the
// smooth drag, freehand spots and segments, the spline handles, black and
// white points and the automatic points, and the tables the curves make.
#include "imaging_fixture.h"

#include "imaging/color_correction_curves.h"

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// Runs the curve code on curves that start as the straight identity line, and checks the levels,
// offsets or tables that come out. Editor gestures take y counted downwards, so the tests pass 255
// minus the level they want. A CurveEditor remembers the gesture between calls: a kDown starts it
// and later steps build on it, so the order of calls within a test matters.
Im::CorrectionCurve UnitCorrectionCurve() {
    Im::CorrectionCurve c;
    Im::set_unit_curve(c);
    return c;
}

Im::CorrectionCurves UnitCorrectionCurves() {
    Im::CorrectionCurves all;
    for (auto& c : all) Im::set_unit_curve(c);
    return all;
}

TEST(CorrectionCurves, UnitCurvesAndBlackWhiteIdentityGiveIdentityTables) {
    Im::CorrectionCurves all = UnitCorrectionCurves();
    EXPECT_EQ(Im::correction_tables(all), Im::CorrectionTables::identity());
    // Full scale in curve is 65536, or 1 << 16, whereas levels end at 255.
    EXPECT_EQ(all[0].curve[255], 65536);
    Im::draw_black_white_points(all, 0, 0x00FFFFFF);
    EXPECT_EQ(Im::correction_tables(all), Im::CorrectionTables::identity());
}

TEST(CorrectionCurves, BrightnessAndContrastAtTheirEnds) {
    struct Case {
        int16_t brightness, contrast;
        std::vector<std::pair<int, int>> levels; // input, output
    };
    // Full brightness lifts the middle, 128 to 215, and leaves both ends in place. Full contrast
    // spreads inputs 64 to 192 over 239 levels (8 to 247), and zero contrast squeezes them into 41
    // (107 to 148).
    const Case cases[] = {
        {100, 50, {{0, 0}, {64, 180}, {128, 215}, {192, 238}, {255, 255}}},
        {50, 100, {{64, 8}, {128, 129}, {192, 247}}},
        {50, 0, {{64, 107}, {127, 127}, {128, 128}, {192, 148}}},
    };
    for (const Case& k : cases) {
        Im::CorrectionCurve c = UnitCorrectionCurve();
        c.brightness = k.brightness;
        c.contrast = k.contrast;
        Im::set_bc_curve(c);
        for (const auto& [in, out] : k.levels)
            EXPECT_EQ(c.levels[size_t(in)], out) << k.brightness << "/" << k.contrast << " at " << in;
    }
}

TEST(CorrectionCurves, DragFallsOffSmoothlyToTheEndsOfItsReach) {
    Im::CorrectionCurve c = UnitCorrectionCurve();
    Im::CurveEditor editor;
    EXPECT_EQ(editor.drag(c, Im::CurveEditor::kDown, 128, 255 - 128, 128), 128);
    editor.drag(c, Im::CurveEditor::kDrag, 128, 255 - 179, 128);
    EXPECT_EQ(c.levels[0], 0);
    EXPECT_EQ(c.levels[255], 255);
    EXPECT_EQ(c.levels[128], 179);
    // The dragged level moved by 179 - 128 = 51. From there to the right end the change may only
    // shrink or stay equal, and must not go below zero.
    int last = 51;
    for (int i = 129; i < 255; ++i) {
        const int change = c.levels[size_t(i)] - i;
        EXPECT_LE(change, last) << i;
        EXPECT_GE(change, 0) << i;
        last = change;
    }
    // A step to the same level changes nothing; without a drag nothing moves.
    const Im::CorrectionCurve before = c;
    // The x differs from the last step but the level does not, and that alone makes it a step
    // without effect.
    editor.drag(c, Im::CurveEditor::kDrag, 10, 255 - 179, 128);
    EXPECT_EQ(c.levels, before.levels);
    editor.end_drag();
    editor.drag(c, Im::CurveEditor::kDrag, 128, 0, 128);
    EXPECT_EQ(c.levels, before.levels);
}

TEST(CorrectionCurves, FreehandSpotsAndShiftSegments) {
    Im::CorrectionCurve c = UnitCorrectionCurve();
    Im::CurveEditor editor;
    editor.freehand(c, Im::CurveEditor::kDown, 10, 255 - 200, false);
    EXPECT_EQ(c.levels[10], 200);
    EXPECT_EQ(c.levels[11], 11);
    // Shift from the last point draws a straight segment.
    editor.freehand(c, Im::CurveEditor::kDown, 20, 255 - 100, true);
    // The segment runs from (10, 200) to (20, 100), so it falls 10 per input: 200 - 5 * 10 = 150
    // here, and 110 at input 19.
    EXPECT_EQ(c.levels[15], 150);
    EXPECT_EQ(c.levels[20], 100);
    // A step at the same x sets only that level.
    editor.freehand(c, Im::CurveEditor::kDrag, 20, 255 - 30, false);
    EXPECT_EQ(c.levels[20], 30);
    EXPECT_EQ(c.levels[19], 110);
}

TEST(CorrectionCurves, SplineHandlesAreHitNearTheirInputsAndMoveTheCurve) {
    Im::CorrectionCurve c = UnitCorrectionCurve();
    Im::CurveEditor editor;
    // Input 252 is just out of reach of the last handle and 253 just within it; -1 means that no
    // handle was hit.
    EXPECT_EQ(editor.spline(c, Im::CurveEditor::kDown, 252, 0, -1), -1);
    EXPECT_EQ(editor.spline(c, Im::CurveEditor::kDown, 253, 0, -1), 4);
    EXPECT_EQ(editor.spline(c, Im::CurveEditor::kDown, 131, 0, -1), 2);
    editor.spline(c, Im::CurveEditor::kDrag, 128, 255 - 192, 2);
    // The handle was pulled 192 - 128 = 64 levels up and is stored as 25, about a quarter of the
    // range in percent, so offsets are not levels.
    EXPECT_EQ(c.offsets[2], 25);
    EXPECT_GT(c.levels[128], 128);
    EXPECT_EQ(c.levels[0], 0);
    const Im::CorrectionCurve before = c;
    c.offsets[2] = 0; // the same y as the last step changes nothing
    editor.spline(c, Im::CurveEditor::kDrag, 128, 255 - 192, 2);
    EXPECT_EQ(c.offsets[2], 0);
    EXPECT_EQ(c.levels, before.levels);
    c.offsets.fill(0);
    Im::spline_update(c);
    EXPECT_EQ(c.levels, UnitCorrectionCurve().levels);
}

TEST(CorrectionCurves, AutomaticPointsCutOneInTwoHundredAtEachEnd) {
    Im::ChannelHistograms few;
    few.count[0][100] = 199;
    few.total = 199;
    // Both start at 1, a value neither result has, so the checks fail if the call leaves them
    // unwritten.
    uint32_t black = 1, white = 1;
    Im::automatic_points(few, black, white);
    EXPECT_EQ(black, 0u);
    EXPECT_EQ(white, 0x00FFFFFFu);

    Im::ChannelHistograms h; // 1000 pixels: threshold 5
    for (auto& ch : h.count) {
        ch[0] = 4;    // fewer than 5 below level 1: black rises past them
        ch[10] = 10;
        ch[200] = 976;
        ch[250] = 10;
    }
    h.total = 1000;
    Im::automatic_points(h, black, white);
    // From below, 4 pixels stay under the threshold of 5 and level 10 brings the sum to 14, so
    // black is 10 (0x0A). From above, the 10 pixels at level 250 already reach it, so white is 250
    // (0xFA).
    EXPECT_EQ(black, 0x000A0A0Au);
    EXPECT_EQ(white, 0x00FAFAFAu);
    Im::CorrectionCurves all = UnitCorrectionCurves();
    Im::draw_black_white_points(all, black, white);
    const Im::CorrectionTables t = Im::correction_tables(all);
    EXPECT_EQ(t.table[0][10], 0);
    EXPECT_EQ(t.table[1][250], 255);
    EXPECT_EQ(t.table[2][255], 255);
    // The fourth table keeps its identity, as black and white points change only the first three.
    EXPECT_EQ(t.table[3][77], 77);
}

} // namespace
} // namespace imaging_test
