// The scissors' line and the default-colour lines in the program on screen:
// a click on a rectangle's edge opens it there, a click on the open path's
// next segment cuts it into two open paths sharing the new anchor, each in
// one undo step; the colour lines give the selected shape the default
// colours; the cut shapes save and reopen exactly.
#include "picture/undo.h"
#include "shapes/shape_defaults.h"
#include "../shapes/kept_default_colours.h"
#include "shapes/shape_walk.h"

#include "shapes_on_screen_fixture.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_cuts_window_test {

using namespace Zantiq::Orvella;
using shapes_on_screen::ShapesOnScreen;

std::vector<Shapes::control_point> Records(Picture::shape* s) {
    const auto* p = reinterpret_cast<const Shapes::control_point*>(*s->points);
    return std::vector<Shapes::control_point>(p, p + s->point_count + 1);
}

bool Same(const std::vector<Shapes::control_point>& a, const std::vector<Shapes::control_point>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

// The line of a scissors click halfway along the straight segment from
// anchor i to anchor i + 1, and that point.
std::string ClickBetween(Picture::shape* s, int i, Utility::CFixedPoint2* at) {
    const std::vector<Shapes::control_point> r = Records(s);
    *at = Utility::CFixedPoint2((r[size_t(i)].point.x + r[size_t(i) + 1].point.x) / 2,
                       (r[size_t(i)].point.y + r[size_t(i) + 1].point.y) / 2);
    char line[200];
    std::snprintf(line, sizeof line, "is_orvella_3\nscript_version_number version 15\nscissors_click x %.5f y %.5f\n",
                  at->x / 65536.0, at->y / 65536.0);
    return line;
}

TEST_F(ShapesOnScreen, ScissorsCutAShapeAndTheColourLinesPaintIt) {
    NewDocumentInView(200, 150);
    Picture::canvas* doc = document;
    ASSERT_EQ(shell->handle({"play", scratch.write("rect.txt", "is_orvella_3\nscript_version_number version 15\n"
                                                               "make_shape type 101 top 20 left 20 bottom 100 right "
                                                               "140 flags 0\n")}),
              "");
    ASSERT_EQ(Layers(doc).size(), 1u);
    auto* s = dynamic_cast<Picture::shape*>(Layers(doc)[0]);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->point_count, 4);
    const int undos = countqueue(doc->get_undo_stack());

    // The closed rectangle opens at the click: five anchors from the cut
    // round to a copy of it, unfilled.
    Utility::CFixedPoint2 first;
    ASSERT_EQ(shell->handle({"play", scratch.write("open.txt", ClickBetween(s, 0, &first))}), "");
    ASSERT_EQ(Layers(doc).size(), 1u);
    ASSERT_EQ(s->point_count, 6);
    EXPECT_NE(s->flags & Shapes::kShapePathOpen, 0u);
    EXPECT_EQ(s->flags & Picture::kCruiserHasFill, 0u);
    EXPECT_EQ(Records(s)[0].point, first);
    EXPECT_EQ(Records(s)[5].point, first);
    EXPECT_EQ(countqueue(doc->get_undo_stack()), undos + 1);
    EXPECT_EQ(screen_check::CanvasMismatch(doc), "");

    // The open path splits in two that share the new anchor.
    Utility::CFixedPoint2 second;
    ASSERT_EQ(shell->handle({"play", scratch.write("split.txt", ClickBetween(s, 1, &second))}), "");
    ASSERT_EQ(Layers(doc).size(), 2u);
    auto* tail = dynamic_cast<Picture::shape*>(Layers(doc)[1]);
    ASSERT_NE(tail, nullptr) << "the cut-off path right after its shape";
    EXPECT_EQ(s->point_count, 3);
    EXPECT_EQ(tail->point_count, 5);
    EXPECT_EQ(Records(s)[2].point, second);
    EXPECT_EQ(Records(tail)[0].point, second);
    EXPECT_NE(tail->flags & Shapes::kShapePathOpen, 0u);
    EXPECT_EQ(countqueue(doc->get_undo_stack()), undos + 2);
    EXPECT_EQ(screen_check::CanvasMismatch(doc), "");

    // The colour lines give the selected shape the default colours.
    SelectOnly(doc, tail);
    const shape_tests::KeptDefaultColours kept;
    Shapes::shape_defaults().fill_color = 0x00204060;
    Shapes::shape_defaults().stroke_color = 0x00A0C0E0;
    ASSERT_EQ(shell->handle({"play", scratch.write("colours.txt", "is_orvella_3\nscript_version_number version 15\n"
                                                                  "shape_fill_color\nshape_stroke_color\n")}),
              "");
    EXPECT_EQ(tail->fill_color, 0x00204060u);
    EXPECT_EQ(tail->stroke_color, 0x00A0C0E0u);
    EXPECT_NE(s->stroke_color, 0x00A0C0E0u) << "not selected";
    EXPECT_EQ(countqueue(doc->get_undo_stack()), undos + 4);
    EXPECT_EQ(screen_check::CanvasMismatch(doc), "");

    // Saved and opened again, both pieces are as they were.
    const std::vector<Shapes::control_point> head = Records(s), cut = Records(tail);
    const std::string path = scratch.path() + "/cut.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, doc);
    const std::vector<Picture::cruiser*> back = Layers(opened);
    ASSERT_EQ(back.size(), 2u);
    auto* headBack = dynamic_cast<Picture::shape*>(back[0]);
    auto* cutBack = dynamic_cast<Picture::shape*>(back[1]);
    ASSERT_NE(headBack, nullptr);
    ASSERT_NE(cutBack, nullptr);
    EXPECT_TRUE(Same(Records(headBack), head));
    EXPECT_TRUE(Same(Records(cutBack), cut));
    EXPECT_EQ(cutBack->flags & Shapes::kShapePathOpen, tail->flags & Shapes::kShapePathOpen);
    EXPECT_EQ(cutBack->fill_color, 0x00204060u);
}

} // namespace shape_cuts_window_test
