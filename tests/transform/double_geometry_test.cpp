// The transform's double-precision lines, their crossing and the bounding
// box of four corners, with the degenerate and parallel cases.
#include "transform/double_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace double_geometry_test {

using Zantiq::Orvella::Transform::CDoubleLine;
using Zantiq::Orvella::Transform::CDoublePoint;
using Zantiq::Orvella::Transform::GetBoundingBoxOf4FloatPoints;

// Describes lines by the coefficients of a*x + b*y + c = 0 and tests them where two points nearly
// coincide or two lines are parallel. GetThruFloatPoints computes the coefficients and a validity
// flag, FixInvalid gives a flagged line the direction of a valid one, and LinesIntersect solves
// two lines for a point. The bounding box test is independent of the lines and concerns the
// conversion from double to int.
TEST(DoubleLine, ThroughTwoPointsAndDegenerateWithinTheTolerance) {
    struct Case {
        CDoublePoint p1, p2;
        double a, b, c;
        bool invalid;
    } cases[] = {
        {{0, 0}, {3, 4}, 4, -3, 0, false},
        {{2, 5}, {2, 5}, 0, 0, 0, true},
        {{1, 1}, {1.000001, 1.000001}, 0.000001, -0.000001, 0, true},
        {{1, 1}, {1.0001, 1}, 0, -0.0001, 0.0001, false},
    };
    for (const Case& k : cases) {
        CDoubleLine line;
        // The result is true for a degenerate line, the reverse of a success flag. Points 0.000001
        // apart on both axes are flagged yet keep their tiny coefficients, while points 0.0001
        // apart still make a line.
        EXPECT_EQ(line.GetThruFloatPoints(k.p1, k.p2), k.invalid);
        EXPECT_EQ(line.invalid, k.invalid);
        EXPECT_NEAR(line.a, k.a, 1e-12);
        EXPECT_NEAR(line.b, k.b, 1e-12);
        EXPECT_NEAR(line.c, k.c, 1e-12);
    }
}

TEST(DoubleLine, AnInvalidLineTakesAValidDirectionThroughThePointAndNothingElseChanges) {
    CDoubleLine direction;
    direction.GetThruFloatPoints({0, 0}, {3, 4});
    CDoubleLine degenerate;
    degenerate.GetThruFloatPoints({7, 7}, {7, 7});
    // The direction has a = 4 and b = -3, so passing through (1, 2) needs c = -(4*1 - 3*2) = 2.
    ASSERT_TRUE(degenerate.FixInvalid(direction, {1, 2}));
    EXPECT_FALSE(degenerate.invalid);
    EXPECT_DOUBLE_EQ(degenerate.a * 1 + degenerate.b * 2 + degenerate.c, 0) << "it runs through the point";
    EXPECT_DOUBLE_EQ(degenerate.a, direction.a);

    CDoubleLine valid = direction;
    EXPECT_FALSE(valid.FixInvalid(direction, {5, 5}));
    EXPECT_EQ(valid.c, direction.c);
    CDoubleLine stillDegenerate;
    stillDegenerate.GetThruFloatPoints({1, 1}, {1, 1});
    CDoubleLine otherDegenerate = stillDegenerate;
    EXPECT_FALSE(stillDegenerate.FixInvalid(otherDegenerate, {5, 5}));
    EXPECT_TRUE(stillDegenerate.invalid);
}

TEST(DoublePoint, CrossingOfTwoLinesAndParallelLinesLeaveThePoint) {
    const CDoubleLine diagonal{1, -1, 0, false}, antidiagonal{1, 1, -2, false};
    CDoublePoint p{9, 9};
    ASSERT_TRUE(p.LinesIntersect(diagonal, antidiagonal));
    EXPECT_DOUBLE_EQ(p.x, 1);
    EXPECT_DOUBLE_EQ(p.y, 1);

    CDoublePoint q{9, 9};
    // The determinant 1*(-2) - 2*(-1) is 0, so there is no crossing and q must keep its nines.
    EXPECT_FALSE(q.LinesIntersect(diagonal, CDoubleLine{2, -2, 5, false}));
    EXPECT_EQ(q.x, 9);
    EXPECT_EQ(q.y, 9);
}

TEST(BoundingBox, TruncatesEveryCoordinateTowardZeroAndStaysInRangeFarOff) {
    const CDoublePoint corners[4] = {{-0.5, 2.7}, {3.9, -1.2}, {1.0, 1.0}, {2.0, 0.5}};
    int maxY = 0, minY = 0, minX = 0, maxX = 0;
    // The results come out in the order maxY, minY, minX, maxX; being plain ints, swapped
    // arguments would still compile.
    GetBoundingBoxOf4FloatPoints(maxY, minY, minX, maxX, corners);
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 3);
    EXPECT_EQ(minY, -1);
    EXPECT_EQ(maxY, 2);

    // A corner past the int range, or not a number, gives the range's end
    // (or 0) rather than an overflowing conversion.
    const CDoublePoint far[4] = {{1e300, -1e300}, {0, 0}, {std::numeric_limits<double>::quiet_NaN(), 1}, {-1e20, 5}};
    GetBoundingBoxOf4FloatPoints(maxY, minY, minX, maxX, far);
    EXPECT_EQ(maxX, std::numeric_limits<int>::max());
    EXPECT_EQ(minX, std::numeric_limits<int>::min());
    EXPECT_EQ(minY, std::numeric_limits<int>::min());
    EXPECT_EQ(maxY, 5);
}

} // namespace double_geometry_test
