// The set operations on path selections: the walk over the crossing records,
// the containment rule for operands that do not meet, the nesting of result
// outlines and the merge and subtract of one path selection with a queue.
#include "masks/outline_set_ops.h"

#include <new>
#include <utility>

#include "masks/frisket_ops.h"
#include "masks/frisket_orient.h"
#include "platform/classic/memory.h"
#include "resources/alerts.h"
#include "utility/tile_memory.h"

namespace Zantiq::Orvella::Masks {

namespace {

// Room asked of the tile store before a result outline is made.
constexpr unsigned long long kSetOpReserve = 60000;
constexpr int kSetOpMostPoints = 32767;

// The running operation (one at a time, main thread).
struct set_op_state {
    frisket* poly0 = nullptr;
    frisket* poly1 = nullptr;
    Utility::queue* pout = nullptr;
    frisket* building = nullptr; // the result outline the walk appends to
    long long room = 0;          // points its handle holds
    bool running = false;
};

set_op_state& set_op_now() {
    static set_op_state state;
    return state;
}

template <class Visit> void set_op_each_outline(frisket* f, Visit&& visit) {
    visit(f);
    for_each_frisket(&f->subpaths, [&](frisket* s) { set_op_each_outline(s, visit); });
}

// The record after r on its owner's ring (the list read round, past its head).
outline_crossing* set_op_ring_next(outline_crossing* r) {
    Utility::queue* head = &r->owner->intersections;
    Utility::queue* n = r->next == head ? head->next : r->next;
    return outline_crossing::of(n);
}

// Appends points to the result being built, its first point repeated after
// them; false after alert 11.
bool set_op_append(const frisket_point* points, int count) {
    set_op_state& s = set_op_now();
    frisket* f = s.building;
    if (count <= 0) return true;
    const long long wanted = (long long)f->point_count + count + 1;
    if ((long long)f->point_count + count > kSetOpMostPoints) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    if (wanted > s.room) {
        long long grown = s.room * 2;
        if (grown < wanted) grown = wanted;
        if (!expand_handle(f->points, grown * (long long)sizeof(frisket_point))) return false;
        s.room = grown;
    }
    frisket_point* p = f->point_array();
    for (int i = 0; i < count; ++i)
        p[f->point_count + i] = points[i];
    f->point_count = int16_t(f->point_count + count);
    p[f->point_count] = p[0];
    return true;
}

// Appends the owner's vertices between r and the next record on its ring.
bool followarc(outline_crossing* r) {
    const outline_crossing* n = set_op_ring_next(r);
    const frisket* owner = r->owner;
    const frisket_point* p = owner->point_array();
    const int from = r->edge + 1;
    if (n->edge == r->edge && n->t >= r->t) return true;
    const int last = n->t > 0 ? n->edge : n->edge - 1;
    if (n->edge < r->edge || (n->edge == r->edge && n->t < r->t)) {
        // Past the end of the point list and round from its start.
        if (from <= owner->point_count - 1 && !set_op_append(p + from, owner->point_count - from)) return false;
        return set_op_append(p, last + 1);
    }
    return set_op_append(p + from, last - from + 1);
}

bool add_intpoint(outline_crossing* r) {
    if (r->used) return true;
    const frisket_point at{r->x, r->y};
    return set_op_append(&at, 1);
}

// A result outline with the first operand's name and room for one point.
frisket* set_op_new_result(const frisket* named) {
    (void)Zantiq::Orvella::Utility::TileMemoryPrep(kSetOpReserve);
    frisket* f = new (std::nothrow) frisket;
    Handle h = f != nullptr ? NewHandleClear(Size(sizeof(frisket_point))) : nullptr;
    if (h == nullptr) {
        delete f;
        stop_alert(kOutOfMemoryAlert);
        return nullptr;
    }
    f->points = h;
    f->name = named->name;
    set_op_now().building = f;
    set_op_now().room = 1;
    return f;
}

// The walks over the records of both operands; false when memory ran out.
bool set_op_walk(frisket* a, frisket* b) {
    for (;;) {
        outline_crossing* start = nextstart(a);
        if (start == nullptr) start = nextstart(b);
        if (start == nullptr) return true;
        frisket* result = set_op_new_result(a);
        if (result == nullptr) return false;
        bool ok = true;
        for (outline_crossing* c = start; ok;) {
            outline_crossing* p = nullptr;
            if (!c->partner->used) p = c->partner;
            else if (!c->used) p = c;
            else break;
            ok = add_intpoint(p);
            p->used = true;
            if (p->kind == kCrossShared) p->partner->used = true;
            ok = ok && followarc(p);
            c = set_op_ring_next(p);
        }
        set_op_now().building = nullptr;
        if (!ok || result->point_count < 3) {
            freefrisket(result);
            if (!ok) return false;
            continue;
        }
        // The handle holds exactly the points and the closing copy.
        SetHandleSize(result->points, Size((result->point_count + 1) * sizeof(frisket_point)));
        outfrisket(result, set_op_now().pout);
    }
}

bool set_op_usable(const frisket* f) { return f != nullptr && !f->group && f->point_count >= 3 && f->has_points(); }

// After the walk: outlines of `own` (at any depth) that met nothing are not
// on any walk, yet bound the result where the containment rule keeps them,
// as for whole operands that do not meet: each is kept when its first point
// lies inside `other` (outside it when `other` was reversed).
bool set_op_keep_unmet(frisket* own, frisket* other, bool other_reversed, Utility::queue* out) {
    bool ok = true;
    set_op_each_outline(own, [&](frisket* o) {
        if (!ok || !emptyqueue(&o->intersections) || !set_op_usable(o)) return;
        const frisket_point p = o->point_array()[0];
        const int first[2] = {p.x, p.y};
        if (pt_in_frisket(first, other) == other_reversed) return;
        frisket* copy = copyfrisket(o);
        if (copy == nullptr) {
            stop_alert(kOutOfMemoryAlert);
            ok = false;
            return;
        }
        free_frisket_queue(&copy->subpaths);
        outfrisket(copy, out);
    });
    return ok;
}

} // namespace

bool expand_handle(Handle h, long long bytes) {
    if (h == nullptr || bytes <= 0 || bytes > 0x7FFFFFFF) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    const long long have = GetHandleSize(h);
    if (bytes > have) (void)Zantiq::Orvella::Utility::TileMemoryPrep((unsigned long long)(bytes - have));
    SetHandleSize(h, Size(bytes));
    if (MemError() == noErr && GetHandleSize(h) == bytes) return true;
    (void)Zantiq::Orvella::Utility::TileMemoryPrep((unsigned long long)bytes);
    SetHandleSize(h, Size(bytes));
    if (MemError() == noErr && GetHandleSize(h) == bytes) return true;
    stop_alert(kOutOfMemoryAlert);
    return false;
}

outline_crossing* nextstart(frisket* f) {
    Utility::queue* head = &f->intersections;
    if (head->next != nullptr)
        for (Utility::queue* q = head->next; q != head; q = q->next)
            if (!outline_crossing::of(q)->used) return outline_crossing::of(q);
    outline_crossing* found = nullptr;
    for_each_frisket(&f->subpaths, [&](frisket* s) {
        if (found == nullptr) found = nextstart(s);
    });
    return found;
}

void outfrisket(frisket* f, Utility::queue* out) {
    if (frisket_area_sum(f) >= 0.0) rev_pts(f);
    for_each_frisket(&f->subpaths, [](frisket* s) { orient_frisket(s, kFriCounterClockwise); });
    frisket_bounds(f);
    const frisket_point first = f->point_array()[0];
    const int f_point[2] = {first.x, first.y};
    bool nested = false, took = false;
    for_each_frisket(out, [&](frisket* g) {
        if (nested) return;
        if (pt_in_frisket(f_point, g)) {
            insqueue(&g->subpaths, f);
            orient_frisket(g, kFriClockwise);
            nested = true;
        } else if (frisket_inside_frisket(g, f)) {
            Utility::remqueue(g);
            insqueue(&f->subpaths, g);
            took = true;
        }
    });
    if (nested) return;
    if (took) orient_frisket(f, kFriClockwise);
    append_frisket(out, f);
}

bool outwhole(frisket* a, bool a_reversed, frisket* b, bool b_reversed, Utility::queue* out) {
    const frisket_point pa = a->point_array()[0], pb = b->point_array()[0];
    const int a_first[2] = {pa.x, pa.y}, b_first[2] = {pb.x, pb.y};
    const bool in_a = pt_in_frisket(b_first, a) != a_reversed;
    const bool in_b = pt_in_frisket(a_first, b) != b_reversed;
    for (auto [keep, which] : {std::pair{in_b, a}, std::pair{in_a, b}}) {
        if (!keep) continue;
        frisket* copy = copyfrisket(which);
        if (copy == nullptr) {
            stop_alert(kOutOfMemoryAlert);
            return false;
        }
        outfrisket(copy, out);
    }
    return true;
}

bool set_op(int16_t op, frisket* a, frisket* b, Utility::queue* out, bool& crossed) {
    crossed = false;
    set_op_state& s = set_op_now();
    if (s.running || !set_op_usable(a) || !set_op_usable(b) || out == nullptr) return false;
    s.running = true;
    s.pout = out;
    const short a_locked = temp_lock_frisket(a);
    const short b_locked = temp_lock_frisket(b);
    const bool reverse_a = op == kSetUnion || op == kSetReverseDiff;
    const bool reverse_b = op == kSetUnion || op == kSetDifference;
    if (reverse_a) reverse_frisket(a);
    if (reverse_b) reverse_frisket(b);
    s.poly0 = a;
    s.poly1 = b;
    if (out->next == nullptr) initqueue(out);
    free_frisket_queue(out);
    outline_crossings_found() = false;
    bool ok = findints(a, b);
    if (ok && !outline_crossings_found()) {
        ok = outwhole(a, reverse_a, b, reverse_b, out);
    } else if (ok) {
        // Records where the walk must never switch to their outline are used from the start.
        for (frisket* operand : {a, b})
            set_op_each_outline(operand, [](frisket* o) {
                if (o->intersections.next == nullptr) return;
                for (Utility::queue* q = o->intersections.next; q != &o->intersections;
                     q = q->next) {
                    outline_crossing* r = outline_crossing::of(q);
                    r->used = r->kind == kCrossLeaves || r->kind == kCrossTouches;
                }
            });
        ok = set_op_walk(a, b) && set_op_keep_unmet(a, b, reverse_b, out) && set_op_keep_unmet(b, a, reverse_a, out);
    }
    for (frisket* operand : {a, b})
        set_op_each_outline(operand, [](frisket* o) { free_outline_crossings(o); });
    if (reverse_a) reverse_frisket(a);
    if (reverse_b) reverse_frisket(b);
    temp_unlock_frisket(b, b_locked);
    temp_unlock_frisket(a, a_locked);
    crossed = ok && outline_crossings_found();
    s = set_op_state{};
    return ok;
}

bool set_operation(Utility::queue* q, const frisket* f, int16_t mode, Utility::queue* out) {
    if (out->next == nullptr) initqueue(out);
    free_frisket_queue(out);
    if ((mode != kSetMerge && mode != kSetSubtract) || !set_op_usable(f)) return true;
    Utility::queue scratch;
    initqueue(&scratch);
    // The operands are copies in the orientation the op codes are defined
    // for: outer outlines counter-clockwise, holes clockwise.
    const auto operand = [](const frisket* from) {
        frisket* copy = copyfrisket(from);
        if (copy == nullptr) stop_alert(kOutOfMemoryAlert);
        else orient_frisket(copy, kFriCounterClockwise);
        return copy;
    };
    frisket* g = operand(f);
    bool ok = g != nullptr;
    for_each_frisket(q, [&](frisket* e) {
        if (!ok || (e->flags & FRI_RENDERED) == 0 || !set_op_usable(e)) return;
        frisket* a = operand(e);
        bool crossed = false;
        ok = a != nullptr && set_op(mode == kSetMerge ? kSetUnion : kSetDifference, a, g, &scratch, crossed);
        if (ok && mode == kSetSubtract) {
            for_each_frisket(&scratch, [&](frisket* r) {
                Utility::remqueue(r);
                r->flags |= FRI_RENDERED;
                append_frisket(out, r);
            });
        } else if (ok && crossed) {
            // e is now part of g.
            if (frisket* merged = first_frisket(&scratch)) {
                Utility::remqueue(merged);
                freefrisket(g);
                g = merged;
                orient_frisket(g, kFriCounterClockwise);
            }
        } else if (ok) {
            frisket* kept = copyfrisket(e);
            if (kept == nullptr) {
                stop_alert(kOutOfMemoryAlert);
                ok = false;
            } else {
                kept->flags |= FRI_RENDERED;
                append_frisket(out, kept);
            }
        }
        free_frisket_queue(&scratch);
        if (a != nullptr) freefrisket(a);
    });
    if (ok && mode == kSetMerge) {
        orient_frisket(g, kFriClockwise);
        g->flags |= FRI_RENDERED;
        append_frisket(out, g);
        g = nullptr;
    }
    if (g != nullptr) freefrisket(g);
    return ok;
}

} // namespace Zantiq::Orvella::Masks
