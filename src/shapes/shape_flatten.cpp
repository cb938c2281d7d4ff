#include "shapes/shape_flatten.h"

#include <cmath>
#include <cstdlib>

#include "utility/fixed.h"

namespace Zantiq::Orvella::Shapes {

namespace {

// (a + b) / 2 truncated toward zero; the sum is taken in 64 bits so that
// coordinates near the ends of the 16.16 range do not wrap.
int32_t half(int32_t a, int32_t b) { return int32_t((int64_t(a) + int64_t(b)) / 2); }

struct Piece {
    int state = 1; // 1 to examine, 2 left half done, 3 both halves done
    int32_t x[4], y[4];
    int32_t t0, t1;
};

// A 16.16 length that fits the fixed-point length routine: differences
// beyond its range are measured in double precision.
double chordLength(int64_t dx, int64_t dy) {
    if (dx >= INT32_MIN && dx <= INT32_MAX && dy >= INT32_MIN && dy <= INT32_MAX)
        return double(Utility::FixedVectorLength(int(dx), int(dy)));
    return std::floor(std::hypot(double(dx), double(dy)));
}

// How far the midpoint m of a piece lies from its chord P0 to P3. A piece
// whose chord has no length (a loop closing on itself) measures the
// midpoint's distance from P0 instead, rather than dividing by zero.
int64_t deviation(const Piece& p, int32_t mx, int32_t my) {
    const int64_t dx = int64_t(p.x[3]) - p.x[0], dy = int64_t(p.y[3]) - p.y[0];
    const int64_t ex = int64_t(mx) - p.x[0], ey = int64_t(my) - p.y[0];
    const double length = chordLength(dx, dy);
    if (length <= 0) return int64_t(chordLength(ex, ey));
    const double ux = std::trunc(double(dx) / length * 65536.0);
    const double uy = std::trunc(double(dy) / length * 65536.0);
    const double a = std::trunc(ux / 65536.0 * double(ey));
    const double b = std::trunc(uy / 65536.0 * double(ex));
    return int64_t(std::fabs(a - b));
}

} // namespace

int bezeval_t(const bez_segment& s, int32_t tolerance, path_point* out) {
    int count = 0;
    if (s.x[0] == s.x[1] && s.y[0] == s.y[1] && s.x[2] == s.x[3] && s.y[2] == s.y[3]) {
        out[count++] = {s.x[0], s.y[0], 0};
        out[count++] = {s.x[3], s.y[3], 0x10000};
        return count;
    }
    Piece stack[kBezStackDepth];
    int top = 0;
    stack[0] = Piece{1, {s.x[0], s.x[1], s.x[2], s.x[3]}, {s.y[0], s.y[1], s.y[2], s.y[3]}, 0, 0x10000};
    out[count++] = {s.x[0], s.y[0], 0};
    while (top >= 0) {
        Piece& p = stack[top];
        const int32_t x01 = half(p.x[0], p.x[1]), y01 = half(p.y[0], p.y[1]);
        const int32_t x12 = half(p.x[1], p.x[2]), y12 = half(p.y[1], p.y[2]);
        const int32_t x23 = half(p.x[2], p.x[3]), y23 = half(p.y[2], p.y[3]);
        const int32_t x012 = half(x01, x12), y012 = half(y01, y12);
        const int32_t x123 = half(x12, x23), y123 = half(y12, y23);
        const int32_t mx = half(x012, x123), my = half(y012, y123);
        const int32_t tm = half(p.t0, p.t1);
        if (p.state == 1) {
            const int64_t d = top == 0 ? int64_t(tolerance) : deviation(p, mx, my);
            if (d < tolerance || top == kBezStackDepth - 1) {
                out[count++] = {mx, my, tm};
                out[count++] = {p.x[3], p.y[3], p.t1};
                --top;
                continue;
            }
            p.state = 2;
            stack[++top] = Piece{1, {p.x[0], x01, x012, mx}, {p.y[0], y01, y012, my}, p.t0, tm};
            continue;
        }
        if (p.state == 2) {
            p.state = 3;
            stack[++top] = Piece{1, {mx, x123, x23, p.x[3]}, {my, y123, y23, p.y[3]}, tm, p.t1};
            continue;
        }
        --top;
    }
    return count;
}

int bezeval(const bez_segment& segment, int32_t tolerance, path_xy* out) {
    path_point points[kBezPointsMost];
    const int count = bezeval_t(segment, tolerance, points);
    for (int i = 0; i < count; ++i) out[i] = path_xy{points[i].x, points[i].y};
    return count;
}

} // namespace Zantiq::Orvella::Shapes
