// The widening engine: vertex offsets with mitres, the repair of edges the
// offset turned round, self-crossing trimming, and the queue walk of the
// Widen, Contract and Border commands.
#include "masks/widen.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "masks/frisket_ops.h"
#include "masks/frisket_orient.h"
#include "masks/frisket_queue_ops.h"
#include "masks/frisket_bezier.h"
#include "platform/classic/memory.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::Masks {

namespace {

constexpr int64_t kOne30 = int64_t(1) << 30;
constexpr int32_t kShortEdge = 256;
constexpr int32_t kNearlyInLine = 126;
constexpr int64_t kCoordinateLimit = 1073741823;

using Points = std::vector<frisket_point>;

bool in_range(int64_t v) { return v <= kCoordinateLimit && v >= -kCoordinateLimit; }
bool in_range(double v) { return v <= double(kCoordinateLimit) && v >= -double(kCoordinateLimit); }

// A unit vector in 16.16 (or 2.30 with `shift` 30), each component
// truncated; (0, 0) for a zero vector.
void unit(int64_t dx, int64_t dy, int shift, int64_t& ux, int64_t& uy) {
    const double length = std::hypot(double(dx), double(dy));
    if (length == 0) {
        ux = uy = 0;
        return;
    }
    const double scale = double(int64_t(1) << shift);
    ux = int64_t(std::trunc(double(dx) / length * scale));
    uy = int64_t(std::trunc(double(dy) / length * scale));
}

// The record's points as a closed list (point_count + 1 entries).
Points points_of(const frisket* f) {
    const frisket_point* p = f->point_array();
    return Points(p, p + f->point_count + 1);
}

// Puts a closed list into the record; false when the handle can't be had.
bool store_points(frisket* f, const Points& pts) {
    const Size bytes = Size(pts.size() * sizeof(frisket_point));
    Handle h = NewHandle(bytes);
    if (h == nullptr) return false;
    std::copy(pts.begin(), pts.end(), reinterpret_cast<frisket_point*>(*h));
    if (f->points != nullptr) DisposeHandle(f->points);
    f->points = h;
    f->point_count = int16_t(pts.size() - 1);
    return true;
}

// Step 2: points whose outgoing edge is at most 1/256 pixel long in both
// directions go; the list is closed again with its first kept point.
Points drop_short_edges(const Points& in) {
    Points out;
    const size_t n = in.size() - 1;
    for (size_t i = 0; i < n; ++i) {
        const int64_t dx = int64_t(in[i + 1].x) - in[i].x, dy = int64_t(in[i + 1].y) - in[i].y;
        if (std::llabs(dx) > kShortEdge || std::llabs(dy) > kShortEdge) out.push_back(in[i]);
    }
    if (!out.empty()) out.push_back(out.front());
    return out;
}

// Step 4: the offset vertex of `cur` between `prev` and `next`; false when a
// mitre leaves the coordinate range.
bool offset_vertex(const frisket_point& prev, const frisket_point& cur, const frisket_point& next,
                   int32_t distance, frisket_point& out) {
    int64_t inx, iny, outx, outy;
    unit(int64_t(cur.x) - prev.x, int64_t(cur.y) - prev.y, 16, inx, iny);
    unit(int64_t(next.x) - cur.x, int64_t(next.y) - cur.y, 16, outx, outy);
    const double d = distance / 65536.0;
    const int64_t s = (outy * inx) / 65536 - (outx * iny) / 65536;
    const int64_t c = (outx * inx) / 65536 + (outy * iny) / 65536;
    if (s >= -kNearlyInLine && s <= kNearlyInLine) {
        const int64_t x = cur.x + int64_t(std::trunc(d * double(outy)));
        const int64_t y = cur.y - int64_t(std::trunc(d * double(outx)));
        if (!in_range(x) || !in_range(y)) return false;
        out = frisket_point{int32_t(x), int32_t(y)};
        return true;
    }
    const int64_t m = int64_t(std::trunc(double(c - 65536) / double(s) * 65536.0));
    const int64_t ax = int64_t(std::trunc(d * double(inx))), ay = int64_t(std::trunc(d * double(iny)));
    const int64_t x = cur.x + ay - int64_t(std::trunc(double(ax) * double(m) / 65536.0));
    const int64_t y = cur.y - ax - int64_t(std::trunc(double(ay) * double(m) / 65536.0));
    if (!in_range(x) || !in_range(y)) return false;
    out = frisket_point{int32_t(x), int32_t(y)};
    return true;
}

// Step 6: an edge is flipped when the new edge, projected on the input
// edge's 2.30 direction, is shorter than 1.
std::vector<bool> flipped_edges(const Points& in, const Points& moved) {
    const size_t n = in.size() - 1;
    std::vector<bool> flipped(n, false);
    for (size_t i = 0; i < n; ++i) {
        int64_t ux, uy;
        unit(int64_t(in[i + 1].x) - in[i].x, int64_t(in[i + 1].y) - in[i].y, 30, ux, uy);
        const int64_t dx = int64_t(moved[i + 1].x) - moved[i].x, dy = int64_t(moved[i + 1].y) - moved[i].y;
        const int64_t projection = int64_t(std::trunc(double(dx) * double(ux) / double(kOne30))) +
                                   int64_t(std::trunc(double(dy) * double(uy) / double(kOne30)));
        flipped[i] = projection < 1;
    }
    return flipped;
}

// Where the lines of edge a (from its start) and edge b (back from its end)
// cross, as fractions of their lengths; false for parallel lines.
bool crossing_fractions(const Points& p, size_t a, size_t b, double& fa, double& fb) {
    const double ax = p[a].x, ay = p[a].y, adx = double(p[a + 1].x) - ax, ady = double(p[a + 1].y) - ay;
    const double bx = p[b + 1].x, by = p[b + 1].y, bdx = double(p[b].x) - bx, bdy = double(p[b].y) - by;
    const double denominator = adx * bdy - ady * bdx;
    if (denominator == 0) return false;
    fa = ((bx - ax) * bdy - (by - ay) * bdx) / denominator;
    fb = ((bx - ax) * ady - (by - ay) * adx) / denominator;
    return true;
}

// Step 7: each run of flipped edges is bridged where the good edges on
// either side meet; the points that start flipped edges are dropped.
Points repair_flipped(Points moved, const std::vector<bool>& flipped) {
    const size_t n = flipped.size();
    const auto before = [n](size_t i) { return (i + n - 1) % n; };
    const auto after = [n](size_t i) { return (i + 1) % n; };
    size_t start = 0;
    while (start < n && !(flipped[start] && !flipped[before(start)])) ++start;
    // Visit each run once, beginning at the first run start.
    for (size_t k = 0, i = start; k < n; ++k, i = after(i)) {
        if (!flipped[i] || flipped[before(i)]) continue;
        size_t earlier = before(i);
        size_t later = i;
        while (flipped[later]) later = after(later);
        double f1 = 0, f2 = 0;
        bool found = crossing_fractions(moved, earlier, later, f1, f2);
        for (size_t guard = 0; found && guard < n && (f1 < 0 || f2 < 0); ++guard) {
            if (f1 < 0) earlier = before(earlier);
            if (f2 < 0) later = after(later);
            if (earlier == later) {
                found = false;
                break;
            }
            found = crossing_fractions(moved, earlier, later, f1, f2);
        }
        if (!found || f1 < 0 || f2 < 0) continue;
        const frisket_point a = moved[earlier], b = moved[earlier + 1];
        const double cx = std::trunc(a.x + (double(b.x) - a.x) * f1), cy = std::trunc(a.y + (double(b.y) - a.y) * f1);
        // A crossing far out (nearly parallel edges) is no repair.
        if (!in_range(cx) || !in_range(cy)) continue;
        const frisket_point x{int32_t(cx), int32_t(cy)};
        moved[later] = x;
        if (later == 0) moved[n] = x;
    }
    Points out;
    for (size_t i = 0; i < n; ++i)
        if (!flipped[i]) out.push_back(moved[i]);
    if (!out.empty()) out.push_back(out.front());
    return out;
}

int64_t edge_length(const frisket_point& a, const frisket_point& b) {
    return Utility::FixedVectorLength(int(b.x - a.x), int(b.y - a.y));
}

// Step 1 of the trimming: whether edges i and j cross, with the crossing.
bool edges_cross(const Points& p, size_t i, size_t j, frisket_point& x, int64_t& s, int64_t& t) {
    const frisket_point &a0 = p[i], &a1 = p[i + 1], &b0 = p[j], &b1 = p[j + 1];
    if (std::max(a0.x, a1.x) < std::min(b0.x, b1.x) || std::max(b0.x, b1.x) < std::min(a0.x, a1.x) ||
        std::max(a0.y, a1.y) < std::min(b0.y, b1.y) || std::max(b0.y, b1.y) < std::min(a0.y, a1.y))
        return false;
    const double adx = double(a1.x) - a0.x, ady = double(a1.y) - a0.y;
    const double bdx = double(b1.x) - b0.x, bdy = double(b1.y) - b0.y;
    const double denominator = adx * bdy - ady * bdx;
    if (denominator == 0) return false;
    const double ox = double(b0.x) - a0.x, oy = double(b0.y) - a0.y;
    const double fs = (ox * bdy - oy * bdx) / denominator;
    const double ft = (ox * ady - oy * adx) / denominator;
    // Far outside either edge: no crossing (and no point to compute).
    if (fs < -1.0 || fs > 2.0 || ft < -1.0 || ft > 2.0) return false;
    s = int64_t(std::trunc(fs * double(kOne30)));
    t = int64_t(std::trunc(ft * double(kOne30)));
    x = frisket_point{int32_t(std::trunc(a0.x + adx * fs)), int32_t(std::trunc(a0.y + ady * fs))};
    if (x.x == b1.x && x.y == b1.y) t = kOne30;
    if (x.x == b0.x && x.y == b0.y) t = 0;
    if (x.x == a1.x && x.y == a1.y) s = kOne30;
    if (x.x == a0.x && x.y == a0.y) return false;
    return s >= 1 && s <= kOne30 && t >= 1 && t <= kOne30;
}

// One cut at the first crossing; false when the outline does not cross itself.
bool trim_once(Points& p) {
    const size_t n = p.size() - 1;
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            frisket_point x;
            int64_t s = 0, t = 0;
            if (!edges_cross(p, i, j, x, s, t)) continue;
            int64_t perimeter = 0;
            for (size_t k = 0; k < n; ++k) perimeter += edge_length(p[k], p[k + 1]);
            int64_t loop = int64_t(double(kOne30 - s) / double(kOne30) * double(edge_length(p[i], p[i + 1]))) +
                           int64_t(double(t) / double(kOne30) * double(edge_length(p[j], p[j + 1])));
            for (size_t k = i + 1; k < j; ++k) loop += edge_length(p[k], p[k + 1]);
            Points out;
            if (loop < perimeter - loop) {
                out.assign(p.begin(), p.begin() + std::ptrdiff_t(i) + 1);
                out.push_back(x);
                out.insert(out.end(), p.begin() + std::ptrdiff_t(j) + 1, p.end());
            } else {
                out.push_back(x);
                out.insert(out.end(), p.begin() + std::ptrdiff_t(i) + 1, p.begin() + std::ptrdiff_t(j) + 1);
                out.push_back(x);
            }
            p.swap(out);
            return true;
        }
    return false;
}

} // namespace

int32_t& widen_settings::amount(short mode) {
    if (mode == kWidenModeContract) return contract_amount;
    if (mode == kWidenModeBorder) return border_amount;
    return widen_amount;
}

widen_settings& widen_state() {
    static widen_settings settings;
    return settings;
}

void trim_self_intersections(frisket* f) {
    if (f == nullptr || !f->has_points() || f->point_count < 3) return;
    Points p;
    try {
        p = points_of(f);
        // Each cut leaves fewer edges or ends the search; the cap only
        // guards against a degenerate outline that keeps its count.
        for (size_t guard = 4 * p.size() + 16; guard > 0 && p.size() > 3 && trim_once(p); --guard) {
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    (void)store_points(f, p);
}

int widen_frisket(frisket* f, int32_t distance) {
    if (f == nullptr) return kWidenDone;
    if (!f->has_points()) {
        if (!f->has_controls()) return kWidenDone;
        if (!FrisketBezier::get().bezier_to_frisket(f) || !f->has_points()) return kWidenNoRoom;
        frisket_bounds(f);
        f->flags = uint16_t((f->flags & ~FRI_CONTROL_POINTS) | FRI_RENDERED);
    }
    Points moved;
    Points in;
    std::vector<bool> flipped;
    try {
        in = drop_short_edges(points_of(f));
        if (in.size() < 2) return kWidenVanished;
        const size_t n = in.size() - 1;
        moved.resize(n + 1);
        for (size_t i = 0; i < n; ++i) {
            const frisket_point& prev = in[i == 0 ? n - 1 : i - 1];
            if (!offset_vertex(prev, in[i], in[i + 1], distance, moved[i])) return kWidenNoRoom;
        }
        moved[n] = moved[0];
        flipped = flipped_edges(in, moved);
        if (std::all_of(flipped.begin(), flipped.end(), [](bool b) { return b; })) return kWidenVanished;
        if (std::any_of(flipped.begin(), flipped.end(), [](bool b) { return b; }))
            moved = repair_flipped(moved, flipped);
    } catch (const std::bad_alloc&) {
        return kWidenNoRoom;
    }
    if (moved.size() < 2 || !store_points(f, moved)) return kWidenNoRoom;
    // The new polygon is the outline now; control points of the old one
    // would rebuild the old shape.
    if (f->controls != nullptr) DisposeHandle(f->controls);
    f->controls = nullptr;
    f->control_count = 0;
    f->flags &= ~FRI_CONTROL_POINTS;
    int result = kWidenDone;
    for_each_frisket(&f->subpaths, [&](frisket* hole) {
        if (result == kWidenNoRoom) return;
        const int answer = widen_frisket(hole, distance);
        if (answer == kWidenNoRoom) {
            result = kWidenNoRoom;
        } else if (answer == kWidenVanished) {
            Utility::remqueue(hole);
            freefrisket(hole);
        }
    });
    trim_self_intersections(f);
    if (!f->has_points() && !f->has_controls()) return kWidenVanished;
    return result;
}

void widen_queue(Utility::queue* q, bool all, short mode) {
    if (q == nullptr || q->next == nullptr) return;
    widen_settings& settings = widen_state();
    const int32_t distance = mode == kWidenModeContract ? -settings.contract_amount
                             : mode == kWidenModeBorder ? settings.border_amount
                                                        : settings.widen_amount;
    for_each_frisket(q, [&](frisket* f) {
        const bool takes_part = all || (f->flags & FRI_SELECTED) || (f->group && f->open);
        if (!takes_part) return;
        if (f->group) {
            widen_queue(&f->subpaths, all || (f->flags & FRI_SELECTED), mode);
            frisket_bounds(f);
            return;
        }
        frisket* g = copyfrisket(f);
        if (g == nullptr) {
            settings.had_memory_error = true;
            return;
        }
        inval_frisket(f);
        orient_frisket(g, kFriClockwise);
        const int answer = widen_frisket(g, distance);
        if (answer != kWidenDone) {
            if (answer == kWidenNoRoom) settings.had_memory_error = true;
            freefrisket(g);
            return;
        }
        // Both outlines are rendered from now on; the mask no longer holds
        // what a traced outline stood for.
        g->flags &= ~FRI_FROM_MASK;
        if (mode == kWidenModeBorder) {
            f->flags = uint16_t((f->flags | FRI_INVERTED) & ~FRI_FROM_MASK);
            insqueue(q, g);
        } else {
            insqueue(f->prev, g);
            Utility::remqueue(f);
            freefrisket(f);
        }
        frisket_bounds(g);
        g->flags |= FRI_SELECTED;
        inval_frisket(g);
    });
}

} // namespace Zantiq::Orvella::Masks
