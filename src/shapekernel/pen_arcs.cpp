#include "shapekernel/pen_arcs.h"

#include <cmath>
#include <cstdint>

namespace Zantiq::Orvella::ShapeKernel {

namespace {

// One whole turn, in radians.
constexpr double kPenTurn = 2.0 * 3.14159265358979323846;
constexpr double kPenQuarterTurn = kPenTurn / 4;

// The steps of an arc over a sweep, at least one.
int ArcSteps(double sweep, double angleStep) {
    const double k = std::trunc(sweep / angleStep + 0.5);
    if (!(k >= 1.0)) return 1;
    return k > 32767.0 ? 32767 : int(k);
}

// The arcs turn the start angle by whole turns until it passes the end angle;
// angles out of any sensible range are taken as 0 so that this stays short.
void KeepAnglesInRange(double& start, double& end) {
    if (!(std::fabs(start) <= 4 * kPenTurn)) start = 0;
    if (!(std::fabs(end) <= 4 * kPenTurn)) end = 0;
}

} // namespace

double PenAngleStep(double halfWidth, double stray) {
    const double turn = std::trunc(kPenTurn / std::sqrt(2.0 * stray / halfWidth));
    int steps = (turn == turn && std::fabs(turn) < 2147483647.0) ? int(int16_t(int32_t(turn))) : 0;
    if (steps > 100) steps = 100;
    if (steps < 8) steps = 8;
    return kPenTurn / steps;
}

double PenArc::Angle(int i) const {
    return side == PenSide::Right ? first - kPenQuarterTurn + i * step
                                  : first + kPenQuarterTurn - i * step;
}

PenArc RightPenArc(double& from, double& to, double angleStep) {
    KeepAnglesInRange(from, to);
    double a = from + kPenTurn;
    while (a > to)
        a -= kPenTurn;
    from = a;
    const double sweep = to - a;
    const int k = ArcSteps(sweep, angleStep);
    return PenArc{PenSide::Right, a, sweep / k, k};
}

PenArc LeftPenArc(double& from, double& to, double angleStep) {
    KeepAnglesInRange(from, to);
    double a = from - kPenTurn;
    while (a < to)
        a += kPenTurn;
    from = a;
    const double sweep = a - to;
    const int k = ArcSteps(sweep, angleStep);
    return PenArc{PenSide::Left, a, sweep / k, k};
}

} // namespace Zantiq::Orvella::ShapeKernel
