// The tessellation's incremental Delaunay triangulation, kept as a quad-edge
// subdivision whose records come from a chunked table freed all at once, with
// its point location, site insertion and the orientation tests it rests on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::Effects::Tessellation {

// Picture pixels, x to the right and y downwards.
struct TessPoint {
    double x = 0;
    double y = 0;
    bool operator==(const TessPoint&) const = default;
};

// Two points closer than this are the same point; a point this close to an
// edge's line (between its ends) lies on the edge.
inline constexpr double EPS = 9.999999974752427e-7;

struct TessQuadEdge;

// One directed edge of a quad-edge: records 0 and 2 are the two directions of
// the primal edge, 1 and 3 those of its dual.
struct TessEdge {
    uint8_t visited = 0;
    int8_t index = 0;
    TessEdge* onext = nullptr;
    TessPoint origin;
    TessQuadEdge* owner = nullptr;
};

struct TessQuadEdge {
    TessQuadEdge* next = nullptr;
    TessQuadEdge* previous = nullptr;
    TessEdge e[4];
};

inline TessEdge* rot(TessEdge* e) {
    return &e->owner->e[(e->index + 1) & 3];
}
inline TessEdge* inv_rot(TessEdge* e) {
    return &e->owner->e[(e->index + 3) & 3];
}
inline TessEdge* sym(TessEdge* e) {
    return &e->owner->e[(e->index + 2) & 3];
}
inline TessEdge* o_next(TessEdge* e) {
    return e->onext;
}
inline TessEdge* o_prev(TessEdge* e) {
    return rot(o_next(rot(e)));
}
inline TessEdge* d_prev(TessEdge* e) {
    return inv_rot(o_next(inv_rot(e)));
}
inline TessEdge* l_next(TessEdge* e) {
    return rot(o_next(inv_rot(e)));
}
inline TessEdge* l_prev(TessEdge* e) {
    return sym(o_next(e));
}
inline TessPoint org(TessEdge* e) {
    return e->origin;
}
inline TessPoint dest(TessEdge* e) {
    return sym(e)->origin;
}
inline void end_points(TessEdge* e, TessPoint p, TessPoint q) {
    e->origin = p;
    sym(e)->origin = q;
}

// A box of doubles; empty as null_d_bounds leaves it.
struct TessBounds {
    double minx = 1e9;
    double miny = 1e9;
    double maxx = -1e9;
    double maxy = -1e9;
};
void null_d_bounds(TessBounds& b);
void add_d_point_to_bounds(TessBounds& b, TessPoint p);
// Inclusive on all four sides.
bool point_in_d_bounds(const TessBounds& b, TessPoint p);
bool d_bounds_outside_d_bounds(const TessBounds& a, const TessBounds& b);

// The normalised line a·x + b·y + c = 0.
struct TessLine {
    double a = 0;
    double b = 0;
    double c = 0;
};
void make_line(TessLine& l, TessPoint p, TessPoint q);
double eval(const TessLine& l, TessPoint x);

double triang_area(TessPoint a, TessPoint b, TessPoint c);
// Counter-clockwise on the screen (y downwards): triang_area(a, b, c) > 0.
bool count_clock_wise(TessPoint a, TessPoint b, TessPoint c);
bool right_of(TessPoint x, TessEdge* e);
// Whether d lies inside the circle through a, b, c (a counter-clockwise face).
bool in_circle(TessPoint a, TessPoint b, TessPoint c, TessPoint d);
bool on_edge(TessPoint x, TessEdge* e);
double get_length(TessPoint p, TessPoint q);
bool points_close(TessPoint p, TessPoint q);
TessPoint gravity_center(TessPoint a, TessPoint b, TessPoint c);
// The circumcentre of a counter-clockwise face.
TessPoint circum_center(TessPoint a, TessPoint b, TessPoint c);

// The chunked table the quad-edges come from. Records are handed out from
// chunks of 60000 bytes and returned to a free list; the chunks go when the
// table goes. A table can be told to refuse after some records, which is how
// running out of records is reproduced.
class TessRecordTable {
public:
    static constexpr size_t kChunkBytes = 60000;

    TessQuadEdge* take();
    void give_back(TessQuadEdge* record);
    // Allows `records` more records, then refuses; negative: no limit.
    void refuse_after(int records) { fRemaining = records; }
    size_t records_in_use() const { return fInUse; }
    size_t chunk_count() const { return fChunks.size(); }

private:
    std::vector<std::unique_ptr<TessQuadEdge[]>> fChunks;
    size_t fUsedInLast = 0;
    TessQuadEdge* fFree = nullptr;
    size_t fInUse = 0;
    int fRemaining = -1;
};

// The subdivision: its quad-edges in the order they were made (a deleted one
// leaves the queue) and the edge every point location starts from.
class TessSubdivision {
public:
    // An empty subdivision; init_sub_div gives it its first triangle.
    TessSubdivision() = default;
    TessSubdivision(const TessSubdivision&) = delete;
    TessSubdivision& operator=(const TessSubdivision&) = delete;

    // The counter-clockwise triangle a, b, c with a→b as the starting edge;
    // false when the table runs out of records.
    bool init_sub_div(TessPoint a, TessPoint b, TessPoint c);
    // The edge whose left triangle holds x, or an edge with x as an end;
    // null when the walk gives up.
    TessEdge* locate(TessPoint x);
    // Inserts the site x and restores the Delaunay property; `bounds` is
    // reset and grown by the points of the edges changed. False for a site
    // already there, or when records or the iteration limits run out.
    bool insert_site(TessPoint x, TessBounds& bounds);

    TessEdge* make_edge();
    void delete_edge(TessEdge* e);
    TessEdge* connect(TessEdge* a, TessEdge* b);
    static void splice(TessEdge* a, TessEdge* b);
    static void swap(TessEdge* e);

    TessEdge* starting_edge() const { return fStartingEdge; }
    TessQuadEdge* first_quad_edge() const { return fHead; }
    size_t quad_edge_count() const { return fCount; }
    TessRecordTable& records() { return fRecords; }
    // Clears the visited flag of every record.
    void clear_visited();

private:
    void unlink(TessQuadEdge* q);

    TessRecordTable fRecords;
    TessEdge* fStartingEdge = nullptr;
    TessQuadEdge* fHead = nullptr;
    TessQuadEdge* fTail = nullptr;
    size_t fCount = 0;
};

// Links the four records of q as an isolated edge (indexes, owners, rings).
void init_quad_edge(TessQuadEdge* q);

} // namespace Zantiq::Orvella::Effects::Tessellation
