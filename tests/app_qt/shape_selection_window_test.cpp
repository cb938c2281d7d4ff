// Shapes edited with the pointer in the program on screen: the direct
// selection tool drags an anchor, swings a smooth anchor's wings, moves a
// straight segment and marquee-selects anchors; the layer adjuster skews and
// turns the selected shape by its handles with the command key. Each drag
// is one undo step, the screen shows the document after it, and the lines it
// recorded play the same shapes back.
#include "shapes_on_screen_fixture.h"

#include "picture/undo.h"
#include "shapes/point_selection.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_walk.h"
#include "support/session_text.h"
#include "tools/direct_selection_tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

#include <QToolButton>

#include <cmath>
#include <cstring>

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_selection_window_test {

using shapes_on_screen::ShapesOnScreen;

std::vector<Shapes::control_point> Points(Picture::shape* s) {
    int n = 0;
    const Shapes::control_point* r = Shapes::shape_points(s, n);
    return r == nullptr ? std::vector<Shapes::control_point>{} : std::vector<Shapes::control_point>(r, r + n + 1);
}

bool Same(const std::vector<Shapes::control_point>& a, const std::vector<Shapes::control_point>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

double Length(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) {
    return std::hypot((a.x - b.x) / 65536.0, (a.y - b.y) / 65536.0);
}

TEST_F(ShapesOnScreen, PointerAndHandleDragsShowWhatTheyDo) {
    NewDocumentInView(260, 220);
    ASSERT_EQ(shell->handle({"play", scratch.write("shapes.txt", "is_orvella_3\nscript_version_number version 15\n"
                                                                 "make_shape type 102 top 30 left 40 bottom 110 right 140 flags 0\n"
                                                                 "make_shape type 101 top 140 left 150 bottom 190 right 230 flags 0\n")}),
              "");
    std::vector<Picture::cruiser*> layers = Layers(document);
    ASSERT_EQ(layers.size(), 2u);
    auto* oval = dynamic_cast<Picture::shape*>(layers[0]);
    auto* box = dynamic_cast<Picture::shape*>(layers[1]);
    ASSERT_NE(oval, nullptr);
    ASSERT_NE(box, nullptr);
    auto at = [&](const Utility::CFixedPoint2& p) { return At((p.x + 0x8000) >> 16, (p.y + 0x8000) >> 16); };
    // A drag on the view, past the press's slack, settled.
    auto drag = [&](QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
        EXPECT_TRUE(view->rect().contains(from) && view->rect().contains(to))
            << "the drag from " << from.x() << "," << from.y() << " to " << to.x() << "," << to.y() << " lies in the view "
            << view->width() << " x " << view->height();
        DragOn(view, from, to, modifiers, 8);
        EXPECT_TRUE(screen_check::SettleThrottledRedraws(view));
    };
    auto undoDepth = [&] { return size_t(countqueue(document->get_undo_stack())); };
    auto tool = [&](short number) {
        QToolButton* button = window().toolButton(number);
        ASSERT_NE(button, nullptr) << number;
        button->click();
        ASSERT_EQ(Zantiq::Orvella::Tools::g_Tool().number(), number);
    };
    // The screen against the document with the editing overlay put away (a
    // tool that shows no points or handles, the shape marquee off).
    auto shapesMismatch = [&] {
        const short current = short(Zantiq::Orvella::Tools::g_Tool().number());
        EXPECT_TRUE(Zantiq::Orvella::Tools::set_tool(Zantiq::Orvella::Tools::kBrushToolNumber));
        const bool marquee = Shapes::display_shape_marquee();
        if (marquee) Shapes::toggle_display_shape_marquee();
        screen_check::Settle();
        const std::string mismatch = screen_check::CanvasMismatch(document);
        if (marquee) Shapes::toggle_display_shape_marquee();
        EXPECT_TRUE(Zantiq::Orvella::Tools::set_tool(current));
        screen_check::Settle();
        return mismatch;
    };
    tool(Zantiq::Orvella::Tools::kDirectSelectionTool);

    // An unselected anchor follows the pointer with its wings.
    std::vector<Shapes::control_point> before = Points(oval);
    size_t depth = undoDepth();
    drag(at(before[0].point), at(before[0].point) + QPoint(0, 20));
    std::vector<Shapes::control_point> after = Points(oval);
    EXPECT_EQ(after[0].point.y - before[0].point.y, 20 << 16);
    EXPECT_EQ(after[0].wing.y - before[0].wing.y, 20 << 16);
    EXPECT_EQ(after[1].point, before[1].point);
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_EQ(shapesMismatch(), "");

    // Its out wing, dragged, swings the smooth anchor's other wing round
    // keeping that wing's length.
    const int n = int(after.size()) - 1;
    ASSERT_EQ(after[0].flags & Shapes::kPointCorner, 0u);
    ASSERT_NE(after[0].flags & Shapes::kPointWingsShown, 0u);
    before = after;
    const double otherLength = Length(before[n - 1].handle, before[0].point);
    drag(at(before[0].wing), at(before[0].wing) + QPoint(20, 12));
    after = Points(oval);
    EXPECT_NE(after[0].wing, before[0].wing);
    EXPECT_EQ(after[0].point, before[0].point);
    EXPECT_NEAR(Length(after[n - 1].handle, after[0].point), otherLength, 0.01);
    const double cross = (after[0].wing.x - after[0].point.x) / 65536.0 * (after[n - 1].handle.y - after[0].point.y) / 65536.0 -
                         (after[0].wing.y - after[0].point.y) / 65536.0 * (after[n - 1].handle.x - after[0].point.x) / 65536.0;
    EXPECT_NEAR(cross / (otherLength * Length(after[0].wing, after[0].point)), 0.0, 0.001) << "the wings stay in line";
    EXPECT_EQ(shapesMismatch(), "");

    // A marquee round the rectangle selects its four anchors and nothing else.
    const Rect r = box->bounds;
    drag(At(r.left - 8, r.top - 8), At(r.right + 8, r.bottom + 8));
    std::vector<Shapes::control_point> boxPoints = Points(box);
    for (int i = 0; i + 1 < int(boxPoints.size()); ++i) EXPECT_NE(boxPoints[i].flags & Shapes::kPointSelected, 0u) << i;
    for (const Shapes::control_point& p : Points(oval)) EXPECT_EQ(p.flags & Shapes::kPointSelected, 0u);
    // A marquee of two pixels selects nothing; on empty canvas it deselects.
    drag(At(20, 200), At(22, 201));
    for (const Shapes::control_point& p : Points(box)) EXPECT_EQ(p.flags & Shapes::kPointSelected, 0u);

    // The rectangle's straight top segment, dragged from its middle, moves
    // both its anchors.
    boxPoints = Points(box);
    depth = undoDepth();
    const QPoint middle = At((r.left + r.right) / 2, r.top);
    drag(middle, middle + QPoint(0, -12));
    std::vector<Shapes::control_point> moved = Points(box);
    int movedAnchors = 0;
    for (size_t i = 0; i + 1 < moved.size(); ++i)
        if (moved[i].point.y == boxPoints[i].point.y - (12 << 16)) ++movedAnchors;
    EXPECT_EQ(movedAnchors, 2);
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_EQ(shapesMismatch(), "");

    // The layer adjuster: with the command key the right side's handle
    // skews the rectangle, a corner's turns it; each is one undo step and
    // plays back from its line.
    tool(2);
    SelectOnly(document, box);
    screen_check::Settle();
    for (const bool turn : {false, true}) {
        const Rect b = box->bounds;
        const QPoint top_right = At(b.right, b.top - 1), bottom_right = At(b.right, b.bottom);
        const QPoint handle = turn ? bottom_right : QPoint(top_right.x(), (top_right.y() + bottom_right.y()) / 2);
        before = Points(box);
        depth = undoDepth();
        orvella_test::RecordingChannel channel;
        drag(handle, handle + (turn ? QPoint(-40, 30) : QPoint(0, 18)), Qt::ControlModifier);
        const std::string recorded = channel.text();
        EXPECT_EQ(recorded.rfind(turn ? "rotate_shapes" : "skew_shapes", 0), 0u) << recorded;
        after = Points(box);
        EXPECT_FALSE(Same(after, before)) << turn;
        EXPECT_EQ(undoDepth(), depth + 1) << turn;
        EXPECT_EQ(shapesMismatch(), "") << turn;
        if (!turn) {
            for (size_t i = 0; i < after.size(); ++i) {
                if (before[i].point.x == int32_t(b.left) << 16)
                    EXPECT_EQ(after[i].point, before[i].point) << "the left side stays";
                else
                    EXPECT_NEAR(after[i].point.y - before[i].point.y, 18 << 16, 64) << "the right side goes down";
            }
        }
        ASSERT_TRUE(Undo());
        EXPECT_TRUE(Same(Points(box), before)) << turn;
        SelectOnly(document, box);
        ASSERT_EQ(shell->handle({"play", scratch.write("again.txt", "is_orvella_3\nscript_version_number version 15\n" +
                                                                        recorded)}),
                  "");
        // A turn's line gives its matrix to five places; a skew's is exact.
        const std::vector<Shapes::control_point> played = Points(box);
        if (turn) {
            ASSERT_EQ(played.size(), after.size());
            for (size_t i = 0; i < played.size(); ++i) {
                EXPECT_NEAR(played[i].point.x, after[i].point.x, 0x10000 / 100) << i;
                EXPECT_NEAR(played[i].point.y, after[i].point.y, 0x10000 / 100) << i;
            }
        } else {
            EXPECT_TRUE(Same(played, after)) << "played back";
        }
        EXPECT_EQ(shapesMismatch(), "") << turn;
    }
}

} // namespace shape_selection_window_test
