// The round pen of the stroke outlines: its angular step against its width
// and stray, and the arcs of joins and caps, their first angle, step, count and
// point angles, on both sides.
#include "shapekernel/pen_arcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(PenArcs, AngleStepKeepsBetweenEightAndAHundredStepsATurn) {
    struct Case {
        double halfWidth, stray;
        int steps;
    };
    const Case cases[] = {
        {0.5, 0.25, 8},     // 2 pi / 1: six steps, raised to the fewest
        {20.0, 0.25, 39},   // 2 pi / sqrt(0.025) = 39.7
        {10.0, 0.5, 19},    // 2 pi / sqrt(0.1) = 19.9
        {1.0e6, 0.25, 100}, // held to the most
        {0.0, 0.25, 8},     // no width: the fewest
        {-3.0, 0.5, 8},     // no number: the fewest
        {std::numeric_limits<double>::quiet_NaN(), 0.25, 8},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ShapeKernel::PenAngleStep(c.halfWidth, c.stray), 2.0 * kPi / c.steps)
            << c.halfWidth << " " << c.stray;
}

TEST(PenArcs, ArcsTurnTheStartByWholeTurnsAndCountTheirSteps) {
    struct Case {
        bool right;
        double from, to, angleStep;
        double first, step;
        int steps;
    };
    const Case cases[] = {
        {true, 0.0, kPi / 2, kPi / 8, 0.0, kPi / 8, 4},
        {true, kPi / 2, 0.0, kPi / 8, -1.5 * kPi, kPi / 8, 12}, // the long way round
        {true, 1.0, 1.0, kPi / 8, 1.0, 0.0, 1},                 // no sweep: one step
        {true, 100.0, kPi / 2, kPi / 8, 0.0, kPi / 8, 4},       // start out of range: 0
        {true, 0.0, 12.0, 1.0e-9, 2.0 * kPi, (12.0 - 2.0 * kPi) / 32767, 32767},
        {false, kPi / 2, 0.0, kPi / 8, kPi / 2, kPi / 8, 4},
        {false, 0.0, kPi / 2, kPi / 8, 2.0 * kPi, 1.5 * kPi / 12, 12},
        {false, 0.0, -100.0, kPi / 8, 0.0, 0.0, 1}, // end out of range: 0
    };
    for (const Case& c : cases) {
        double from = c.from, to = c.to;
        const ShapeKernel::PenArc arc = c.right ? ShapeKernel::RightPenArc(from, to, c.angleStep)
                                                : ShapeKernel::LeftPenArc(from, to, c.angleStep);
        EXPECT_NEAR(arc.first, c.first, 1e-12) << c.right << " " << c.from << " " << c.to;
        EXPECT_NEAR(arc.step, c.step, 1e-12) << c.right << " " << c.from << " " << c.to;
        EXPECT_EQ(arc.steps, c.steps) << c.right << " " << c.from << " " << c.to;
        // The start is left at the arc's first angle for the next join.
        EXPECT_DOUBLE_EQ(from, arc.first);
        // The first point after the start lies a quarter turn behind the
        // swept angle on the right, ahead of it on the left.
        EXPECT_NEAR(arc.Angle(1), c.right ? c.first + c.step - kPi / 2 : c.first - c.step + kPi / 2,
                    1e-12);
    }
}

} // namespace
