// Locking, copying, freeing and bounding path selections and their queues.
#include "masks/frisket_ops.h"

#include <cstring>

#include "masks/frisket_bezier.h"
#include "masks/frisket_orient.h"
#include "platform/classic/memory.h"
#include "resources/common_routines.h"
#include "utility/tile_memory.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Sets or clears the bit on the record first and then on its whole tree of sub-paths, so holes and
// group members end in the same state as their parent, whatever state they had before.
void set_lock_tree(frisket* f, bool on) {
    if (f == nullptr) return;
    if (on)
        f->flags |= FRI_LOCKED;
    else
        f->flags &= uint16_t(~FRI_LOCKED);
    for_each_frisket(&f->subpaths, [on](frisket* s) { set_lock_tree(s, on); });
}

// Clears the caller's own handle after disposing of it, so releasing the same field a second time
// does nothing.
void release_handle(Handle& h) {
    if (h != nullptr) DisposeHandle(h);
    h = nullptr;
}

// Copies the records of src that `take` accepts onto the end of dst; on a
// failed copy dst is emptied.
template <class Take>
bool append_copies(Utility::queue* dst, const Utility::queue* src, Take&& take) {
    // The cast only lets the walk use plain queue pointers; nothing in src is changed.
    Utility::queue* from = const_cast<Utility::queue*>(src);
    if (emptyqueue(from)) return true;
    // The queue is a ring whose head is not a record, so the walk ends on coming back to it. src
    // and dst must be different queues: copies go onto the end of dst while src is still being
    // walked.
    for (Utility::queue* q = from->next; q != from; q = q->next) {
        const frisket* f = frisket::of(q);
        if (!take(f)) continue;
        frisket* copy = copyfrisket(f);
        if (copy == nullptr) {
            // This also frees records that were in dst before the call, not just the copies made
            // so far.
            free_frisket_queue(dst);
            return false;
        }
        append_frisket(dst, copy);
    }
    return true;
}

// Rounds a 16.16 value to the nearest pixel, halves going up: 1.5 (0x18000) gives 2 and -1.5 gives
// -1. The sum is taken in 64 bits because adding the half could overflow near the top of the
// range; there 0x7FFFFFFF rounds to 32768 and is held at 32767.
int16_t pixel_of(int32_t value) {
    const int64_t pixel = (int64_t(value) + 0x8000) >> 16;
    return int16_t(pixel < -32768 ? -32768 : pixel > 32767 ? 32767 : pixel);
}

} // namespace

Handle new_frisket_handle(long long bytes, unsigned long long reserve) {
    // A request for zero bytes also answers null, so a caller with nothing to store must not take
    // null to mean that memory ran out.
    if (bytes <= 0 || bytes > 0x7FFFFFFF) return nullptr;
    Zantiq::Orvella::Utility::TileMemoryPrep((unsigned long long)bytes + reserve);
    Handle h = NewHandle(Size(bytes));
    if (h != nullptr) return h;
    Zantiq::Orvella::Utility::TileMemoryPrep(reserve);
    return NewHandle(Size(bytes));
}

void lock_frisket(frisket* f) {
    set_lock_tree(f, true);
}
void unlock_frisket(frisket* f) {
    set_lock_tree(f, false);
}

void lock_frisket_queue(Utility::queue* q) {
    for_each_frisket(q, [](frisket* f) { lock_frisket(f); });
}

void unlock_frisket_queue(Utility::queue* q) {
    for_each_frisket(q, [](frisket* f) { unlock_frisket(f); });
}

// Because a record that is already locked answers 0, lock pairs can be nested: the inner unlock
// then does nothing and the outer caller's lock stays in place.
short temp_lock_frisket(frisket* f) {
    if (f == nullptr || (f->flags & FRI_LOCKED) != 0) return 0;
    lock_frisket(f);
    return 1;
}

void temp_unlock_frisket(frisket* f, short was_unlocked) {
    if (was_unlocked != 0) unlock_frisket(f);
}

short temp_lock_frisket_queue(Utility::queue* q) {
    short result = 0;
    for_each_frisket(q, [&result](frisket* f) { result = temp_lock_frisket(f); });
    return result;
}

void temp_unlock_frisket_queue(Utility::queue* q, short was_unlocked) {
    if (was_unlocked != 0) unlock_frisket_queue(q);
}

void freefrisket(frisket* f) {
    if (f == nullptr) return;
    // A group is not treated as the owner of its handles, so nothing is released for it here. Code
    // that makes a group has to leave both handles null, as copyfrisket does.
    if (!f->group) {
        release_handle(f->points);
        release_handle(f->controls);
    }
    // Frees the nested records through the same function, one level down for each call, before the
    // record that holds their queue goes.
    free_frisket_queue(&f->subpaths);
    // A group's crossing list is left to its members; it never holds any.
    if (!f->group)
        for (Utility::queue* q = f->intersections.next; q != nullptr && q != &f->intersections;) {
            // The next link is read before the crossing is unlinked and deleted, since it cannot
            // be read afterwards.
            Utility::queue* following = q->next;
            remqueue(q);
            delete static_cast<frisket_crossing*>(q);
            q = following;
        }
    delete f;
}

frisket* copyfrisket(const frisket* f) {
    if (f == nullptr) return nullptr;
    frisket* copy = new (std::nothrow) frisket;
    if (copy == nullptr) return nullptr;
    copy->flags = uint16_t(f->flags & ~FRI_LOCKED);
    copy->point_count = f->point_count;
    // Shares the original's handle only for a moment. Both branches below replace it before the
    // copy can be freed; otherwise freeing the copy would dispose of the original's points.
    copy->points = f->points;
    std::memcpy(copy->bounds, f->bounds, sizeof copy->bounds);
    copy->grouplevel = f->grouplevel;
    copy->control_count = f->control_count;
    copy->controls = f->controls;
    copy->feather_radius = f->feather_radius;
    copy->opacity = f->opacity;
    copy->group = f->group;
    copy->open = f->open;
    copy->name = f->name;
    copy->shape_kind = f->shape_kind;
    if (!f->group) {
        copy->points = nullptr;
        copy->controls = nullptr;
        // The array holds one point more than point_count, because the closing point is stored
        // too: a count of 4 takes 4 * 8 + 8 = 40 bytes. Control points take 28 bytes each, so 3 of
        // them take 84.
        const long long point_bytes = f->has_points() ? (long long)f->point_count * 8 + 8 : 0;
        const long long control_bytes = f->has_controls() ? (long long)f->control_count * 28 : 0;
        // Asks for the room of both blocks at once, before either is allocated.
        Zantiq::Orvella::Utility::TileMemoryPrep((unsigned long long)(point_bytes + control_bytes) +
                                                 kFrisketCopyReserve);
        if (point_bytes > 0) {
            copy->points = new_frisket_handle(point_bytes, kFrisketCopyReserve);
            if (copy->points == nullptr) {
                delete copy;
                return nullptr;
            }
            std::memcpy(*copy->points, *f->points, size_t(point_bytes));
        } else {
            // A record without an outline still gets a handle with one point in it: the source's
            // first point if its handle holds at least 8 bytes, otherwise (0, 0). The count stays
            // 0.
            copy->point_count = 0;
            copy->points = new_frisket_handle(8, kFrisketCopyReserve);
            if (copy->points == nullptr) {
                delete copy;
                return nullptr;
            }
            const frisket_point* first = f->point_array();
            const bool has_first = first != nullptr && GetHandleSize(f->points) >= 8;
            const frisket_point point = has_first ? first[0] : frisket_point{0, 0};
            std::memcpy(*copy->points, &point, sizeof point);
        }
        if (control_bytes > 0) {
            copy->controls = new_frisket_handle(control_bytes, kFrisketCopyReserve);
            if (copy->controls == nullptr) {
                // The copy owns just its points at this stage and its sub-path queue is still
                // empty, so releasing that one handle and deleting the record undoes everything.
                release_handle(copy->points);
                delete copy;
                return nullptr;
            }
            std::memcpy(*copy->controls, *f->controls, size_t(control_bytes));
        } else {
            copy->control_count = 0;
        }
    } else {
        // A group owns no points; its copy shares none with the original.
        copy->points = nullptr;
        copy->controls = nullptr;
    }
    // Copies the sub-paths by calling copyfrisket again for each of them. On failure the queue has
    // already been emptied, and freefrisket releases the handles the copy has by now.
    if (!append_copies(&copy->subpaths, &f->subpaths, [](const frisket*) { return true; })) {
        freefrisket(copy);
        return nullptr;
    }
    return copy;
}

void free_frisket_queue(Utility::queue* q) {
    // Null links mean the queue was never initialised, so there is nothing to free and the links
    // must not be followed.
    if (q == nullptr || q->next == nullptr || q->prev == nullptr) return;
    while (q->next != q) {
        Utility::queue* first = q->next;
        remqueue(first);
        freefrisket(frisket::of(first));
    }
}

bool copy_frisket_queue(Utility::queue* dst, const Utility::queue* src) {
    if (dst->next == nullptr || dst->prev == nullptr) initqueue(dst);
    // dst is emptied before src is read, so the two must not be the same queue.
    free_frisket_queue(dst);
    return append_copies(dst, src, [](const frisket*) { return true; });
}

bool copy_rendered_frisket_queue(Utility::queue* dst, const Utility::queue* src) {
    // Links already in dst are overwritten and their records are not freed, so dst must hold no
    // records on entry.
    initqueue(dst);
    // Only the top level is filtered. An accepted record is copied whole, so unrendered members of
    // a chosen group come along.
    return append_copies(dst, src, [](const frisket* f) {
        return f->group ? are_rendered_friskets_in(f) : (f->flags & FRI_RENDERED) != 0;
    });
}

bool are_rendered_friskets_in(const frisket* f) {
    if (f == nullptr) return false;
    // A plain record is judged by its own bit and its holes are not searched; a group is judged by
    // its members and its own bit is ignored.
    if (!f->group) return (f->flags & FRI_RENDERED) != 0;
    Utility::queue* members = const_cast<Utility::queue*>(&f->subpaths);
    if (emptyqueue(members)) return false;
    for (Utility::queue* q = members->next; q != members; q = q->next)
        if (are_rendered_friskets_in(frisket::of(q))) return true;
    return false;
}

frisket* pt_in_frisket_queue(const int* point, Utility::queue* q) {
    if (emptyqueue(q)) return nullptr;
    for (Utility::queue* link = q->next; link != q; link = link->next) {
        frisket* f = frisket::of(link);
        // Groups are searched depth first and the answer is a plain record, never the group. The
        // holes of a plain record are not candidates themselves; pt_in_frisket takes them out of
        // its area.
        if (f->group) {
            if (frisket* inner = pt_in_frisket_queue(point, &f->subpaths)) return inner;
        } else if ((f->flags & FRI_RENDERED) != 0 && pt_in_frisket(point, f)) {
            return f;
        }
    }
    return nullptr;
}

bool frisket_bounds(frisket* f) {
    null_bounds(f->bounds);
    bool empty = true;
    if (!f->group) {
        if (f->has_points()) {
            const frisket_point* p = f->point_array();
            // The box starts as the first point alone, so the loop only has to widen it from the
            // second point on.
            f->bounds[0] = f->bounds[2] = p[0].x;
            f->bounds[1] = f->bounds[3] = p[0].y;
            for (int i = 1; i < f->point_count; ++i) {
                const int point[2] = {p[i].x, p[i].y};
                add_point_to_bounds(point, f->bounds);
            }
            empty = false;
        }
        if (f->has_controls()) {
            // The curve's box is gathered apart and then merged, so that it adds to the polygon's
            // box and does not replace it. Since it covers the wings too, the result can be larger
            // than the drawn outline.
            int curve[4];
            null_bounds(curve);
            if (FrisketBezier::get().bezier_frisket_bounds(f, curve))
                add_bounds_to_bounds(curve, f->bounds);
            empty = false;
        }
    }
    for_each_frisket(&f->subpaths, [&](frisket* s) {
        // The sub-path's box must be fresh before it is merged. One sub-path is enough to answer
        // false, even if that sub-path has no points itself.
        frisket_bounds(s);
        add_bounds_to_bounds(s->bounds, f->bounds);
        empty = false;
    });
    return empty;
}

void frisket_bounds_queue(Utility::queue* q, bool groups_only) {
    for_each_frisket(q, [groups_only](frisket* f) {
        // With groups_only, plain records at the top level keep their stored bounds, but those
        // inside a group are recomputed along with it.
        if (!groups_only || f->group) frisket_bounds(f);
    });
}

bool frisket_accumulate_bounds_queue(Utility::queue* q, Rect& r) {
    bool any = false;
    Rect result = r;
    for_each_frisket(q, [&](frisket* f) {
        if (frisket_bounds(f)) return;
        // The first record that contributes swaps the caller's rectangle for an inside-out one, so
        // the old r does not join the union. A left edge at 10 then gives min(32000, 10) = 10.
        if (!any) result = Rect{32000, 32000, -32000, -32000};
        any = true;
        const int16_t top = pixel_of(f->bounds[1]), left = pixel_of(f->bounds[0]);
        const int16_t bottom = pixel_of(f->bounds[3]), right = pixel_of(f->bounds[2]);
        if (top < result.top) result.top = top;
        if (left < result.left) result.left = left;
        if (bottom > result.bottom) result.bottom = bottom;
        if (right > result.right) result.right = right;
    });
    if (any) r = result;
    return any;
}
