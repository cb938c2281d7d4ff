// The text layer's handle drags: scaling by a side or a corner (with shift
// keeping proportions), turning with its snap and wrap, and skewing by a side.
#include "text/text_handle_drag.h"

#include <gtest/gtest.h>

#include <cmath>

#include "text/text_object.h"
#include "text/text_placement.h"
#include "text_layer_fixture.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace Text = Zantiq::Orvella::Text;

namespace text_handle_drag_cases {

using text_fixture::Layer;
using Kind = Text::CTextHandleDrag::Kind;

constexpr uint32_t kShift = 0x0200;

// The fixture's layer rectangle is (20, 10)-(60, 30), left-top to right-bottom.
struct Fixed {
    Fixed() {
        layer.layer.bounds = Rect{10, 20, 30, 60};
        text().ratio = 0.5f;
        text().UpdateScaling();
    }
    Text::CText& text() { return layer.text(); }
    Utility::Vector2D Centre() {
        Utility::Vector2D c;
        text().placement->GetCenter(c);
        return c;
    }
    Layer layer;
};

TEST(TextHandleDrag, ASideHandleScalesOnlyAcross) {
    Fixed f;
    Text::CText& t = f.text();
    const float size = t.pointSize;
    const Utility::Vector2D c = f.Centre();
    Text::CTextHandleDrag drag;
    ASSERT_TRUE(drag.Press(t, Kind::Adjust, 1, Utility::Vector2D{20, 20}, 0));
    EXPECT_EQ(drag.cursor, 118);
    ASSERT_TRUE(drag.Move(Utility::Vector2D{0, 20}, 0)); // the factor is 1.5
    EXPECT_FLOAT_EQ(t.pointSize, size * 0.5f * 1.5f + size * 0.5f);
    EXPECT_FLOAT_EQ(t.ratio, 0.75f / 1.25f);
    EXPECT_FLOAT_EQ(f.Centre().x, 60.0f + (c.x - 60.0f) * 1.5f);
    EXPECT_EQ(f.Centre().y, c.y) << "only across";
    EXPECT_FALSE(drag.Move(Utility::Vector2D{0, 20}, 0)) << "an unchanged point";
}

TEST(TextHandleDrag, ShiftKeepsACornersProportionsAndTheAnchorLineChangesNothing) {
    struct Case {
        uint32_t modifiers;
        Utility::Vector2D to;
        bool changes;
        float horiz, vert; // factors
    };
    const Case cases[] = {
        {0, {0, 35}, true, 1.5f, 1.25f},
        {kShift, {0, 35}, true, 1.5f, 1.5f}, // a wide layer: y takes x's size
        {0, {60, 35}, false, 0, 0},          // onto the anchor's x: factor 0
        {0, {0, 10}, false, 0, 0},           // onto the anchor's y
    };
    for (const Case& k : cases) {
        Fixed f;
        Text::CText& t = f.text();
        const float size = t.pointSize;
        Text::CTextHandleDrag drag;
        ASSERT_TRUE(drag.Press(t, Kind::Adjust, 0, Utility::Vector2D{20, 30}, k.modifiers));
        EXPECT_EQ(drag.Move(k.to, k.modifiers), k.changes) << k.modifiers;
        if (k.changes)
            EXPECT_FLOAT_EQ(t.pointSize, size * 0.5f * k.horiz + size * 0.5f * k.vert) << k.modifiers;
        else
            EXPECT_EQ(t.pointSize, size);
    }
}

// A drag that would take the size beyond the largest point size, through no
// size at all, or the text's centre beyond the document coordinates keeps
// the shape of its last step.
TEST(TextHandleDrag, ADragBeyondTheRangesKeepsTheLastShape) {
    struct Case {
        const char* what;
        Kind kind;
        Utility::Vector2D to;
    };
    const Case cases[] = {
        {"a size beyond the largest", Kind::Adjust, {60.0f - 40.0f * 3000.0f, 20}},
        {"no size: the side dragged onto its mirror image", Kind::Adjust, {100, 20}},
        {"a skew beyond the largest size", Kind::Skew, {-1e6f, 20}},
    };
    for (const Case& c : cases) {
        Fixed f;
        Text::CText& t = f.text();
        Text::CTextHandleDrag drag;
        ASSERT_TRUE(drag.Press(t, c.kind, 1, Utility::Vector2D{20, 20}, 0)) << c.what;
        ASSERT_TRUE(drag.Move(Utility::Vector2D{10, 20}, 0)) << c.what;
        const float size = t.pointSize, ratio = t.ratio, slant = t.slant;
        const Utility::Vector2D centre = f.Centre();
        EXPECT_FALSE(drag.Move(c.to, 0)) << c.what;
        EXPECT_EQ(t.pointSize, size) << c.what;
        EXPECT_EQ(t.ratio, ratio) << c.what;
        EXPECT_EQ(t.slant, slant) << c.what;
        EXPECT_EQ(f.Centre().x, centre.x) << c.what;
        EXPECT_TRUE(std::isfinite(t.placement->master.scale)) << c.what;
        drag.Release();
    }
}

TEST(TextHandleDrag, TurningSnapsWithShiftAndWrapsIntoOneTurn) {
    Fixed f;
    Text::CText& t = f.text();
    Text::CTextHandleDrag drag;
    // From the right of the centre (40, 20) to a little below it: -0.1 rad.
    ASSERT_TRUE(drag.Press(t, Kind::Rotate, 4, Utility::Vector2D{50, 20}, 0));
    EXPECT_EQ(drag.cursor, 217);
    ASSERT_TRUE(drag.Move(Utility::Vector2D{40 + 10 * std::cos(0.1f), 20 + 10 * std::sin(0.1f)}, 0));
    EXPECT_NEAR(t.angle, 6.2831855f - 0.1f, 1e-5f);
    EXPECT_NEAR(t.placement->master.angle, t.angle, 1e-6);
    ASSERT_TRUE(drag.Move(Utility::Vector2D{47, 12}, kShift));
    EXPECT_NEAR(std::fmod(t.angle, float(M_PI / 4)), 0.0f, 1e-5f);
}

TEST(TextHandleDrag, TurningWithShiftAloneLeavesACurveUnturned) {
    for (uint32_t modifiers : {kShift, 0u}) {
        Fixed f;
        Text::CText& t = f.text();
        ASSERT_TRUE(t.SetCurveMode(3));
        Text::CTextHandleDrag drag;
        ASSERT_TRUE(drag.Press(t, Kind::Rotate, 2, Utility::Vector2D{50, 20}, modifiers));
        ASSERT_TRUE(drag.Move(Utility::Vector2D{40, 10}, modifiers));
        if (modifiers == kShift)
            EXPECT_EQ(t.curve.Angle(), 0.0f);
        else
            EXPECT_NEAR(t.curve.Angle(), float(M_PI / 2), 1e-5f);
    }
}

TEST(TextHandleDrag, ASidewaysPullOnTheTopSkewsOnly) {
    Fixed f;
    Text::CText& t = f.text();
    t.SetSlant(0.125f);
    const float size = t.pointSize, angle = t.angle;
    Text::CTextHandleDrag drag;
    EXPECT_FALSE(drag.Press(t, Kind::Skew, 2, Utility::Vector2D{20, 10}, 0)) << "corners do not skew";
    ASSERT_TRUE(drag.Press(t, Kind::Skew, 3, Utility::Vector2D{40, 10}, 0));
    EXPECT_EQ(drag.cursor, 122);
    ASSERT_TRUE(drag.Move(Utility::Vector2D{45, 10}, 0));
    EXPECT_FLOAT_EQ(t.slant, 0.125f + 5.0f / (10.0f - 30.0f));
    EXPECT_EQ(t.angle, angle);
    EXPECT_FLOAT_EQ(t.pointSize, size);
    EXPECT_FLOAT_EQ(t.ratio, 0.5f);
    EXPECT_TRUE(drag.Release());
    // A side pulled a quarter turn round its anchor would need a slant
    // beyond any number: the text keeps its shape.
    ASSERT_TRUE(drag.Press(t, Kind::Skew, 1, Utility::Vector2D{20, 20}, 0));
    const float slant = t.slant, turned = t.angle;
    EXPECT_FALSE(drag.Move(Utility::Vector2D{60, 40}, 0));
    EXPECT_EQ(t.slant, slant);
    EXPECT_EQ(t.angle, turned);
    EXPECT_FALSE(drag.Release());
}

} // namespace text_handle_drag_cases
