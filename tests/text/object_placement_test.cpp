// The placement base: the master transform and the curve after it, bounds on
// a grid, blur margins (focus winning over motion blur), cached masks that
// follow whole-pixel moves unless cut, the shadow's kinds and masks, pixel
// sizes and the origin marker.
#include "text/object_placement.h"

#include "placement_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;
namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace object_placement_cases {

using text_fixture::Placement;

// The expected numbers are one chain worked by hand: the master gives 2 x 3 + 10 = 16 and 2 x 4 +
// 20 = 28, then the curve's start adds 100 and 0. The curve is moved after the placement was built
// on it, so the placement has to read the curve as it stands at the time of mapping.
TEST(ObjectPlacement, PointsGoThroughTheMasterTransformThenTheCurve) {
    ShapeKernel::DTCurveTransformation curve;
    Placement p(curve);
    p.master.scale = 2.0;
    p.MasterChanged();
    p.SetPosition({10, 20});
    EXPECT_EQ(p.invalidated, 1);
    curve.MoveBezier({100, 0});
    Utility::Vector2D out;
    p.TransformPoint({3, 4}, out, {0, 0});
    EXPECT_FLOAT_EQ(out.x, 116.0f) << "2 x 3 + 10, then the curve's start";
    EXPECT_FLOAT_EQ(out.y, 28.0f);

    ShapeKernel::TShapePoint in, mapped;
    // The two flag words differ so that a mapping which copied the whole point would show: mapped
    // would then hold 0x12345 instead of 7.
    in.flags = 0x12345;
    in.anchor = {1, 1};
    in.c1 = {2, 2};
    mapped.flags = 7;
    p.TransformShape(in, mapped, {0, 0});
    EXPECT_EQ(mapped.flags, 7u) << "the kind word is not written";
    EXPECT_FLOAT_EQ(mapped.c1.x, 114.0f);

    // Same chain for a box: the left edge is 2 x 0 + 10 + 100 = 110, the right one 2 x 3 + 10 +
    // 100 = 116.
    ShapeKernel::DTBounds box(0, 0, 3, 3), b;
    p.TransformBounds(box, b, {0, 0});
    EXPECT_FLOAT_EQ(b.left, 110.0f);
    EXPECT_FLOAT_EQ(b.right, 116.0f);

    Point centre;
    // Both parts are cut toward zero: 12.9 gives 12 and -3.7 gives -3, where rounding down would
    // give -4. The position (10, 20) does not enter the result.
    curve.MoveBezier({12.9f, -3.7f});
    p.GetCenter(centre);
    EXPECT_EQ(centre.h, 12);
    EXPECT_EQ(centre.v, -3);
}

// The points of a shape mapped all at once are those mapped one by one, to
// the bit, and the bounds are the box of the 4 x 4 grid mapped point by
// point: on a straight curve under master transforms that round, and on a
// bending curve in each of its modes.
TEST(ObjectPlacement, PointsMappedAtOnceAndBoundsAreThoseOfEachPointMapped) {
    struct Case {
        const char* name;
        double scale, rotation, slant;
        Utility::Vector2D position, start;
        uint8_t mode;
    };
    const Case cases[] = {
        {"straight, unscaled", 1.0, 0.0, 0.0, {0, 0}, {0, 0}, ShapeKernel::DTCurveTransformation::kStraightLine},
        {"straight, scaled and moved by fractions", 0.3713, 0.0, 0.0, {10.37f, -20.61f}, {100.3f, 7.77f},
         ShapeKernel::DTCurveTransformation::kStraightLine},
        {"straight, turned and slanted", 1.7, 0.61, 0.27, {-3.3f, 511.9f}, {1023.7f, 0.1f},
         ShapeKernel::DTCurveTransformation::kStraightLine},
        {"bending, each point on the curve", 0.9, 0.2, 0.0, {4.5f, 2.25f}, {30.3f, 40.1f}, 1},
        {"bending, each character turned whole", 0.9, 0.2, 0.1, {4.5f, 2.25f}, {30.3f, 40.1f},
         ShapeKernel::DTCurveTransformation::kRigidOnCurve},
    };
    // Compares bit patterns, so a difference in the last place, or 0 against -0, counts as a
    // mismatch that a float comparison with tolerance would let through.
    const auto same = [](const Utility::Vector2D& a, const Utility::Vector2D& b) {
        return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeKernel::DTCurveTransformation curve;
        curve.curve_mode = c.mode;
        Placement p(curve);
        p.master.scale = c.scale;
        p.master.angle = c.rotation;
        p.master.slant = c.slant;
        p.MasterChanged();
        p.SetPosition(c.position);
        curve.MoveBezier(c.start);
        std::vector<ShapeKernel::TShapePoint> in(7), at_once(7), alone(7);
        for (size_t i = 0; i < in.size(); ++i) {
            // The factors have no exact binary form, so the mappings round, and a batch path that
            // did its arithmetic in another order could differ in the low bits. The anchors run
            // from (-5, 2.71) at i = 0 to about (13.8, -8.7) at i = 6.
            const float f = float(i);
            in[i].anchor = {f * 3.137f - 5.0f, 2.71f - f * 1.9f};
            in[i].c1 = {in[i].anchor.x + 0.333f, in[i].anchor.y - 1.0f / 3.0f};
            in[i].c2 = {in[i].anchor.x - 7.1f, in[i].anchor.y + 0.01f};
            at_once[i].flags = alone[i].flags = 7;
        }
        const Utility::Vector2D reference{1.5f, -0.25f};
        p.TransformShapes(in.data(), at_once.data(), int(in.size()), reference);
        for (size_t i = 0; i < in.size(); ++i) {
            p.TransformShape(in[i], alone[i], reference);
            EXPECT_TRUE(same(at_once[i].anchor, alone[i].anchor)) << i;
            EXPECT_TRUE(same(at_once[i].c1, alone[i].c1)) << i;
            EXPECT_TRUE(same(at_once[i].c2, alone[i].c2)) << i;
            EXPECT_EQ(at_once[i].flags, 7u) << "the kind word is not written";
        }
        const ShapeKernel::DTBounds box(-2.3f, 1.1f, 9.7f, 14.35f);
        // The grid box starts empty, so the first mapped point alone sets its four sides and no
        // corner at (0, 0) leaks in.
        ShapeKernel::DTBounds bounds, grid;
        p.TransformBounds(box, bounds, reference);
        grid.SetEmpty();
        for (int i = 0; i <= 3; ++i)
            for (int j = 0; j <= 3; ++j) {
                // Index 0 is the right or bottom edge and index 3 the left or top one: i = 1 gives
                // (-2.3 + 2 x 9.7) / 3 = 5.7. The comparison below is to the bit, so the order of
                // the sum and the single division at the end matter.
                const Utility::Vector2D q{(float(i) * box.left + float(3 - i) * box.right) / 3.0f,
                                          (float(j) * box.top + float(3 - j) * box.bottom) / 3.0f};
                Utility::Vector2D m;
                p.TransformPoint(q, m, reference);
                grid.Add(ShapeKernel::DTBounds(m.x, m.y, m.x, m.y));
            }
        EXPECT_EQ(std::bit_cast<uint32_t>(bounds.left), std::bit_cast<uint32_t>(grid.left));
        EXPECT_EQ(std::bit_cast<uint32_t>(bounds.top), std::bit_cast<uint32_t>(grid.top));
        EXPECT_EQ(std::bit_cast<uint32_t>(bounds.right), std::bit_cast<uint32_t>(grid.right));
        EXPECT_EQ(std::bit_cast<uint32_t>(bounds.bottom), std::bit_cast<uint32_t>(grid.bottom));
    }
}

// SetFocus takes pixels but the field holds them divided by 36, so 18 is kept as 0.5. The margin
// of 23 is 18 plus a quarter, 22.5, cut to 22, plus 1; the bottom edge therefore goes from 10 to
// 33.
TEST(ObjectPlacement, BlurMarginsFavourFocusAndLeaveEmptyBoundsAlone) {
    ShapeKernel::DTCurveTransformation curve;
    Placement p(curve);
    p.SetFocus(18);
    EXPECT_FLOAT_EQ(p.body.focus, 0.5f);
    ShapeKernel::DTBounds b(0, 0, 10, 10);
    p.DefocusOutsize(&b, false);
    EXPECT_FLOAT_EQ(b.left, -23.0f) << "18 pixels of defocus need 23 on every side";
    EXPECT_FLOAT_EQ(b.bottom, 33.0f);

    // The focus of 18 is still set here. The unchanged -23 shows that the motion blur, which alone
    // reaches past -30, neither replaces the focus margin nor adds to it.
    p.SetMBAmount(72);
    p.SetMBAngle(0.0f);
    ShapeKernel::DTBounds both(0, 0, 10, 10);
    p.DefocusOutsize(&both, false);
    EXPECT_FLOAT_EQ(both.left, -23.0f) << "focus wins over motion blur";

    p.SetFocus(0);
    ShapeKernel::DTBounds motion(0, 0, 10, 10);
    p.DefocusOutsize(&motion, false);
    EXPECT_LT(motion.left, -30.0f) << "72 pixels of horizontal motion blur";
    EXPECT_GE(motion.top, -1.0f) << "and hardly any upward";

    // The motion blur of 72 is still on, so there is a margin that could be added; adding it would
    // turn a null box into a real one.
    ShapeKernel::DTBounds empty;
    p.DefocusOutsize(&empty, false);
    EXPECT_TRUE(empty.Null());

    p.SetShadowFocus(36);
    p.SetShadowOffset({5, 6});
    ShapeKernel::DTBounds s(0, 0, 10, 10);
    p.DefocusAndTranslate(s, true);
    EXPECT_GT(s.right, 15.0f);
    // Taking the defocus margin back out of the left edge leaves the x offset of 5 alone. The
    // sidebearing takes its radius in 16.16, hence 36 x 65536.
    EXPECT_FLOAT_EQ(s.left - (-float(Utility::CMask8::DefocusSidebearing(36 * 65536))), 5.0f) << "moved by the offset";
}

// The mask rectangles are set by hand, so the test sees how they follow moves without rendering.
// CRect takes top, left, bottom, right.
TEST(ObjectPlacement, CachedMasksFollowWholePixelMovesUnlessCut) {
    ShapeKernel::DTCurveTransformation curve;
    Placement p(curve);
    p.SetFocus(9);
    p.bodyMaskRect = Utility::CRect(0, 0, 10, 10);
    p.Translate({3, -2});
    EXPECT_EQ(p.bodyMaskRect.left, 3);
    EXPECT_EQ(p.bodyMaskRect.top, -2);
    p.Translate({0.5f, 0});
    EXPECT_EQ(p.bodyMaskRect.left, 3) << "a fractional move leaves the mask for the next render";
    p.bodyMaskClipped = true;
    p.Translate({1, 1});
    EXPECT_EQ(p.bodyMaskRect.left, 3) << "a cut mask stays";
    // The master offset takes in each move even where the mask stayed behind: 3 + 0.5 + 1 = 4.5.
    EXPECT_FLOAT_EQ(float(p.master.offset[0]), 4.5f);

    p.shadowRequested = true;
    p.shadowOutside = false;
    // ResetShadow turns the two request fields into the state that is checked next; writing the
    // fields alone is not enough, so it is called again after shadowOutside changes below.
    p.ResetShadow();
    EXPECT_TRUE(p.shadowOn);
    EXPECT_TRUE(p.insideShadow);
    p.shadowMaskRect = Utility::CRect(0, 0, 4, 4);
    p.TranslateShadow({2, 2});
    EXPECT_EQ(p.shadowMaskRect.right, 6) << "an inner shadow's mask follows its offset";
    Utility::Vector2D offset;
    p.GetShadowOffset(offset);
    // The offset was 4 before the move, and 4 + 2 = 6.
    EXPECT_FLOAT_EQ(offset.x, 6.0f);

    p.GiveMasks();
    p.SetShadowFocus(0);
    EXPECT_NE(p.shadowMask, nullptr) << "the inner shadow keeps its mask";
    p.SetFocus(0);
    EXPECT_EQ(p.bodyMask, nullptr);
    p.shadowOutside = true;
    p.ResetShadow();
    EXPECT_FALSE(p.insideShadow);
    p.SetShadowMBAmount(0);
    EXPECT_EQ(p.shadowMask, nullptr);
}

// Moves and blurs pass through integers and 16.16: a move beyond the 16-bit
// document coordinates leaves the masks for the next render, a blur beyond
// the largest has its margins, and a blur direction of any size points where
// the same angle within one turn points (no number: along x).
TEST(ObjectPlacement, MovesAndBlursBeyondTheIntegerFormsStayWithinThem) {
    ShapeKernel::DTCurveTransformation curve;
    Placement p(curve);
    p.SetFocus(9);
    p.bodyMaskRect = Utility::CRect(0, 0, 10, 10);
    p.Translate({1e30f, 0});
    EXPECT_EQ(p.bodyMaskRect.left, 0);
    // The y part is whole and in range, but the x part is not, so the mask stays put on both axes.
    // The two x moves cancel out.
    p.Translate({-1e30f, 32767});
    EXPECT_EQ(p.bodyMaskRect.top, 0);
    p.Translate({0, 32767});
    EXPECT_EQ(p.bodyMaskRect.top, 32767) << "a move within the coordinates still follows";
    p.shadowRequested = true;
    p.shadowOutside = false;
    p.ResetShadow();
    p.shadowMaskRect = Utility::CRect(0, 0, 4, 4);
    p.TranslateShadow({std::numeric_limits<float>::infinity(), 2});
    EXPECT_EQ(p.shadowMaskRect.right, 4);

    // The placement keeps its settings between calls, so all three are written each time. Focus
    // wins over motion blur, so a motion margin can only be measured with a focus of 0.
    const auto margins = [&](float focus, float motion, float angle) {
        p.SetFocus(focus);
        p.SetMBAmount(motion);
        p.SetMBAngle(angle);
        ShapeKernel::DTBounds b(0, 0, 10, 10);
        p.DefocusOutsize(&b, false);
        return std::make_pair(b.left, b.top);
    };
    // The largest blur a text keeps is the property bar's, 100 pixels.
    EXPECT_EQ(margins(1e30f, 0, 0), margins(100.0f, 0, 0));
    EXPECT_EQ(margins(std::numeric_limits<float>::infinity(), 0, 0), margins(100.0f, 0, 0));
    EXPECT_LT(margins(100.0f, 0, 0).first, -100.0f);
    // Without this check a limit set below 100 would pass the equalities above: 99 and 100 would
    // then have the same margin.
    EXPECT_LT(margins(100.0f, 0, 0).first, margins(99.0f, 0, 0).first);
    EXPECT_EQ(margins(0, 1e30f, 0), margins(0, 100.0f, 0));
    // The turn is taken off in double, where 1e30f is held exactly, and leaves an angle between
    // -pi and pi. The -40000 below is likewise outside the range of a signed 16.16 number, which
    // ends at -32768.
    const float turned = float(std::remainder(double(1e30f), 2.0 * M_PI));
    EXPECT_EQ(margins(0, 72, 1e30f), margins(0, 72, turned));
    EXPECT_EQ(margins(0, 72, -40000.0f), margins(0, 72, float(std::remainder(-40000.0, 2.0 * M_PI))));
    EXPECT_EQ(margins(0, 72, std::numeric_limits<float>::quiet_NaN()), margins(0, 72, 0));
}

// The box shrinks as the zoom grows: it is 6 document units wide at zoom 1, 1.5 at zoom 4 and 24
// at zoom 0.25, centred on x = 0.
TEST(ObjectPlacement, TheOriginMarkerIsSixScreenPixelsAtAnyZoom) {
    ShapeKernel::DTCurveTransformation curve;
    Placement p(curve);
    for (float zoom : {1.0f, 4.0f, 0.25f}) {
        p.zoom = zoom;
        ShapeKernel::DTBounds b;
        p.OriginBounds(&b);
        EXPECT_FLOAT_EQ(b.Width() * zoom, 6.0f) << zoom;
        EXPECT_FLOAT_EQ(b.Height() * zoom, 6.0f) << zoom;
        EXPECT_FLOAT_EQ(b.left + b.right, 0.0f);
    }
    // TransformUpdate maps text_bounds into textBounds. No scale, position or curve start was set
    // here, so the right edge stays 10.
    p.text_bounds = ShapeKernel::DTBounds(0, 0, 10, 5);
    p.TransformUpdate();
    EXPECT_FLOAT_EQ(p.textBounds.right, 10.0f);
}

} // namespace object_placement_cases
