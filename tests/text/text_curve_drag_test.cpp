// The text curve's point drags: the three-pixel start, moving a point,
// taking the whole curve with command inside the text, adding a point and
// dragging it on, and removing a point.
#include "text/text_curve_drag.h"

#include <gtest/gtest.h>

#include "shapekernel/float_bounds.h"
#include "shapekernel/text_curve.h"
#include "text/text_object.h"
#include "text/text_placement.h"
#include "text_layer_fixture.h"

namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace text_curve_drag_cases {

using text_fixture::Layer;

constexpr uint32_t kCommand = 0x0100;

// Takes the horizontal coordinate first, while Point's own initializer starts with the vertical:
// P(330, 70) is Point{70, 330}.
Point P(int h, int v) { return Point{int16_t(v), int16_t(h)}; }

// A text on the default arch with its start at (130, 70).
struct OnCurve {
    OnCurve() {
        text().ChangeText(TKvoStringUTF8("Arch"));
        text().SetPosition(P(130, 70));
        text().SetCurveMode(3);
    }
    Text::CText& text() { return layer.text(); }
    Layer layer;
};

TEST(TextCurveDrag, APointMovesOnlyOnceThePointerHasLeftThreePixels) {
    OnCurve f;
    Text::CText& t = f.text();
    Text::CTextCurveDrag drag;
    // The arch ends 200 to the right of its start, hence 130 + 200 = 330.
    ASSERT_TRUE(drag.MoveDown(t, P(330, 70), P(330, 70), 1.0f, 0)) << "the arch's end";
    EXPECT_EQ(t.curve.SelectedPoint(), 1);
    // Exactly three pixels away on both axes is still no drag, and the point stays at 330.
    EXPECT_FALSE(drag.Move(P(333, 73), P(333, 73), 0));
    EXPECT_EQ(t.curve.DisplayCurve().pieces[0].end.x, 330.0f);
    // Four pixels across is enough, although the vertical distance is still three. The point then
    // takes the full distance, not just the part beyond the threshold.
    EXPECT_TRUE(drag.Move(P(334, 73), P(334, 73), 0));
    EXPECT_EQ(t.curve.DisplayCurve().pieces[0].end.x, 334.0f);
    // The base curve is measured from the text's start: 334 - 130 = 204.
    EXPECT_EQ(t.curve.BaseCurve().pieces[0].end.x, 204.0f);
    drag.Up();
    EXPECT_FALSE(drag.Move(P(340, 73), P(340, 73), 0)) << "after the release";
}

TEST(TextCurveDrag, CommandInsideTheTextTakesTheWholeCurve) {
    OnCurve f;
    Text::CText& t = f.text();
    ShapeKernel::DTBounds shown;
    t.GetDisplayBounds(&shown);
    ASSERT_FALSE(shown.Null());
    const Point inside = P(int((shown.left + shown.right) / 2), int((shown.top + shown.bottom) / 2));
    // A handle under the press could be taken without command, which would spoil the first refusal
    // below.
    ASSERT_LT(t.GetCurveEditHandle()->FindHandle(inside), 0) << "no handle there";
    Text::CTextCurveDrag drag;
    EXPECT_FALSE(drag.MoveDown(t, inside, inside, 1.0f, 0)) << "without command";
    EXPECT_FALSE(drag.MoveDown(t, P(2000, 2000), P(2000, 2000), 1.0f, kCommand)) << "outside the text";
    // The same drag object was refused twice above, so a refused press must leave it ready for a
    // new one.
    ASSERT_TRUE(drag.MoveDown(t, inside, inside, 1.0f, kCommand));
    ASSERT_TRUE(drag.Move(P(inside.h + 10, inside.v), P(inside.h + 10, inside.v), kCommand));
    // The start lands on the pointer itself; it is not shifted by ten from its old place at 130.
    EXPECT_EQ(t.curve.Start().x, float(inside.h + 10)) << "the start follows the pointer";
    EXPECT_EQ(t.curve.BaseCurve().pieces[0].end.x, 200.0f) << "the shape is unchanged";
    drag.Up();
    EXPECT_FALSE(t.GetCurveEditHandle()->move_whole);
}

TEST(TextCurveDrag, AnAddedPointIsSelectedAndDraggedOn) {
    OnCurve f;
    Text::CText& t = f.text();
    Text::CTextCurveDrag drag;
    EXPECT_FALSE(drag.AddDown(t, P(330, 70), P(330, 70), 1.0f)) << "on a handle";
    // The arch's middle, 100 right of the start and 52 above it: 130 + 100 = 230 and 70 - 52 = 18.
    ASSERT_TRUE(drag.AddDown(t, P(230, 18), P(230, 18), 1.0f));
    ASSERT_EQ(t.curve.Pieces().size(), 2u);
    EXPECT_EQ(t.curve.SelectedPoint(), 1);
    // AddDown has already begun the drag, so no MoveDown comes between. The 18 pixels up are well
    // past the threshold.
    ASSERT_TRUE(drag.Move(P(230, 0), P(230, 0), 0));
    EXPECT_EQ(t.curve.DisplayCurve().pieces[0].end.y, 0.0f);
    drag.Up();
}

TEST(TextCurveDrag, RemovingTakesThePointUnderThePress) {
    OnCurve f;
    Text::CText& t = f.text();
    EXPECT_FALSE(Text::CTextCurveDrag::RemoveDown(t, P(250, 200), 1.0f));
    EXPECT_EQ(t.curve.Pieces().size(), 1u);
    // Two pixels off the end at (330, 70) on each axis still counts as a press on it.
    EXPECT_TRUE(Text::CTextCurveDrag::RemoveDown(t, P(332, 68), 1.0f));
    // The end belonged to the only piece, so removing it leaves the curve with no pieces at all.
    EXPECT_TRUE(t.curve.Pieces().empty());
}

} // namespace text_curve_drag_cases
