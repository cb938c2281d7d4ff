// The pen and the control point lines in the started program: "pen_point"
// lines played onto a new document draw and close a shape layer, the
// control point lines edit it, and Edit > Undo takes the steps back.
#include "app/shell.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "program_fixture.h"
#include "shapes/shape_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace program_pen_test {

using Points = std::vector<std::pair<int, int>>;

std::vector<Picture::shape*> Shapes(Picture::canvas* c) {
    std::vector<Picture::shape*> out;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (auto* s = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(q))) out.push_back(s);
    return out;
}

Points Anchors(Picture::shape* s) {
    Points out;
    int n = 0;
    Shapes::control_point* r = Shapes::shape_points(s, n);
    for (int i = 0; r != nullptr && i < n; ++i)
        out.emplace_back((r[i].point.x + 0x8000) >> 16, (r[i].point.y + 0x8000) >> 16);
    return out;
}

class ProgramPen : public app_test::ShellProgramTest {
protected:
    std::string Play(const std::string& name, const std::string& lines) {
        return shell->handle({"play", scratch.write(name, "is_orvella_3\nscript_version_number version 15\n" + lines)});
    }
};

// Played as the command line's --play plays it, onto a new document of a
// program without a display.
TEST_F(ProgramPen, PenPointLinesDrawAShapeThatTheControlPointLinesEdit) {
    const std::string pen = scratch.write("pen.txt", "is_orvella_3\nscript_version_number version 15\n"
                                                     "pen_point p1x 10 p1y 10 p2x 10 p2y 10\n"
                                                     "pen_point p1x 60 p1y 10 p2x 60 p2y 10\n"
                                                     "pen_point p1x 60 p1y 60 p2x 60 p2y 60\n"
                                                     "pen_point p1x 10 p1y 10 p2x 10 p2y 10\n");
    ASSERT_TRUE(shell->launch({{"play", pen}}));
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(doc, nullptr);
    std::vector<Picture::shape*> all = Shapes(doc);
    ASSERT_EQ(all.size(), 1u);
    Picture::shape* s = all[0];
    EXPECT_EQ(Anchors(s), (Points{{10, 10}, {60, 10}, {60, 60}}));
    EXPECT_EQ(s->flags & Shapes::kShapePathOpen, 0u) << "closed on its first point";

    // Add an anchor on the top edge, move the selected one, then cut it away.
    ASSERT_EQ(Play("edit.txt", "control_point_add x 35 y 10\n"
                               "control_point_move delta_x 0 delta_y 5\n"),
              "");
    EXPECT_EQ(Anchors(s), (Points{{10, 10}, {35, 15}, {60, 10}, {60, 60}}));
    ASSERT_EQ(Play("cut.txt", "delete_control_points sever 1\n"), "");
    EXPECT_EQ(Anchors(s), (Points{{60, 10}, {60, 60}, {10, 10}}));
    EXPECT_NE(s->flags & Shapes::kShapePathOpen, 0u);

    for (int i = 0; i < 3; ++i) ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Anchors(s), (Points{{10, 10}, {60, 10}, {60, 60}}));
    EXPECT_EQ(s->flags & Shapes::kShapePathOpen, 0u);
}

} // namespace program_pen_test
