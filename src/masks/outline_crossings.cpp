// The meeting points of two path selections' outlines. All tests run in
// double precision on pixel coordinates and compare exactly against 0 and 1;
// computed coordinates and fractions are stored as 16.16, rounded by adding
// one half and truncating toward zero.
#include "masks/outline_crossings.h"

#include <new>
#include <tuple>
#include <vector>

#include "resources/alerts.h"
#include "utility/tile_memory.h"

namespace Zantiq::Orvella::Masks {

namespace {

// Room asked of the tile store before a pair is filed.
constexpr unsigned long long kCrossingReserve = 60000;

using pt = crossing_point;

pt crossing_pt(const frisket_point& p) { return pt{p.x / 65536.0, p.y / 65536.0}; }
pt crossing_sub(pt a, pt b) { return pt{a.x - b.x, a.y - b.y}; }
double crossing_cross(pt u, pt v) { return u.x * v.y - u.y * v.x; }
int32_t crossing_fixed(double v) { return int32_t(v * 65536.0 + 0.5); }

// An edge qualifies when its start lies on the other line, or its two ends
// lie strictly on opposite sides: each vertex belongs to the edge that starts there.
bool crossing_qualifies(double s0, double s1) {
    return s0 == 0.0 || (s1 != 0.0 && ((s0 < 0.0) != (s1 < 0.0)));
}

bool crossing_boxes_meet(const int32_t a[4], const int32_t b[4]) {
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

void crossing_edge_box(const frisket_point& p, const frisket_point& q, int32_t box[4]) {
    box[0] = p.x < q.x ? p.x : q.x;
    box[1] = p.y < q.y ? p.y : q.y;
    box[2] = p.x < q.x ? q.x : p.x;
    box[3] = p.y < q.y ? q.y : p.y;
}

// The side kind of vertex v reached from p along direction d.
int16_t crossing_side_kind(pt d, pt p, pt v) {
    return crossing_cross(d, crossing_sub(p, v)) <= 0.0 ? kCrossLeaves : kCrossContinues;
}

struct crossing_end {
    frisket* owner;
    int edge;
    pt at;
    double t;
    int16_t kind;
};

// Files one pair of partner records; false (alert shown) when one cannot be made.
bool crossing_file_pair(const crossing_end& a, const crossing_end& b, pt at) {
    auto* ra = new (std::nothrow) outline_crossing;
    auto* rb = new (std::nothrow) outline_crossing;
    if (ra == nullptr || rb == nullptr) {
        delete ra;
        delete rb;
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    const int32_t x = crossing_fixed(at.x), y = crossing_fixed(at.y);
    for (auto [r, end, other] : {std::tuple{ra, &a, rb}, std::tuple{rb, &b, ra}}) {
        r->x = x;
        r->y = y;
        r->t = crossing_fixed(end->t);
        r->edge = int16_t(end->edge);
        r->owner = end->owner;
        r->kind = end->kind;
        r->used = false;
        r->partner = other;
    }
    putpque(a.owner, ra);
    putpque(b.owner, rb);
    return true;
}

struct crossing_box {
    int32_t v[4];
};

// The outline's own edges against another's, both with points. The other's
// edge boxes are made once; the pairs are still visited in edge order.
bool crossing_edges(frisket* a, frisket* b) {
    const frisket_point* pa = a->point_array();
    const frisket_point* pb = b->point_array();
    std::vector<crossing_box> boxes(size_t(b->point_count));
    for (int j = 0; j < b->point_count; ++j)
        crossing_edge_box(pb[j], pb[j + 1], boxes[size_t(j)].v);
    for (int i = 0; i < a->point_count; ++i) {
        int32_t box_a[4];
        crossing_edge_box(pa[i], pa[i + 1], box_a);
        if (!crossing_boxes_meet(box_a, b->bounds)) continue;
        for (int j = 0; j < b->point_count; ++j) {
            const int32_t* box_b = boxes[size_t(j)].v;
            if (box_a[0] > box_b[2] || box_b[0] > box_a[2] || box_a[1] > box_b[3] || box_b[1] > box_a[3]) continue;
            if (!add_int(a, i, b, j)) return false;
        }
    }
    return true;
}

bool crossing_searchable(const frisket* f) { return f != nullptr && !f->group && f->has_points(); }

} // namespace

bool& outline_crossings_found() {
    static bool found = false;
    return found;
}

int16_t gzinta(double own_t, double other_t, double s0, double s1, pt r, pt p0, pt p1, pt q0, pt q1) {
    const pt d = crossing_sub(q1, q0);
    if (own_t != 0.0 && other_t != 0.0) return s0 <= 0.0 ? kCrossLeaves : kCrossContinues;
    if (own_t == 0.0 && other_t != 0.0) return s1 >= 0.0 ? kCrossLeaves : kCrossContinues;
    if (own_t != 0.0) {
        // The other outline's vertex q0 lies inside this edge.
        const double pi = crossing_cross(crossing_sub(r, q0), crossing_sub(p0, q0));
        const double tau_r = p0.x == p1.x ? (r.y - p0.y) / (p1.y - p0.y) : (r.x - p0.x) / (p1.x - p0.x);
        const int16_t f = crossing_cross(d, crossing_sub(r, q0)) <= 0.0 ? kCrossLeaves : kCrossContinues;
        if (s0 <= 0.0) {
            if (pi > 0.0) return kCrossLeaves;
            if (pi == 0.0) return tau_r < own_t ? kCrossLeaves : kCrossTouches;
            return f;
        }
        if (pi < 0.0) return kCrossContinues;
        if (pi == 0.0) return own_t < tau_r ? kCrossTouches : kCrossContinues;
        return f;
    }
    // p0 and q0 coincide.
    const pt p = crossing_sub(r, q0), w = crossing_sub(p1, q0);
    const double pw = crossing_cross(p, w), wd = crossing_cross(w, d);
    if (crossing_cross(p, d) <= 0.0) {
        if (pw <= 0.0 && wd <= 0.0) return pw == 0.0 ? kCrossTouches : kCrossLeaves;
        return kCrossContinues;
    }
    return pw <= 0.0 || wd <= 0.0 ? kCrossLeaves : kCrossContinues;
}

void putpque(frisket* owner, outline_crossing* record) {
    Utility::queue* head = &owner->intersections;
    if (head->next == nullptr) initqueue(head);
    // From the back: after the last record not further along, which is the
    // place before the first record that is.
    Utility::queue* after = head->prev;
    while (after != head) {
        const outline_crossing* c = outline_crossing::of(after);
        if (c->edge < record->edge || (c->edge == record->edge && c->t <= record->t)) break;
        after = after->prev;
    }
    insqueue(after, record);
    outline_crossings_found() = true;
}

void free_outline_crossings(frisket* f) {
    if (f == nullptr || f->group || f->intersections.next == nullptr) return;
    for (Utility::queue* q = f->intersections.next; q != &f->intersections;) {
        Utility::queue* following = q->next;
        remqueue(q);
        delete static_cast<frisket_crossing*>(q);
        q = following;
    }
}

bool add_int(frisket* a, int a_index, frisket* b, int b_index) {
    const frisket_point* pa = a->point_array();
    const frisket_point* pb = b->point_array();
    const pt a0 = crossing_pt(pa[a_index]), a1 = crossing_pt(pa[a_index + 1]);
    const pt b0 = crossing_pt(pb[b_index]), b1 = crossing_pt(pb[b_index + 1]);
    const pt prev_a = crossing_pt(pa[a_index == 0 ? a->point_count - 1 : a_index - 1]);
    const pt prev_b = crossing_pt(pb[b_index == 0 ? b->point_count - 1 : b_index - 1]);
    const pt da = crossing_sub(a1, a0), db = crossing_sub(b1, b0);
    // An edge of no length meets nothing (and would divide by zero below).
    if ((da.x == 0.0 && da.y == 0.0) || (db.x == 0.0 && db.y == 0.0)) return true;
    const double s0 = crossing_cross(db, crossing_sub(a0, b0)), s1 = crossing_cross(db, crossing_sub(a1, b0));
    const double u0 = crossing_cross(da, crossing_sub(b0, a0)), u1 = crossing_cross(da, crossing_sub(b1, a0));
    if (!crossing_qualifies(s0, s1) || !crossing_qualifies(u0, u1)) return true;
    if (!Zantiq::Orvella::Utility::TileMemoryPrep(kCrossingReserve)) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    if (s0 != 0.0 || s1 != 0.0) {
        // Rounding can make an almost collinear pair look like one line on
        // one side only; such a pair has no single meeting point.
        if (s0 == s1 || u0 == u1) return true;
        const double ta = s0 / (s0 - s1), tb = u0 / (u0 - u1);
        const pt at{a0.x + ta * da.x, a0.y + ta * da.y};
        const crossing_end ea{a, a_index, at, ta, gzinta(ta, tb, s0, s1, prev_b, a0, a1, b0, b1)};
        const crossing_end eb{b, b_index, at, tb, gzinta(tb, ta, u0, u1, prev_a, b0, b1, a0, a1)};
        return crossing_file_pair(ea, eb, at);
    }
    // Collinear: the positions of b0 and b1 along a's edge, and of a0 along b's.
    const bool vertical = a0.x == a1.x;
    const double tau0 = vertical ? (b0.y - a0.y) / da.y : (b0.x - a0.x) / da.x;
    const double tau1 = vertical ? (b1.y - a0.y) / da.y : (b1.x - a0.x) / da.x;
    const double rho = tau0 / (tau0 - tau1);
    const auto at_b0 = [&] {
        return crossing_file_pair({a, a_index, b0, tau0, crossing_side_kind(db, prev_b, b0)},
                                  {b, b_index, b0, 0.0, kCrossTouches}, b0);
    };
    const auto at_a0 = [&] {
        return crossing_file_pair({a, a_index, a0, 0.0, kCrossTouches},
                                  {b, b_index, a0, rho, crossing_side_kind(da, prev_a, a0)}, a0);
    };
    if (tau0 >= 0.0 && tau0 < 1.0) {
        if (tau1 > tau0)
            return crossing_file_pair({a, a_index, b0, tau0, kCrossShared}, {b, b_index, b0, 0.0, kCrossShared}, b0);
        if (tau1 < 0.0) return at_a0() && at_b0();
        return at_b0();
    }
    if (tau0 >= 1.0 && tau1 < 0.0) return at_a0();
    if (tau0 < 0.0 && tau1 > 0.0)
        return crossing_file_pair({a, a_index, a0, 0.0, kCrossShared}, {b, b_index, a0, rho, kCrossShared}, a0);
    return true;
}

bool findip(frisket* a, frisket* b) {
    if (!crossing_searchable(a) || !crossing_searchable(b)) return true;
    return crossing_edges(a, b);
}

bool findint2(frisket* a, frisket* c) {
    if (!crossing_searchable(a) || !crossing_searchable(c)) return true;
    if (!crossing_boxes_meet(a->bounds, c->bounds)) return true;
    if (!crossing_edges(a, c)) return false;
    bool ok = true;
    for_each_frisket(&c->subpaths, [&](frisket* member) { ok = ok && findint2(a, member); });
    return ok;
}

bool findints(frisket* a, frisket* b) {
    if (!crossing_searchable(a) || !crossing_searchable(b)) return true;
    if (!crossing_boxes_meet(a->bounds, b->bounds)) return true;
    if (!crossing_edges(a, b)) return false;
    bool ok = true;
    for_each_frisket(&b->subpaths, [&](frisket* member) { ok = ok && findint2(a, member); });
    for_each_frisket(&a->subpaths, [&](frisket* hole) { ok = ok && findints(hole, b); });
    return ok;
}

} // namespace Zantiq::Orvella::Masks
