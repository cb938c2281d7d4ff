// Cutting paths with the scissors' click (open paths split in two, closed
// paths opened, compound members let go), its undo step and script line; and
// the default-colour lines given to the selected shapes.
#include "../layerops/layer_script_fixture.h"

#include "layerops/panel_mirroring.h"
#include "script/builtin_vocabulary.h"
#include "tools/shape_tool.h"

#include "polygon_fixture.h"

#include <cstring>

#include "picture/undo.h"
#include "shapes/point_editing.h"
#include "shapes/shape_create.h"
#include "shapes/shape_default_colours.h"
#include "shapes/shape_defaults.h"
#include "kept_default_colours.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_scissors.h"
#include "shapes/shape_walk.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_scissors_cases {

constexpr int32_t kOne = 0x10000;

using shape_tests::LayerShapes;

Shapes::control_point* Points(Picture::shape* s) { return shape_tests::Records(s); }

// Lists the first point_count records, so the closing record kept one past them does not show. The
// division cuts fractions toward zero: an anchor at 30.5 would read as 30.
std::vector<std::pair<int, int>> Anchors(Picture::shape* s) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < s->point_count; ++i) out.emplace_back(Points(s)[i].point.x / kOne, Points(s)[i].point.y / kOne);
    return out;
}

// A straight path through the points, its layer on top of the canvas.
Picture::shape* Path(Picture::canvas* c, std::initializer_list<std::pair<int, int>> at, bool open) {
    // Asks for at.size() points, yet the array must hold one record more, because the closing
    // record is written at index n below.
    Picture::shape* s = Shapes::make_shape(c, nullptr, Shapes::kShapePath, int(at.size()), -1);
    if (open) s->flags |= Shapes::kShapePathOpen;
    int i = 0;
    for (auto [x, y] : at) Points(s)[i++].point = Utility::CFixedPoint2(x * kOne, y * kOne);
    const int n = s->point_count;
    for (i = 0; i < n; ++i) {
        Shapes::control_point& p = Points(s)[i];
        const bool last = i + 1 == n;
        p.wing = p.point;
        // A record holds the controls of the segment that leaves it: wing belongs to its own
        // anchor, handle to the next one. Setting them on the two anchors makes the cubic
        // straight. For the open path 10,10 50,10 50,50 the handles are 50,10, then 50,50 and,
        // with no next anchor, 50,50 again; a closed path's last handle would be 10,10 instead.
        p.handle = last ? (open ? p.point : Points(s)[0].point) : Points(s)[i + 1].point;
        // An open path's last record starts no segment, so its flags are zero.
        p.flags = last && open ? 0 : Shapes::kPointSegmentCubic;
    }
    // Copied after the loop, when record 0 has its final wing, handle and flags, so the two
    // records match in full.
    Points(s)[n] = Points(s)[0];
    s->flags |= Picture::kCruiserHasFill;
    Shapes::shape_bounds(s);
    append_cruiser(&c->children, s);
    return s;
}

Utility::CFixedPoint2 At(double x, double y) { return Utility::CFixedPoint2(int32_t(x * kOne), int32_t(y * kOne)); }

class ShapeScissorsTest : public layerops_test::LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        Shapes::install_shape_create();
        Shapes::install_shape_scissors();
        Shapes::install_shape_default_colours();
    }
    void TearDown() override {
        // These are set through static calls and would outlast the fixture object, so each test
        // resets them for the next.
        Zantiq::Orvella::LayerOps::ShapeMaker::set(nullptr);
        Zantiq::Orvella::Tools::ShapeToolServices::set(nullptr);
        for (const char* h : {"proc_make_shape", "proc_scissors_click", "proc_shape_fill_color", "proc_shape_stroke_color"})
            attach_script_handler(h, nullptr);
        LayerTokens::TearDown();
    }
    // One click of the scissors on the main canvas, with what it recorded.
    std::string Click(const Utility::CFixedPoint2& p, bool expect = true) {
        // Opened before the click so that the line recorded by the cut lands in it. A refused
        // click returns false and leaves the text empty.
        orvella_test::RecordingChannel channel;
        const Shapes::playback_view view;
        EXPECT_EQ(Shapes::scissors_click(view.area(), p), expect);
        return channel.text();
    }
};

TEST_F(ShapeScissorsTest, AnOpenPathCutInASegmentBecomesTwoPathsSharingTheNewAnchor) {
    Picture::canvas* c = Document(100, 100);
    // The click at 30,10 lies inside segment 0. The cut adds an anchor there and both pieces keep
    // a copy, so three anchors become two plus three.
    Picture::shape* s = Path(c, {{10, 10}, {50, 10}, {50, 50}}, true);
    s->name.FromUTF8("Hook");
    const int undos = countqueue(c->get_undo_stack());
    EXPECT_EQ(Click(At(30, 10)), "scissors_click x 30.00000 y 10.00000\n");
    const std::vector<Picture::shape*> after = LayerShapes(c);
    ASSERT_EQ(after.size(), 2u);
    // The original object keeps the front of the path; the new one, next in layer order, takes the
    // rest and the same name.
    EXPECT_EQ(after[0], s);
    EXPECT_EQ(Anchors(s), (std::vector<std::pair<int, int>>{{10, 10}, {30, 10}}));
    EXPECT_EQ(Anchors(after[1]), (std::vector<std::pair<int, int>>{{30, 10}, {50, 10}, {50, 50}}));
    for (Picture::shape* piece : after) {
        EXPECT_NE(piece->flags & Shapes::kShapePathOpen, 0u);
        EXPECT_EQ(Points(piece)[piece->point_count - 1].flags & Shapes::kPointSegmentMask, 0u) << "no segment leaves the end";
        EXPECT_EQ(std::memcmp(&Points(piece)[piece->point_count], &Points(piece)[0], sizeof(Shapes::control_point)), 0);
    }
    EXPECT_STREQ(after[1]->name.GetUTF8(), "Hook");
    EXPECT_EQ(countqueue(c->get_undo_stack()), undos + 1);
    // One undo has to remove the second path and give the first its old anchors. Reading through s
    // afterwards relies on the same object surviving both the cut and the undo.
    Picture::undo(false);
    ASSERT_EQ(LayerShapes(c).size(), 1u);
    EXPECT_EQ(Anchors(s), (std::vector<std::pair<int, int>>{{10, 10}, {50, 10}, {50, 50}}));
}

TEST_F(ShapeScissorsTest, TheEndsOfAnOpenPathAndEmptySpaceCutNothing) {
    Picture::canvas* c = Document(100, 100);
    Picture::shape* s = Path(c, {{10, 10}, {50, 10}, {50, 50}}, true);
    // Read once before the loop, so a step added by any of the three clicks would show at the end.
    // Splitting at an end, such as 10,10, would leave one piece with a single anchor and no
    // segment.
    const int undos = countqueue(c->get_undo_stack());
    const struct {
        const char* what;
        double x, y;
    } clicks[] = {{"the first anchor", 10, 10}, {"the last anchor", 50, 50}, {"nothing", 80, 80}};
    for (const auto& k : clicks) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(Click(At(k.x, k.y), false), "") << "nothing recorded";
        EXPECT_EQ(LayerShapes(c).size(), 1u);
        EXPECT_EQ(s->point_count, 3);
    }
    EXPECT_EQ(countqueue(c->get_undo_stack()), undos);
}

TEST_F(ShapeScissorsTest, AClosedPathOpensAtTheCutAndLetsItsMembersGo) {
    Picture::canvas* c = Document(100, 100);
    // Cut at anchor 0: no rotation, the path runs round to a copy of anchor 0.
    Picture::shape* square = Path(c, {{10, 10}, {60, 10}, {60, 60}, {10, 60}}, false);
    Picture::shape* hole = Path(c, {{20, 20}, {40, 20}, {40, 40}}, false);
    // Path has already put the triangle on the canvas; it must leave that queue before it joins
    // the square's children.
    Utility::remqueue(&hole->link);
    append_cruiser(&square->children, hole);
    EXPECT_EQ(Click(At(10, 10)), "scissors_click x 10.00000 y 10.00000\n");
    // Four anchors become five: the start is repeated as a real last anchor, so the open path
    // still traces all four sides.
    EXPECT_EQ(Anchors(square), (std::vector<std::pair<int, int>>{{10, 10}, {60, 10}, {60, 60}, {10, 60}, {10, 10}}));
    EXPECT_NE(square->flags & Shapes::kShapePathOpen, 0u);
    EXPECT_EQ(square->flags & Picture::kCruiserHasFill, 0u);
    ASSERT_EQ(LayerShapes(c).size(), 2u);
    EXPECT_EQ(LayerShapes(c)[1], hole) << "the member is a layer after its shape";
    EXPECT_TRUE(emptyqueue(&square->children));
    EXPECT_EQ(hole->flags & Picture::kCruiserHasFill, 0u) << "and unfilled";
    EXPECT_EQ(hole->flags & Shapes::kShapePathOpen, 0u) << "still closed";
    // A single undo must close the square and fold the member back under it. The next cut depends
    // on that, since it expects the member inside the square again.
    Picture::undo(false);
    EXPECT_EQ(square->point_count, 4);
    EXPECT_EQ(LayerShapes(c).size(), 1u);
    EXPECT_EQ(countqueue(&square->children), 1);

    // Cut on a member: only the member leaves, as an open path after its
    // shape; the shape stays closed and filled.
    (void)Click(At(40, 20));
    EXPECT_TRUE(emptyqueue(&square->children));
    ASSERT_EQ(LayerShapes(c).size(), 2u);
    EXPECT_EQ(LayerShapes(c)[1], hole);
    EXPECT_NE(hole->flags & Shapes::kShapePathOpen, 0u);
    // The click hit anchor 1 of 20,20 40,20 40,40, so the records turn until it comes first, and a
    // copy of it ends the path.
    EXPECT_EQ(Anchors(hole), (std::vector<std::pair<int, int>>{{40, 20}, {40, 40}, {20, 20}, {40, 20}}));
    EXPECT_EQ(square->flags & Shapes::kShapePathOpen, 0u);
    EXPECT_NE(square->flags & Picture::kCruiserHasFill, 0u);
    Picture::undo(false);
    EXPECT_EQ(countqueue(&square->children), 1);

    // Cut in a segment of a closed path: the new anchor becomes the first.
    Picture::shape* tri = Path(c, {{70, 70}, {90, 70}, {90, 90}}, false);
    (void)Click(At(80, 70));
    // The new anchor halves segment 0, from 70,70 to 90,70. Inserting it gives four anchors,
    // turning puts it first, and its copy at the end makes five.
    EXPECT_EQ(Anchors(tri), (std::vector<std::pair<int, int>>{{80, 70}, {90, 70}, {90, 90}, {70, 70}, {80, 70}}));
}

TEST_F(ShapeScissorsTest, TheLineReadsBackToItsTokenAndPlaysTheCut) {
    Picture::canvas* c = Document(100, 100);
    Picture::shape* s = Path(c, {{10, 10}, {50, 10}, {50, 50}}, true);
    std::string replayed;
    // 50,30 lies on segment 1, so the original keeps three anchors and the new path gets the rest.
    // The last check of this test counts on the two paths left here.
    ASSERT_TRUE(Play("scissors_click x 50.00000 y 30.00000\n", &replayed));
    EXPECT_EQ(replayed, "scissors_click x 50.00000 y 30.00000\n");
    EXPECT_EQ(Anchors(s), (std::vector<std::pair<int, int>>{{10, 10}, {50, 10}, {50, 30}}));
    ASSERT_EQ(LayerShapes(c).size(), 2u);
    // A line without its y, with trailing text, or a number missing is refused.
    for (const char* bad : {"scissors_click x 5\n", "scissors_click x 5 y 6 z\n", "scissors_click x y 6\n"}) {
        bool ok = true;
        (void)orvella_test::session_from_text(bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
    // A stored token of another length is refused before anything is cut.
    const std::vector<unsigned char> token = {0, 200, 0, 0, 0, 0, 0, 12, 0, 50, 0, 0};
    session_channel* channel = session_init(1, token.data(), token.size());
    token_header header{};
    ASSERT_EQ(session_get_header(channel, &header), 0);
    // Called directly with a hand-made token, which the text route would not produce. The header
    // has to be read off the channel first, as the handler takes it as an argument.
    EXPECT_FALSE(Shapes::proc_scissors_click(kRequestReplay, channel, &header, nullptr, false));
    session_dispose(channel);
    EXPECT_EQ(LayerShapes(c).size(), 2u);
}

TEST_F(ShapeScissorsTest, TheDefaultColourLinesColourOnlyTheSelectedShapes) {
    Picture::canvas* c = Document(100, 100);
    Picture::shape* picked = Path(c, {{10, 10}, {50, 10}, {50, 50}}, false);
    Picture::shape* other = Path(c, {{60, 60}, {90, 60}, {90, 90}}, false);
    picked->fill_color = other->fill_color = 0x00112233;
    picked->stroke_color = other->stroke_color = 0x00445566;
    const shape_tests::KeptDefaultColours kept;
    // The played lines carry no colour themselves. The value comes from these shared defaults at
    // playback, so they are set before Play.
    Shapes::shape_defaults().fill_color = 0x00AA0000;
    Shapes::shape_defaults().stroke_color = 0x0000BB00;
    picked->selected = true;
    other->selected = false;
    const int undos = countqueue(c->get_undo_stack());
    std::string replayed;
    ASSERT_TRUE(Play("shape_stroke_color\n", &replayed));
    EXPECT_EQ(replayed, "shape_stroke_color\n");
    EXPECT_EQ(picked->stroke_color, 0x0000BB00u);
    EXPECT_EQ(picked->fill_color, 0x00112233u) << "the fill stays";
    EXPECT_EQ(other->stroke_color, 0x00445566u) << "not selected";
    ASSERT_EQ(countqueue(c->get_undo_stack()), undos + 1);
    ASSERT_TRUE(Play("shape_fill_color\n", &replayed));
    EXPECT_EQ(picked->fill_color, 0x00AA0000u);
    // Takes back the fill line alone; the stroke line is an earlier step of its own, so its colour
    // stays.
    Picture::undo(false);
    EXPECT_EQ(picked->fill_color, 0x00112233u);
    EXPECT_EQ(picked->stroke_color, 0x0000BB00u);

    // Nothing selected: nothing changes and nothing is recorded.
    picked->selected = false;
    const int before = countqueue(c->get_undo_stack());
    // Play still succeeds: an empty selection is not an error. The string held the last line
    // played, so reading it empty also shows that Play replaces it.
    ASSERT_TRUE(Play("shape_fill_color\n", &replayed));
    EXPECT_EQ(replayed, "");
    EXPECT_EQ(countqueue(c->get_undo_stack()), before);
}

} // namespace shape_scissors_cases
