// The walk over a document shape: the contour of control points or of
// flattened points, then the sub-shapes, with the stop and fill-rule
// combinations the point-in-shape and picking tests use.
#include "shapes/shape_walk.h"

#include <algorithm>

#include "picture/canvas.h"
#include "platform/classic/memory.h"

namespace Zantiq::Orvella::Shapes {

namespace {

// WalkContour resets this on entry, so after a walk with sub-shapes it describes the last contour
// visited. last_walk_stop hands out a reference to this same object: copy what you need before
// starting another walk on the thread.
thread_local walk_stop t_stop;

// A point in the space the table asks for: as stored, or through the view's
// map to window space.
Utility::CFixedPoint2 ToWalkSpace(const shape_procs& table, const Utility::CFixedPoint2& p) {
    if ((table.flags & kWalkPictureSpace) != 0 || table.view == nullptr) return p;
    int in[2] = {p.x, p.y}, out[2];
    table.view->_picture_fixed_to_window_fixed(in, out);
    return Utility::CFixedPoint2(out[0], out[1]);
}

// The sub-shapes of a shape in queue order (anything else in the queue is skipped).
template <class F>
bool ForEachSubShape(Picture::shape* s, F&& f) {
    // The successor is read before f runs, so f may unlink the shape it is given. A null link ends
    // the loop as well as the return to the queue's head.
    for (Utility::queue* q = s->children.next; q != nullptr && q != &s->children;) {
        Utility::queue* next = q->next;
        Picture::cruiser* c = Picture::cruiser::FromLink(q);
        if (c != nullptr && c->kind == Picture::kCruiserShape && !f(static_cast<Picture::shape*>(c))) return false;
        q = next;
    }
    return true;
}

// The contour walk of one shape's own points.
int16_t WalkContour(Picture::shape* s, shape_procs* table) {
    const uint16_t flags = table->flags;
    const bool stops = (flags & kWalkStop) != 0;
    t_stop = walk_stop{};
    // When the caller already holds the lock this is false, and the unlock before each return then
    // leaves the caller's lock in place.
    const bool locked = lock_shape(s);
    int count = 0;
    control_point* records = shape_points(s, count);

    if (records != nullptr) {
        // Reading records[0] is valid even for a count of 0, because shape_points accepts only
        // arrays with room for count + 1 records.
        if ((flags & kWalkFlatten) != 0 && table->fp != nullptr) {
            const Utility::CFixedPoint2 p = ToWalkSpace(*table, records[0].point);
            const int16_t r = table->fp(table->context, path_point{p.x, p.y, 0}, &records[0]);
            if (stops && r != 0) {
                t_stop = walk_stop{s, 0, 0};
                unlock_shape(s, locked);
                return r;
            }
        } else if (table->first != nullptr) {
            table->first(table->context, s, &records[0]);
        }

        int n = count;
        if (n > 0 && (records[n - 1].flags & kPointEndMarker) != 0) --n;
        // An incoming wing is stored as the handle of the record before. Starting from the last
        // record gives the first point of a closed path its wing from the segment that closes the
        // contour.
        const control_point* previous = n > 0 ? &records[n - 1] : nullptr;
        const bool open = (s->flags & kShapePathOpen) != 0;
        // Kept apart from i because an end marker in a flattened walk skips the increment: the
        // remaining rounds meet the same marker again and deliver nothing.
        int current = 0;
        path_point flat[kBezPointsMost];
        for (int i = 0; i < n; ++i) {
            control_point* record = &records[current];
            if ((flags & kWalkVertices) != 0 && table->vertex != nullptr) {
                Utility::CFixedPoint2* incoming =
                    (i == 0 && open) || previous == nullptr ? nullptr : const_cast<Utility::CFixedPoint2*>(&previous->handle);
                const int16_t r = table->vertex(table->context, record, incoming, &record->point, &record->wing);
                if (stops && r != 0) {
                    t_stop.where = s;
                    unlock_shape(s, locked);
                    return r;
                }
            } else if ((flags & kWalkFlatten) != 0 && table->np != nullptr) {
                // An end marker delivers nothing, and the walk stays on it.
                if ((record->flags & kPointEndMarker) != 0) continue;
                if (record->SegmentKind() == 1) {
                    const Utility::CFixedPoint2 p0 = ToWalkSpace(*table, record->point);
                    const Utility::CFixedPoint2 p1 = ToWalkSpace(*table, record->wing);
                    const Utility::CFixedPoint2 p2 = ToWalkSpace(*table, record->handle);
                    // For the last point this is the record after the counted ones, which the
                    // array's extra record provides.
                    const Utility::CFixedPoint2 p3 = ToWalkSpace(*table, records[current + 1].point);
                    bez_segment segment;
                    segment.x[0] = p0.x, segment.y[0] = p0.y, segment.x[1] = p1.x, segment.y[1] = p1.y;
                    segment.x[2] = p2.x, segment.y[2] = p2.y, segment.x[3] = p3.x, segment.y[3] = p3.y;
                    const int points = bezeval_t(segment, table->tolerance, flat);
                    for (int k = 1; k < points; ++k) {
                        const int16_t r = table->np(table->context, flat[k], record);
                        if (stops && r != 0) {
                            // The index names the record that starts the segment, so a hit between
                            // points 2 and 3 is reported as index 2 with the curve parameter of
                            // the flattened point.
                            t_stop = walk_stop{s, int16_t(current), flat[k].t};
                            unlock_shape(s, locked);
                            return r;
                        }
                    }
                }
            }
            previous = record;
            ++current;
        }

        // The closing point carries parameter 0x10000, which is 1.0 in 16.16. Its result is
        // dropped, so `np` cannot stop the walk here.
        if (open && (flags & kWalkCloseOpen) != 0 && (flags & kWalkFlatten) != 0 && table->np != nullptr) {
            const Utility::CFixedPoint2 p = ToWalkSpace(*table, records[current].point);
            table->np(table->context, path_point{p.x, p.y, 0x10000}, &records[current]);
        }
    }

    unlock_shape(s, locked);
    // Reached even when the shape has no usable records, so `last` still runs for an empty shape.
    // Its answer counts only under kWalkStop.
    if (table->last == nullptr) return 0;
    const int16_t r = table->last(table->context, s);
    if (!stops) return 0;
    t_stop.index = -1;
    t_stop.where = s;
    return r;
}

} // namespace

const walk_stop& last_walk_stop() { return t_stop; }

void std_shape_procs(shape_procs* table, uint16_t flags) {
    *table = shape_procs{};
    // The whole table has just been reset, so procedures, context and any other tolerance or view
    // must be filled in after this call.
    table->flags = flags;
    table->tolerance = 0x10000;
    table->view = Picture::canvas::main_buffer;
}

// A sub-shape's walk stopped when it answers the stopped value of the table
// (1, or 0 with kWalkInverted); a complete sub-shape walk under kWalkInverted
// answers 1 and must not end its parent's walk.
int16_t process_shape(Picture::shape* s, shape_procs* table) {
    // `result` is the answer for a complete walk and 1 - result the one for a stopped walk: 1 and
    // 0 with kWalkInverted, 0 and 1 without. Both values are taken before `start` runs, so a
    // `start` that changes those flags affects the contour walk but not the choice made here.
    const int16_t result = (table->flags & kWalkInverted) != 0 ? 1 : 0;
    const bool stops = (table->flags & kWalkStop) != 0;
    if (table->start != nullptr) table->start(table->context, s, table);
    if (WalkContour(s, table) != 0 && stops) return int16_t(1 - result);
    // `end` belongs to the walk of the sub-shapes, so neither a shallow walk nor a stopped one
    // calls it.
    if ((table->flags & kWalkShallow) != 0) return result;
    bool stopped = false;
    ForEachSubShape(s, [&](Picture::shape* sub) {
        if (process_shape(sub, table) != result && stops) {
            stopped = true;
            return false;
        }
        // Called once a sub-shape is finished, and not for the one that stopped the walk.
        if (table->up != nullptr) table->up(table->context, sub, s);
        return true;
    });
    if (stopped) return int16_t(1 - result);
    if (table->end != nullptr) table->end(table->context, s);
    return result;
}

int16_t process_shape_select(Picture::shape* s, shape_procs* table) {
    const int16_t inverted = (table->flags & kWalkInverted) != 0 ? 1 : 0;
    if (table->start != nullptr) table->start(table->context, s, table);
    const int16_t value = WalkContour(s, table);
    // Inversion flips the contour's own answer: a result of 0 counts as inside with kWalkInverted,
    // and a non-zero one as inside without it.
    bool own = (inverted != 0) != (value != 0);
    const bool hasSubShapes = s->children.next != nullptr && s->children.next != &s->children;
    // With no sub-shapes to combine, the stopped contour's answer is final; this equals `own` and
    // returns without calling `end`.
    if (value != 0 && !hasSubShapes && (table->flags & kWalkStop) != 0) return int16_t(1 - inverted);
    if ((table->flags & kWalkShallow) != 0) return own ? 1 : 0;
    const bool evenOdd = (s->flags & kShapePathEvenOdd) != 0;
    bool hitInOwn = false, hitOutside = false, parity = false;
    // The callback always returns true, since each further hit can change the outcome and no
    // sub-shape may be left out.
    ForEachSubShape(s, [&](Picture::shape* sub) {
        const bool hit = process_shape_select(sub, table) != 0;
        if (table->up != nullptr) table->up(table->context, sub, s);
        if (hit) {
            // Even-odd flips the answer on each hit: inside the own contour and two sub-shapes
            // goes true, false, true and gives 1.
            if (evenOdd) {
                own = !own;
            } else if (own) {
                hitInOwn = true;
                parity = !parity;
            } else {
                hitOutside = true;
            }
        }
        return true;
    });
    if (table->end != nullptr) table->end(table->context, s);
    if (evenOdd) return own ? 1 : 0;
    // Without even-odd, `own` stays fixed, so hits are either all inside it or all outside.
    // Inside, an odd number makes a hole: one hit gives 0, two give 1. Outside, a single hit is
    // enough for 1.
    if (hitInOwn && parity) return 0;
    if (hitOutside) return 1;
    return own ? 1 : 0;
}

bool lock_shape(Picture::shape* s) {
    if ((s->flags & kShapePointsLocked) != 0) return false;
    s->flags |= kShapePointsLocked;
    return true;
}

void unlock_shape(Picture::shape* s, bool locked) {
    if (locked) s->flags &= ~kShapePointsLocked;
}

control_point* shape_points(Picture::shape* s, int& count) {
    count = 0;
    if (s == nullptr || s->points == nullptr || *s->points == nullptr || s->point_count < 0) return nullptr;
    // The extra record is the one that closes the contour: 4 points need 5 records of 40 bytes,
    // 200 in all.
    const size_t need = (size_t(s->point_count) + 1) * sizeof(control_point);
    if (size_t(GetHandleSize(s->points)) < need) return nullptr;
    count = s->point_count;
    // This points into the handle's block, so fetch it again after anything that may resize or
    // move the block.
    return reinterpret_cast<control_point*>(*s->points);
}

// A default box has minima of 0x7FFFFFFF and maxima of -0x7FFFFFFF, so a first point of (5, 9)
// becomes both its minimum and its maximum.
void fixed_bounds::Add(const Utility::CFixedPoint2& p) {
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
}

void fixed_bounds::Add(const fixed_bounds& b) {
    min_x = std::min(min_x, b.min_x);
    min_y = std::min(min_y, b.min_y);
    max_x = std::max(max_x, b.max_x);
    max_y = std::max(max_y, b.max_y);
}

// A cubic stays within the hull of its four points, so no curve evaluation is needed, though the
// box may be larger than the curve. `out` is cleared first; to gather several segments, add each
// result to a separate box.
void bezier_bounds(const control_point& from, const control_point& to, fixed_bounds* out) {
    *out = fixed_bounds{};
    out->Add(from.point);
    out->Add(from.wing);
    out->Add(from.handle);
    out->Add(to.point);
}

} // namespace Zantiq::Orvella::Shapes
