// Fitting a path selection's polygon into a closed Bezier path: the polygon
// is cleaned, straight edges and corners are found, tangents are smoothed,
// knots go at corners, inflections and extremes, and each stretch between
// knots becomes one cubic, halved until it fits within 1.5 pixels.
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "masks/frisket_curves.h"
#include "masks/frisket_ops.h"
#include "platform/classic/memory.h"

namespace Zantiq::Orvella::Masks {

namespace {

// Coordinates are 16.16 fixed point, so 4096 / 65536 = 0.0625 pixel.
constexpr int32_t kSamePoint = 4096; // 1/16 pixel
// Compared with dot products of unit tangents, where a larger value means a gentler bend: above
// kCos10 the outline turns by less than 10 degrees, below kCos70 by more than 70.
constexpr float kCos10 = 0.98481f, kCos45 = 0.7071f, kCos70 = 0.342f;
constexpr double kMostTurn = 1.5707963267948966; // a quarter turn per segment
constexpr double kFitError = 1.5;                 // pixels

struct Vec {
    float x = 0, y = 0;
};

float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
float Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
// A zero-length edge gives the zero vector instead of dividing by zero. Its dot products are 0,
// which ConvertToSplines takes as a corner.
Vec Unit(float x, float y) {
    const float l = std::sqrt(x * x + y * y);
    return l > 0 ? Vec{x / l, y / l} : Vec{0, 0};
}

// One polygon point in pixels. `in` and `out` are the unit tangents arriving and leaving; they
// differ only where the point is a break, once smoothing has run. `dist`, `turn`, `smooth` and
// `straight` describe the edge that starts here, not the point itself.
struct WorkPoint {
    double x = 0, y = 0;
    double dist = 0;   // to the next point
    double smooth = 0; // closeness of the tangent to the next point's
    double turn = 0;
    Vec in, out;
    bool brk = false;      // the tangent is not continuous: a segment ends here
    bool straight = false; // the edge starting here stays a line
};

// Removes points within 1/16 pixel of the next one and the middle points of
// collinear runs (also straight reversals), round the closed polygon.
void CleanPolygon(std::vector<frisket_point>& p) {
    // After an erase `i` stays put, because the point that moved into its place has to be compared
    // with its own successor. The earlier point of a close pair goes and the later one stays.
    for (size_t i = 0; p.size() > 1 && i < p.size();) {
        const frisket_point& a = p[i];
        const frisket_point& b = p[(i + 1) % p.size()];
        if (std::abs(int64_t(a.x) - b.x) <= kSamePoint && std::abs(int64_t(a.y) - b.y) <= kSamePoint)
            p.erase(p.begin() + long(i));
        else
            ++i;
    }
    for (size_t i = 0; p.size() > 2 && i < p.size();) {
        const size_t n = p.size();
        const frisket_point& p0 = p[i];
        const frisket_point& p1 = p[(i + 1) % n];
        const frisket_point& p2 = p[(i + 2) % n];
        // The two halves of the cross product of neighbouring edges, widened before subtracting so
        // far-apart points cannot overflow. Equal whole parts mean no measurable bend: (0,0),
        // (3,0), (1,0) gives 0 and 0, so the reversal point (3,0) is dropped.
        const double l = double(int64_t(p1.x) - p0.x) * double(int64_t(p2.y) - p1.y) / 65536.0;
        const double r = double(int64_t(p2.x) - p1.x) * double(int64_t(p1.y) - p0.y) / 65536.0;
        if (std::trunc(l) == std::trunc(r))
            p.erase(p.begin() + long((i + 1) % n));
        else
            ++i;
    }
}

int32_t Fixed(double v) { return int32_t(v * 65536.0 + 0.5); }

// Collects segments in outline order. It keeps a reference to the points, which must outlive it
// and hold n + 1 entries, since a closing segment reads entry n.
class Fitter {
public:
    Fitter(std::vector<WorkPoint>& pts, int n) : p(pts), n(n) {}

    std::vector<frisket_control_point> records;

    // A record holds the start knot and two control points; the end knot is the start of the next
    // record. Putting the controls on the two ends makes the cubic a straight line.
    void Line(int i) {
        const WorkPoint& a = p[size_t(i)];
        const WorkPoint& b = p[size_t(i + 1)];
        records.push_back({kFrisketSegment, Fixed(a.x), Fixed(a.y), Fixed(a.x), Fixed(a.y), Fixed(b.x), Fixed(b.y)});
    }

    // Fits one cubic from `start` to `end`, or splits the stretch. An `end` of 0 means the closing
    // point, entry n, so Spline(0, 0) covers the whole outline.
    void Spline(int start, int end) {
        const int w = end == 0 ? n : end;
        const WorkPoint& P0 = p[size_t(start)];
        const WorkPoint& P3 = p[size_t(w)];
        const Vec t0 = P0.out, t1 = P3.in;
        double turn = 0;
        for (int k = start + 1; k < w; ++k) turn += std::fabs(p[size_t(k)].turn);
        if (turn > kMostTurn) return Split(start, end, w);
        const double cx = P3.x - P0.x, cy = P3.y - P0.y;
        const double chord = std::sqrt(cx * cx + cy * cy);
        // Handles of a third of the chord are the answer for a stretch without interior points.
        double a = chord / 3, b = chord / 3;
        if (w > start + 1) {
            double best = 1000000.0, bestNormal = 0;
            bool found = false;
            // Each interior point proposes handle lengths: 4/3 of the distance from each end,
            // along its tangent, to the tangent line through Pk. With ends (0,0) and (8,0),
            // tangents (0,1) and (0,-1), and Pk (4,3) heading (1,0), both lengths are 4 and the
            // curve's midpoint is (4, 0.375 * 8) = (4,3), an exact hit.
            for (int k = start + 1; k < w; ++k) {
                const WorkPoint& Pk = p[size_t(k)];
                const Vec v = Pk.in;
                double ak = ((P0.x - Pk.x) * v.y - (P0.y - Pk.y) * v.x) * 4.0 / 3.0;
                const double da = double(t0.y) * v.x - double(t0.x) * v.y;
                if (da != 0) ak /= da;
                double bk = ((P3.x - Pk.x) * v.y - (P3.y - Pk.y) * v.x) * 4.0 / 3.0;
                const double db = double(v.y) * t1.x - double(v.x) * t1.y;
                if (db != 0) bk /= db;
                const double mx = (P0.x + P3.x) / 2 + 0.375 * (ak * t0.x - bk * t1.x);
                const double my = (P0.y + P3.y) / 2 + 0.375 * (ak * t0.y - bk * t1.y);
                // The curve's direction at its midpoint, used to divide the miss into a part along
                // the curve and a part across it.
                double ux = cx - (ak * t0.x + bk * t1.x) / 2, uy = cy - (ak * t0.y + bk * t1.y) / 2;
                const double ul = std::sqrt(ux * ux + uy * uy);
                if (ul != 0) ux /= ul, uy /= ul;
                const double ex = Pk.x - mx, ey = Pk.y - my;
                const double normal = std::fabs(uy * ex - ux * ey);
                const double total = std::fabs(uy * ey + ux * ex) + normal;
                // Negative handles would leave the knot backwards, so such candidates are dropped.
                // The smallest total miss picks the candidate, but only its part across the curve
                // decides below whether the stretch is split.
                if (ak >= 0 && bk >= 0 && total < best) {
                    best = total, bestNormal = normal, a = ak, b = bk;
                    found = true;
                }
            }
            if (!found) {
                a = b = chord / 3;
            } else if (bestNormal > kFitError) {
                return Split(start, end, w);
            }
        }
        if (chord > 0) {
            const double qx = cx / chord, qy = cy / chord;
            // A handle reaching past the whole chord, measured along it, forces a split. Handles
            // of a third of the chord cannot trigger this, so a stretch without interior points is
            // never sent to Split.
            if ((qx * t0.x + qy * t0.y) * a > chord || (qx * t1.x + qy * t1.y) * b > chord) return Split(start, end, w);
        }
        records.push_back({kFrisketSegment, Fixed(P0.x), Fixed(P0.y), Fixed(P0.x + a * t0.x), Fixed(P0.y + a * t0.y),
                           Fixed(P3.x - b * t1.x), Fixed(P3.y - b * t1.y)});
    }

private:
    void Split(int start, int end, int w) {
        // With start 4 and w 9 the halves are 4 to 6 and 6 to 9. The first half goes first because
        // the records must follow the outline.
        const int m = (start + w) / 2;
        if (m <= start || m >= w) return; // a stretch without interior points always fits
        Spline(start, m);
        Spline(m, end);
    }

    std::vector<WorkPoint>& p;
    int n;
};

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Strict on both sides: a repeated coordinate such as 1, 1, 2 does not count as monotone.
bool Monotone(double a, double b, double c) { return (a < b && b < c) || (a > b && b > c); }

// The knots and segments of the prepared closed polygon of n points (entry n
// repeats entry 0).
std::vector<frisket_control_point> ConvertToSplines(std::vector<WorkPoint>& p, int n) {
    // Wraps any index round the n real points, so -1 is the last one; the copy at entry n is never
    // reached this way.
    auto at = [&](int j) -> WorkPoint& { return p[size_t(((j % n) + n) % n)]; };
    for (int j = 0; j < n; ++j) {
        WorkPoint& cur = at(j);
        const WorkPoint& prev = at(j - 1);
        cur.in = Unit(float(cur.x - prev.x), float(cur.y - prev.y));
        at(j - 1).out = cur.in;
    }
    std::vector<float> D(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        // The cosine of the turn at each point. Zero or less is a turn of 90 degrees or more, a
        // corner whatever its neighbours do.
        D[size_t(j)] = Dot(at(j).in, at(j).out);
        if (D[size_t(j)] <= 0) at(j).brk = true;
    }
    auto d = [&](int j) { return D[size_t(((j % n) + n) % n)]; };
    for (int j = 0; j < n; ++j) {
        const float dj = d(j);
        // A turn between 45 and 90 degrees is a corner only if it stands alone: each neighbour
        // must be nearly straight or already a break. Spread over several points, the same bend
        // stays a curve.
        if (dj > 0 && dj < kCos45 && (d(j + 1) > kCos10 || at(j + 1).brk) && (d(j - 1) > kCos10 || at(j - 1).brk))
            at(j).brk = true;
        // Ends of a straight edge that bend by more than 10 degrees become breaks, so the
        // averaging below cannot tilt the tangents there.
        if (at(j).straight) {
            if (dj < kCos10) at(j).brk = true;
            if (d(j + 1) < kCos10) at(j + 1).brk = true;
        }
    }
    for (int j = 0; j < n; ++j) {
        const double dj = at(j).dist;
        // A short edge, at most a third of a neighbouring edge, with turns of 70 to 90 degrees at
        // both ends is kept as a line between two corners instead of being rounded off.
        if ((3 * dj <= at(j - 1).dist || 3 * dj <= at(j + 1).dist) && d(j) > 0 && d(j) < kCos70 && d(j + 1) > 0 &&
            d(j + 1) < kCos70) {
            at(j).brk = at(j).straight = true;
            at(j + 1).brk = true;
        }
    }
    // Runs only after all breaks are known: a point that is not a break gets the mean direction of
    // its two edges as a shared tangent, while a break keeps both of its own.
    for (int j = 0; j < n; ++j) {
        WorkPoint& w = at(j);
        if (w.brk) continue;
        w.in = w.out = Unit(w.in.x + w.out.x, w.in.y + w.out.y);
    }
    std::vector<double> turn(static_cast<size_t>(n)), smooth(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        const Vec o = at(j).out, i = at(j + 1).in;
        turn[size_t(j)] = Cross(o, i);
        const double dot = Dot(o, i);
        // The high power makes this fall off quickly: a cosine of 0.98481 gives about 0.61, one of
        // 0.7071 about 0.000015.
        smooth[size_t(j)] = dot < 0 ? 0 : std::pow(dot, 32);
    }
    for (int j = 0; j < n; ++j) {
        const size_t b = size_t((j + n - 1) % n), a = size_t((j + 1) % n), c = size_t(j);
        // Weights 1, 2, 1 round the ring, so a lone 1 between zeros becomes 0.5. The raw values
        // sit in separate arrays so that no average reads an already averaged neighbour.
        at(j).turn = (turn[b] + 2 * turn[c] + turn[a]) / 4;
        at(j).smooth = (smooth[b] + 2 * smooth[c] + smooth[a]) / 4;
    }
    // Copied only now, since the closing segment needs the final tangents of entry 0.
    p[size_t(n)] = p[0];

    Fitter fit(p, n);
    // E is the knot where the open stretch begins. Point 0 is always a knot, and whichever branch
    // handles the last point must also close the outline back to it.
    int E = 0;
    const int last = n - 1;
    for (int j = 1; j <= last; ++j) {
        const WorkPoint& w = p[size_t(j)];
        const WorkPoint& before = p[size_t(j - 1)];
        const WorkPoint& after = at(j + 1);
        if (before.straight) {
            // Without this test a straight first edge would call Spline(0, 0), which means the
            // whole outline.
            if (E != j - 1) fit.Spline(E, j - 1);
            fit.Line(j - 1);
            if (j == last) {
                fit.Line(j);
                break;
            }
            // An inflection: the edge is smoother than both neighbours and the turn changes sign
            // against one of them. A zero turn is excluded because it would equal its own
            // negation.
            E = j;
        } else if (w.smooth > before.smooth && w.smooth > after.smooth &&
                   (Sign(w.turn) == -Sign(before.turn) || Sign(w.turn) == -Sign(after.turn)) && Sign(w.turn) != 0) {
            if (j < last) {
                fit.Spline(E, j);
                E = j;
            } else {
                if (w.brk || w.straight) {
                    fit.Spline(E, j);
                    fit.Line(j);
                } else {
                    fit.Spline(E, 0);
                }
                break;
            }
        } else if (w.brk) {
            fit.Spline(E, j);
            if (j == last) {
                fit.Line(j);
                break;
            }
            // An extreme in just one coordinate: x of 4, 5, 4 with y of 1, 2, 3 puts a knot on the
            // rightmost point.
            E = j;
        } else if (j < last && (Monotone(before.x, w.x, after.x) != Monotone(before.y, w.y, after.y))) {
            fit.Spline(E, j);
            E = j;
        } else if (j == last) {
            if (w.straight) {
                fit.Spline(E, j);
                fit.Line(j);
            } else {
                fit.Spline(E, 0);
            }
            break;
        }
    }
    return std::move(fit.records);
}

// The polygon's own bounds, for the straight-edge length.
double StraightLength(const std::vector<frisket_point>& poly) {
    int32_t b[4] = {poly[0].x, poly[0].y, poly[0].x, poly[0].y};
    for (const frisket_point& q : poly) {
        if (q.x < b[0]) b[0] = q.x;
        if (q.y < b[1]) b[1] = q.y;
        if (q.x > b[2]) b[2] = q.x;
        if (q.y > b[3]) b[3] = q.y;
    }
    // A sixth of width plus height: for bounds of 60 by 30 pixels, edges longer than 15 count as
    // straight.
    const int64_t half = ((int64_t(b[2]) - b[0]) + (int64_t(b[3]) - b[1])) / 2;
    return double(half) / 65536.0 / 3.0;
}

void MarkStraight(std::vector<WorkPoint>& w, int n, double T, bool strict) {
    auto at = [&](int j) -> const WorkPoint& { return w[size_t(((j % n) + n) % n)]; };
    for (int j = 0; j < n; ++j) {
        const WorkPoint &p = at(j - 1), &c = at(j), &nx = at(j + 1), &nn = at(j + 2);
        const double dj = c.dist, dn = nx.dist;
        // F is the distance in pixels of the previous point from this edge's line, E that of this
        // edge's start from the next edge's line. F = 3 with E = 0.2 is straight only in the loose
        // mode, F = E = 2 only in the strict one.
        double F = std::fabs((c.x - p.x) * (nx.y - c.y) - (c.y - p.y) * (nx.x - c.x));
        if (dj != 0) F /= dj;
        double E = std::fabs((nx.x - c.x) * (nn.y - nx.y) - (nx.y - c.y) * (nn.x - nx.x));
        if (dn != 0) E /= dn;
        bool straight = dj > T;
        if (!straight) straight = strict ? (F >= 2 && E >= 2) : (F >= 0.1 && E >= 0.1 && std::fabs(F - E) >= 2.5);
        w[size_t(j)].straight = straight;
    }
}

// False means memory ran out, with fbez_data_loss() set. True also covers records left without a
// new curve, such as groups, so the caller still goes on to their subpaths.
bool FitOne(frisket* f, bool strict) {
    if (f->group || !f->has_points()) return true;
    std::vector<frisket_point> poly;
    std::vector<WorkPoint> work;
    try {
        const frisket_point* src = f->point_array();
        poly.assign(src, src + f->point_count);
        CleanPolygon(poly);
        work.resize(poly.size() + 1);
    } catch (const std::bad_alloc&) {
        fbez_data_loss() = true;
        return false;
    }
    // The cleaned polygon replaces the record's (it only shrinks).
    const int n = int(poly.size());
    frisket_point* dst = f->point_array();
    std::memcpy(dst, poly.data(), poly.size() * sizeof(frisket_point));
    // The first point is repeated behind the counted ones, so the array needs room for point_count
    // + 1 entries.
    dst[n] = poly[0];
    f->point_count = int16_t(n);
    if (n < 2) return true;
    for (int j = 0; j < n; ++j) {
        const frisket_point& q = poly[size_t(j)];
        const frisket_point& r = poly[size_t((j + 1) % n)];
        WorkPoint& w = work[size_t(j)];
        w.x = q.x / 65536.0, w.y = q.y / 65536.0;
        const double dx = (r.x - double(q.x)) / 65536.0, dy = (r.y - double(q.y)) / 65536.0;
        w.dist = std::sqrt(dx * dx + dy * dy);
    }
    // Needs the distances set above, and must come before the conversion, which turns the straight
    // marks into breaks and lines.
    MarkStraight(work, n, StraightLength(poly), strict);
    std::vector<frisket_control_point> records;
    try {
        records = ConvertToSplines(work, n);
    } catch (const std::bad_alloc&) {
        fbez_data_loss() = true;
        return false;
    }
    // control_count is 16 bits wide; a longer result is dropped and the former controls stay.
    if (records.empty() || records.size() > 32767) return true;
    Handle h = new_frisket_handle((long long)(records.size() * sizeof(frisket_control_point)), 0);
    if (h == nullptr) {
        fbez_data_loss() = true;
        return false;
    }
    std::memcpy(*h, records.data(), records.size() * sizeof(frisket_control_point));
    // The old controls go only after the new block exists, so a failed allocation leaves them in
    // place.
    if (f->controls != nullptr) DisposeHandle(f->controls);
    f->controls = h;
    f->control_count = int16_t(records.size());
    f->flags = uint16_t((f->flags | FRI_BEZIER_CLOSED | FRI_SELECTED | FRI_CONTROL_POINTS) & ~FRI_BEZIER_BUSY);
    frisket_bounds(f);
    return true;
}

} // namespace

// The lock flag is cleared afterwards only if it was not set on entry. Strict mode fits this one
// record; otherwise the subpaths follow, unless memory ran out here.
void frisket_to_bezier(frisket* f, bool strict) {
    if (f == nullptr) return;
    const bool wasLocked = (f->flags & FRI_LOCKED) != 0;
    f->flags |= FRI_LOCKED;
    const bool fitted = FitOne(f, strict);
    if (!wasLocked) f->flags &= uint16_t(~FRI_LOCKED);
    if (!fitted || strict) return;
    for_each_frisket(&f->subpaths, [](frisket* s) { frisket_to_bezier(s, false); });
}

} // namespace Zantiq::Orvella::Masks
