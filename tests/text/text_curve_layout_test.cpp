// The text's layout along its curve: outside the straight mode the characters
// follow the curve's path; in the straight mode the curve's pieces change
// nothing, so stored documents keep their pixels. The text box the text tool
// draws is the region a click in the text hits, in every mode.
#include "text/text_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "shapekernel/float_bounds.h"
#include "shapekernel/text_curve.h"
#include "text/text_placement.h"
#include "text_layer_fixture.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace text_curve_layout_cases {

using text_fixture::Layer;

// Writes the float's bits with the highest byte first, whatever the host's byte order: 0.5f, which
// is 0x3F000000, becomes 3F 00 00 00. The buffer must already reach at + 4, as nothing is
// appended.
void PutBE(std::vector<char>& b, size_t at, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    b[at] = char(w >> 24), b[at + 1] = char(w >> 16), b[at + 2] = char(w >> 8), b[at + 3] = char(w);
}

// A one-piece straight curve from its start to (dx, dy).
std::vector<char> StraightCurve(float dx, float dy) {
    std::vector<char> b(40, 0);
    b[3] = 1;
    // The two inner points sit at one third and two thirds of the way, which keeps the piece
    // straight. For (0, 1000) their heights are about 333.3 and 666.7, and the end is at 1000.
    PutBE(b, 12, dx / 3), PutBE(b, 16, dy / 3);
    PutBE(b, 20, 2 * dx / 3), PutBE(b, 24, 2 * dy / 3);
    PutBE(b, 28, dx), PutBE(b, 32, dy);
    return b;
}

// Switches the mode by hand instead of through CText::SetCurveMode, then has the layout worked out
// afresh and returns the bounds shown. With the mode unchanged it still lays out again, which lets
// a test see the effect of new curve data alone.
ShapeKernel::DTBounds Shown(Text::CText& t, uint8_t mode) {
    if (t.curveMode != mode) {
        // The second argument is the mode being left, so this call must come before t.curveMode is
        // overwritten.
        t.curve.SetCurveMode(mode, t.curveMode);
        t.curveMode = mode;
        t.UpdateScaling();
    }
    // The character bounds are dropped before the update, so that it cannot work from those of the
    // previous layout.
    t.placement->InvalidateCharacterBounds();
    t.placement->TransformUpdate();
    ShapeKernel::DTBounds b;
    t.GetDisplayBounds(&b);
    return b;
}

TEST(TextCurveLayout, TextFollowsItsCurveOutsideTheStraightMode) {
    Layer l;
    Text::CText& t = l.text();
    ASSERT_TRUE(t.ChangeText(TKvoStringUTF8("IIIIIIIIIIII")));
    const ShapeKernel::DTBounds straight = Shown(t, 0);
    ASSERT_FALSE(straight.Null());
    // The line must start out wider than tall, or the reversed comparison in the curve modes would
    // prove nothing.
    ASSERT_GT(straight.right - straight.left, straight.bottom - straight.top) << "a line of text";
    // A curve straight down the display from the text's origin.
    const std::vector<char> down = StraightCurve(0.0f, 1000.0f);
    const char* in = down.data();
    ASSERT_TRUE(t.UnpackCurveData(in, down.size(), false));
    // The mode is still 0, so only the unpacked curve could make a difference, and the bounds must
    // match exactly.
    const ShapeKernel::DTBounds same = Shown(t, 0);
    EXPECT_EQ(same.left, straight.left) << "the straight mode ignores the pieces";
    EXPECT_EQ(same.top, straight.top);
    EXPECT_EQ(same.right, straight.right);
    EXPECT_EQ(same.bottom, straight.bottom);
    for (uint8_t mode : {1, 2, 3}) {
        const ShapeKernel::DTBounds along = Shown(t, mode);
        ASSERT_FALSE(along.Null()) << int(mode);
        EXPECT_GT(along.bottom - along.top, along.right - along.left) << int(mode) << ": the text runs down";
        // The margin of 20 rules out a layout that has merely shifted a little instead of running
        // down the curve.
        EXPECT_GT(along.bottom, straight.bottom + 20.0f) << int(mode);
    }
    // Going back after all three curve modes must restore the first bounds exactly, so no mode may
    // leave anything behind in the layout.
    const ShapeKernel::DTBounds back = Shown(t, 0);
    EXPECT_EQ(back.left, straight.left);
    EXPECT_EQ(back.bottom, straight.bottom);
}

TEST(TextCurveLayout, TheTextBoxDrawnIsWhereAClickHitsTheText) {
    Layer l;
    Text::CText& t = l.text();
    t.SetPointSize(30.0f);
    t.SetPosition(Point{150, 60});
    ASSERT_TRUE(t.ChangeText(TKvoStringUTF8("Over the arch")));
    Text::CTextPlacement& p = *t.placement;
    for (const uint8_t mode : {0, 3, 1, 2}) {
        // SetCurveMode returns false for the mode already set, so asserting it without this
        // condition would fail there.
        if (mode != t.curveMode) ASSERT_TRUE(t.SetCurveMode(mode));
        p.InvalidateCharacterBounds();
        p.TransformUpdate();
        std::vector<std::vector<Utility::Vector2D>> outlines;
        p.TextBoxOutlines(outlines);
        // Mode 2 draws a box for each character; the other modes draw one outline around the whole
        // text.
        ASSERT_EQ(outlines.size(), mode == 2 ? t.GetCharCount() : 1u) << int(mode);
        // Inside an outline by the crossings of a ray towards +x; with a box
        // per character, inside any of them.
        const auto drawnAround = [&](const Utility::Vector2D& q) {
            for (const std::vector<Utility::Vector2D>& o : outlines) {
                int crossings = 0;
                for (size_t k = 0; k < o.size(); ++k)
                    crossings += std::abs(
                        Text::CTextPlacement::FindCrossing(q, o[k], o[(k + 1) % o.size()]));
                if (crossings % 2 == 1) return true;
            }
            return false;
        };
        ShapeKernel::DTBounds shown;
        t.GetDisplayBounds(&shown);
        ASSERT_FALSE(shown.Null());
        int inside = 0;
        // The grid begins five units outside the bounds, so it samples misses as well as hits, and
        // the uneven step keeps most samples off whole coordinates.
        for (float y = shown.top - 5.0f; y < shown.bottom + 5.0f; y += 2.37f)
            for (float x = shown.left - 5.0f; x < shown.right + 5.0f; x += 2.37f) {
                const Utility::Vector2D q{x, y};
                const bool hit = p.PointInsideTextBox(q);
                inside += hit ? 1 : 0;
                ASSERT_EQ(drawnAround(q), hit) << "mode " << int(mode) << " at (" << x << ", " << y << ")";
            }
        // Without a minimum of hits, an empty outline and a hit test that always refuses would
        // agree at every sample and pass.
        EXPECT_GT(inside, 40) << int(mode);
        // Every character's baseline point lies in the box drawn.
        for (uint32_t i = 0; i < p.characters.size(); ++i) {
            const Text::CCharacter& c = *p.characters[i];
            Utility::Vector2D at;
            const Utility::Vector2D middle = c.GetMiddlePoint();
            // The point is taken one unit above the baseline. In mode 2 each character is
            // transformed about its own middle, in the other modes about the placement's common
            // base point, so the wrong pivot would put it elsewhere.
            p.TransformPoint(Utility::Vector2D{middle.x, c.charPoint.y - 1.0f}, at, mode == 2 ? middle : p.basePoint);
            EXPECT_TRUE(drawnAround(at)) << "mode " << int(mode) << ", character " << i;
        }
    }
}

TEST(TextCurveLayout, ResettingTheCurveKeepsTheTextWhereItStands) {
    Layer l;
    Text::CText& t = l.text();
    t.SetPosition(Point{70, 130});
    std::vector<char> turned = StraightCurve(0.0f, 1000.0f);
    // Offset 4 holds the curve's angle, as the check after unpacking confirms.
    PutBE(turned, 4, 0.5f);
    const char* in = turned.data();
    ASSERT_TRUE(t.UnpackCurveData(in, turned.size(), false));
    ASSERT_EQ(t.curve.Angle(), 0.5f);
    ASSERT_TRUE(t.ResetCurve());
    Point at;
    t.GetCenter(at);
    EXPECT_EQ(at.h, 130);
    EXPECT_EQ(at.v, 70);
    EXPECT_EQ(t.curve.Angle(), 0.0f);
    ASSERT_EQ(t.curve.Pieces().size(), 1u);
    // The default arch is back: its end lies 200 to the right, where the unpacked curve ended
    // straight below the start at x = 0.
    EXPECT_EQ(t.curve.Pieces()[0].end.x, 200.0f);
}

TEST(TextCurveLayout, TheCurveModeMovesTheRotationBetweenTransformAndCurve) {
    Layer l;
    Text::CText& t = l.text();
    // Set while the text is still straight, so the angle starts out in the placement's transform.
    t.SetAngle(0.5f);
    EXPECT_FALSE(t.SetCurveMode(0)) << "already straight";
    ASSERT_TRUE(t.SetCurveMode(3));
    EXPECT_EQ(t.curve.curve_mode, 3);
    // The angle must leave the transform as the curve takes it over; held in both, it would turn
    // the text twice.
    EXPECT_EQ(t.placement->master.angle, 0.0);
    EXPECT_NEAR(t.curve.RotationSine(), std::sin(0.5f), 1e-6f);
    EXPECT_FALSE(t.SetCurveMode(3));
    ASSERT_TRUE(t.SetCurveMode(0));
    EXPECT_NEAR(t.placement->master.angle, 0.5, 1e-7);
}

TEST(TextCurveLayout, TurningTheCurveKeepsTheTextWhereItStands) {
    Layer l;
    Text::CText& t = l.text();
    t.SetPosition(Point{70, 130});
    ASSERT_TRUE(t.SetCurveMode(3));
    Point at;
    ASSERT_TRUE(t.RotateCurve(0.75));
    // A turn by nothing is reported as no change.
    EXPECT_FALSE(t.RotateCurve(0.0));
    Utility::Vector2D start;
    // The curve turns about its own start, which therefore stays at (130, 70).
    t.curve.GetCenter(start);
    EXPECT_EQ(start.x, 130.0f);
    EXPECT_EQ(start.y, 70.0f);
    t.GetCenter(at);
    // The centre is recorded after the turn, because the reset has to keep the place the text has
    // now.
    const Point turned = at;
    ASSERT_TRUE(t.ResetCurveRotation());
    EXPECT_FALSE(t.ResetCurveRotation());
    EXPECT_EQ(t.curve.Angle(), 0.0f);
    t.GetCenter(at);
    EXPECT_EQ(at.h, turned.h) << "the origin's image stays";
    EXPECT_EQ(at.v, turned.v);
}

TEST(TextCurveLayout, PointEditsOnTheTextsCurveFollowItsPlace) {
    Layer l;
    Text::CText& t = l.text();
    t.SetPosition(Point{70, 130});
    ASSERT_TRUE(t.SetCurveMode(3));
    // The default arch's middle, 52 above the start, 100 to the right.
    EXPECT_EQ(t.AddBezierPoint(Point{int16_t(70 - 52), int16_t(230)}), 1);
    EXPECT_EQ(t.curve.Pieces().size(), 2u);
    EXPECT_EQ(t.AddBezierPoint(Point{70, 130}), -1) << "on the start's handle";
    // The first call reports a change, so adding a point this way does not select it, unlike
    // AddDown in the drag.
    EXPECT_TRUE(t.SelectBezierPoint(1));
    EXPECT_FALSE(t.SelectBezierPoint(1));
    EXPECT_EQ(t.GetSelectedBezierKind(), ShapeKernel::DTCurveTransformation::kSmoothPoint);
    EXPECT_TRUE(t.SetSelectedBezierKind(ShapeKernel::DTCurveTransformation::kFreePoint));
    EXPECT_FALSE(t.RemoveBezierPoint(5));
    // Removing the joint merges its two pieces into one, and the arch's end is point 1 again, at
    // 130 + 200 = 330.
    EXPECT_TRUE(t.RemoveBezierPoint(1));
    EXPECT_EQ(t.curve.Pieces().size(), 1u);
    EXPECT_TRUE(t.GetCurveEditHandle()->FindHandle(Point{70, 330}) == 1) << "the arch's end";
    EXPECT_TRUE(t.ToggleDrawHandle(true));
    EXPECT_FALSE(t.ToggleDrawHandle(true));
}

TEST(TextCurveLayout, TheTextOffsetRefusesWhatIsNotANumber) {
    Layer l;
    Text::CText& t = l.text();
    EXPECT_TRUE(t.SetTextOffset(0.25f));
    EXPECT_EQ(t.GetTextOffset(), 0.25f);
    EXPECT_FALSE(t.SetTextOffset(0.25f));
    // NaN differs from every value, itself included, so the check for an unchanged offset cannot
    // catch it and it has to be refused separately.
    EXPECT_FALSE(t.SetTextOffset(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(t.SetTextOffset(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(t.GetTextOffset(), 0.25f);
}

TEST(TextCurveLayout, ADraggedShadowStoresItsOffsetRoundedHalvesAway) {
    Layer l;
    Text::CText& t = l.text();
    t.MoveShadowOffset(Utility::Vector2D{-8.5f, 0.5f}); // from (4, 4)
    // 4 - 8.5 = -4.5 is stored as -5, and 4 + 0.5 = 4.5 as 5: halves go away from zero on both
    // sides.
    EXPECT_EQ(t.shadowOffsetH, -5);
    EXPECT_EQ(t.shadowOffsetV, 5);
    Utility::Vector2D offset;
    t.placement->GetShadowOffset(offset);
    // The placement keeps the exact offset; only the text's stored numbers are rounded.
    EXPECT_EQ(offset.x, -4.5f);
    t.MoveShadowOffset(Utility::Vector2D{1e30f, 0.0f});
    // An offset far out of range stops at the largest 16-bit value instead of wrapping.
    EXPECT_EQ(t.shadowOffsetH, 32767);
}

} // namespace text_curve_layout_cases
