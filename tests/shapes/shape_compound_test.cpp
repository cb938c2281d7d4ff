// Make Compound, Release Compound and Join Endpoints on a document: which
// shape becomes the outer path, members given back as layers, open paths
// joined end to end or closed, their undo steps and recorded lines.
#include "../layerops/layer_script_fixture.h"

#include "layerops/panel_mirroring.h"
#include "picture/undo.h"
#include "script/builtin_vocabulary.h"
#include "shapes/point_selection.h"
#include "shapes/shape_average.h"
#include "shapes/shape_compound.h"
#include "shapes/shape_create.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_walk.h"
#include "support/alert_recorder.h"
#include "tools/shape_tool.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_compound_cases {

constexpr int32_t kOne = 0x10000;

std::vector<Picture::shape*> Shapes(Picture::canvas* c) {
    std::vector<Picture::shape*> out;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (auto* s = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(q))) out.push_back(s);
    return out;
}

Shapes::control_point* Points(Picture::shape* s) { return reinterpret_cast<Shapes::control_point*>(*s->points); }

// An open straight path through the points, its layer on top of the canvas.
Picture::shape* OpenPath(Picture::canvas* c, std::initializer_list<std::pair<int, int>> at) {
    Picture::shape* s = Shapes::make_shape(c, nullptr, Shapes::kShapePath, int(at.size()), -1);
    s->flags |= Shapes::kShapePathOpen;
    int i = 0;
    for (auto [x, y] : at) Points(s)[i++].point = Utility::CFixedPoint2(x * kOne, y * kOne);
    for (i = 0; i < s->point_count; ++i) {
        Shapes::control_point& p = Points(s)[i];
        p.wing = p.point;
        p.handle = i + 1 < s->point_count ? Points(s)[i + 1].point : p.point;
        p.flags = i + 1 < s->point_count ? Shapes::kPointSegmentCubic : 0;
    }
    Points(s)[s->point_count] = Points(s)[0];
    Shapes::shape_bounds(s);
    append_cruiser(&c->children, s);
    return s;
}

class ShapeCompoundTest : public layerops_test::LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        Shapes::install_shape_create();
        Shapes::install_shape_compound();
        Shapes::install_shape_average();
        Shapes::averaging_axes() = {};
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    }
    void TearDown() override {
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        Zantiq::Orvella::LayerOps::ShapeMaker::set(nullptr);
        Zantiq::Orvella::Tools::ShapeToolServices::set(nullptr);
        for (const char* h : {"proc_make_shape", "proc_make_compound", "proc_release_compound", "proc_join", "proc_average"})
            attach_script_handler(h, nullptr);
        LayerTokens::TearDown();
    }
    std::string Recorded(bool (*run)(Picture::canvas*), Picture::canvas* c, bool expect = true) {
        orvella_test::RecordingChannel channel;
        EXPECT_EQ(run(c), expect);
        return channel.text();
    }
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
};

TEST_F(ShapeCompoundTest, TheLargerShapeTakesTheSmallerAsItsHoleAndGivesItBack) {
    Picture::canvas* c = Shown(200, 200);
    const Rect small{25, 25, 75, 75}, big{0, 0, 100, 100};
    // The smaller is made second: the later layer is outer only when it is
    // not smaller both ways.
    Picture::shape* outer = Shapes::create_shape(c, &big, Shapes::kShapeRectangle);
    Picture::shape* inner = Shapes::create_shape(c, &small, Shapes::kShapeRectangle);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(Shapes::make_compound_legal(c)) << "one layer selected";
    outer->selected = inner->selected = true;
    ASSERT_TRUE(Shapes::make_compound_legal(c));
    EXPECT_EQ(Recorded(Shapes::make_compound, c), "make_compound_path\n");
    ASSERT_EQ(Shapes(c).size(), 1u);
    EXPECT_EQ(Shapes(c)[0], outer);
    ASSERT_FALSE(emptyqueue(&outer->children));
    EXPECT_EQ(Picture::cruiser::FromLink(outer->children.next), inner);

    // Release puts the member right after its shape again.
    outer->selected = true;
    ASSERT_TRUE(Shapes::release_compound_legal(c));
    EXPECT_EQ(Recorded(Shapes::release_compound, c), "release_compound_paths\n");
    ASSERT_EQ(Shapes(c).size(), 2u);
    EXPECT_EQ(Shapes(c)[1], inner);
    EXPECT_TRUE(emptyqueue(&outer->children));
    EXPECT_FALSE(Shapes::release_compound_legal(c)) << "no members left";

    // Played from its line, Make Compound does it again.
    outer->selected = inner->selected = true;
    std::string replayed;
    ASSERT_TRUE(Play("make_compound_path\n", &replayed));
    EXPECT_EQ(replayed, "make_compound_path\n");
    EXPECT_EQ(Shapes(c).size(), 1u);
    Picture::undo(false);
    EXPECT_EQ(Shapes(c).size(), 2u) << "undo brings the member back as a layer";
}

TEST_F(ShapeCompoundTest, EndAnchorsJoinTwoPathsOrCloseOne) {
    Picture::canvas* c = Shown(200, 200);
    // A's first anchor to B's last: both are turned round for the join.
    Picture::shape* a = OpenPath(c, {{0, 0}, {10, 0}, {20, 0}});
    Picture::shape* b = OpenPath(c, {{20, 30}, {20, 10}});
    Points(a)[0].flags |= Shapes::kPointSelected;
    Points(b)[1].flags |= Shapes::kPointSelected;
    EXPECT_TRUE(Shapes::join_legal(c));
    EXPECT_EQ(Recorded(Shapes::join_cpts, c), "join\n");
    ASSERT_EQ(Shapes(c).size(), 1u);
    ASSERT_EQ(a->point_count, 5);
    const int xs[5] = {20, 10, 0, 20, 20}, ys[5] = {0, 0, 0, 10, 30};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Points(a)[i].point.x, xs[i] * kOne) << i;
        EXPECT_EQ(Points(a)[i].point.y, ys[i] * kOne) << i;
    }
    EXPECT_EQ(Points(a)[2].handle, Points(a)[3].point) << "a straight joining segment";
    EXPECT_NE(a->flags & Shapes::kShapePathOpen, 0u);
    Picture::undo(false);
    EXPECT_EQ(Shapes(c).size(), 2u);
    EXPECT_EQ(a->point_count, 3);

    // One path whose ends meet closes with one anchor fewer.
    Picture::canvas* d = Shown(50, 50);
    Picture::shape* loop = OpenPath(d, {{0, 0}, {10, 0}, {10, 10}, {0, 0}});
    Points(loop)[0].flags |= Shapes::kPointSelected;
    Points(loop)[3].flags |= Shapes::kPointSelected;
    ASSERT_TRUE(Shapes::join_cpts(d));
    EXPECT_EQ(loop->point_count, 3);
    EXPECT_EQ(loop->flags & Shapes::kShapePathOpen, 0u);

    // A middle anchor is no end: nothing joins.
    Picture::canvas* e = Shown(50, 50);
    Picture::shape* p = OpenPath(e, {{0, 0}, {10, 0}, {20, 0}});
    Picture::shape* q = OpenPath(e, {{0, 5}, {10, 5}});
    Points(p)[1].flags |= Shapes::kPointSelected;
    Points(q)[0].flags |= Shapes::kPointSelected;
    EXPECT_FALSE(Shapes::join_legal(e));
    EXPECT_EQ(Recorded(Shapes::join_cpts, e, false), "");
}

TEST_F(ShapeCompoundTest, AveragingMovesSelectedAnchorsOntoTheirMean) {
    Picture::canvas* c = Shown(100, 100);
    Picture::shape* a = OpenPath(c, {{0, 0}, {1, 10}, {3, 20}});
    for (int i = 0; i < 3; ++i) Points(a)[i].flags |= Shapes::kPointSelected;
    const Utility::CFixedPoint2 wing = Points(a)[1].wing;
    Shapes::averaging_axes() = {true, false};
    ASSERT_TRUE(Shapes::average_legal(c));
    EXPECT_EQ(Recorded(Shapes::average_cpts, c), "average_points x 1 y 0\n");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Points(a)[i].point.x, 87381) << "4/3 pixel, rounded";
    EXPECT_EQ(Points(a)[2].point.y, 20 * kOne) << "the other axis stays";
    EXPECT_EQ(Points(a)[1].wing, wing) << "wings stay where they are";
    Picture::undo(false);
    EXPECT_EQ(Points(a)[2].point.x, 3 * kOne);

    // The line sets the axes it names; values out of range are refused.
    std::string replayed;
    ASSERT_TRUE(Play("average_points x 0 y 1\n", &replayed));
    EXPECT_EQ(replayed, "average_points x 0 y 1\n");
    EXPECT_EQ(Points(a)[0].point.y, 10 * kOne);
    EXPECT_EQ(Points(a)[0].point.x, 0);
    // A value past the range is held to it, as every line's is.
    std::string held;
    ASSERT_TRUE(Play("average_points x 2 y 0\n", &held));
    EXPECT_EQ(held, "average_points x 1 y 0\n");

    // One selected anchor is nothing to average.
    for (int i = 1; i < 3; ++i) Points(a)[i].flags &= ~Shapes::kPointSelected;
    EXPECT_FALSE(Shapes::average_legal(c));
    EXPECT_EQ(Recorded(Shapes::average_cpts, c, false), "");
}

// The mean goes to 16.16 as trunc(mean * 65536 + 0.5): a fraction of a half
// or more rounds up, and a negative mean moves toward zero.
TEST_F(ShapeCompoundTest, TheAveragedPlaceIsTheMeanRoundedUpFromAHalf) {
    struct Case {
        std::initializer_list<std::pair<int, int>> anchors;
        int32_t x; // the anchors' new x
    } cases[] = {
        {{{0, 0}, {1, 5}, {1, 9}}, 43691},    // 2/3 pixel is 43690.67
        {{{0, 0}, {0, 5}, {1, 9}}, 21845},    // 1/3 pixel is 21845.33
        {{{0, 0}, {-1, 5}, {-1, 9}}, -43690}, // -43690.67 + 0.5 truncated
        {{{1, 0}, {2, 5}}, 98304},            // 1.5 pixels exactly
    };
    for (const Case& k : cases) {
        Picture::canvas* c = Shown(100, 100);
        Picture::shape* a = OpenPath(c, k.anchors);
        for (int i = 0; i < a->point_count; ++i) Points(a)[i].flags |= Shapes::kPointSelected;
        Shapes::averaging_axes() = {true, false};
        ASSERT_TRUE(Shapes::do_average(c));
        for (int i = 0; i < a->point_count; ++i) EXPECT_EQ(Points(a)[i].point.x, k.x) << k.x << " anchor " << i;
    }
}

} // namespace shape_compound_cases
