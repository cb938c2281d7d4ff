// The round pen shared by the fixed-point and float stroke outlines: how many
// steps its circle takes and how a round join or cap walks its arc.
#pragma once

namespace Zantiq::Orvella::ShapeKernel {

// The angle between steps of a round pen of this half width (pixels) whose
// chords stray about `stray` pixels from the circle: between 8 and 100 steps
// to the full turn. A half width that gives no number takes the fewest.
double PenAngleStep(double halfWidth, double stray);

// The side of a contour's outline: the right side lies along the normal
// and is laid forwards, the left side against it and is laid backwards.
enum class PenSide { Right, Left };

// One arc of the pen about a joint: its side, the angle of its first point,
// the angle between its points and how many steps it takes (at least one).
struct PenArc {
    PenSide side = PenSide::Right;
    double first = 0;
    double step = 0;
    int steps = 1;
    // Where point i of the arc lies on the pen's circle: a quarter turn
    // behind the swept angle on the right side, ahead of it on the left.
    double Angle(int i) const;
};

// The arc from angle `from` to angle `to` turning with rising angles (the
// right side) or falling ones (the left side). Angles out of any sensible
// range are first taken as 0; `from` is left moved by whole turns to the
// arc's first angle, as the next join goes on from there.
PenArc RightPenArc(double& from, double& to, double angleStep);
PenArc LeftPenArc(double& from, double& to, double angleStep);

} // namespace Zantiq::Orvella::ShapeKernel
