// The tessellation's quad-edge subdivision: record table, topology operators,
// orientation tests, point location and incremental Delaunay insertion.
#include "effects/esoterica/tess_subdivision.h"

#include <cmath>

namespace Zantiq::Orvella::Effects::Tessellation {

namespace {

// Limits that keep a degenerate subdivision from holding the program.
constexpr int kLocateMoves = 1000000;
// The count is tested before each connection is made, so one insertion joins at most 99 further
// corners to the site after its base edge.
constexpr int kFanConnections = 100;
constexpr int kFlipPasses = 1000000;

double tess_length_squared(TessPoint p) {
    return p.x * p.x + p.y * p.y;
}

} // namespace

// The minimums start high and the maximums low, so the first point added sets all four sides, as
// long as its coordinates lie within 1e9 of zero.
void null_d_bounds(TessBounds& b) {
    b = TessBounds{};
}

// The four tests stand apart, with no else, because the first point into an empty box must set
// both the minimum and the maximum.
void add_d_point_to_bounds(TessBounds& b, TessPoint p) {
    if (p.x < b.minx) b.minx = p.x;
    if (p.y < b.miny) b.miny = p.y;
    if (p.x > b.maxx) b.maxx = p.x;
    if (p.y > b.maxy) b.maxy = p.y;
}

bool point_in_d_bounds(const TessBounds& b, TessPoint p) {
    return p.x >= b.minx && p.x <= b.maxx && p.y >= b.miny && p.y <= b.maxy;
}

// Strict comparisons make boxes that merely touch count as meeting: a maxx of 5 against a minx of
// 5 is not outside.
bool d_bounds_outside_d_bounds(const TessBounds& a, const TessBounds& b) {
    return b.minx > a.maxx || b.miny > a.maxy || a.minx > b.maxx || a.miny > b.maxy;
}

// Dividing by the length makes eval a signed distance in pixels, which on_edge compares with EPS.
// The points must differ, or n is zero. From (0,0) to (10,0) the line is a = 0, b = -1, c = 0, and
// (3,2) evaluates to -2.
void make_line(TessLine& l, TessPoint p, TessPoint q) {
    double dx = q.x - p.x;
    double dy = q.y - p.y;
    double n = std::sqrt(dx * dx + dy * dy);
    l.a = dy / n;
    l.b = -dx / n;
    l.c = -(l.a * p.x + l.b * p.y);
}

double eval(const TessLine& l, TessPoint x) {
    return l.a * x.x + l.b * x.y + l.c;
}

// Twice the signed area, not halved: (0,0), (0,10), (10,0) gives 100 for a triangle of area 50.
double triang_area(TessPoint a, TessPoint b, TessPoint c) {
    return (b.y - a.y) * (c.x - a.x) - (b.x - a.x) * (c.y - a.y);
}

bool count_clock_wise(TessPoint a, TessPoint b, TessPoint c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0;
}

// A point exactly on the line is not right of it, so locate treats it as belonging to the left
// side.
bool right_of(TessPoint x, TessEdge* e) {
    return count_clock_wise(x, dest(e), org(e));
}

// The sign holds only for a counter-clockwise a, b, c. For (0,0), (0,2), (2,0) the sum is 8 with d
// at (1,1), inside, and 0 with d at (2,2), on the circle. Zero counts as outside, so four points
// on one circle do not ask for a swap.
bool in_circle(TessPoint a, TessPoint b, TessPoint c, TessPoint d) {
    return tess_length_squared(a) * triang_area(b, c, d) -
               tess_length_squared(b) * triang_area(a, c, d) +
               tess_length_squared(c) * triang_area(a, b, d) -
               tess_length_squared(d) * triang_area(a, b, c) >
           0;
}

double get_length(TessPoint p, TessPoint q) {
    double dx = p.x - q.x;
    double dy = p.y - q.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool points_close(TessPoint p, TessPoint q) {
    return get_length(p, q) < EPS;
}

bool on_edge(TessPoint x, TessEdge* e) {
    double t1 = get_length(x, org(e));
    double t2 = get_length(x, dest(e));
    if (t1 < EPS || t2 < EPS) return true;
    double t3 = get_length(org(e), dest(e));
    // The line test below would also accept points beyond the ends; a point farther from either
    // end than the edge is long is ruled out here.
    if (t1 > t3 || t2 > t3) return false;
    TessLine line;
    make_line(line, org(e), dest(e));
    return std::fabs(eval(line, x)) < EPS;
}

TessPoint gravity_center(TessPoint a, TessPoint b, TessPoint c) {
    return {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
}

// The sine rule gives the radius r from bc and the angle at a; h is then the centre's distance
// from the middle of ab. An obtuse angle at c puts the centre on the far side of ab, hence the
// sign change. The points must not be collinear, or the sine is zero. (0,0), (0,2), (2,0) gives h
// = 1 and the centre (1,1).
TessPoint circum_center(TessPoint a, TessPoint b, TessPoint c) {
    double ab = get_length(b, a);
    double ac = get_length(c, a);
    double bc = get_length(b, c);
    TessPoint u{(b.x - a.x) / ab, (b.y - a.y) / ab};
    TessPoint v{(c.x - a.x) / ac, (c.y - a.y) / ac};
    TessPoint w{(b.x - c.x) / bc, (b.y - c.y) / bc};
    double r = bc / (2 * (u.y * v.x - v.y * u.x));
    double h = std::sqrt(r * r - ab * ab / 4);
    if (w.x * v.x + w.y * v.y > 0) h = -h;
    return {(a.x + b.x) / 2 + u.y * h, (a.y + b.y) / 2 - u.x * h};
}

TessQuadEdge* TessRecordTable::take() {
    if (fRemaining == 0) return nullptr;
    TessQuadEdge* q = fFree;
    if (q) {
        fFree = q->next;
    } else {
        constexpr size_t kPerChunk = kChunkBytes / sizeof(TessQuadEdge);
        if (fChunks.empty() || fUsedInLast == kPerChunk) {
            // Edges refer to each other by raw pointer, so records must not move: growing the
            // vector moves only the chunk pointers.
            fChunks.push_back(std::make_unique<TessQuadEdge[]>(kPerChunk));
            fUsedInLast = 0;
        }
        q = &fChunks.back()[fUsedInLast++];
    }
    if (fRemaining > 0) --fRemaining;
    ++fInUse;
    *q = TessQuadEdge{};
    return q;
}

// The allowance in fRemaining is not restored, so a limit counts records taken rather than records
// in use.
void TessRecordTable::give_back(TessQuadEdge* record) {
    record->next = fFree;
    fFree = record;
    --fInUse;
}

void init_quad_edge(TessQuadEdge* q) {
    for (int i = 0; i < 4; ++i) {
        q->e[i].index = static_cast<int8_t>(i);
        q->e[i].owner = q;
    }
    // A lone edge has one face on both sides: each primal direction is alone in its ring, while
    // the two dual records follow each other.
    q->e[0].onext = &q->e[0];
    q->e[1].onext = &q->e[3];
    q->e[2].onext = &q->e[2];
    q->e[3].onext = &q->e[1];
}

TessEdge* TessSubdivision::make_edge() {
    TessQuadEdge* q = fRecords.take();
    if (!q) return nullptr;
    init_quad_edge(q);
    q->previous = fTail;
    q->next = nullptr;
    if (fTail)
        fTail->next = q;
    else
        fHead = q;
    fTail = q;
    ++fCount;
    return &q->e[0];
}

// Only the queue and the table are updated here, not the edge rings. An edge joined to others must
// be spliced out first, as delete_edge does.
void TessSubdivision::unlink(TessQuadEdge* q) {
    if (q->previous)
        q->previous->next = q->next;
    else
        fHead = q->next;
    if (q->next)
        q->next->previous = q->previous;
    else
        fTail = q->previous;
    --fCount;
    fRecords.give_back(q);
}

// All four links are read before any is written. The exchange joins two separate origin rings or
// splits a shared one, and repeating it undoes it.
void TessSubdivision::splice(TessEdge* a, TessEdge* b) {
    TessEdge* alpha = rot(o_next(a));
    TessEdge* beta = rot(o_next(b));
    TessEdge* t1 = b->onext;
    TessEdge* t2 = a->onext;
    TessEdge* t3 = beta->onext;
    TessEdge* t4 = alpha->onext;
    a->onext = t1;
    b->onext = t2;
    alpha->onext = t3;
    beta->onext = t4;
}

void TessSubdivision::delete_edge(TessEdge* e) {
    splice(e, o_prev(e));
    splice(sym(e), o_prev(sym(e)));
    unlink(e->owner);
}

// Both edges must border the same left face, which the new edge divides, running from the end of a
// to the start of b.
TessEdge* TessSubdivision::connect(TessEdge* a, TessEdge* b) {
    TessEdge* e = make_edge();
    if (!e) return nullptr;
    splice(e, l_next(a));
    splice(sym(e), b);
    end_points(e, dest(a), org(b));
    return e;
}

// The first two splices detach e from its ends and the next two attach it to the opposite corners
// of the surrounding quadrilateral. The record is reused, so a swap cannot run out of records.
void TessSubdivision::swap(TessEdge* e) {
    TessEdge* a = o_prev(e);
    TessEdge* b = o_prev(sym(e));
    splice(e, a);
    splice(sym(e), b);
    splice(e, l_next(a));
    splice(sym(e), l_next(b));
    end_points(e, dest(a), dest(b));
}

void TessSubdivision::clear_visited() {
    for (TessQuadEdge* q = fHead; q; q = q->next)
        for (TessEdge& r : q->e)
            r.visited = 0;
}

bool TessSubdivision::init_sub_div(TessPoint a, TessPoint b, TessPoint c) {
    TessEdge* ea = make_edge();
    TessEdge* eb = ea ? make_edge() : nullptr;
    TessEdge* ec = eb ? make_edge() : nullptr;
    if (!ec) {
        if (eb) unlink(eb->owner);
        if (ea) unlink(ea->owner);
        return false;
    }
    end_points(ea, a, b);
    end_points(eb, b, c);
    splice(sym(ea), eb);
    end_points(ec, c, a);
    splice(sym(eb), ec);
    splice(sym(ec), ea);
    fStartingEdge = ea;
    return true;
}

TessEdge* TessSubdivision::locate(TessPoint x) {
    TessEdge* e = fStartingEdge;
    if (!e) return nullptr;
    for (int moves = 0;; ++moves) {
        if (points_close(x, org(e)) || points_close(x, dest(e))) return e;
        if (moves == kLocateMoves) return nullptr;
        // Turn e so that x is not on its right, then step across whichever other side of the left
        // triangle still separates x from it. The walk ends when none does.
        if (right_of(x, e))
            e = sym(e);
        else if (!right_of(x, o_next(e)))
            e = o_next(e);
        else if (!right_of(x, d_prev(e)))
            e = d_prev(e);
        else
            return e;
    }
}

bool TessSubdivision::insert_site(TessPoint x, TessBounds& bounds) {
    TessEdge* e = locate(x);
    if (!e) return false;
    if (points_close(x, org(e)) || points_close(x, dest(e))) return false;

    // Take the records the insertion needs before changing anything.
    TessEdge* taken[4] = {};
    for (int i = 0; i < 4; ++i) {
        taken[i] = make_edge();
        if (!taken[i]) {
            for (int j = i - 1; j >= 0; --j)
                unlink(taken[j]->owner);
            return false;
        }
    }
    // Three records return to the free list for the connect calls below; the fourth is the first
    // spoke.
    for (int i = 2; i >= 0; --i)
        unlink(taken[i]->owner);
    TessEdge* base = taken[3];

    null_d_bounds(bounds);
    if (on_edge(x, e)) {
        // Step back to an edge that survives, since the one under x is deleted. Its ends go into
        // the bounds first, and its two triangles become one quadrilateral around x.
        e = o_prev(e);
        add_d_point_to_bounds(bounds, org(o_next(e)));
        add_d_point_to_bounds(bounds, dest(o_next(e)));
        delete_edge(o_next(e));
    }

    end_points(base, org(e), x);
    splice(base, e);
    // The first spoke marks where both loops below have gone full circle, and is where the next
    // location starts.
    fStartingEdge = base;
    int connections = 0;
    // Each pass joins the next corner to x: two passes in a triangle, three in a quadrilateral.
    do {
        add_d_point_to_bounds(bounds, org(e));
        add_d_point_to_bounds(bounds, org(base));
        if (++connections == kFanConnections) return false;
        base = connect(e, sym(base));
        if (!base) return false;
        e = o_prev(base);
    } while (l_next(e) != fStartingEdge);

    for (int passes = 0; passes < kFlipPasses; ++passes) {
        TessEdge* t = o_prev(e);
        // The corner across e must really lie beyond it, which fails on the outer boundary, and
        // must fall inside the circle through e's ends and x. A swap then exposes two new sides to
        // test.
        if (right_of(dest(t), e) && in_circle(org(e), dest(t), dest(e), x)) {
            add_d_point_to_bounds(bounds, org(e));
            add_d_point_to_bounds(bounds, dest(e));
            swap(e);
            add_d_point_to_bounds(bounds, org(e));
            add_d_point_to_bounds(bounds, dest(e));
            e = o_prev(e);
        } else if (o_next(e) == fStartingEdge) {
            return true;
        } else {
            e = l_prev(o_next(e));
        }
    }
    return false;
}

} // namespace Zantiq::Orvella::Effects::Tessellation
