// Points turned about a centre: the initial helper leaves them, the centre
// never moves, a quarter turn takes the point right of the centre above it,
// a half turn mirrors through the centre, and both forms agree.
#include "utility/rotate_helper.h"

#include <gtest/gtest.h>

#include <numbers>

namespace Utility = Zantiq::Orvella::Utility;

namespace rotate_helper_test {
namespace {

constexpr double kNear = 1e-12;

TEST(RotateHelper, TurnsPointsAboutItsCentre) {
    Utility::CRotateHelper untouched;
    double x = 12.5, y = -3;
    untouched.Rotate(x, y);
    EXPECT_EQ(x, 12.5);
    EXPECT_EQ(y, -3);

    struct Case {
        double angle, x, y, turnedX, turnedY;
    } const cases[] = {
        {0, 11, 10, 11, 10},
        {std::numbers::pi / 2, 10, 10, 10, 10},  // the centre stays
        {std::numbers::pi / 2, 11, 10, 10, 9},   // right of the centre goes above it
        {std::numbers::pi / 2, 10, 11, 11, 10},  // below goes to the right
        {std::numbers::pi, 13, 6, 7, 14},        // a half turn mirrors through the centre
        {-std::numbers::pi / 2, 11, 10, 10, 11},
    };
    for (const Case& c : cases) {
        Utility::CRotateHelper turn;
        turn.SetRotateAngle(c.angle);
        turn.SetRotateCenter(10, 10);
        const Utility::DPoint turned = turn.Rotate(Utility::DPoint{c.x, c.y});
        EXPECT_NEAR(turned.x, c.turnedX, kNear) << c.angle << " " << c.x << "," << c.y;
        EXPECT_NEAR(turned.y, c.turnedY, kNear) << c.angle << " " << c.x << "," << c.y;
        double inX = c.x, inY = c.y;
        turn.Rotate(inX, inY);
        EXPECT_EQ(inX, turned.x);
        EXPECT_EQ(inY, turned.y);
    }
}

} // namespace
} // namespace rotate_helper_test
