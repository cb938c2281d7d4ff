// Bounds, copies, moves, orientation and hit tests of document shapes, each
// written as a procedure table for the shape walk; the accumulators live in
// the caller's context, so the walks are re-entrant.
#include "shapes/shape_paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "picture/canvas.h"
#include "picture/document_parts_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"

namespace Zantiq::Orvella::Shapes {

namespace {

// A double to a 32-bit integer toward zero; beyond plus or minus 2^31 - 1 it
// saturates there, so that the result can be negated, and not-a-number gives 0.
int32_t TruncSaturate(double v) {
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
    // Tested first, since not-a-number fails both comparisons below and would reach the cast,
    // which has no defined result for it.
    if (std::isnan(v)) return 0;
    if (v >= double(kMost)) return kMost;
    if (v <= -double(kMost)) return -kMost;
    return int32_t(v);
}

// Adds in 32 bits with wrap-around, as 16.16 sums of the older code do.
int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// The shift rounds toward minus infinity, not toward zero: -0.5 (-0x8000) gives -1, so a left or
// top edge moves outward on both sides of the origin.
int16_t FloorPixel(int32_t v) { return int16_t(v >> 16); }
// Held to 16 bits: the plane's last 16.16 values round up to 32768.
int16_t CeilPixel(int32_t v) { return int16_t(std::min<int64_t>((int64_t(v) + 0xFFFF) >> 16, INT16_MAX)); }

// The four shape parameters hold minimum x, minimum y, maximum x and maximum y, in the order
// stored_bounds reads them back. The bounds walk also uses them as its running total.
void StoreBounds(Picture::shape* s, const fixed_bounds& b) {
    s->shape_param1 = b.min_x;
    s->shape_param2 = b.min_y;
    s->shape_param3 = b.max_x;
    s->shape_param4 = b.max_y;
}

// ---- bounds

struct BoundsWalk {
    // Set by BoundsStart, because the point procedures are handed no shape and must know whose
    // parameters to grow.
    Picture::shape* current = nullptr;
    fixed_bounds own;
};

// Empties the stored bounds before points are added. Without this the box could only grow, and a
// shape that shrank would keep its old extent.
void BoundsStart(void* context, Picture::shape* s, shape_procs*) {
    auto* w = static_cast<BoundsWalk*>(context);
    w->current = s;
    StoreBounds(s, fixed_bounds{});
}

// Serves as both first-point and next-point procedure: it reads the box back from the shape, adds
// the point and stores it again.
int16_t BoundsPoint(void* context, const path_point& p, control_point*) {
    auto* w = static_cast<BoundsWalk*>(context);
    fixed_bounds b = stored_bounds(*w->current);
    b.Add(Utility::CFixedPoint2(p.x, p.y));
    StoreBounds(w->current, b);
    return 0;
}

// A contour of one control point is bounded by its point and outgoing wing.
int16_t BoundsLast(void*, Picture::shape* s) {
    int count = 0;
    control_point* records = shape_points(s, count);
    if (records != nullptr && count == 1) {
        fixed_bounds b;
        b.Add(records[0].point);
        b.Add(records[0].wing);
        // Replaces what the walk stored for this contour instead of adding to it.
        StoreBounds(s, b);
    }
    return 0;
}

// Folds a sub-shape's outline box into its parent's. No stroke margin is in it yet: shape_bounds
// adds that afterwards, and only to the shape it was called with.
void BoundsUp(void*, Picture::shape* sub, Picture::shape* parent) {
    fixed_bounds b = stored_bounds(*parent);
    b.Add(stored_bounds(*sub));
    StoreBounds(parent, b);
}

// Carries the preceding record from one vertex to the next and gathers the miter tips. The stroke
// width and miter limit come from `s`, the shape shape_bounds was called with, whichever contour
// is being walked.
struct MiterWalk {
    const Picture::shape* s = nullptr;
    const control_point* previous = nullptr;
    fixed_bounds tips;
};

// Starts `previous` at the contour's last record, because on a closed contour the segment arriving
// at record 0 is stored there.
void MiterFirst(void* context, Picture::shape* s, control_point*) {
    auto* w = static_cast<MiterWalk*>(context);
    int count = 0;
    control_point* records = shape_points(s, count);
    w->previous = records != nullptr && count > 0 ? &records[count - 1] : nullptr;
}

// The tip of the miter at a point whose two directions a (in) and b (out)
// meet at an angle, when its length ratio is within the miter limit.
int16_t MiterVertex(void* context, control_point* record, Utility::CFixedPoint2* incoming, Utility::CFixedPoint2* point,
                    Utility::CFixedPoint2* outgoing) {
    auto* w = static_cast<MiterWalk*>(context);
    const control_point* previous = w->previous;
    // Advanced before any early return, so that the next vertex finds its true predecessor even
    // when this one yields no tip.
    w->previous = record;
    if (incoming == nullptr || previous == nullptr) return 0;
    const Utility::CFixedPoint2 P = *point;
    Utility::CFixedPoint2 from, to;
    if ((record->flags & kPointCorner) != 0) {
        // A handle lying on the point gives no direction, so the segment's other control point is
        // used: the previous record's wing on the way in, this record's second handle on the way
        // out.
        from = *incoming == P ? previous->wing : *incoming;
        to = *outgoing == P ? record->handle : *outgoing;
    } else {
        // A point not flagged as a corner is considered only when both of its handles are
        // collapsed onto it.
        if (*incoming != P || *outgoing != P) return 0;
        from = previous->wing;
        to = record->handle;
    }
    // Vectors into and out of the point, in pixels. The subtraction is done in doubles so that
    // distant points can't overflow.
    const double ax = (double(P.x) - from.x) / 65536.0, ay = (double(P.y) - from.y) / 65536.0;
    const double bx = (double(to.x) - P.x) / 65536.0, by = (double(to.y) - P.y) / 65536.0;
    const double cross = ax * by - ay * bx;
    if (cross == 0) return 0; // parallel, or a direction of no length
    const double la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
    // With t the turning angle, this is (cos t - 1) / sin t = -tan(t / 2), so sqrt(s * s + 1) is
    // the miter ratio 1 / cos(t / 2). A right-angle turn, a = (1, 0) and b = (0, 1), gives s = -1
    // and a ratio of 1.414.
    const double s = (ax * bx + ay * by - la * lb) / cross;
    // The ratio is rounded to 16.16 before it meets the limit in shape_value, so 1.414 is compared
    // as 92682. Above the limit the corner adds no tip.
    if (std::trunc(std::sqrt(s * s + 1) * 65536.0 + 0.5) > double(w->s->shape_value)) return 0;
    // Half the stroke width in pixels, divided by the length of a because a is not normalised in
    // the next two lines.
    const double h = (w->s->stroke_width / 65536.0 * 0.5) / la;
    const int32_t dx = TruncSaturate((ax * s - ay) * h * 65536.0 + 0.5);
    const int32_t dy = TruncSaturate((ax + ay * s) * h * 65536.0 + 0.5);
    // Puts the tip on the outer side of the turn. For the right-angle example with a stroke of 2
    // pixels, h = 1, dx is about -1 and dy 1; the sign is -1, so the tip lies one pixel right of
    // and one above the point.
    const int sign = s > 0 ? 1 : -1;
    // Added in 64 bits and then clamped, so a tip near the edge of the plane stops there instead
    // of wrapping to the far side.
    w->tips.Add(Utility::CFixedPoint2(clamp_to_plane(int64_t(P.x) + sign * int64_t(dx)),
                             clamp_to_plane(int64_t(P.y) + sign * int64_t(dy))));
    return 0;
}

// ---- wing rectangle and translation

int16_t WingVertex(void* context, control_point*, Utility::CFixedPoint2* incoming, Utility::CFixedPoint2* point,
                   Utility::CFixedPoint2* outgoing) {
    auto* b = static_cast<fixed_bounds*>(context);
    // The incoming wing may be null, when the vertex has no segment arriving at it.
    if (incoming != nullptr) b->Add(*incoming);
    b->Add(*point);
    b->Add(*outgoing);
    return 0;
}

// Wraps instead of clamping, so that moving by the opposite offset restores the exact coordinates
// even after an overflow. Clamping would lose them.
void Move(Utility::CFixedPoint2* p, const Utility::CFixedVector2& v) {
    p->x = WrapAdd(p->x, v.x);
    p->y = WrapAdd(p->y, v.y);
}

// The walk hands out pointers into the records, so the points are moved in place.
int16_t TranslateVertex(void* context, control_point*, Utility::CFixedPoint2* incoming, Utility::CFixedPoint2* point,
                        Utility::CFixedPoint2* outgoing) {
    const auto& v = *static_cast<const Utility::CFixedVector2*>(context);
    if (incoming != nullptr) Move(incoming, v);
    Move(point, v);
    Move(outgoing, v);
    return 0;
}

// A closed contour's closing record repeats record 0.
void RewriteClosingRecord(Picture::shape* s) {
    // On an open path the extra record is left as it is.
    if ((s->flags & kShapePathOpen) != 0) return;
    int count = 0;
    control_point* records = shape_points(s, count);
    if (records == nullptr || count == 0) return;
    const bool locked = lock_shape(s);
    // Index `count` is in range because the point array has one record more than the point count,
    // as copyshape allocates it.
    records[count] = records[0];
    unlock_shape(s, locked);
}

// Runs when the contour's vertices have moved. Otherwise the closing record would still hold the
// old position of record 0.
int16_t TranslateLast(void*, Picture::shape* s) {
    RewriteClosingRecord(s);
    return 0;
}

// ---- orientation

struct AreaWalk {
    // `area` adds up to twice the signed area in square pixels. `y0` is a reference height, the
    // first record's y, that keeps the sums small for a shape far from the origin; on a closed
    // contour it cancels out.
    double area = 0;
    int32_t y0 = 0;
    Utility::CFixedPoint2 previous;
};

int16_t AreaFirst(void* context, const path_point& p, control_point*) {
    auto* w = static_cast<AreaWalk*>(context);
    w->previous = Utility::CFixedPoint2(p.x, p.y);
    return 0;
}

int16_t AreaNext(void* context, const path_point& p, control_point*) {
    auto* w = static_cast<AreaWalk*>(context);
    // The trapezoid between the piece and the height y0, not halved since only the sign matters.
    // The square (0,0), (10,0), (10,10), (0,10) gives 0 + 0 - 200 + 0, so clockwise on screen is
    // negative.
    const int64_t ySum = int64_t(p.y) + w->previous.y - 2 * int64_t(w->y0);
    w->area += ((double(p.x) - w->previous.x) / 65536.0) * (double(ySum) / 65536.0);
    w->previous = Utility::CFixedPoint2(p.x, p.y);
    return 0;
}

// ---- point in shape

// Winding of one contour about the point; `last` answers 0 when the point is
// inside the contour under the shape's fill rule (the walk runs inverted, so
// an inside contour counts as a hit).
struct InsideWalk {
    Utility::CFixedPoint2 point;
    Utility::CFixedPoint2 first, previous;
    int winding = 0;
};

// Counts signed crossings of the level line through the point, only those to the left of it. For
// the point (5,5) in a square from 0 to 10, the right edge is skipped and the left edge alone
// changes the winding.
void Crossing(InsideWalk* w, const Utility::CFixedPoint2& p, const Utility::CFixedPoint2& q) {
    const int64_t Y = w->point.y;
    // One end is included and the other is not, so a vertex exactly at the point's height is
    // counted once between its two pieces, and level pieces never count. "Up" means growing y,
    // which is down on screen.
    const bool up = p.y <= Y && q.y > Y, down = q.y <= Y && p.y > Y;
    if (!up && !down) return;
    // Which side of pq the point lies on: positive when it lies to the left.
    const int64_t side = (int64_t(q.x) - p.x) * (Y - p.y) - (int64_t(w->point.x) - p.x) * (int64_t(q.y) - p.y);
    // A side of exactly 0, a point on the piece itself, changes nothing.
    if (up && side < 0) ++w->winding;
    if (down && side > 0) --w->winding;
}

// Both points are zeroed so that a contour which delivers no points closes from (0, 0) to itself
// and counts as outside.
void InsideStart(void* context, Picture::shape*, shape_procs*) {
    auto* w = static_cast<InsideWalk*>(context);
    w->winding = 0;
    w->first = w->previous = Utility::CFixedPoint2(0, 0);
}

int16_t InsideFirst(void* context, const path_point& p, control_point*) {
    auto* w = static_cast<InsideWalk*>(context);
    w->first = w->previous = Utility::CFixedPoint2(p.x, p.y);
    return 0;
}

int16_t InsideNext(void* context, const path_point& p, control_point*) {
    auto* w = static_cast<InsideWalk*>(context);
    const Utility::CFixedPoint2 q(p.x, p.y);
    Crossing(w, w->previous, q);
    w->previous = q;
    return 0;
}

int16_t InsideLast(void* context, Picture::shape* s) {
    auto* w = static_cast<InsideWalk*>(context);
    // Closes the contour. If the walk already came back to the first point, this piece has no
    // length and adds nothing.
    Crossing(w, w->previous, w->first);
    w->previous = w->first;
    // The lowest bit also tells odd from even for a negative winding, so direction doesn't matter
    // under the even-odd rule.
    const bool inside = (s->flags & kShapePathEvenOdd) != 0 ? (w->winding & 1) != 0 : w->winding != 0;
    w->winding = 0;
    return inside ? 0 : 1;
}

// ---- proximity

double PointDistance(const Utility::CFixedPoint2& a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

// The distance from (X, Y) to the piece pq, the foot found on pq's line by y
// (or by x when pq is level) and clamped to the piece.
double PieceDistance(const Utility::CFixedPoint2& p, const Utility::CFixedPoint2& q, double X, double Y) {
    // The line is dy * x + dxr * y + c = 0. From (0,0) to (10,10) with the point (10,0): dy = 10,
    // dxr = -10, c = 0, so fy = 1000 / 200 = 5 and fx = 5, a distance of 7.07.
    const double dy = double(q.y) - p.y, dxr = double(p.x) - q.x;
    // Two equal ends define no line, and the formula below would divide zero by zero.
    if (dy == 0 && dxr == 0) return PointDistance(p, X, Y);
    double fx, fy;
    // A level piece is handled apart because the general case ends by dividing by dy.
    if (dy == 0) {
        fy = p.y;
        fx = std::clamp(X, std::min<double>(p.x, q.x), std::max<double>(p.x, q.x));
    } else {
        const double c = -(double(p.x) * dy + dxr * p.y);
        fy = -((X * dxr - Y * dy) * dy + dxr * c) / (dy * dy + dxr * dxr);
        // Clamping y before x is derived from it keeps the foot on the line and between the two
        // ends.
        fy = std::clamp(fy, std::min<double>(p.y, q.y), std::max<double>(p.y, q.y));
        fx = -(dxr * fy + c) / dy;
    }
    return std::hypot(X - fx, Y - fy);
}

} // namespace

// Only reads the parameters. They describe the current path only if shape_bounds or
// translate_shape has run since the last change to the points.
fixed_bounds stored_bounds(const Picture::shape& s) {
    fixed_bounds b;
    b.min_x = s.shape_param1;
    b.min_y = s.shape_param2;
    b.max_x = s.shape_param3;
    b.max_y = s.shape_param4;
    return b;
}

// The walk leaves the bare outline box in the shape's parameters; stroke margin and miter tips are
// then added to a copy, which is stored back before the pixel rectangle is derived from it.
void shape_bounds(Picture::shape* s) {
    if (s == nullptr) return;
    BoundsWalk walk;
    shape_procs table;
    std_shape_procs(&table, kWalkFlatten | kWalkPictureSpace);
    table.context = &walk;
    table.start = BoundsStart;
    table.fp = BoundsPoint;
    table.np = BoundsPoint;
    table.last = BoundsLast;
    table.up = BoundsUp;
    process_shape(s, &table);

    fixed_bounds b = stored_bounds(*s);
    // An empty box gets no stroke, so a shape without points stays empty.
    if (!b.Empty() && (s->flags & kShapePathStroked) != 0) {
        int32_t margin = s->stroke_width / 2;
        // The corner of a projecting cap on a diagonal line lies 0.707 stroke widths from the end
        // point, more than the half width already counted. The extra quarter covers it: a stroke
        // of 4 gives a margin of 2 + 1 = 3 against 2.83.
        if ((s->flags & kShapePathOpen) != 0 && (s->cap_join & 0x0F) == 2) margin += s->stroke_width / 4;
        b.min_x = clamp_to_plane(int64_t(b.min_x) - margin);
        b.min_y = clamp_to_plane(int64_t(b.min_y) - margin);
        b.max_x = clamp_to_plane(int64_t(b.max_x) + margin);
        b.max_y = clamp_to_plane(int64_t(b.max_y) + margin);
        // The high four bits hold the join, and 0 is the mitered one. Its tips can reach beyond
        // the margin, so a second walk over the unflattened vertices collects them.
        if ((s->cap_join >> 4) == 0) {
            MiterWalk miter;
            miter.s = s;
            shape_procs tips;
            std_shape_procs(&tips, kWalkVertices);
            tips.context = &miter;
            tips.first = MiterFirst;
            tips.vertex = MiterVertex;
            process_shape(s, &tips);
            b.Add(miter.tips);
        }
    }
    StoreBounds(s, b);
    // An empty box has no edges worth rounding, so the rectangle and origin are set to zero
    // explicitly.
    if (b.Empty()) {
        s->bounds = Rect{0, 0, 0, 0};
        s->h = s->v = 0;
        return;
    }
    // Top and left round down, bottom and right round up, so that each partly covered pixel is
    // inside: 1.25 to 2.5 becomes 1 to 3.
    s->bounds.top = FloorPixel(b.min_y);
    s->bounds.left = FloorPixel(b.min_x);
    s->bounds.bottom = CeilPixel(b.max_y);
    s->bounds.right = CeilPixel(b.max_x);
    s->h = FloorPixel(b.min_x);
    s->v = FloorPixel(b.min_y);
}

// Relies on stored bounds that are up to date, and `s` must not be null.
fixed_bounds shape_screen_extent(Picture::shape* s) {
    fixed_bounds b = stored_bounds(*s);
    const fixed_bounds wings = shape_wing_rect(s);
    if (!wings.Empty()) b.Add(wings);
    return b;
}

fixed_bounds shape_wing_rect(Picture::shape* s) {
    fixed_bounds b;
    if (s == nullptr) return b;
    // Measuring is not free of effects: the shape's cache goes stale and the current document's
    // thumbnails are reported changed. shape_screen_extent and align_bounds cause this too.
    s->cache_dirty = true;
    if (Picture::canvas::main_buffer != nullptr && Picture::canvas::main_buffer->thumbnails != nullptr)
        Registered<Picture::IDocumentParts>::get().thumbnails_changed(Picture::canvas::main_buffer);
    shape_procs table;
    std_shape_procs(&table, kWalkVertices);
    table.context = &b;
    table.vertex = WingVertex;
    process_shape(s, &table);
    return b;
}

void copy_shape_place_and_look(const Picture::shape& from, Picture::shape& to) {
    to.kind = from.kind;
    to.document_canvas = from.document_canvas;
    to.in_group = from.in_group;
    to.h = from.h;
    to.v = from.v;
    to.bounds = from.bounds;
    to.name = from.name;
    to.note = from.note;
    to.depth = from.depth;
    to.cache_dirty = true;
    to.shape_kind = from.shape_kind;
    to.shape_flag1 = from.shape_flag1;
    to.shape_flag2 = from.shape_flag2;
    to.fill_color = from.fill_color;
    to.stroke_color = from.stroke_color;
    to.stroke_width = from.stroke_width;
    to.shape_value = from.shape_value;
    to.shape_short = from.shape_short;
    to.cap_join = from.cap_join;
    to.attributes = from.attributes;
    to.fill_opacity = from.fill_opacity;
    to.stroke_opacity = from.stroke_opacity;
}

// Recursive over sub-shapes. A failure at any depth disposes the partial copy there and returns
// null, which each caller up the chain treats in the same way.
Picture::shape* copyshape(const Picture::shape* s) {
    if (s == nullptr || s->point_count < 0) return nullptr;
    auto* copy = new (std::nothrow) Picture::shape;
    if (copy == nullptr) return nullptr;
    copy_shape_place_and_look(*s, *copy);
    copy->selected = s->selected;
    copy->is_open = s->is_open;
    // The lock bit describes the source's point handle; the copy gets a new handle that nobody has
    // locked.
    copy->flags = s->flags & ~kShapePointsLocked;
    copy->view_mask = s->view_mask;
    copy->view_mask_only = s->view_mask_only;
    copy->view_mask_overlay = s->view_mask_overlay;
    copy->point_count = s->point_count;
    copy->shape_param1 = s->shape_param1;
    copy->shape_param2 = s->shape_param2;
    copy->shape_param3 = s->shape_param3;
    copy->shape_param4 = s->shape_param4;

    // One record more than the count, for the closing record: 4 points take 5 records, and a shape
    // without points still has one.
    const size_t bytes = (size_t(s->point_count) + 1) * sizeof(control_point);
    copy->points = NewHandleClear(Size(bytes));
    if (copy->points == nullptr) {
        copy->Dispose();
        return nullptr;
    }
    // Limited to the source handle's real size. If that is shorter than the count implies, the
    // remaining records stay zero instead of being read from beyond its end.
    if (s->points != nullptr && *s->points != nullptr)
        std::memcpy(*copy->points, *s->points, std::min(bytes, size_t(GetHandleSize(s->points))));

    // The list is circular and ends at its own head; the null test also ends it for a list that
    // was never linked.
    for (Utility::queue* q = s->children.next; q != nullptr && q != &s->children; q = q->next) {
        const Picture::cruiser* c = Picture::cruiser::FromLink(q);
        if (c == nullptr || c->kind != Picture::kCruiserShape) continue;
        Picture::shape* sub = copyshape(static_cast<const Picture::shape*>(c));
        if (sub == nullptr) {
            copy->Dispose();
            return nullptr;
        }
        append_cruiser(&copy->children, sub);
    }
    return copy;
}

void translate_shape(Picture::shape* s, const Utility::CFixedVector2& offset) {
    if (s == nullptr) return;
    // A local copy, because the context pointer is not const while the offset is.
    Utility::CFixedVector2 v = offset;
    shape_procs table;
    std_shape_procs(&table, kWalkVertices);
    table.context = &v;
    table.vertex = TranslateVertex;
    table.last = TranslateLast;
    process_shape(s, &table);
    // The stored box is shifted with the same wrapping as the points, which saves a new bounds
    // walk. The pixel rectangle, h and v are not touched here; shape_trans_fixed calls
    // shape_bounds afterwards for them.
    s->shape_param1 = WrapAdd(s->shape_param1, offset.x);
    s->shape_param2 = WrapAdd(s->shape_param2, offset.y);
    s->shape_param3 = WrapAdd(s->shape_param3, offset.x);
    s->shape_param4 = WrapAdd(s->shape_param4, offset.y);
}

namespace {

void TransformOneShape(Picture::shape* s, point_transform transform, void* context) {
    // Must come before the first record changes, so that undo is given the untransformed points.
    add_shape_data_swap(s);
    int count = 0;
    control_point* records = shape_points(s, count);
    if (records != nullptr) {
        const bool locked = lock_shape(s);
        // The transform sees each point by itself, with no word of whether it is an anchor or a
        // handle.
        for (int i = 0; i < count; ++i) {
            transform(context, records[i].point);
            transform(context, records[i].wing);
            transform(context, records[i].handle);
        }
        // Done for open paths as well. With no points, record 0 is just copied onto itself.
        records[count] = records[0];
        unlock_shape(s, locked);
    }
    for (Utility::queue* q = s->children.next; q != nullptr && q != &s->children; q = q->next) {
        Picture::cruiser* c = Picture::cruiser::FromLink(q);
        if (c != nullptr && c->kind == Picture::kCruiserShape) TransformOneShape(static_cast<Picture::shape*>(c), transform, context);
    }
    // Comes after the sub-shapes, because their transformed outlines are part of this shape's
    // bounds.
    shape_bounds(s);
}

} // namespace

void transform_shape(Picture::cruiser* item, point_transform transform, void* context) {
    if (item == nullptr || transform == nullptr) return;
    if (item->kind == Picture::kCruiserGroup) {
        auto* group = static_cast<Picture::cruiser_group*>(item);
        // Recorded before any member changes. The group's rectangle is computed only after the
        // loop, when the members, nested groups included, have their final bounds.
        add_undo_group_bounds(group);
        for (Utility::queue* q = group->children.next; q != nullptr && q != &group->children;
             q = q->next)
            transform_shape(Picture::cruiser::FromLink(q), transform, context);
        Registered<Picture::ILayersModel>::get().compute_group_rect(group);
    } else if (item->kind == Picture::kCruiserShape) {
        TransformOneShape(static_cast<Picture::shape*>(item), transform, context);
    }
}

// The records change places end for end; each segment then runs backwards,
// so its two handles change places and it moves to the record it now starts
// from, its kind with it (an open path keeps its last point without a
// segment). Other flags stay with their point.
void reverse_boundary(Picture::shape* s) {
    int count = 0;
    control_point* records = shape_points(s, count);
    if (records == nullptr || count < 2) return;
    const bool locked = lock_shape(s);
    for (int i = 0, j = count - 1; i < j; ++i, --j) std::swap(records[i], records[j]);
    // Saved because the loop overwrites the handles and segment kind of record 0, which the last
    // record still needs.
    const control_point first = records[0];
    const auto kindOf = [](const control_point& r) { return r.flags & kPointSegmentMask; };
    // Must run upward: each step reads the next record before that record is itself rewritten. For
    // A, B, C swapped to C, B, A, record C takes its handles from B, crosswise, and so describes C
    // to B.
    for (int i = 0; i < count - 1; ++i) {
        const control_point& next = records[i + 1];
        records[i].wing = next.handle;
        records[i].handle = next.wing;
        records[i].flags = (records[i].flags & ~kPointSegmentMask) | kindOf(next);
    }
    control_point& last = records[count - 1];
    last.wing = first.handle;
    last.handle = first.wing;
    last.flags = (last.flags & ~kPointSegmentMask) | kindOf(first);
    records[count] = records[0];
    unlock_shape(s, locked);
}

int16_t orient_shape(Picture::shape* s, int16_t orientation) {
    // An open shape ends the recursion too: its sub-shapes are not visited.
    if (s == nullptr || (s->flags & kShapePathOpen) != 0) return 0;
    int count = 0;
    control_point* records = shape_points(s, count);
    if (records != nullptr) {
        AreaWalk walk;
        walk.y0 = records[0].point.y;
        shape_procs table;
        // Each sub-shape measures itself in the recursion below, so its area must not enter this
        // sum.
        std_shape_procs(&table, kWalkFlatten | kWalkPictureSpace | kWalkShallow);
        // A coarse flattening is enough, as only the sign of the area is used.
        table.tolerance = 4 * 0x10000;
        table.context = &walk;
        table.fp = AreaFirst;
        table.np = AreaNext;
        process_shape(s, &table);
        // A zero area counts as orientation 1. The comparison expects exactly 0 or 1, which the 1
        // - orientation passed to sub-shapes preserves.
        if (int16_t(walk.area <= 0 ? 1 : 0) != orientation && count >= 2) reverse_boundary(s);
    }
    for (Utility::queue* q = s->children.next; q != nullptr && q != &s->children; q = q->next) {
        Picture::cruiser* c = Picture::cruiser::FromLink(q);
        if (c != nullptr && c->kind == Picture::kCruiserShape) orient_shape(static_cast<Picture::shape*>(c), int16_t(1 - orientation));
    }
    return 0;
}

int32_t GetDistance(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) {
    // Differences are taken in doubles, since two far points can be more than 32 bits apart; a
    // longer result saturates. Offsets of 3 and 4 pixels give 5 pixels.
    return TruncSaturate(std::nearbyint(std::hypot(double(a.x) - b.x, double(a.y) - b.y)));
}

// Measures in picture space and scales only the final result. Only the shape's own contour is
// tested, not its sub-shapes.
bool IsShapeInDistance(Picture::shape* s, const Utility::CFixedPoint2* point, int32_t distance, bool force) {
    Picture::canvas* view = Picture::canvas::main_buffer;
    if (view == nullptr || s == nullptr || point == nullptr) return false;
    if ((s->flags & kShapeNotNear) != 0 && !force) return false;
    int count = 0;
    control_point* records = shape_points(s, count);
    if (records == nullptr || count == 0) return false;
    const double X = point->x, Y = point->y;
    // Starting from the first point lets an open path of a single point, which has no segments,
    // still be found.
    double best = GetDistance(records[0].point, *point);
    const bool open = (s->flags & kShapePathOpen) != 0;
    const int segments = open ? count - 1 : count;
    path_point flat[kBezPointsMost];
    for (int i = 0; i < segments; ++i) {
        const control_point& from = records[i];
        // The last segment of a closed contour ends at record 0, so the closing record isn't
        // needed here.
        const control_point& to = i + 1 < count ? records[i + 1] : records[0];
        bez_segment segment;
        segment.x[0] = from.point.x, segment.y[0] = from.point.y, segment.x[1] = from.wing.x,
        segment.y[1] = from.wing.y;
        segment.x[2] = from.handle.x, segment.y[2] = from.handle.y, segment.x[3] = to.point.x,
        segment.y[3] = to.point.y;
        const int n = bezeval_t(segment, 0x10000, flat);
        for (int k = 0; k + 1 < n; ++k) {
            const Utility::CFixedPoint2 p(flat[k].x, flat[k].y), q(flat[k + 1].x, flat[k + 1].y);
            // A piece no longer than the distance is measured from its start only. Its end is the
            // start of the next piece, and the segment's final end is measured after this loop.
            const double d =
                GetDistance(p, q) <= distance ? double(GetDistance(p, *point)) : std::nearbyint(PieceDistance(p, q, X, Y));
            best = std::min(best, d);
        }
        best = std::min(best, double(GetDistance(Utility::CFixedPoint2(flat[n - 1].x, flat[n - 1].y), *point)));
    }
    // A zoom that is not positive counts as 1:1.
    const double zoom = view->zoom > 0 ? view->zoom : 0x10000;
    // At twice the size, an outline 3 pixels away in the picture is 6 away on screen, so it fails
    // a distance of 5.
    return std::trunc(zoom / 65536.0 * best) < double(distance);
}

namespace {

// The picture model's door to shapes: a move replayed by undo, and the bounds
// after an attribute change (the stroke width grows them).
class ShapePaths final : public Picture::IShapes {
public:
    void shape_trans_fixed(Picture::shape* s, int dh, int dv) override {
        translate_shape(s, Utility::CFixedVector2(dh, dv));
        shape_bounds(s);
    }
    // The qualifier reaches the free function; without it the method would call itself.
    void shape_bounds(Picture::shape* s) override { Shapes::shape_bounds(s); }
    // Returns false and leaves the box unwritten for a null shape or one with nothing to measure.
    bool align_bounds(Picture::shape* s, int32_t (&box)[4]) override {
        if (s == nullptr) return false;
        fixed_bounds b = stored_bounds(*s);
        b.Add(shape_wing_rect(s));
        if (b.Empty()) return false;
        box[0] = b.min_x;
        box[1] = b.min_y;
        box[2] = b.max_x;
        box[3] = b.max_y;
        return true;
    }
};

} // namespace

void install_shape_paths() {
    // Static because the registry is given a pointer to it, which must stay valid after this
    // function returns.
    static ShapePaths paths;
    Registered<Picture::IShapes>::set(&paths);
}

// InsideLast judges each contour on its own; process_shape_select combines those answers over the
// shape and its sub-shapes.
bool shape_contains_point(Picture::shape* s, const Utility::CFixedPoint2& point) {
    if (s == nullptr) return false;
    InsideWalk walk;
    walk.point = point;
    shape_procs table;
    // Each contour is closed back to its first point by `last`, whatever an
    // open path's closing record holds.
    std_shape_procs(&table, kWalkStop | kWalkInverted | kWalkFlatten | kWalkPictureSpace);
    table.context = &walk;
    table.start = InsideStart;
    table.fp = InsideFirst;
    table.np = InsideNext;
    table.last = InsideLast;
    return process_shape_select(s, &table) != 0;
}

} // namespace Zantiq::Orvella::Shapes
