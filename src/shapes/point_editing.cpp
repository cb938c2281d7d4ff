// Control point edits: moves of the selected points, anchors added and
// removed, the selected anchors deleted with or without cutting the paths,
// path reversal, and the script lines that replay them.
#include "shapes/point_editing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "shapes/pen_digitise.h"
#include "shapes/shape_create.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_script_fields.h"
#include "shapes/shape_tokens.h"

namespace Zantiq::Orvella::Shapes {

namespace {

// One whole unit in 16.16, the upper end of a curve parameter. A picked t of 0 or of this value
// lies on an anchor, not between two.
constexpr int32_t kEditOne = 0x10000;
constexpr short kEditOutOfMemoryAlert = 11;
constexpr short kEditDeltaLabels[2] = {106, 107};
constexpr short kEditPointLabels[2] = {347, 348};

Utility::CFixedPoint2 EditMoved(const Utility::CFixedPoint2& p, const Utility::CFixedVector2& d) { return Utility::CFixedPoint2(p.x + d.x, p.y + d.y); }

// The point a fraction t (16.16) of the way from a to b. The difference is widened to 64 bits
// because its product with t would overflow 32. From x 0 to 0x20000 at t 0x8000 the product
// shifted down gives 0x10000, half the way.
Utility::CFixedPoint2 EditLerp(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b, int32_t t) {
    return Utility::CFixedPoint2(int32_t(a.x + ((int64_t(b.x) - a.x) * t >> 16)), int32_t(a.y + ((int64_t(b.y) - a.y) * t >> 16)));
}

bool EditPathOpen(const Picture::shape* s) { return (s->flags & kShapePathOpen) != 0; }
bool EditSelected(const control_point& r) { return (r.flags & kPointSelected) != 0; }

// Every shape of the tree with the group that lists it, in list order.
struct placed_shape {
    Picture::shape* s;
    Picture::cruiser_group* parent;
};
// Walks the tree depth first and lists a group before the groups inside it, which the empty-group
// pass of the delete relies on. Members of a shape are not listed; callers reach them through
// their shape. A null next link marks a list with nothing to walk, and groups may be null when the
// caller wants shapes alone.
void EditCollectShapes(Picture::cruiser_group* group, std::vector<placed_shape>& out, std::vector<Picture::cruiser_group*>* groups) {
    if (group == nullptr || group->children.next == nullptr) return;
    for (Utility::queue* q = group->children.next; q != &group->children; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (item->kind == Picture::kCruiserShape) {
            out.push_back({static_cast<Picture::shape*>(item), group});
        } else if (item->kind == Picture::kCruiserGroup) {
            if (groups != nullptr) groups->push_back(static_cast<Picture::cruiser_group*>(item));
            EditCollectShapes(static_cast<Picture::cruiser_group*>(item), out, groups);
        }
    }
}

// Counts this contour alone, not its members. The array holds one record more than n, a closing
// copy of the first, and the loop stops before it so that a selected first anchor counts once.
int EditSelectedOwnAnchors(Picture::shape* s) {
    int n = 0;
    control_point* r = shape_points(s, n);
    if (r == nullptr) return 0;
    int count = 0;
    for (int i = 0; i < n; ++i) count += EditSelected(r[i]) ? 1 : 0;
    return count;
}

bool EditAnySelectedIn(Picture::shape* s) {
    bool any = false;
    for_shape_and_members(s, [&](Picture::shape* each) { any = any || EditSelectedOwnAnchors(each) > 0; });
    return any;
}

// Takes a whole layer, shape or group, out of the picture. The old rectangle is invalidated first,
// while the item is still in place. Members go through EditDeleteMember instead, without the layer
// view steps.
void EditDeleteLayer(Picture::canvas* c, Picture::cruiser* item) {
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    if (c != nullptr) c->Invalidate(item->bounds);
    model.removeFromLayerView(item);
    add_undo_delete(item, nullptr);
    model.DisposeWrapperForCruiser(item);
}

// A member's record goes into the undo step as deleted (it stays owned there).
void EditDeleteMember(Picture::shape* member) { add_undo_delete(member, nullptr); }

// Returns a copy of the member list, so a caller can delete members while it loops over the
// result. A shape whose list was never linked gives an empty vector.
std::vector<Picture::shape*> EditMembers(Picture::shape* s) {
    std::vector<Picture::shape*> out;
    for (Utility::queue* q = s->children.next; q != nullptr && q != &s->children; q = q->next) {
        Picture::cruiser* c = Picture::cruiser::FromLink(q);
        if (c != nullptr && c->kind == Picture::kCruiserShape) out.push_back(static_cast<Picture::shape*>(c));
    }
    return out;
}

// ---- deleting without cutting

// Deletes the selected anchors of one contour in place; true when it changed.
// `emptied` says the contour has no anchors left.
bool EditDeleteConnected(Picture::shape* s, bool* emptied) {
    *emptied = false;
    int n = 0;
    control_point* r = shape_points(s, n);
    // A contour with neither array nor points reports itself as emptied although nothing changed,
    // so the caller drops such a member.
    if (r == nullptr) {
        *emptied = s->point_count == 0;
        return false;
    }
    const int selected = EditSelectedOwnAnchors(s);
    if (selected == 0) return false;
    // The undo record has to be taken before the first write to the array or the count.
    add_shape_data_swap(s);
    // Only the count goes to zero here. Removing the empty contour from its list is left to the
    // caller, which knows whether it is a layer or a member.
    if (selected == n) {
        s->point_count = 0;
        *emptied = true;
        return true;
    }
    const bool open = EditPathOpen(s);
    const bool locked = lock_shape(s);
    // Each surviving anchor after a deleted run hands its incoming wing to
    // the nearest surviving anchor before the run.
    for (int i = 0; i < n; ++i) {
        if (EditSelected(r[i])) continue;
        int previous = i - 1;
        if (previous < 0) {
            // The first anchor of an open path has no segment coming in, so there is no wing to
            // hand over; on a closed path its predecessor is the last anchor.
            if (open) continue;
            previous = n - 1;
        }
        if (!EditSelected(r[previous])) continue;
        // A record's handle is the incoming wing of the anchor after it, so the wing of anchor i
        // sits in a record about to vanish. With A B C D and B, C selected, D's wing is in C; the
        // walk goes back over C and B to A, and A then holds its own outgoing wing and D's
        // incoming one.
        const Utility::CFixedPoint2 incoming = r[previous].handle;
        int j = previous;
        bool found = false;
        for (int steps = 0; steps < n; ++steps) {
            if (!EditSelected(r[j])) {
                found = true;
                break;
            }
            if (j == 0) {
                // Everything before i on this open path is being deleted, so i becomes the first
                // anchor and its incoming wing is dropped.
                if (open) break;
                j = n - 1;
            } else {
                --j;
            }
        }
        // On a closed path with a single survivor the walk comes round to i itself, and its handle
        // is left alone.
        if (found && j != i) r[j].handle = incoming;
    }
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (!EditSelected(r[i])) r[kept++] = r[i];
    // At least one anchor survives here, since the case of all selected has returned above; the
    // index kept - 1 below depends on that.
    s->point_count = int16_t(kept);
    // If the old tail was deleted, the new last anchor still carries the kind of a segment that
    // led onward; an open path must end without one.
    if (open) r[kept - 1].flags &= ~kPointSegmentMask;
    // The closing copy is renewed after the flags are final. It fits because kept is smaller than
    // n.
    r[kept] = r[0];
    unlock_shape(s, locked);
    // The block shrinks only after the unlock, and r is not used again, since a resize may move
    // the block. The extra record is the closing copy.
    SetHandleSize(s->points, Size((kept + 1) * sizeof(control_point)));
    return true;
}

// ---- deleting with cutting: everything is planned and allocated first

struct cut_plan {
    Picture::shape* target = nullptr;   // the contour being cut
    Picture::shape* owner = nullptr;    // its top-level shape
    // Set for a shape listed in the tree, clear for a member. It decides whether new pieces get
    // layers and whether the contour's members are dropped.
    bool top_level = false;
    bool emptied = false;      // every anchor goes
    // The plan owns these until EditApplyCut links them into the shape list and clears the vector.
    std::vector<Picture::shape*> pieces; // the runs before the last, as new shapes
    // Owned by the plan until it becomes the target's array, after which this is null again.
    Handle kept = nullptr;      // the last run, for the target
    int kept_count = 0;
    std::vector<Picture::shape*> dropped_members; // members of a cut outer path
};

// Disposes of what the plans still own. Applied plans have given up their pieces and array, so the
// same call serves a failed planning and the end of a successful cut.
void EditFreePlans(std::vector<cut_plan>& plans) {
    for (cut_plan& p : plans) {
        for (Picture::shape* piece : p.pieces) dispose_cruiser(piece);
        p.pieces.clear();
        if (p.kept != nullptr) DisposeHandle(p.kept);
        p.kept = nullptr;
    }
}

// A piece is open even when cut from a closed path, because a run has two ends. The lock flag is
// not copied: it describes the source's array, and the piece gets its own.
void EditCopyAttributes(const Picture::shape* from, Picture::shape* to) {
    copy_shape_place_and_look(*from, *to);
    to->flags = (from->flags & ~kShapePointsLocked) | kShapePathOpen;
}

// The runs of surviving anchors in path order, as index lists; false when the
// path has no run start (a broken selection).
bool EditFindRuns(Picture::shape* s, std::vector<std::vector<int>>& runs) {
    int n = 0;
    control_point* r = shape_points(s, n);
    if (r == nullptr || n == 0) return false;
    const bool open = EditPathOpen(s);
    // A run begins at a surviving anchor whose predecessor is selected, or at the first anchor of
    // an open path, which has no predecessor.
    auto previous_selected_or_absent = [&](int i) {
        if (i == 0) return open || EditSelected(r[n - 1]);
        return EditSelected(r[i - 1]);
    };
    int start = -1;
    for (int i = 0; i < n && start < 0; ++i)
        if (!EditSelected(r[i]) && previous_selected_or_absent(i)) start = i;
    // Not reached when some but not all anchors are selected, which is the case EditPlanCut passes
    // in: going round such a path, some survivor must follow a selected anchor.
    if (start < 0) {
        error("ShapeSel: Invariant Assertion Failed: delete-away");
        return false;
    }
    std::vector<int> run;
    // Visits each anchor once, beginning at a run start so that a run across the array's end stays
    // whole. In a closed path of six with 2 and 4 selected, the start is 3, the order is 3 4 5 0 1
    // 2, and the runs are {3} and {5, 0, 1}.
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        if (open && i < start && k > 0 && i == 0) {
            // An open path does not run on from its last anchor to its first.
            if (!run.empty()) runs.push_back(run);
            run.clear();
        }
        if (EditSelected(r[i])) {
            if (!run.empty()) runs.push_back(run);
            run.clear();
        } else {
            run.push_back(i);
        }
    }
    if (!run.empty()) runs.push_back(run);
    return true;
}

// Builds a contour array from a run, which must not be empty. The handle belongs to the caller and
// is null when memory runs out.
Handle EditRunArray(control_point* r, const std::vector<int>& run) {
    const int length = int(run.size());
    Handle h = NewHandleClear(Size((length + 1) * sizeof(control_point)));
    if (h == nullptr) return nullptr;
    auto* out = reinterpret_cast<control_point*>(*h);
    for (int k = 0; k < length; ++k) out[k] = r[run[k]];
    // The run's last anchor loses its onward segment before the closing copy is made, so in a run
    // of one anchor the copy carries the cleared flags too.
    out[length - 1].flags &= ~kPointSegmentMask;
    out[length] = out[0];
    return h;
}

// Plans the cut of one contour; false when something could not be made.
bool EditPlanCut(Picture::shape* s, Picture::shape* owner, bool top_level, shape_allocator allocate, std::vector<cut_plan>& plans) {
    // The shape is only read here, and new data goes into the plans. True also covers contours
    // that need no work; false means that an allocation failed and the caller must free the plans.
    const int selected = EditSelectedOwnAnchors(s);
    if (selected == 0) {
        // EditMembers of a shape whose own anchors all stay are cut alike.
        for (Picture::shape* member : EditMembers(s))
            if (!EditPlanCut(member, owner, false, allocate, plans)) return false;
        return true;
    }
    cut_plan plan;
    plan.target = s;
    plan.owner = owner;
    plan.top_level = top_level;
    int n = 0;
    control_point* r = shape_points(s, n);
    if (r == nullptr) return true;
    // No pieces are needed. A top-level shape will be deleted as a layer, and a member will be
    // deleted on its own.
    if (selected == n) {
        plan.emptied = true;
        plans.push_back(std::move(plan));
        return true;
    }
    std::vector<std::vector<int>> runs;
    if (!EditFindRuns(s, runs) || runs.empty()) return true; // left as it is
    // The plan is listed before its pieces are made, so after a failure EditFreePlans finds those
    // that exist. The reference stays valid because nothing more is added to the vector in this
    // call.
    plans.push_back(std::move(plan));
    cut_plan& p = plans.back();
    // All runs but the last become new shapes, while the last stays with the target. With runs {3}
    // and {5, 0, 1}, one piece holds anchor 3 and the target keeps the other three.
    for (size_t k = 0; k + 1 < runs.size(); ++k) {
        Picture::shape* piece = allocate(kShapePath);
        if (piece == nullptr) return false;
        // Listed before its array is allocated, for the same reason: a failure just below must not
        // lose the piece.
        p.pieces.push_back(piece);
        EditCopyAttributes(s, piece);
        piece->points = EditRunArray(r, runs[k]);
        if (piece->points == nullptr) return false;
        piece->point_count = int16_t(runs[k].size());
    }
    p.kept = EditRunArray(r, runs.back());
    if (p.kept == nullptr) return false;
    p.kept_count = int(runs.back().size());
    // A cut outer path loses its members; they go into the undo step.
    if (top_level) p.dropped_members = EditMembers(s);
    return true;
}

// Carries out one plan inside an open undo step. The pieces and arrays were allocated during
// planning, so this only links, swaps and records.
void EditApplyCut(Picture::canvas* c, cut_plan& p) {
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // The area of the old outline, wings included, is invalidated before the change; afterwards
    // the old extent can no longer be worked out from the points.
    inval_shape_with_wings(p.owner);
    add_shape_data_swap(p.target);
    // The shape stays in its list for now. EditKillSelected deletes an emptied member straight
    // after this call and an emptied layer in its pass over the shapes.
    if (p.emptied) {
        p.target->point_count = 0;
        return;
    }
    // The link point moves on with each piece, so the pieces are chained from the target in run
    // order.
    Utility::queue* after = &p.target->link;
    for (Picture::shape* piece : p.pieces) {
        insqueue(after, &piece->link);
        after = &piece->link;
        add_undo_insert(piece, nullptr, c);
        // Pieces of a member join the member's own list and get no layer.
        if (p.top_level) model.RunCreateRawLayer(c, piece);
        shape_bounds(piece);
    }
    // The pieces are in the list now; left here, they would be disposed of by EditFreePlans.
    p.pieces.clear();
    for (Picture::shape* member : p.dropped_members) EditDeleteMember(member);
    // The outline record saved above keeps the old array for undo.
    Handle old = p.target->points;
    p.target->points = p.kept;
    p.target->point_count = int16_t(p.kept_count);
    // Even a closed path that lost one anchor in a single run ends up open, with its last anchor
    // next to the gap.
    p.target->flags |= kShapePathOpen;
    p.kept = nullptr;
    if (old != nullptr) DisposeHandle(old);
}

} // namespace

// ---------------------------------------------------------------- moves

void move_selected_control_points(Picture::cruiser_group* group, const Utility::CFixedVector2& delta) {
    // Relies on the selection bits alone and opens no undo step; the caller must have saved the
    // affected contours beforehand.
    std::vector<placed_shape> shapes_found;
    EditCollectShapes(group, shapes_found, nullptr);
    for (const placed_shape& placed : shapes_found) {
        for_shape_and_members(placed.s, [&](Picture::shape* each) {
            int n = 0;
            control_point* r = shape_points(each, n);
            if (r == nullptr || n == 0) return;
            const bool locked = lock_shape(each);
            for (int i = 0; i < n; ++i) {
                if (!EditSelected(r[i])) continue;
                // The anchor and its outgoing wing shift together. If only anchor 2 is selected,
                // its point, its wing and the handle of record 1 move, while the handle of record
                // 2, which belongs to anchor 3, stays.
                r[i].point = EditMoved(r[i].point, delta);
                r[i].wing = EditMoved(r[i].wing, delta);
            }
            // The incoming wing of a selected anchor is held by the record before it.
            for (int i = 0; i < n; ++i) {
                // After the last record comes the first one only if a segment leads there; with
                // segment kind 0 the path ends and there is no next anchor.
                const int next = i + 1 < n ? i + 1 : (r[i].SegmentKind() != 0 ? 0 : -1);
                if (next >= 0 && next != i && EditSelected(r[next])) r[i].handle = EditMoved(r[i].handle, delta);
            }
            r[n] = r[0];
            unlock_shape(each, locked);
        });
    }
}

// Renews the bounds of shapes with affected curves, so set_affected_curves must have run. The
// result tells the level above whether something inside changed.
bool update_cp_bounds(Picture::cruiser_group* group, int depth) {
    if (group == nullptr || group->children.next == nullptr) return false;
    bool changed = false;
    for (Utility::queue* q = group->children.next; q != &group->children; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (item->kind == Picture::kCruiserShape) {
            auto* s = static_cast<Picture::shape*>(item);
            bool affected = false;
            // A change in a member counts for the whole shape, since bounds are computed on the
            // top-level shape.
            for_shape_and_members(s, [&](Picture::shape* each) { affected = affected || shape_contains_affected_curves(each); });
            if (affected) {
                shape_bounds(s);
                changed = true;
            }
        } else if (item->kind == Picture::kCruiserGroup) {
            auto* g = static_cast<Picture::cruiser_group*>(item);
            if (update_cp_bounds(g, depth + 1)) {
                changed = true;
                // Done only for groups directly in the starting group, after the recursion has
                // renewed the bounds of the shapes further down.
                if (depth == 0) Registered<Picture::ILayersModel>::get().compute_group_rect(g);
            }
        }
    }
    return changed;
}

// Saves just the contours marked as affected, so the marks must be current. An unselected
// neighbour's record can change too, because it holds the incoming wing of a moved anchor.
void add_affected_shape_data_swaps(Picture::cruiser_group* group) {
    std::vector<placed_shape> found;
    EditCollectShapes(group, found, nullptr);
    for (const placed_shape& placed : found)
        for_shape_and_members(placed.s, [](Picture::shape* each) {
            if (shape_contains_affected_curves(each)) add_shape_data_swap(each);
        });
}

// Moves, records the script line and refreshes, but opens no undo step; nudge_control_points wraps
// it with one.
void move_control_points(EditArea* area, const Utility::CFixedVector2& delta) {
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    set_affected_curves(c);
    pick_inval();
    move_selected_control_points(c, delta);
    rec_control_point_move(delta);
    (void)update_cp_bounds(c, 0);
    pick_inval();
    c->changes = true;
    Registered<Picture::ILayersModel>::get().update_menus();
}

// The order matters: the step is opened, the affected curves are marked, the marked contours are
// saved, and only then do points move. Without a selected point it returns before a step is
// opened.
bool nudge_control_points(EditArea* area, const Utility::CFixedVector2& delta) {
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || !any_selected_cpts_in_group(c)) return false;
    if (!init_operations_undo(kControlPointMoveToken, c)) return false;
    set_affected_curves(c);
    add_affected_shape_data_swaps(c);
    move_control_points(area, delta);
    Picture::done_with_undo();
    return true;
}

// ---------------------------------------------------------------- deleting

bool kill_control_points(bool sever) { return kill_control_points_with(sever, allocate_shape); }

namespace {

// The delete itself; with `own_step` it opens, closes and records its own
// undo step, else the caller has opened one.
bool EditKillSelected(bool sever, shape_allocator allocate, bool own_step) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    std::vector<placed_shape> found;
    std::vector<Picture::cruiser_group*> groups;
    EditCollectShapes(c, found, &groups);
    bool any = false;
    // Checked before planning and before the undo step, so a delete with nothing selected leaves
    // no trace.
    for (const placed_shape& p : found) any = any || EditAnySelectedIn(p.s);
    if (!any) return false;

    // A cut is made whole or not at all: every piece and array first.
    std::vector<cut_plan> plans;
    if (sever) {
        for (const placed_shape& p : found) {
            if (!EditAnySelectedIn(p.s)) continue;
            if (!EditPlanCut(p.s, p.s, true, allocate, plans)) {
                EditFreePlans(plans);
                (void)stop_alert(kEditOutOfMemoryAlert);
                return false;
            }
        }
    }
    // Opened only after planning has succeeded, so running out of memory creates no undo step and
    // leaves the picture as it was.
    if (own_step && !init_operations_undo(kDeleteControlPointsToken, c)) {
        EditFreePlans(plans);
        return false;
    }
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    std::vector<Picture::cruiser_group*> changed_groups;
    auto note_change = [&](const placed_shape& p) {
        // The canvas itself is the root and gets no group rectangle here. A group may be noted
        // more than once, which does no harm as the list is only searched.
        if (p.parent != c) changed_groups.push_back(p.parent);
    };
    if (sever) {
        for (cut_plan& plan : plans) {
            EditApplyCut(c, plan);
            if (!plan.top_level && plan.emptied) EditDeleteMember(plan.target);
        }
        // Goes by shape, not by plan: a shape with several cut members has several plans but must
        // be measured or deleted once.
        for (const placed_shape& p : found) {
            const bool touched = std::any_of(plans.begin(), plans.end(), [&](const cut_plan& plan) { return plan.owner == p.s; });
            if (!touched) continue;
            note_change(p);
            if (p.s->point_count == 0)
                EditDeleteLayer(c, p.s);
            else {
                shape_bounds(p.s);
                c->Invalidate(p.s->bounds);
            }
        }
    } else {
        for (const placed_shape& p : found) {
            if (!EditAnySelectedIn(p.s)) continue;
            inval_shape_with_wings(p.s);
            bool emptied = false;
            bool changed = EditDeleteConnected(p.s, &emptied);
            // Runs even when the outer path has just been emptied, so each member with selected
            // anchors gets its own undo record before the layer goes.
            for (Picture::shape* member : EditMembers(p.s)) {
                bool member_emptied = false;
                if (EditDeleteConnected(member, &member_emptied)) changed = true;
                if (member_emptied) EditDeleteMember(member);
            }
            if (!changed) continue;
            note_change(p);
            if (emptied || p.s->point_count == 0)
                EditDeleteLayer(c, p.s);
            else {
                shape_bounds(p.s);
                c->Invalidate(p.s->bounds);
            }
        }
    }
    EditFreePlans(plans);
    // Groups left empty go too; the others get their rectangles again.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        // The backward walk reaches inner groups before the groups that hold them. Groups in which
        // no shape changed are passed over, even if they are empty.
        Picture::cruiser_group* g = *it;
        if (std::find(changed_groups.begin(), changed_groups.end(), g) == changed_groups.end()) continue;
        if (emptyqueue(&g->children))
            EditDeleteLayer(c, g);
        else
            model.compute_group_rect(g);
    }
    c->changes = true;
    // The caller closes the step and writes its own script line; continuing would record the same
    // removal a second time as a general delete.
    if (!own_step) return true;
    Picture::done_with_undo();
    redo_floating_picture_after_delete();
    rec_delete_control_points(sever);
    return true;
}

} // namespace

bool kill_control_points_with(bool sever, shape_allocator allocate) { return EditKillSelected(sever, allocate, true); }

// The pen's last point is tried first, and only when there was none to delete do the selected
// anchors go, with cutting.
bool clear_shape_points(EditArea* area) {
    if (delete_last_shapes_point(area)) return true;
    return kill_control_points(true);
}

// ---------------------------------------------------------------- adding and removing

bool add_point(Picture::shape* s, int index, int32_t t) {
    int n = 0;
    control_point* r = shape_points(s, n);
    if (r == nullptr || index < 0 || index >= n) return false;
    // The last anchor's segment leads back to the first. An open path has no such segment, so a
    // split there is refused.
    const int next = index + 1 < n ? index + 1 : 0;
    if (index == n - 1 && EditPathOpen(s)) return false;
    // Room for n + 1 anchors and the closing copy. When the block cannot grow, the contour is left
    // unchanged.
    SetHandleSize(s->points, Size((n + 2) * sizeof(control_point)));
    if (MemError() != noErr || GetHandleSize(s->points) < Size((n + 2) * sizeof(control_point))) return false;
    const bool locked = lock_shape(s);
    // Fetched again because growing the block may have moved it.
    r = reinterpret_cast<control_point*>(*s->points);
    // De Casteljau's subdivision: repeated interpolation splits the cubic into two that trace the
    // same curve, apart from fixed-point rounding. For x values 0, 0, 8, 8 at one half, the q are
    // 0, 4, 8, the r are 2 and 6, and m is 4, giving halves 0, 0, 2, 4 and 4, 6, 8, 8.
    const Utility::CFixedPoint2 p0 = r[index].point, p1 = r[index].wing, p2 = r[index].handle, p3 = r[next].point;
    const Utility::CFixedPoint2 q0 = EditLerp(p0, p1, t), q1 = EditLerp(p1, p2, t), q2 = EditLerp(p2, p3, t);
    const Utility::CFixedPoint2 r0 = EditLerp(q0, q1, t), r1 = EditLerp(q1, q2, t);
    const Utility::CFixedPoint2 m = EditLerp(r0, r1, t);
    control_point added = r[index];
    // The new anchor keeps the segment kind of the record it was copied from but starts
    // unselected, with no wings shown and not as a corner.
    added.flags = (r[index].flags & ~(kPointSelected | kPointAffected | kPointWingsShown | kPointCorner));
    added.point = m;
    added.wing = r1;
    added.handle = q2;
    r[index].wing = q0;
    r[index].handle = r0;
    // The ranges overlap, hence memmove. With n 4 and index 1, records 2 and 3 move to 3 and 4,
    // the new one takes 2, and the closing copy is written at 5.
    std::memmove(&r[index + 2], &r[index + 1], size_t(n - index - 1) * sizeof(control_point));
    r[index + 1] = added;
    s->point_count = int16_t(n + 1);
    r[n + 1] = r[0];
    unlock_shape(s, locked);
    return true;
}

int control_point_add(EditArea* area, const Utility::CFixedPoint2& point) {
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
    if (c == nullptr) return 0;
    point_selection_state& st = point_selection();
    st.scp_point = point;
    // A click on an existing control point adds nothing. The search works from the point just
    // stored in the shared selection state.
    if (search_control_points(area, c)) return 0;
    path_pick pick;
    // The path must lie within two screen pixels of the click, so the reach in picture units
    // depends on the zoom. A hit exactly on a segment's end is refused, as it would put a second
    // anchor on top of the first.
    if (!rt_pick_path(c, point, 2 * area->one_pixel(), &pick) || pick.index < 0 || pick.t <= 0 || pick.t >= kEditOne)
        return 0;
    if (!init_operations_undo(kControlPointAddToken, c)) return 0;
    add_shape_data_swap(pick.subpath);
    clear_all_selected_bits(c);
    if (add_point(pick.subpath, pick.index, pick.t)) {
        int n = 0;
        control_point* r = shape_points(pick.subpath, n);
        r[pick.index + 1].flags |= kPointSelected | kPointWingsShown;
        r[pick.index].flags |= kPointWingsShown;
        // The first record's flags may have just changed, so its closing copy is renewed.
        r[n] = r[0];
    }
    shape_bounds(pick.layer);
    Picture::done_with_undo();
    rec_control_point_add(point);
    inval_shape_with_wings(pick.layer);
    c->changes = true;
    return 0;
}

int control_point_sub(EditArea* area, const Utility::CFixedPoint2& point) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || area == nullptr) return 0;
    point_selection_state& st = point_selection();
    st.scp_point = point;
    // The search leaves its hit in the shared state. Both values are copied out below before the
    // delete runs.
    if (!search_control_points(area, c) || st.scp_a == nullptr) return 0;
    Picture::shape* hit = st.scp_a;
    const int index = st.scp_index;
    // Only the clicked anchor is selected while the non-cutting delete runs;
    // the delete makes its own step, recorded as this removal.
    int n = 0;
    control_point* r = shape_points(hit, n);
    if (r == nullptr || index >= n) return 0;
    if (!init_operations_undo(kControlPointSubToken, c)) return 0;
    add_shape_data_swap(hit);
    clear_all_selected_bits(c);
    r[index].flags |= kPointSelected;
    (void)EditKillSelected(false, allocate_shape, false);
    Picture::done_with_undo();
    rec_control_point_sub(point);
    redo_floating_picture_after_delete();
    Registered<Picture::IMasks>::get().mask_list_reset();
    Registered<Picture::ILayersModel>::get().flo_reset(true);
    return 0;
}

void reverse_edges(Picture::shape* s) {
    int n = 0;
    control_point* r = shape_points(s, n);
    // With fewer than two anchors there is nothing to turn round, and the code below reads record
    // n - 2.
    if (r == nullptr || n < 2) return;
    const bool locked = lock_shape(s);
    std::reverse(r, r + n);
    // Each segment was stored with its old start, which is now its end, so it moves one record
    // down with its two wings swapped. For A B C turned to C B A, the segment B to C moves from
    // B's record to C's. Going upwards reads each record before it is overwritten.
    for (int i = 1; i < n; ++i) {
        const Utility::CFixedPoint2 out = r[i].handle, in = r[i].wing;
        r[i - 1].wing = out;
        r[i - 1].handle = in;
    }
    for (int i = 0; i + 1 < n; ++i) r[i].flags = (r[i].flags & ~kPointSegmentMask) | kPointSegmentCubic;
    // The result ends at its last anchor like an open path; a closing segment is not carried over.
    r[n - 1].flags &= ~kPointSegmentMask;
    // The last anchor has no segment to take an outgoing wing from, so its incoming one is
    // mirrored through the point: point 10 and incoming wing 7 give 13.
    r[n - 1].wing = Utility::CFixedPoint2(2 * r[n - 1].point.x - r[n - 2].handle.x, 2 * r[n - 1].point.y - r[n - 2].handle.y);
    r[n] = r[0];
    unlock_shape(s, locked);
}

// ---------------------------------------------------------------- script lines

namespace {

namespace Script = Zantiq::Orvella::Script;

// One 16.16 point or delta.
struct PointPairLine {
    int32_t x = 0, y = 0;
};

// A line of one pair: writing and playback take only a token of its length.
Script::TokenDescriptor<PointPairLine> EditPairLine(short token, const char* keyword, const char* kx, const char* ky,
                                                    const short labels[2]) {
    return {token,
            keyword,
            {FixedCoordinateField(kx, &PointPairLine::x, labels[0]),
             FixedCoordinateField(ky, &PointPairLine::y, labels[1])},
            false,
            nullptr,
            Script::LengthCheck::kExact};
}

const Script::TokenDescriptor<PointPairLine> kControlPointMoveLine =
    EditPairLine(kControlPointMoveToken, "control_point_move", "delta_x", "delta_y", kEditDeltaLabels);
const Script::TokenDescriptor<PointPairLine> kControlPointAddLine =
    EditPairLine(kControlPointAddToken, "control_point_add", "x", "y", kEditPointLabels);
const Script::TokenDescriptor<PointPairLine> kControlPointSubLine =
    EditPairLine(kControlPointSubToken, "control_point_sub", "x", "y", kEditPointLabels);

struct SeverLine {
    int16_t sever = 0;
};

// The line holds the switch to 0..1; a stored one other than 0 writes as 1.
const Script::TokenDescriptor<SeverLine> kDeleteControlPointsLine = [] {
    Script::TokenField<SeverLine> sever{"sever", &SeverLine::sever, {0, 1}, Script::kAnyValue, "%d",
                                        Script::ShortValue(106, 1, 0)};
    sever.written_as_truth = true;
    return Script::TokenDescriptor<SeverLine>{kDeleteControlPointsToken, "delete_control_points", {sever}, false,
                                              nullptr, Script::LengthCheck::kExact};
}();

// Writing and playback need the token's header.
bool EditHeaderMissing(short request, const token_header* header) {
    // Other requests may come without a header and go on to the common handler.
    return (request == kRequestWrite || request == kRequestReplay) && header == nullptr;
}

// The pair line's requests, its playback moving or clicking at the point in
// the document's view.
bool EditPairRequest(const Script::TokenDescriptor<PointPairLine>& line, void (*play)(EditArea*, const PointPairLine&),
                     short request, session_channel* channel, token_header* header, char** text) {
    if (EditHeaderMissing(request, header)) return false;
    return Script::HandleTokenWith(
        line,
        [&line, play](const PointPairLine& r, const playback_state*) {
            const playback_view view;
            if (view.area() == nullptr) return fail_without_document(line.keyword);
            play(view.area(), r);
            return true;
        },
        request, channel, header, text);
}

} // namespace

bool point_token_line(short request, session_channel* channel, token_header* header, char** text, short token,
                      const char* name, int32_t v[2]) {
    if (EditHeaderMissing(request, header)) return false;
    return Script::HandleTokenWith(
        EditPairLine(token, name, "x", "y", kEditPointLabels),
        [v](const PointPairLine& r, const playback_state*) {
            // The caller's pair is filled only by playback; the callback does no editing itself
            // and leaves the use of the point to the caller.
            v[0] = r.x;
            v[1] = r.y;
            return true;
        },
        request, channel, header, text);
}

playback_view::playback_view() {
    if (EditArea::GetCurrent() != nullptr) return;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // A document shown in a window has its own view; only one without stands in.
    if (c == nullptr || c->GetEditArea() != nullptr) return;
    // The view values are saved before the area is made on this canvas, so that the destructor can
    // restore them whatever the area does to them.
    canvas_ = c;
    window_rect_ = c->window_rect;
    std::copy(c->window_centre, c->window_centre + 2, window_centre_);
    std::copy(c->picture_centre, c->picture_centre + 2, picture_centre_);
    zoom_ = c->zoom;
    std::copy(c->rotation_matrix, c->rotation_matrix + 4, rotation_);
    // Covers the whole canvas and is owned by this object. It is made current because the edits
    // look up their view through the current area.
    made_ = new EditArea(Zantiq::Orvella::Platform::Rect{0, 0, c->width, c->height}, *c, nullptr);
    EditArea::SetCurrent(made_);
}

playback_view::~playback_view() {
    if (made_ == nullptr) return;
    if (EditArea::GetCurrent() == made_) EditArea::SetCurrent(nullptr);
    delete made_;
    // Restored after the area is gone, so nothing its destruction writes to these fields can
    // remain. The transforms are updated last, once the fields are back.
    canvas_->window_rect = window_rect_;
    std::copy(window_centre_, window_centre_ + 2, canvas_->window_centre);
    std::copy(picture_centre_, picture_centre_ + 2, canvas_->picture_centre);
    canvas_->zoom = zoom_;
    std::copy(rotation_, rotation_ + 4, canvas_->rotation_matrix);
    canvas_->update_transforms();
}

// Null when there is no current area or it has no canvas; the pair lines then end the script as
// failed.
EditArea* playback_view::area() const {
    EditArea* a = EditArea::GetCurrent();
    return a != nullptr && a->GetCanvas() != nullptr ? a : nullptr;
}

bool fail_without_document(const char* line) {
    char message[160];
    // A long line name is cut off at the buffer's size, with the terminator kept.
    std::snprintf(message, sizeof message, "%s needs a document to work on; the script stops.", line);
    error(message);
    // The player ends the script as failed, not as played.
    aborted = true;
    return false;
}

bool proc_control_point_move(short request, session_channel* channel, token_header* header, char** text, bool) {
    // The outcome of the move is dropped: with no point selected the line does nothing and the
    // script goes on.
    return EditPairRequest(
        kControlPointMoveLine,
        [](EditArea* area, const PointPairLine& r) { (void)nudge_control_points(area, Utility::CFixedVector2(r.x, r.y)); },
        request, channel, header, text);
}

// Replays the click, not its result: the path is searched again at the recorded point in the
// current view.
bool proc_control_point_add(short request, session_channel* channel, token_header* header, char** text, bool) {
    return EditPairRequest(
        kControlPointAddLine,
        [](EditArea* area, const PointPairLine& r) { (void)control_point_add(area, Utility::CFixedPoint2(r.x, r.y)); }, request,
        channel, header, text);
}

// As with adding, the anchor is looked up again at the recorded point; a miss removes nothing and
// does not stop the script.
bool proc_control_point_sub(short request, session_channel* channel, token_header* header, char** text, bool) {
    return EditPairRequest(
        kControlPointSubLine,
        [](EditArea* area, const PointPairLine& r) { (void)control_point_sub(area, Utility::CFixedPoint2(r.x, r.y)); }, request,
        channel, header, text);
}

bool proc_delete_control_points(short request, session_channel* channel, token_header* header, char** text, bool) {
    if (EditHeaderMissing(request, header)) return false;
    return Script::HandleToken(
        kDeleteControlPointsLine,
        [](const SeverLine& r) {
            // Not read, but it must stay alive during the delete. Unlike the pair lines this one
            // does not test for an area; without a canvas the delete simply does nothing.
            const playback_view view;
            (void)kill_control_points(r.sever != 0);
            return true;
        },
        request, channel, header, text);
}

// The names are those of the handler functions, not the keywords written in script lines such as
// control_point_move.
void install_point_edits() {
    attach_script_handler("proc_control_point_move", proc_control_point_move);
    attach_script_handler("proc_delete_control_points", proc_delete_control_points);
    attach_script_handler("proc_control_point_add", proc_control_point_add);
    attach_script_handler("proc_control_point_sub", proc_control_point_sub);
}

} // namespace Zantiq::Orvella::Shapes
