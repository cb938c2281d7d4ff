// The wing change and delete-back lines in the program on screen: a wing
// dragged with the direct selection tool records the line that plays it back
// after Undo; a played line moves an oval's wing by its delta with the smooth
// anchor's other wing in line, one undo step that Undo takes back; a line
// naming an anchor instead of a wing stops the script with nothing changed;
// delete_back takes the selected end anchor of an open path. Each leaves the
// screen showing the document.
#include "picture/canvas.h"
#include "picture/undo.h"
#include "shapes/point_selection.h"
#include "shapes/selection_path.h"
#include "shapes/shape_walk.h"
#include "support/session_text.h"
#include "support/test_support.h"
#include "tools/direct_selection_tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

#include <QToolButton>

#include "shapes_on_screen_fixture.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_wing_lines_window_test {

using shapes_on_screen::ShapesOnScreen;

constexpr const char* kHead = "is_orvella_3\nscript_version_number version 15\n";

std::vector<Shapes::control_point> Records(Picture::shape* s) {
    const auto* p = reinterpret_cast<const Shapes::control_point*>(*s->points);
    return {p, p + s->point_count + 1};
}

bool Same(const std::vector<Shapes::control_point>& a, const std::vector<Shapes::control_point>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

std::string WingLine(const std::string& path, int dx, int dy) {
    char line[400];
    std::snprintf(line, sizeof line,
                  "%scontrol_point_wing_change delta_x %d delta_y %d corner 0 preserve 0 size %d\n  string_data  %s\n",
                  kHead, dx, dy, int(path.size()), path.c_str());
    return line;
}

TEST_F(ShapesOnScreen, WingChangeAndDeleteBackLinesEditThePathOnScreen) {
    NewDocumentInView(240, 200);
    Picture::canvas* doc = document;
    ASSERT_EQ(shell->handle({"play", scratch.write("oval.txt", std::string(kHead) +
                                                                   "make_shape type 102 top 40 left 40 bottom 150 right "
                                                                   "190 flags 0\n")}),
              "");
    ASSERT_EQ(Layers(doc).size(), 1u);
    auto* oval = dynamic_cast<Picture::shape*>(Layers(doc)[0]);
    ASSERT_NE(oval, nullptr);

    // A wing dragged with the direct selection tool records its line; after
    // Undo, the line plays the same wing back and its smooth anchor's other
    // wing in line again.
    QToolButton* button = window().toolButton(Zantiq::Orvella::Tools::kDirectSelectionTool);
    ASSERT_NE(button, nullptr);
    button->click();
    auto at = [&](const Utility::CFixedPoint2& p) { return At((p.x + 0x8000) >> 16, (p.y + 0x8000) >> 16); };
    auto drag = [&](QPoint from, QPoint to) {
        DragOn(view, from, to, {}, 8);
        EXPECT_TRUE(screen_check::SettleThrottledRedraws(view));
    };
    // The anchor's drag shows its wings; then its out wing is dragged.
    drag(at(Records(oval)[0].point), at(Records(oval)[0].point) + QPoint(0, 6));
    const std::vector<Shapes::control_point> shown = Records(oval);
    ASSERT_NE(shown[0].flags & Shapes::kPointWingsShown, 0u);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        drag(at(shown[0].wing), at(shown[0].wing) + QPoint(18, -14));
        recorded = channel.text();
    }
    ASSERT_NE(recorded.find("control_point_wing_change"), std::string::npos) << recorded;
    const std::vector<Shapes::control_point> dragged = Records(oval);
    ASSERT_NE(dragged[0].wing, shown[0].wing);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Records(oval)[0].wing, shown[0].wing);
    ASSERT_EQ(shell->handle({"play", scratch.write("again.txt", std::string(kHead) + recorded)}), "");
    const std::vector<Shapes::control_point> played = Records(oval);
    ASSERT_EQ(played.size(), dragged.size());
    EXPECT_EQ(played[0].wing, dragged[0].wing) << "the dragged wing lands where the drag left it";
    for (size_t i = 0; i < played.size(); ++i) {
        // The other wing keeps its length: the drag rounds it step by step,
        // the line once.
        EXPECT_NEAR(played[i].handle.x, dragged[i].handle.x, 0x10000 / 50) << i;
        EXPECT_NEAR(played[i].handle.y, dragged[i].handle.y, 0x10000 / 50) << i;
        EXPECT_EQ(played[i].point, dragged[i].point) << i;
    }
    // The screen shows the document once the points' overlay is put away.
    EXPECT_TRUE(Zantiq::Orvella::Tools::set_tool(Zantiq::Orvella::Tools::kBrushToolNumber));
    screen_check::Settle();
    EXPECT_EQ(screen_check::CanvasMismatch(doc), "");

    const int n = oval->point_count;
    ASSERT_GE(n, 3);
    const std::vector<Shapes::control_point> before = Records(oval);
    const int undos = countqueue(doc->get_undo_stack());

    // Anchor 1's out wing moves by (12, -7); its incoming wing (held by
    // anchor 0) becomes the mirror about the anchor.
    const std::string wing = Shapes::control_point_path(doc, oval, 1, 2).value_or("");
    ASSERT_FALSE(wing.empty());
    ASSERT_EQ(shell->handle({"play", scratch.write("wing.txt", WingLine(wing, 12, -7))}), "");
    std::vector<Shapes::control_point> r = Records(oval);
    const Utility::CFixedPoint2 moved(before[1].wing.x + 12 * 65536, before[1].wing.y - 7 * 65536);
    EXPECT_EQ(r[1].wing, moved);
    EXPECT_EQ(r[0].handle, Utility::CFixedPoint2(2 * r[1].point.x - moved.x, 2 * r[1].point.y - moved.y));
    EXPECT_EQ(r[1].point, before[1].point) << "the anchor stays";
    EXPECT_EQ(countqueue(doc->get_undo_stack()), undos + 1);
    EXPECT_EQ(screen_check::CanvasMismatch(doc), "");
    ASSERT_TRUE(Undo());
    r = Records(oval);
    for (auto& p : r) p.flags &= ~(Shapes::kPointSelected | Shapes::kPointWingsShown);
    std::vector<Shapes::control_point> clean = before;
    for (auto& p : clean) p.flags &= ~(Shapes::kPointSelected | Shapes::kPointWingsShown);
    EXPECT_TRUE(Same(r, clean));
    EXPECT_EQ(screen_check::CanvasMismatch(doc), "");

    // A line naming the anchor itself is refused: nothing moves.
    const std::string anchor = Shapes::control_point_path(doc, oval, 1, 1).value_or("");
    const std::vector<Shapes::control_point> kept = Records(oval);
    const int steps = countqueue(doc->get_undo_stack());
    EXPECT_NE(shell->handle({"play", scratch.write("anchor.txt", WingLine(anchor, 12, -7))}), "");
    EXPECT_TRUE(Same(Records(oval), kept));
    EXPECT_EQ(countqueue(doc->get_undo_stack()), steps);

    // Opened by a scissors cut at anchor 0, the path ends at a copy of it;
    // with that end anchor selected, delete_back takes it away.
    char cut[200];
    std::snprintf(cut, sizeof cut, "%sscissors_click x %.5f y %.5f\n", kHead, before[0].point.x / 65536.0,
                  before[0].point.y / 65536.0);
    ASSERT_EQ(shell->handle({"play", scratch.write("cut.txt", cut)}), "");
    ASSERT_NE(oval->flags & Shapes::kShapePathOpen, 0u);
    const int open = oval->point_count;
    reinterpret_cast<Shapes::control_point*>(*oval->points)[open - 1].flags |= Shapes::kPointSelected;
    ASSERT_EQ(shell->handle({"play", scratch.write("back.txt", std::string(kHead) + "delete_back\n")}), "");
    EXPECT_EQ(oval->point_count, open - 1);
    EXPECT_EQ(screen_check::CanvasMismatch(doc), "");
    ASSERT_TRUE(Undo());
    EXPECT_EQ(oval->point_count, open);
}

} // namespace shape_wing_lines_window_test
