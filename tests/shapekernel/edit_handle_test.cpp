// Tests of the edit handles: the hit test's tolerance and order, the lookups
// by id, the two moves and the removals.
#include "shapekernel/edit_handle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace edit_handle_test {

// An owner that records every move it is asked for.
class Owner : public ShapeKernel::DTEditHandle {
public:
    struct Move {
        int id;
        Point position;
        bool symmetric, toggle;
    };
    std::vector<Move> moves;
    bool answer = true;

protected:
    bool MoveHandlePriv(int id, const Point& position, bool symmetric, bool toggle) override {
        moves.push_back({id, position, symmetric, toggle});
        return answer;
    }
};

Point At(int h, int v) {
    Point p;
    p.h = int16_t(h);
    p.v = int16_t(v);
    return p;
}

TEST(DTEditHandle, StartsEmptyWithDefaults) {
    Owner owner;
    EXPECT_EQ(owner.HandleCount(), 0);
    EXPECT_EQ(owner.scale, 1.0f);
    EXPECT_FALSE(owner.move_whole);
    EXPECT_EQ(owner.tolerance, 10);
    EXPECT_EQ(owner.FindHandle(At(0, 0)), -1);
    EXPECT_EQ(owner.FindIndex(0), -1);
}

TEST(DTEditHandle, HitTestToleranceFollowsTheScale) {
    // One handle at (100, 50); each case a scale, a tolerance and the
    // offsets (both ways at once, then each way alone) that hit or miss.
    struct Case {
        const char* name;
        float scale;
        int32_t tolerance;
        int hits, misses;
    };
    const Case cases[] = {
        {"default square of 21 pixels", 1.0f, 10, 10, 11},
        {"zoomed in: half a pixel raised to one", 0.05f, 10, 1, 2},
        {"zoomed out", 2.5f, 10, 25, 26},
        {"truncated, not rounded", 0.39f, 10, 3, 4},
        {"tolerance zero still hits within one", 1.0f, 0, 1, 2},
        {"scale not a number counts as zero", NAN, 10, 1, 2},
    };
    for (const Case& c : cases) {
        Owner owner;
        owner.AddHandle(7, At(100, 50), 0);
        owner.scale = c.scale;
        owner.tolerance = c.tolerance;
        for (int sh : {-1, 1})
            for (int sv : {-1, 1}) {
                EXPECT_EQ(owner.FindHandle(At(100 + sh * c.hits, 50 + sv * c.hits)), 7) << c.name;
                EXPECT_EQ(owner.FindHandle(At(100 + sh * c.misses, 50)), -1) << c.name;
                EXPECT_EQ(owner.FindHandle(At(100, 50 + sv * c.misses)), -1) << c.name;
            }
    }
    // A negative tolerance hits nothing, not even the handle's own point.
    Owner owner;
    owner.AddHandle(7, At(100, 50), 0);
    owner.tolerance = -5;
    EXPECT_EQ(owner.FindHandle(At(100, 50)), -1);
    // Positions at the ends of the 16-bit range compare without wrapping.
    owner.tolerance = 10;
    owner.AddHandle(8, At(32767, -32768), 0);
    EXPECT_EQ(owner.FindHandle(At(32760, -32760)), 8);
    EXPECT_EQ(owner.FindHandle(At(-32768, 32767)), -1);
}

TEST(DTEditHandle, LaterHandlesWinAndIdsAreFoundFromTheStart) {
    Owner owner;
    owner.AddHandle(1, At(10, 10), 0);
    owner.AddHandle(2, At(10, 10), 0);
    owner.AddHandle(3, At(40, 10), 0);
    owner.AddHandle(1, At(80, 10), 0);
    EXPECT_EQ(owner.FindHandle(At(12, 12)), 2);
    EXPECT_EQ(owner.FindHandle(At(82, 8)), 1);
    EXPECT_EQ(owner.FindIndex(1), 0);
    EXPECT_EQ(owner.FindIndex(3), 2);
    EXPECT_EQ(owner.FindIndex(9), -1);
    // Removing id 1 removes the earlier record only; the order stays.
    owner.RemoveHandle(1);
    ASSERT_EQ(owner.HandleCount(), 3);
    EXPECT_EQ(owner.HandleAt(0).id, 2);
    EXPECT_EQ(owner.HandleAt(1).id, 3);
    EXPECT_EQ(owner.HandleAt(2).id, 1);
    EXPECT_EQ(owner.HandleAt(2).position.h, 80);
    owner.RemoveHandle(9);
    EXPECT_EQ(owner.HandleCount(), 3);
    owner.ClearHandles();
    EXPECT_EQ(owner.HandleCount(), 0);
    EXPECT_EQ(owner.FindHandle(At(10, 10)), -1);
    owner.AddHandle(4, At(5, 5), 2);
    EXPECT_EQ(owner.FindHandle(At(5, 5)), 4);
}

TEST(DTEditHandle, MovesGoToTheOwnerOnlyWhenTheHandleMoves) {
    Owner owner;
    owner.AddHandle(5, At(20, 30), 0);
    // To where it already is: no call, false.
    EXPECT_FALSE(owner.MoveHandle(5, At(20, 30), true, false));
    EXPECT_TRUE(owner.moves.empty());
    // Elsewhere: the owner's answer, flags passed unchanged, record untouched.
    EXPECT_TRUE(owner.MoveHandle(5, At(21, 30), true, false));
    owner.answer = false;
    EXPECT_FALSE(owner.MoveHandle(5, At(20, 31), false, true));
    ASSERT_EQ(owner.moves.size(), 2u);
    EXPECT_EQ(owner.moves[0].id, 5);
    EXPECT_EQ(owner.moves[0].position.h, 21);
    EXPECT_TRUE(owner.moves[0].symmetric);
    EXPECT_FALSE(owner.moves[0].toggle);
    EXPECT_EQ(owner.moves[1].position.v, 31);
    EXPECT_FALSE(owner.moves[1].symmetric);
    EXPECT_TRUE(owner.moves[1].toggle);
    EXPECT_EQ(owner.HandleAt(0).position.h, 20);
    // An id no handle holds is refused without asking the owner.
    EXPECT_FALSE(owner.MoveHandle(6, At(0, 0), false, false));
    EXPECT_EQ(owner.moves.size(), 2u);
    // The kind form stores position and kind in the record, and ignores
    // unknown ids.
    owner.MoveHandle(5, At(60, 70), 3);
    EXPECT_EQ(owner.HandleAt(0).position.h, 60);
    EXPECT_EQ(owner.HandleAt(0).position.v, 70);
    EXPECT_EQ(owner.HandleAt(0).kind, 3);
    owner.MoveHandle(6, At(1, 1), 4);
    EXPECT_EQ(owner.HandleCount(), 1);
    EXPECT_EQ(owner.HandleAt(0).kind, 3);
    EXPECT_EQ(owner.FindHandle(At(65, 75)), 5);
}

TEST(DTEditHandle, ManyHandlesKeepTheirOrder) {
    // Past the first growth steps the records stay in insertion order.
    Owner owner;
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(owner.AddHandle(i, At(i % 100 * 20, i / 100 * 20), 0));
    EXPECT_EQ(owner.HandleCount(), 3000);
    EXPECT_EQ(owner.FindIndex(2999), 2999);
    EXPECT_EQ(owner.FindHandle(At(1980, 580)), 2999);
    EXPECT_EQ(owner.FindHandle(At(0, 0)), 0);
}

} // namespace edit_handle_test
