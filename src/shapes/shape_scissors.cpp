// Cutting paths at a point.
#include "shapes/shape_scissors.h"

#include <cstring>
#include <vector>

#include "commands/menu_refresh.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"
#include "shapes/pen_digitise.h"
#include "shapes/point_editing.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_tokens.h"

namespace Zantiq::Orvella::Shapes {

namespace {

// Curve parameter at the far end of a segment, 1.0 in 16.16 fixed point; 0x8000 is the parameter
// halfway along.
constexpr int32_t kSegmentEnd = 0x10000;

bool IsOpen(const Picture::shape* s) { return (s->flags & kShapePathOpen) != 0; }

// The pointer goes through a handle, so fetch it again after any SetHandleSize, which may move the
// block. A path of n anchors stores n + 1 records, the last a copy of the first, so that segment i
// can always read record i + 1.
control_point* Records(Picture::shape* s) { return reinterpret_cast<control_point*>(*s->points); }

// Whether `sub` is `s` or one of its members at any depth.
bool Holds(Picture::shape* s, Picture::shape* sub) {
    if (s == sub) return true;
    // A null link means the child ring was never set up, so there is no head for the walk below to
    // come back to.
    if (s->children.next == nullptr) return false;
    for (Utility::queue* q = s->children.next; q != &s->children; q = q->next)
        if (auto* member = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(q)); member != nullptr && Holds(member, sub))
            return true;
    return false;
}

// The layer-tree shape (groups entered) that holds `sub`.
Picture::shape* TopShapeOf(Picture::cruiser_group* group, Picture::shape* sub) {
    // Groups are searched recursively, while a shape is tested together with its members. The
    // result is therefore the shape linked in the layer list, even when `sub` lies deeper inside
    // it.
    for (Utility::queue* q = group->children.next; q != &group->children; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (item->kind == Picture::kCruiserGroup) {
            if (Picture::shape* found = TopShapeOf(static_cast<Picture::cruiser_group*>(item), sub)) return found;
        } else if (item->kind == Picture::kCruiserShape && Holds(static_cast<Picture::shape*>(item), sub)) {
            return static_cast<Picture::shape*>(item);
        }
    }
    return nullptr;
}

// Opens the undo entry and saves the path data of `sub`, so it has to run before any anchor of
// `sub` changes. The entry stays open until done_with_undo.
void Begin(Picture::canvas* c, Picture::shape* top, Picture::shape* sub) {
    (void)init_operations_undo(kScissorsClickToken, c);
    add_shape_data_swap(sub);
    inval_shape_with_wings(top);
    clear_all_selected_bits(c);
}

// Rotates a closed path so that anchor `at` comes first and ends it with a
// copy of that anchor: an open path round the whole outline, unfilled.
bool OpenAt(Picture::shape* s, int at) {
    const int n = s->point_count;
    // The path grows to n + 1 anchors and n + 2 records; at n = 32765 the record count is 32767,
    // the largest 16-bit value.
    if (n < 1 || n > 32765) return false;
    std::vector<control_point> rotated;
    try {
        rotated.resize(size_t(n) + 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const control_point* r = Records(s);
    // With n = 4 and `at` = 2 the anchors become 2, 3, 0, 1, 2, followed by the closing copy of 2.
    for (int k = 0; k < n; ++k) rotated[size_t(k)] = r[(at + k) % n];
    rotated[size_t(n)] = rotated[0];
    // The end anchor of an open path starts no segment, so the segment flags copied from the first
    // anchor are dropped.
    rotated[size_t(n)].flags &= ~kPointSegmentMask;
    rotated[size_t(n) + 1] = rotated[0];
    SetHandleSize(s->points, Size((n + 2) * Picture::shape::kControlPointBytes));
    // The shape's records, count and flags are untouched up to here, so a failed resize leaves the
    // outline closed as it was.
    if (MemError() != noErr) return false;
    std::memcpy(static_cast<void*>(Records(s)), rotated.data(), rotated.size() * sizeof(control_point));
    s->point_count = int16_t(n + 1);
    s->flags = (s->flags | kShapePathOpen) & ~uint32_t(Picture::kCruiserHasFill);
    shape_bounds(s);
    return true;
}

// Takes a member out of its shape and puts it right after `top` in the layer
// list, as a layer of its own.
void MoveOut(Picture::canvas* c, Picture::shape* top, Picture::shape* member) {
    // The move is recorded while the member is still linked in its old place, before the queue
    // calls change its neighbours.
    add_undo_move(member);
    Utility::remqueue(&member->link);
    Utility::insqueue(&top->link, &member->link);
    member->in_group = top->in_group;
    member->selected = false;
    Registered<Picture::ILayersModel>::get().RunCreateRawLayer(c, member);
}

// An open path split at anchor `at`: the shape keeps anchors 0 to `at`, a
// new shape after it takes `at` to the end. False (nothing changed) when the
// new shape cannot be made.
bool SplitOpen(Picture::canvas* c, Picture::shape* s, int at) {
    const int n = s->point_count;
    // The copy is made before `s` is touched, which is what lets a failure return with nothing
    // changed.
    Picture::shape* tail = copyshape(s);
    if (tail == nullptr) return false;
    const int tail_count = n - at;
    // With n = 5 and `at` = 2 the tail takes anchors 2, 3, 4 and `s` keeps 0, 1, 2, so both pieces
    // own the cut anchor. The ranges can overlap, hence memmove. `at` must be an inner anchor, or
    // one piece would be left with a single point.
    std::memmove(static_cast<void*>(Records(tail)), Records(tail) + at, size_t(tail_count) * sizeof(control_point));
    Records(tail)[tail_count] = Records(tail)[0];
    tail->point_count = int16_t(tail_count);
    SetHandleSize(tail->points, Size((tail_count + 1) * Picture::shape::kControlPointBytes));
    tail->selected = false;
    control_point* r = Records(s);
    r[at].flags &= ~kPointSegmentMask;
    // The closing copy is written while the block still has its full size; only then is the handle
    // cut down to `at` + 2 records.
    r[at + 1] = r[0];
    s->point_count = int16_t(at + 1);
    SetHandleSize(s->points, Size((at + 2) * Picture::shape::kControlPointBytes));
    Utility::insqueue(&s->link, &tail->link);
    add_undo_insert(tail, nullptr, c);
    Registered<Picture::ILayersModel>::get().RunCreateRawLayer(c, tail);
    shape_bounds(s);
    shape_bounds(tail);
    inval_shape_with_wings(tail);
    return true;
}

} // namespace

// One state shared by press and release: scissors_down fills it in, scissors_up consumes it.
scissors_state& scissors() {
    static scissors_state state;
    return state;
}

// Finds or creates the anchor to cut at, without cutting yet. On true the undo entry is left open,
// so scissors_up must follow to close it. On false no entry opened here remains open.
bool scissors_down(EditArea* area, const Utility::CFixedPoint2& point) {
    scissors_state& st = scissors();
    st = scissors_state{};
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
    if (c == nullptr) return false;
    st.target = c;
    st.point = point;
    point_selection_state& ps = point_selection();
    // The search takes no point argument: the click is handed over in the shared point selection,
    // and the shape and anchor index found are read back from there.
    ps.scp_point = point;
    if (search_control_points(area, c) && ps.scp_a != nullptr) {
        Picture::shape* sub = ps.scp_a;
        Picture::shape* top = TopShapeOf(c, sub);
        const int index = ps.scp_index;
        if (top == nullptr || index < 0 || index >= sub->point_count) return false;
        // Cutting an open path at either end would separate nothing. The click ends here and does
        // not go on to try the segments.
        if (IsOpen(sub) && (index == 0 || index == sub->point_count - 1)) return false;
        st.layer = top;
        st.subpath = sub;
        st.index = int16_t(index);
        Begin(c, top, sub);
        return true;
    }
    path_pick pick;
    if (!rt_pick_path(c, point, 2 * area->one_pixel(), &pick) || pick.layer == nullptr || pick.subpath == nullptr ||
        pick.index < 0)
        return false;
    Picture::shape* sub = pick.subpath;
    const int n = sub->point_count, s = pick.index;
    const bool open = IsOpen(sub);
    int index = 0;
    // A pick at the end of a segment means the next anchor: on a closed path of 4 anchors, segment
    // 3 ends at anchor 0. On an open one, segment 2 ends at the last anchor and is refused.
    if (pick.t >= kSegmentEnd) {
        if (open && s >= n - 2) return false;
        index = !open && s == n - 1 ? 0 : s + 1;
    } else if (pick.t <= 0) {
        if (open && (s == 0 || s == n - 1)) return false;
        index = s;
    } else {
        // The undo entry must be opened first, so that the saved path data is that from before the
        // new anchor. Splitting segment 1 at 0x8000 makes the new anchor number 2.
        Begin(c, pick.layer, sub);
        if (!add_point(sub, s, pick.t)) {
            Picture::done_with_undo();
            return false;
        }
        index = s + 1;
    }
    // Picks on an existing anchor have not opened their undo entry yet; a pick inside a segment
    // did so above and must not open a second.
    if (pick.t <= 0 || pick.t >= kSegmentEnd) Begin(c, pick.layer, sub);
    st.layer = pick.layer;
    st.subpath = sub;
    st.index = int16_t(index);
    return true;
}

bool scissors_up() {
    scissors_state& st = scissors();
    if (st.target == nullptr || st.layer == nullptr || st.subpath == nullptr || st.index < 0) return false;
    Picture::canvas* c = st.target;
    Picture::shape* top = st.layer;
    Picture::shape* sub = st.subpath;
    const int at = st.index;
    const Utility::CFixedPoint2 click = st.point;
    // Cleared before the cut, with the values held in locals, so that a second release without a
    // new press finds nothing to do.
    st = scissors_state{};
    inval_shape_with_wings(top);
    rec_scissors_click(click);
    bool cut = false;
    if (IsOpen(top)) {
        cut = SplitOpen(c, top, at);
    } else if (sub == top) {
        // The members are collected first because MoveOut relinks each one into the layer list; a
        // walk along the live links would wander off there and miss its end at the head of
        // `children`.
        std::vector<Picture::shape*> members;
        for (Utility::queue* q = top->children.next; q != &top->children; q = q->next)
            if (auto* member = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(q))) members.push_back(member);
        for (Picture::shape* member : members) {
            // Each member goes directly after `top`, so members A, B, C end up in the order C, B,
            // A behind it.
            MoveOut(c, top, member);
            member->flags &= ~uint32_t(Picture::kCruiserHasFill);
            shape_bounds(member);
            inval_shape_with_wings(member);
        }
        cut = OpenAt(top, at);
    } else {
        // Only the contour that was clicked leaves the shape and is opened. The others stay in
        // `top`, whose bounds are measured again without it.
        MoveOut(c, top, sub);
        cut = OpenAt(sub, at);
        shape_bounds(top);
        inval_shape_with_wings(sub);
    }
    // Reached even when the cut failed, since the entry is open and an added anchor or members
    // moved out may already be in it.
    Picture::done_with_undo();
    inval_shape_with_wings(top);
    c->changes = true;
    Registered<Picture::IMasks>::get().mask_list_reset();
    Registered<Picture::ILayersModel>::get().flo_reset(true);
    menu_update();
    return cut;
}

bool scissors_click(EditArea* area, const Utility::CFixedPoint2& point) {
    return scissors_down(area, point) && scissors_up();
}

bool proc_scissors_click(short request, session_channel* channel, token_header* header, char** text, bool) {
    int32_t v[2] = {0, 0};
    if (!point_token_line(request, channel, header, text, kScissorsClickToken, "scissors_click", v)) return false;
    // Only a replay request performs the cut; for the others the token line handling above is all
    // there is to do.
    if (request != kRequestReplay) return true;
    const playback_view view;
    // The result of the click is dropped, so a replayed click that hits no path does not stop the
    // script; having no document does count as a failure.
    if (view.area() == nullptr) return fail_without_document("scissors_click");
    (void)scissors_click(view.area(), Utility::CFixedPoint2(v[0], v[1]));
    return true;
}

void install_shape_scissors() { attach_script_handler("proc_scissors_click", proc_scissors_click); }

} // namespace Zantiq::Orvella::Shapes
