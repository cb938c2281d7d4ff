// Widening, contracting and bordering path selections: mitred offsets,
// outlines and holes that vanish, nearly straight vertices, self-crossings
// trimmed, the queue walk of the three modes and outlines that leave the
// coordinate range.
#include "masks/widen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "frisket_fixture.h"
#include "platform/classic/memory.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Masks = Zantiq::Orvella::Masks;

namespace widen_test {

using masks_test::fx;
using masks_test::group;
using masks_test::outline;
using masks_test::records;
using masks_test::square;
using masks_test::with_holes;

using Corners = std::vector<std::pair<double, double>>;

Corners CornersOf(const frisket* f) {
    Corners out;
    for (int i = 0; i < f->point_count; ++i)
        out.emplace_back(f->point_array()[i].x / 65536.0, f->point_array()[i].y / 65536.0);
    return out;
}

class Widen : public masks_test::PathsTest {
protected:
    void SetUp() override {
        PathsTest::SetUp();
        mSaved = Masks::widen_state();
    }
    void TearDown() override {
        Masks::widen_state() = mSaved;
        PathsTest::TearDown();
    }
    Masks::widen_settings mSaved;
};

TEST_F(Widen, ASquareMovesOutAndInWithMitredCorners) {
    struct Case {
        const char* what;
        double distance;
        int answer;
        Corners corners;
    } const cases[] = {
        {"widened by 2", 2, Masks::kWidenDone, {{-2, -2}, {12, -2}, {12, 12}, {-2, 12}}},
        {"contracted by 4", -4, Masks::kWidenDone, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}},
        {"contracted by 6: every edge turns round", -6, Masks::kWidenVanished, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"contracted by 5: nothing left", -5, Masks::kWidenVanished, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frisket* f = square(0, 0, 10);
        EXPECT_EQ(Masks::widen_frisket(f, fx(c.distance)), c.answer);
        EXPECT_EQ(CornersOf(f), c.corners);
        EXPECT_EQ(f->point_array()[f->point_count].x, f->point_array()[0].x) << "closed again";
        freefrisket(f);
    }
}

TEST_F(Widen, HolesShrinkWithTheSelectionAndNarrowOnesDisappear) {
    frisket* f = with_holes(square(0, 0, 40), {square(10, 10, 10), square(30, 30, 3)});
    Masks::widen_state().widen_amount = fx(2);
    Utility::queue q;
    initqueue(&q);
    f->flags |= FRI_SELECTED;
    append_frisket(&q, f);
    Masks::widen_queue(&q, false, Masks::kWidenModeWiden);
    const std::vector<frisket*> now = records(&q);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0]->bounds[0], fx(-2));
    const std::vector<frisket*> holes = records(&now[0]->subpaths);
    ASSERT_EQ(holes.size(), 1u) << "the 3-pixel hole is narrower than twice the distance";
    EXPECT_EQ(holes[0]->bounds[0], fx(12));
    EXPECT_EQ(holes[0]->bounds[2], fx(18));
    EXPECT_TRUE(now[0]->flags & FRI_SELECTED);
    free_frisket_queue(&q);
}

TEST_F(Widen, ANearlyStraightVertexMovesAlongTheOutgoingNormal) {
    // The vertex at (10, 0) turns by far less than 126/65536 of a radian.
    frisket* f = outline({{0, 0}, {10, 0}, {20, 0.0001}, {20, 10}, {0, 10}});
    ASSERT_EQ(Masks::widen_frisket(f, fx(1)), Masks::kWidenDone);
    const Corners c = CornersOf(f);
    ASSERT_EQ(c.size(), 5u);
    EXPECT_NEAR(c[1].first, 10.0, 0.001);
    EXPECT_NEAR(c[1].second, -1.0, 0.001);
    freefrisket(f);
}

TEST_F(Widen, ACrossedOutlineLosesItsShorterLoop) {
    // A bow tie: the small right loop goes, the large left one stays.
    frisket* f = outline({{0, 0}, {10, 6}, {12, 4}, {10, 2}, {0, 8}});
    Masks::trim_self_intersections(f);
    const Corners c = CornersOf(f);
    for (const auto& p : c) EXPECT_LE(p.first, 6.67) << "a point of the short loop stayed";
    EXPECT_EQ(c.size(), 3u);
    freefrisket(f);

    // Contracting an L shape keeps every point inside it, the inner corner mitred.
    frisket* l = outline({{0, 0}, {40, 0}, {40, 4}, {4, 4}, {4, 40}, {0, 40}});
    EXPECT_EQ(Masks::widen_frisket(l, fx(-1)), Masks::kWidenDone);
    for (const auto& p : CornersOf(l)) {
        EXPECT_GE(p.first, 1.0 - 1e-3);
        EXPECT_GE(p.second, 1.0 - 1e-3);
    }
    freefrisket(l);
}

TEST_F(Widen, TheThreeModesOnAQueue) {
    struct Case {
        short mode;
        int records;
        double first_left;
    } const cases[] = {
        {Masks::kWidenModeWiden, 2, -3},
        {Masks::kWidenModeContract, 2, 3},
        {Masks::kWidenModeBorder, 3, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Masks::widen_state().amount(c.mode) = fx(3);
        Utility::queue q;
        initqueue(&q);
        frisket* selected = square(0, 0, 10, FRI_SELECTED | FRI_RENDERED);
        frisket* other = square(50, 50, 10, FRI_RENDERED);
        append_frisket(&q, other);
        append_frisket(&q, selected);
        Masks::widen_queue(&q, false, c.mode);
        const std::vector<frisket*> now = records(&q);
        ASSERT_EQ(int(now.size()), c.records);
        const frisket* changed = c.mode == Masks::kWidenModeBorder ? now[0] : now[1];
        EXPECT_EQ(changed->bounds[0], fx(c.first_left));
        EXPECT_TRUE(changed->flags & FRI_SELECTED);
        EXPECT_EQ(now[c.mode == Masks::kWidenModeBorder ? 1 : 0], other) << "unselected: untouched";
        EXPECT_EQ(other->bounds[0], fx(50));
        if (c.mode == Masks::kWidenModeBorder) {
            EXPECT_EQ(now[2], selected) << "the unwidened outline stays in its place";
            EXPECT_TRUE(selected->flags & FRI_INVERTED);
            EXPECT_FALSE(now[0]->flags & FRI_INVERTED);
        }
        free_frisket_queue(&q);
    }
}

TEST_F(Widen, OutlinesThatWouldLeaveTheCoordinateRangeStayAndAreReported) {
    Masks::widen_state().widen_amount = fx(10);
    Masks::widen_state().had_memory_error = false;
    Utility::queue q;
    initqueue(&q);
    frisket* far = square(16370, 16370, 10, FRI_SELECTED);
    frisket* near = square(0, 0, 10, FRI_SELECTED);
    append_frisket(&q, far);
    append_frisket(&q, near);
    Masks::widen_queue(&q, false, Masks::kWidenModeWiden);
    const std::vector<frisket*> now = records(&q);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0], far) << "left as it was";
    EXPECT_EQ(CornersOf(far), (Corners{{16370, 16370}, {16380, 16370}, {16380, 16380}, {16370, 16380}}));
    EXPECT_EQ(now[1]->bounds[0], fx(-10)) << "the other one is still widened";
    EXPECT_TRUE(Masks::widen_state().had_memory_error);
    free_frisket_queue(&q);
}

TEST_F(Widen, MembersOfAnOpenGroupTakePartWhenSelected) {
    Masks::widen_state().widen_amount = fx(1);
    Utility::queue q;
    initqueue(&q);
    frisket* a = square(0, 0, 10, FRI_SELECTED);
    frisket* b = square(20, 0, 10);
    append_frisket(&q, group({a, b}, true));
    Masks::widen_queue(&q, false, Masks::kWidenModeWiden);
    const std::vector<frisket*> members = records(&records(&q)[0]->subpaths);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0]->bounds[0], fx(-1));
    EXPECT_EQ(members[1], b);
    EXPECT_EQ(b->bounds[0], fx(20));
    free_frisket_queue(&q);
}

// A widened outline is drawn from its new polygon: an outline traced from
// the mask is rendered from now on, and old control points (which would
// rebuild the old shape) go.
TEST_F(Widen, AWidenedOutlineRendersAndDropsItsOldControlPoints) {
    Masks::widen_state().widen_amount = fx(2);
    Utility::queue q;
    initqueue(&q);
    frisket* traced = square(0, 0, 10, FRI_SELECTED | FRI_FROM_MASK | FRI_CONTROL_POINTS);
    traced->controls = NewHandle(sizeof(frisket_control_point));
    traced->control_count = 1;
    append_frisket(&q, traced);
    Masks::widen_queue(&q, false, Masks::kWidenModeWiden);
    const std::vector<frisket*> now = records(&q);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0]->flags & (FRI_FROM_MASK | FRI_CONTROL_POINTS), 0);
    EXPECT_EQ(now[0]->control_count, 0);
    EXPECT_EQ(now[0]->controls, nullptr);
    EXPECT_EQ(now[0]->bounds[0], fx(-2));
    free_frisket_queue(&q);
}

// A fine outline (a traced circle) has nearly parallel edges whose lines
// cross far away: offsetting it must not compute points out of range. Run
// clockwise, a negative distance contracts it; counter-clockwise (as a hole
// runs) the same distance moves it outward.
TEST_F(Widen, AFineCircleMovesByTheDistanceInEitherDirection) {
    constexpr int n = 2000;
    for (const double turn : {1.0, -1.0}) {
        SCOPED_TRACE(turn);
        frisket* f = new frisket;
        f->point_count = int16_t(n);
        f->points = NewHandle(Size((n + 1) * sizeof(frisket_point)));
        for (int i = 0; i < n; ++i) {
            const double a = turn * 2 * M_PI * i / n, r = 1000 + (i % 2 ? 0.5 : 0);
            f->point_array()[i] = {fx(2000 + r * std::cos(a)), fx(2000 + r * std::sin(a))};
        }
        f->point_array()[n] = f->point_array()[0];
        ASSERT_EQ(Masks::widen_frisket(f, fx(-20)), Masks::kWidenDone);
        frisket_bounds(f);
        const double left = f->bounds[0] / 65536.0, right = f->bounds[2] / 65536.0;
        EXPECT_NEAR(left, 2000 - 1000 + turn * 20, 5);
        EXPECT_NEAR(right, 2000 + 1000 - turn * 20, 5);
        freefrisket(f);
    }
}

// Two long, nearly parallel sides of a sliver: their lines cross some 50,000
// pixels away, beyond the 16.16 range. That is no crossing of the outline,
// and no point is computed there.
TEST_F(Widen, NearlyParallelSidesDoNotCross) {
    frisket* sliver = outline({{0, 0}, {1000, 10}, {1000, 10.49}, {0, 0.5}});
    const Corners before = CornersOf(sliver);
    Masks::trim_self_intersections(sliver);
    EXPECT_EQ(CornersOf(sliver), before);
    freefrisket(sliver);
}

} // namespace widen_test
