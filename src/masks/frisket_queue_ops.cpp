// The queue operations on path selections: walks, point procedures and the
// transforms built on them, invalidation, render bookkeeping, deletion,
// copying and the entry path selection.
#include "masks/frisket_queue_ops.h"

#include <cmath>
#include <string>

#include "commands/menu_refresh.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_render.h"
#include "masks/frisket_selection_script.h"
#include "masks/path_list.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture.h"
#include "platform/classic/memory.h"
#include "resources/string_lists.h"
#include "selection/selection_marquee.h"

namespace Zantiq::Orvella::Masks {

namespace {

// Room for one outline in all three entry buffers: frisket_init allocates this many points, 4
// bytes for each in `pressure` (20,000 bytes) and one byte for each in `lines`. The three sizes
// must change together, which is why they share the constant.
constexpr int kEntryPoints = 5000;
constexpr short kPathNameIndex = 289;

bool is_open_group(const frisket* f) { return f->group && f->open; }

// Multiplies a 16.16 factor by an offset in double, since the product of two 32-bit values does
// not fit in 32 bits. The cut is towards zero, so offsets either side of a centre shrink alike:
// factor 32768 (one half) turns 3 into 1 and -3 into -1.
int32_t scaled(int32_t factor, int32_t offset) {
    return int32_t(std::trunc(double(factor) * double(offset) / 65536.0));
}

// Every record of a queue at every depth: members of groups and holes.
template <class Visit> void for_every_depth(Utility::queue* q, Visit&& visit) {
    // A record is visited before its members, and its `subpaths` queue is read after the visit, so
    // `visit` may change flags but must not free the record.
    for_each_frisket(q, [&](frisket* f) {
        visit(f);
        for_every_depth(&f->subpaths, visit);
    });
}

bool path_adjuster_current() {
    return Selection::SelectionViews::get().current_tool() == Selection::kToolPathAdjuster;
}

void recompute_group_bounds(Utility::queue* q) {
    for_each_frisket(q, [](frisket* f) {
        if (!f->group) return;
        recompute_group_bounds(&f->subpaths);
        frisket_bounds(f);
    });
}

} // namespace

// ---------------------------------------------------------------- walking

void trav_q(Utility::queue* q, const frisket_visit& fn, bool all, bool closed_groups_whole) {
    // A null `next` marks a queue head that was never set up by initqueue. It counts as empty here
    // and in the other queue operations.
    if (q == nullptr || q->next == nullptr) return;
    for (frisket* f = last_frisket(q); f != nullptr;) {
        frisket* before = prev_frisket(q, f);
        if ((f->flags & FRI_SELECTED) || all || is_open_group(f)) {
            if (!f->group || (closed_groups_whole && !f->open)) {
                frisket* answer = fn(f);
                // A visitor that frees `f` must answer null, because any other record answered
                // here makes the walk write to `f` once more.
                if (answer != nullptr && answer != f) {
                    f->flags &= ~FRI_SELECTED;
                    answer->flags |= FRI_SELECTED;
                }
            } else {
                // Members of a selected closed group need not carry FRI_SELECTED themselves, so
                // `all` is switched on for them. With `all` false, a selected closed group of
                // three unselected members still yields three visits, while the same group left
                // open yields none.
                trav_q(&f->subpaths, fn, all || !f->open, closed_groups_whole);
            }
        }
        f = before;
    }
}

void trav_ss(const frisket_visit& fn, bool closed_groups_whole) {
    if (Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer()) trav_q(&main->frisket_queue, fn, false, closed_groups_whole);
}

void select_all_friskets(Picture::picture* p) {
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (p == nullptr) p = main;
    if (p == nullptr) return;
    const bool on_main = p == static_cast<Picture::picture*>(main);
    const bool hot_spots = on_main && path_adjuster_current();
    if (hot_spots) Selection::PathSelections::get().set_frisket_hotspot_display(main, false);
    // Only top-level records get the flag; members of groups keep the state they had.
    for_each_frisket(&p->frisket_queue, [](frisket* f) { f->flags |= FRI_SELECTED; });
    if (hot_spots) Selection::PathSelections::get().set_frisket_hotspot_display(main, true);
    if (on_main) {
        Registered<Picture::IMasks>::get().fri_reset(true);
        menu_update();
    }
}

void deselect_all_friskets() {
    fri_deselect_all_friskets();
    menu_update();
}

void addfrisket(frisket* f) {
    if (f) f->flags |= FRI_SELECTED;
}

bool copy_selected_friskets(Utility::queue* q) {
    if (q == nullptr || q->next == nullptr) return true;
    bool ok = true;
    for (frisket* f = last_frisket(q); f != nullptr;) {
        frisket* before = prev_frisket(q, f);
        if (is_open_group(f)) {
            // The recursive call stands left of `&& ok` so that it runs even after an earlier copy
            // failed. Swapped round, one failure would stop every later open group from being
            // copied.
            ok = copy_selected_friskets(&f->subpaths) && ok;
        } else if (f->flags & FRI_SELECTED) {
            if (frisket* copy = copyfrisket(f)) {
                f->flags &= ~FRI_SELECTED;
                copy->flags |= FRI_SELECTED;
                // `before` was read ahead of this insertion, so the walk steps past the new copy.
                // Otherwise it would meet the copy, find it selected and duplicate it again
                // without end. A queue A, B with both selected becomes A', A, B', B, with only the
                // copies selected.
                insqueue(f->prev, copy);
            } else {
                ok = false;
            }
        }
        f = before;
    }
    return ok;
}

bool all_representative_friskets(Utility::queue* q) {
    bool all = true;
    for_every_depth(q, [&](frisket* f) {
        // A group record is tested as well as its members, so a group without the flag makes the
        // answer false even if all its members have it.
        if (!(f->flags & FRI_FROM_MASK)) all = false;
    });
    return all;
}

bool are_rendered(const frisket* f) {
    if (f == nullptr) return false;
    if (f->flags & FRI_RENDERED) return true;
    if (!f->group) return false;
    bool found = false;
    for_each_frisket(const_cast<Utility::queue*>(&f->subpaths),
                     [&](frisket* m) { found = found || are_rendered(m); });
    return found;
}

// ---------------------------------------------------------------- points

void process_frisket(frisket* f, const frisket_point_proc& proc) {
    if (f == nullptr) return;
    if (f->group) {
        for_each_frisket(&f->subpaths, [&](frisket* m) { process_frisket(m, proc); });
        return;
    }
    if (f->has_points()) {
        // The points live in a relocatable handle and `proc` can be any code, so the handle stays
        // locked while `p` points into it. The earlier lock state is then put back, which keeps a
        // caller's own lock intact.
        const short was_unlocked = temp_lock_frisket(f);
        frisket_point* p = f->point_array();
        // The loop runs to `point_count` inclusive because the array ends with a repeat of the
        // first point: a rectangle has a count of 4 and five stored points. Stopping one short
        // would leave the closing point behind and tear the outline open.
        for (int i = 0; i <= f->point_count; ++i) proc(p[i].x, p[i].y);
        temp_unlock_frisket(f, was_unlocked);
    }
    if (f->has_controls()) {
        // The busy flag is cleared below only if it was set here, so a caller that had already set
        // it still finds it set on return.
        const bool set_here = !(f->flags & FRI_BEZIER_BUSY);
        f->flags |= FRI_BEZIER_BUSY;
        frisket_control_point* c = f->control_array();
        for (int i = 0; i < f->control_count; ++i) {
            proc(c[i].x, c[i].y);
            proc(c[i].c1x, c[i].c1y);
            proc(c[i].c2x, c[i].c2y);
        }
        if (set_here) f->flags &= ~FRI_BEZIER_BUSY;
    }
    for_each_frisket(&f->subpaths, [&](frisket* hole) { process_frisket(hole, proc); });
}

void translate_frisket(frisket* f, int32_t dh, int32_t dv) {
    if (f == nullptr) return;
    process_frisket(f, [dh, dv](int32_t& x, int32_t& y) {
        x += dh;
        y += dv;
    });
    f->bounds[0] += dh;
    f->bounds[1] += dv;
    f->bounds[2] += dh;
    f->bounds[3] += dv;
}

void translate_frisket_queue(Utility::queue* q, const int32_t* delta) {
    if (q == nullptr || q->next == nullptr || delta == nullptr) return;
    for_each_frisket(q, [&](frisket* f) {
        if (f->group) {
            translate_frisket_queue(&f->subpaths, delta);
            // Only the rendered members have moved, so the group's box may have changed shape and
            // cannot simply be shifted by `delta`.
            frisket_bounds(f);
        } else if (f->flags & FRI_RENDERED) {
            translate_frisket(f, delta[0], delta[1]);
        }
    });
}

bool compute_frisket_queue_bounds(Utility::queue* q, int32_t* bounds) {
    if (q == nullptr || q->next == nullptr) return false;
    bool any = false;
    for_each_frisket(q, [&](frisket* f) {
        int32_t b[4];
        if (f->group) {
            // When the group has nothing rendered, `b` has not been filled in, so leaving here
            // keeps it from being read.
            if (!compute_frisket_queue_bounds(&f->subpaths, b)) return;
        } else if (f->flags & FRI_RENDERED) {
            for (int i = 0; i < 4; ++i) b[i] = f->bounds[i];
        } else {
            return;
        }
        // The first rendered record overwrites `bounds` instead of being merged, so the caller
        // need not initialise them.
        if (!any) {
            for (int i = 0; i < 4; ++i) bounds[i] = b[i];
        } else {
            bounds[0] = std::min(bounds[0], b[0]);
            bounds[1] = std::min(bounds[1], b[1]);
            bounds[2] = std::max(bounds[2], b[2]);
            bounds[3] = std::max(bounds[3], b[3]);
        }
        any = true;
    });
    return any;
}

void flip_frisket_queue(Utility::queue* q, int32_t axis, bool horizontal) {
    if (q == nullptr || q->next == nullptr) return;
    // 2·axis − v in 64 bits, kept in the 32-bit range of a coordinate.
    const auto mirror = [axis](int32_t v) {
        // With the axis at 5.0 (327680), a coordinate of 2.0 (131072) becomes 655360 - 131072 =
        // 524288, which is 8.0.
        const int64_t m = 2 * int64_t(axis) - v;
        return int32_t(std::clamp<int64_t>(m, INT32_MIN, INT32_MAX));
    };
    for_each_frisket(q, [&](frisket* f) {
        process_frisket(f, [&](int32_t& x, int32_t& y) {
            if (horizontal)
                x = mirror(x);
            else
                y = mirror(y);
        });
        // Once mirrored, the outline is no longer the one traced from the mask, so
        // all_representative_friskets must answer false for this queue.
        f->flags &= ~FRI_FROM_MASK;
        frisket_bounds(f);
    });
}

void scale_frisket_queue(Utility::queue* q, const int32_t* old_centre, int32_t x_factor,
                         int32_t y_factor, const int32_t* new_centre) {
    if (q == nullptr || q->next == nullptr) return;
    for_each_frisket(q, [&](frisket* f) {
        process_frisket(f, [&](int32_t& x, int32_t& y) {
            // The offset from the old centre is scaled, not the coordinate itself, so the centre
            // lands exactly on `new_centre`. With factor 131072 (2.0), old centre 65536, new
            // centre 0 and x 98304, the offset 32768 doubles and x becomes 65536.
            x = new_centre[0] + scaled(x_factor, x - old_centre[0]);
            y = new_centre[1] + scaled(y_factor, y - old_centre[1]);
        });
        frisket_bounds(f);
    });
}

void rotate_frisket_queue(Utility::queue* q, const frisket_matrix& m) {
    if (q == nullptr || q->next == nullptr) return;
    for_each_frisket(q, [&](frisket* f) {
        process_frisket(f, [&](int32_t& x, int32_t& y) {
            // Both offsets are taken before `x` is overwritten, because the new `y` also depends
            // on the old `x`. With xx = yy = 0, xy = 65536 and yx = -65536, a point at (1, 0) from
            // the centre goes to (0, 1).
            const int32_t dx = x - m.old_x, dy = y - m.old_y;
            x = scaled(m.xx, dx) + m.centre_x + scaled(m.yx, dy);
            y = scaled(m.xy, dx) + m.centre_y + scaled(m.yy, dy);
        });
    });
}

void frisket_union_rects(frisket* f, double* r) {
    if (f == nullptr || frisket_bounds(f)) return;
    if (f->bounds[0] > f->bounds[2] || f->bounds[1] > f->bounds[3]) return;
    const double b[4] = {f->bounds[0] / 65536.0, f->bounds[1] / 65536.0, f->bounds[2] / 65536.0,
                         f->bounds[3] / 65536.0};
    // Only the x pair tells whether `r` is still empty, so a caller starts with something like {1,
    // 1, 0, 0}. Starting from all zeros would count as a real box and pull the origin into the
    // union.
    if (r[0] > r[2]) {
        for (int i = 0; i < 4; ++i) r[i] = b[i];
        return;
    }
    r[0] = std::min(r[0], b[0]);
    r[1] = std::min(r[1], b[1]);
    r[2] = std::max(r[2], b[2]);
    r[3] = std::max(r[3], b[3]);
}

// ---------------------------------------------------------------- window areas

void inval_frisket(frisket* f) {
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (f == nullptr || main == nullptr || main->GetEditArea() == nullptr) return;
    if (frisket_bounds(f) || f->bounds[0] > f->bounds[2] || f->bounds[1] > f->bounds[3]) return;
    // Whole pixels round the outline, grown for the marquee's and the hot
    // spots' width.
    constexpr int kMargin = 6;
    const auto floor_px = [](int32_t v) { return int(std::floor(v / 65536.0)); };
    const auto ceil_px = [](int32_t v) { return int(std::ceil(v / 65536.0)); };
    const auto clamp16 = [](int v) { return int16_t(std::clamp(v, -32767, 32767)); };
    // Rect takes top, left, bottom, right, while `bounds` holds x before y, hence the swapped
    // indices. A left edge of 10.5 gives 10 - 6 = 4 and a right edge of 20.25 gives 21 + 1 + 6 =
    // 28. The clamp keeps far-off outlines from wrapping round in 16 bits.
    const Rect r{clamp16(floor_px(f->bounds[1]) - kMargin), clamp16(floor_px(f->bounds[0]) - kMargin),
                 clamp16(ceil_px(f->bounds[3]) + 1 + kMargin), clamp16(ceil_px(f->bounds[2]) + 1 + kMargin)};
    main->Invalidate(r);
}

void invalidate_friskets() {
    trav_ss(
        [](frisket* f) {
            inval_frisket(f);
            return f;
        },
        false);
}

void inval_unrendered_friskets(Picture::picture* p) {
    if (p == nullptr) return;
    for_each_frisket(&p->frisket_queue, [](frisket* f) {
        if (!(f->flags & FRI_RENDERED)) inval_frisket(f);
    });
}

void derender_all_friskets(Picture::picture* p) {
    const bool convert = p == nullptr || dynamic_cast<Picture::canvas*>(p) == nullptr;
    if (p != nullptr) {
        for_every_depth(&p->frisket_queue, [convert](frisket* f) {
            if (!convert) {
                f->flags &= ~FRI_RENDERED;
            } else if (f->flags & FRI_RENDERED) {
                // FRI_SELECTED remembers which records were rendered, so that
                // rerender_all_friskets can turn them back. That call cannot tell them from
                // records that were already selected, and renders those too.
                f->flags &= ~FRI_RENDERED;
                f->flags |= FRI_SELECTED;
            }
        });
        if (!convert) fri_derender_all_friskets(p);
    }
    menu_update();
}

void rerender_all_friskets(Picture::picture* p) {
    if (p != nullptr)
        for_every_depth(&p->frisket_queue, [](frisket* f) {
            if (!(f->flags & FRI_SELECTED)) return;
            f->flags &= ~FRI_SELECTED;
            f->flags |= FRI_RENDERED;
        });
    menu_update();
}

// ---------------------------------------------------------------- deleting

void delete_all_friskets(Picture::picture* p) {
    if (p != nullptr && p->frisket_queue.next != nullptr) free_frisket_queue(&p->frisket_queue);
    menu_update();
}

void delete_null_groups(Utility::queue* q) {
    if (q == nullptr || q->next == nullptr) return;
    for_each_frisket(q, [](frisket* f) {
        if (!f->group) return;
        // Inner groups go first, so a group that held nothing but empty groups is itself empty by
        // the time it is tested, and one pass removes the whole nest.
        delete_null_groups(&f->subpaths);
        if (!emptyqueue(&f->subpaths)) return;
        // The record is unlinked and freed during the visit, so the walk must already hold its
        // successor when it calls this function.
        Utility::remqueue(f);
        freefrisket(f);
    });
}

void kill_set(Picture::canvas* c) {
    if (c == nullptr) return;
    const bool hot_spots = path_adjuster_current() && c->GetEditArea() != nullptr;
    if (hot_spots) Selection::PathSelections::get().set_frisket_hotspot_display(c, false);
    invalidate_friskets();
    bool rendered = false;
    // Has to run before the deleting walk, since the flags that are_rendered reads go with the
    // records. The result decides below whether the mask must be rendered again.
    trav_q(
        &c->frisket_queue,
        [&](frisket* f) {
            rendered = rendered || are_rendered(f);
            return f;
        },
        false, true);
    trav_q(
        &c->frisket_queue,
        [](frisket* f) {
            // The area is worked out from the outline's own points, so it must be invalidated
            // while the record still exists.
            inval_frisket(f);
            f->flags &= ~FRI_SELECTED;
            Utility::remqueue(f);
            freefrisket(f);
            // Null tells trav_q to leave the freed record alone.
            return nullptr;
        },
        false, true);
    delete_null_groups(&c->frisket_queue);
    fri_deselect_all_friskets();
    menu_update();
    rec_frisket_selection(true);
    if (rendered) change_friskets(c);
    Registered<Picture::IMasks>::get().fri_reset(true);
    menu_update();
}

// ---------------------------------------------------------------- making

bool force_floating_frisket(Picture::canvas* c, Picture::cruiser* item) {
    auto* l = dynamic_cast<Picture::layer*>(item);
    if (c == nullptr || l == nullptr || (l->kind != 0 && l->kind != 4)) return false;
    if (l->frisket_queue.next == nullptr) initqueue(&l->frisket_queue);
    // A layer that already has path selections is refused before anything is cleared, so existing
    // ones are never replaced.
    if (!emptyqueue(&l->frisket_queue)) return false;
    Rect whole{0, 0, l->height, l->width};
    (void)clear_friskets(l, whole, false);
    l->has_path_selection = l->has_mask_selection = false;
    auto* f = new (std::nothrow) frisket;
    if (f == nullptr) return false;
    f->flags = FRI_SELECTED | FRI_RENDERED;
    append_frisket(&l->frisket_queue, f);
    f->points = NewHandle(5 * Size(sizeof(frisket_point)));
    if (f->points == nullptr) return false;
    // Pixels become 16.16 by multiplying by 65536: a layer 100 pixels wide gives 6553600. The
    // largest 16-bit side, 32767, still fits in 32 bits.
    const int32_t w = int32_t(whole.right - whole.left) * 65536, h = int32_t(whole.bottom - whole.top) * 65536;
    frisket_point* p = f->point_array();
    p[0] = {0, 0};
    p[1] = {w, 0};
    p[2] = {w, h};
    p[3] = {0, h};
    p[4] = {0, 0};
    // Counts the four corners without the closing repeat in p[4], the convention process_frisket
    // relies on.
    f->point_count = 4;
    frisket_bounds(f);
    f->name = next_frisket_name();
    Picture::IDocumentWindows& windows = Registered<Picture::IDocumentWindows>::get();
    windows.set_cursor(4);
    Rect out;
    (void)render_frisket(l, f, nullptr, false, out);
    l->selection_bounds = out;
    l->has_path_selection = true;
    windows.set_cursor(-1);
    return true;
}

entry_frisket_store& entry_friskets() {
    static entry_frisket_store store;
    return store;
}

namespace {
int16_t& frisket_ord() {
    static int16_t ord = 0;
    return ord;
}
} // namespace

TKvoStringUTF8 next_frisket_name() {
    TKvoStringUTF8 text;
    // The prefix comes from the string resources, with "Path " as the fallback when the lookup
    // fails, so a name is produced either way.
    std::string name = GetIndexString(text, 1, kPathNameIndex) && text.GetUTF8() != nullptr ? text.GetUTF8() : "Path ";
    int16_t& ord = frisket_ord();
    name += std::to_string(ord);
    // After 32767 the counter continues at -32768, so names are not unique for ever.
    ord = int16_t(uint16_t(ord) + 1u);
    return TKvoStringUTF8(name.c_str());
}

bool frisket_init() {
    entry_frisket_store& s = entry_friskets();
    if (s.entry == nullptr) {
        s.entry = new (std::nothrow) frisket;
        if (s.entry == nullptr) return false;
        s.entry->points = NewHandle(Size(kEntryPoints) * Size(sizeof(frisket_point)));
        if (s.entry->points == nullptr) return false;
    }
    // A buffer made by an earlier call is kept, so calling again does not leak or replace it.
    if (s.pressure == nullptr && (s.pressure = NewHandle(Size(kEntryPoints) * 4)) == nullptr) return false;
    if (s.lines == nullptr && (s.lines = NewHandle(Size(kEntryPoints))) == nullptr) return false;
    entry_frisket_init();
    return true;
}

void entry_frisket_init() {
    frisket* f = entry_friskets().entry;
    if (f == nullptr) return;
    f->flags = 0;
    f->group = false;
    if (f->controls != nullptr) {
        DisposeHandle(f->controls);
        f->controls = nullptr;
    }
    f->control_count = 0;
    // Only the count is reset. The points handle keeps its full size, so the next outline can be
    // collected without a new allocation.
    f->point_count = 0;
    // The old sub-records must be freed before initqueue resets the head, which would otherwise
    // lose the only link to them.
    if (f->subpaths.next != nullptr) free_frisket_queue(&f->subpaths);
    initqueue(&f->subpaths);
    if (f->intersections.next == nullptr) initqueue(&f->intersections);
    // Each reset uses up a number, including the one made by frisket_init, so default names can
    // skip values even when no outline was kept.
    f->name = next_frisket_name();
}

} // namespace Zantiq::Orvella::Masks
