// Perspective-guide snapping: which line through a stroke's start is chosen
// for the way the pointer moved, how points are held at the start and then
// projected onto it, lines with no direction left out, and where two guide
// lines cross.
#include "transform/perspective_guide_snapping.h"

#include "fileio/fileio_fixture.h"
#include "picture/guide_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace perspective_guide_snapping_test {

namespace Transform = Zantiq::Orvella::Transform;
using Transform::Fixed2DLine;
using Transform::Fixed2DVector;
using Transform::PerspectiveGuides;

constexpr int32_t kSnapOne = 0x10000;

Fixed2DVector At(double x, double y) { return Fixed2DVector{int32_t(x * kSnapOne), int32_t(y * kSnapOne)}; }

struct GuidePoint {
    bool enable;
    double x, y;
};

class PerspectiveGuideSnappingTest : public FileIOTest {
protected:
    void SetUp() override {
        FileIOTest::SetUp();
        doc = Document(800, 1000);
    }
    // The canvas's guides, snapping on, with the given vanishing points.
    void Guides(const std::vector<GuidePoint>& points) {
        Picture::PerspectiveGuidesData& g = doc->perspective_guides;
        g.in_use = g.enabled = g.snap = true;
        g.num_points = int32_t(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            g.points[i].enable = points[i].enable;
            g.points[i].position = Picture::Fixed2DPoint{At(points[i].x, points[i].y).x, At(points[i].x, points[i].y).y};
        }
    }
    // A stroke from `start` through `moves`; each point as snapped, and whether it was drawn.
    struct Snapped {
        Fixed2DVector at;
        bool drawn;
    };
    std::vector<Snapped> Stroke(Fixed2DVector start, const std::vector<Fixed2DVector>& moves, bool forceLast = false) {
        PerspectiveGuides guides;
        guides.Begin(doc, start);
        std::vector<Snapped> out;
        for (size_t i = 0; i < moves.size(); ++i) {
            Fixed2DVector p = moves[i];
            const bool drawn = guides.MouseMove(p.x, p.y, forceLast && i + 1 == moves.size());
            out.push_back(Snapped{p, drawn});
        }
        guides.MouseUp();
        EXPECT_EQ(guides.strokeCanvas, nullptr);
        return out;
    }
    Picture::canvas* doc = nullptr;
};

// The line chosen for each set of vanishing points and the way the stroke
// leaves its start, seen in where a later point lands.
TEST_F(PerspectiveGuideSnappingTest, TheLineBestFittingTheMovementIsChosenAndKept) {
    struct Case {
        const char* what;
        std::vector<GuidePoint> points;
        Fixed2DVector start, first, later, expected;
    };
    const std::vector<Case> cases = {
        {"one point (off), moving right: the horizontal", {{false, 900, 100}}, At(100, 200), At(130, 205),
         At(160, 240), At(160, 200)},
        {"one point (off), moving down: the vertical", {{false, 900, 100}}, At(100, 200), At(103, 230), At(140, 260),
         At(100, 260)},
        {"one point (on), moving toward it", {{true, 500, 600}}, At(100, 200), At(120, 221), At(300, 390),
         At(290, 390)},
        {"two points at one height, moving down: the perpendicular",
         {{true, 0, 100}, {true, 1000, 100}}, At(500, 300), At(502, 330), At(510, 350), At(500, 350)},
        {"three points, one on, moving right: toward it",
         {{false, 0, 0}, {true, 1000, 300}, {false, 0, 800}}, At(100, 300), At(130, 302), At(400, 310),
         At(400, 300)},
        {"a 45 degree guide keeps y and computes x", {{true, 200, 200}}, At(100, 100), At(120, 120), At(130, 150),
         At(150, 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Guides(c.points);
        const auto snapped = Stroke(c.start, {c.first, c.later});
        ASSERT_EQ(snapped.size(), 2u);
        EXPECT_TRUE(snapped[0].drawn);
        EXPECT_TRUE(snapped[1].drawn);
        EXPECT_NEAR(snapped[1].at.x, c.expected.x, 1);
        EXPECT_NEAR(snapped[1].at.y, c.expected.y, 1);
    }
}

// Within 14 pixels of the start the stroke is held there; the point that
// leaves chooses the line once, and a later turn does not change it.
TEST_F(PerspectiveGuideSnappingTest, TheStrokeIsHeldNearItsStartAndNeverChoosesAgain) {
    Guides({{false, 900, 100}});
    const Fixed2DVector start = At(100, 200);
    auto held = Stroke(start, {At(110, 205), At(113, 200), At(100, 201)});
    for (const Snapped& s : held) {
        EXPECT_FALSE(s.drawn);
        EXPECT_EQ(s.at.x, start.x);
        EXPECT_EQ(s.at.y, start.y);
    }
    auto turned = Stroke(start, {At(100, 199), At(114, 200), At(120, 300)});
    EXPECT_FALSE(turned[0].drawn);
    EXPECT_TRUE(turned[1].drawn);
    EXPECT_EQ(turned[2].at.x, At(120, 0).x) << "still on the horizontal";
    EXPECT_EQ(turned[2].at.y, start.y);
    // A click: the forced last point chooses the first line and stays put.
    auto click = Stroke(start, {start}, true);
    EXPECT_TRUE(click[0].drawn);
    EXPECT_EQ(click[0].at.x, start.x);
    EXPECT_EQ(click[0].at.y, start.y);
}

// Snapping off, no vanishing points, or no enabled point among three: the
// points pass, or are all held at the start.
TEST_F(PerspectiveGuideSnappingTest, WithoutAnyLineThePointsPassOrAreHeld) {
    const Fixed2DVector start = At(100, 200), far = At(180, 260);
    Guides({{false, 900, 100}});
    doc->perspective_guides.snap = false;
    auto off = Stroke(start, {far});
    EXPECT_TRUE(off[0].drawn);
    EXPECT_EQ(off[0].at.y, far.y);
    Guides({});
    EXPECT_EQ(Stroke(start, {far})[0].at.y, far.y);
    Guides({{false, 0, 0}, {false, 10, 0}, {false, 0, 10}});
    auto none = Stroke(start, {far, far}, true);
    for (const Snapped& s : none) {
        EXPECT_FALSE(s.drawn);
        EXPECT_EQ(s.at.x, start.x);
        EXPECT_EQ(s.at.y, start.y);
    }
}

// A stroke that starts exactly on a vanishing point: the line to it has no
// direction and is no candidate (its projection would divide by zero).
TEST_F(PerspectiveGuideSnappingTest, AVanishingPointOnTheStartGivesNoLine) {
    const Fixed2DVector start = At(300, 300);
    Guides({{true, 300, 300}, {false, 0, 0}, {false, 0, 800}});
    Fixed2DLine lines[PerspectiveGuides::kMostLines];
    EXPECT_EQ(PerspectiveGuides::DetermineSnappingLines(doc, start, lines), 0);
    auto held = Stroke(start, {At(340, 300), At(360, 310)}, true);
    for (const Snapped& s : held) {
        EXPECT_FALSE(s.drawn);
        EXPECT_EQ(s.at.x, start.x);
        EXPECT_EQ(s.at.y, start.y);
    }
    // One point under the start: the horizontal and the vertical remain,
    // and a click takes the horizontal.
    Guides({{true, 300, 300}});
    EXPECT_EQ(PerspectiveGuides::DetermineSnappingLines(doc, start, lines), 2);
    auto click = Stroke(start, {start}, true);
    EXPECT_TRUE(click[0].drawn);
    EXPECT_EQ(click[0].at.x, start.x);
    EXPECT_EQ(click[0].at.y, start.y);
    // Two points in one place give no perpendicular.
    Guides({{false, 500, 500}, {false, 500, 500}});
    EXPECT_EQ(PerspectiveGuides::DetermineSnappingLines(doc, start, lines), 0);
}

TEST_F(PerspectiveGuideSnappingTest, GuideLinesCrossWithinTheRange) {
    struct Case {
        const char* what;
        Fixed2DLine a, b;
        bool crosses;
        Fixed2DVector at;
    };
    const std::vector<Case> cases = {
        {"square", {At(0, 0), At(1, 0)}, {At(5, -1), At(5, 1)}, true, Fixed2DVector{327680, 0}},
        {"parallel", {At(0, 0), At(1, 0)}, {At(0, 3), At(1, 3)}, false, {}},
        {"at x 16000", {At(0, 0), At(1, 0)}, {At(16000, -1), At(16000, 1)}, false, {}},
        {"at y -16000", {At(0, 0), At(0, 1)}, {At(-1, -16000), At(1, -16000)}, false, {}},
        {"no direction", {At(2, 2), At(2, 2)}, {At(5, -1), At(5, 1)}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixed2DVector out{-7, -7};
        EXPECT_EQ(c.a.IntersectWith(c.b, out), c.crosses);
        EXPECT_EQ(out.x, c.crosses ? c.at.x : -7);
        EXPECT_EQ(out.y, c.crosses ? c.at.y : -7);
    }
}

} // namespace perspective_guide_snapping_test
