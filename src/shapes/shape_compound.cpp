// Compound paths and joined end points.
#include "shapes/shape_compound.h"

#include <cstring>
#include <new>
#include <vector>

#include "commands/command_table.h"
#include "commands/menu_refresh.h"
#include "layerops/attribute_operations.h"
#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "shapes/point_editing.h"
#include "shapes/point_selection.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_tokens.h"
#include "shapes/shape_walk.h"

namespace Zantiq::Orvella::Shapes {

namespace Script = Zantiq::Orvella::Script;

namespace {

std::vector<Picture::cruiser*> SelectedCompoundLayers(Picture::canvas* c) {
    std::vector<Picture::cruiser*> found;
    if (c != nullptr) Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) { found.push_back(item); });
    return found;
}

bool IsClosedPathShape(const Picture::cruiser* item) {
    return item != nullptr && item->kind == Picture::kCruiserShape &&
           (static_cast<const Picture::shape*>(item)->flags & kShapePathOpen) == 0;
}

int64_t BoundsWidth(const Picture::shape* s) {
    const fixed_bounds b = stored_bounds(*s);
    // Widened before subtracting, so edges far apart on either side of zero cannot overflow 32
    // bits.
    return int64_t(b.max_x) - b.min_x;
}
int64_t BoundsHeight(const Picture::shape* s) {
    const fixed_bounds b = stored_bounds(*s);
    return int64_t(b.max_y) - b.min_y;
}

void FinishPathEdit(Picture::canvas* c) {
    c->changes = true;
    Registered<Picture::IMasks>::get().mask_list_reset();
    Registered<Picture::ILayersModel>::get().flo_reset(true);
    menu_update();
}

// The two selected anchors the scan found, each an end of an open path.
struct JoinEnds {
    Picture::shape* a = nullptr;
    Picture::shape* b = nullptr;
    int16_t ia = 0, ib = 0;
};

// The scan leaves the selected anchors in the shared point selection, and they are copied to ends
// once both have passed. An anchor in the middle of a path refuses the join.
bool FindJoinEnds(Picture::canvas* c, JoinEnds& ends) {
    if (c == nullptr) return false;
    point_selection_state& st = point_selection();
    // Cleared first so that a count left by an earlier scan cannot be taken for this one's.
    st.cps_count = 0;
    if (!control_point_scan(c) || st.cps_count != 2) return false;
    for (int k = 0; k < 2; ++k) {
        Picture::shape* s = st.cps_shape[k];
        if (s == nullptr || (s->flags & kShapePathOpen) == 0) return false;
        const int16_t i = st.cps_index[k];
        if (i != 0 && i != s->point_count - 1) return false;
    }
    ends = {st.cps_shape[0], st.cps_shape[1], st.cps_index[0], st.cps_index[1]};
    // Two anchors of one shape must be its two ends.
    return ends.a != ends.b || ends.ia != ends.ib;
}

// The pointer leads into a relocatable block, so it must be fetched again after anything that may
// resize the handle, as AppendPath does.
control_point* PathPoints(Picture::shape* s) { return reinterpret_cast<control_point*>(*s->points); }

// Closes an open path in place. The array holds one record more than point_count, for a copy of
// the first, so neither branch needs more room.
void CloseOnItself(Picture::shape* s) {
    control_point* p = PathPoints(s);
    const int n = s->point_count;
    s->flags &= ~kShapePathOpen;
    // Ends at the same place merge into one anchor: with five points where the fifth lies on the
    // first, the count drops to 4 and the fifth record becomes the closing copy.
    if (n > 1 && p[n - 1].point == p[0].point) {
        p[n - 1] = p[0];
        s->point_count = int16_t(n - 1);
    } else {
        control_point& last = p[n - 1];
        // A record's wing and handle shape the segment leaving it. Putting them on that segment's
        // two end points makes the closing cubic a straight line.
        last.wing = last.point;
        last.handle = p[0].point;
        last.flags = (last.flags & ~kPointSegmentMask) | kPointSegmentCubic;
    }
    p[s->point_count] = p[0];
}

// A's records then B's, joined at A's last and B's first anchor; false when
// there is no room (A is unchanged then).
bool AppendPath(Picture::shape* a, Picture::shape* b) {
    const int na = a->point_count, nb = b->point_count;
    const bool shared = PathPoints(a)[na - 1].point == PathPoints(b)[0].point;
    // Anchors that coincide count once: paths of 3 and 4 points give 6 when shared, otherwise 7
    // with a straight segment between them.
    const int n = shared ? na + nb - 1 : na + nb;
    // point_count is 16-bit and the array needs n + 1 records, so n stops one short of 32767.
    if (n > 32766) return false;
    // Resized before any record is written, so a failure leaves A's points and count as they were.
    SetHandleSize(a->points, Size((n + 1) * Picture::shape::kControlPointBytes));
    if (MemError() != noErr) return false;
    control_point* p = PathPoints(a);
    const control_point* q = PathPoints(b);
    int at = na;
    if (shared) {
        // B's first record replaces A's last, because it holds the segment that leaves the shared
        // anchor; the segment arriving there is kept in the record before it.
        at = na - 1;
    } else {
        p[na - 1].wing = p[na - 1].point;
        p[na - 1].handle = q[0].point;
        p[na - 1].flags = (p[na - 1].flags & ~kPointSegmentMask) | kPointSegmentCubic;
    }
    std::memcpy(static_cast<void*>(p + at), q, size_t(nb) * Picture::shape::kControlPointBytes);
    a->point_count = int16_t(n);
    p[n] = p[0];
    return true;
}

void DeleteJoinedLayer(Picture::canvas* c, Picture::shape* s) {
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // The container is looked up while the layer is still in place, because the undo record is
    // given it; a container that is not a picture gives null.
    auto* parent = dynamic_cast<Picture::picture*>(static_cast<Picture::cruiser*>(Layers::containing_group_of(s)));
    if (c->selected_cruiser == s) c->set_selected_cruiser(nullptr);
    model.removeFromLayerView(s);
    model.DisposeWrapperForCruiser(s);
    add_undo_delete(s, parent);
}

void MakeCompoundCommand(const CMDParams&) { (void)make_compound(Picture::canvas::GetCanvasMainBuffer()); }
void ReleaseCompoundCommand(const CMDParams&) { (void)release_compound(Picture::canvas::GetCanvasMainBuffer()); }
void JoinCommand(const CMDParams&) { (void)join_cpts(Picture::canvas::GetCanvasMainBuffer()); }

// Adapts an operation to script playback. Its result is dropped, so a line that finds no fitting
// selection still reports true.
template <bool (*Run)(Picture::canvas*)>
bool PlayBare() {
    (void)Run(Picture::canvas::GetCanvasMainBuffer());
    return true;
}

} // namespace

bool make_compound_legal(Picture::canvas* c) {
    const std::vector<Picture::cruiser*> selected = SelectedCompoundLayers(c);
    return selected.size() == 2 && IsClosedPathShape(selected[0]) && IsClosedPathShape(selected[1]);
}

bool make_compound(Picture::canvas* c) {
    if (!make_compound_legal(c)) return false;
    const std::vector<Picture::cruiser*> selected = SelectedCompoundLayers(c);
    // The later layer is the outer path unless it is smaller both ways.
    auto* first = static_cast<Picture::shape*>(selected[0]);
    auto* second = static_cast<Picture::shape*>(selected[1]);
    Picture::shape* outer = second;
    Picture::shape* member = first;
    // Both sizes must be strictly smaller to swap: a second shape of 100 by 50 against a first of
    // 200 by 40 stays outer, and so does one of equal size.
    if (BoundsWidth(second) < BoundsWidth(first) && BoundsHeight(second) < BoundsHeight(first)) std::swap(outer, member);
    // No shape or list has been changed yet, so when the undo step cannot be opened there is
    // nothing to put back.
    if (!init_operations_undo(kMakeCompoundToken, c) || newest_undo_entry(c) == nullptr) return false;
    inval_shape_with_wings(outer);
    inval_shape_with_wings(member);
    // Recorded before the member is unlinked, while its place in the layer list can still be read.
    add_undo_move(member);
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    if (c->selected_cruiser == member) c->set_selected_cruiser(nullptr);
    model.removeFromLayerView(member);
    model.DisposeWrapperForCruiser(member);
    Utility::remqueue(&member->link);
    member->selected = false;
    append_cruiser(&outer->children, member);
    shape_bounds(outer);
    orient_shape(outer, 1);
    Picture::done_with_undo();
    inval_shape_with_wings(outer);
    model.set_floating_picture(c, outer, true, true);
    rec_make_compound();
    FinishPathEdit(c);
    return true;
}

bool release_compound_legal(Picture::canvas* c) {
    const std::vector<Picture::cruiser*> selected = SelectedCompoundLayers(c);
    return selected.size() == 1 && selected[0]->kind == Picture::kCruiserShape &&
           !emptyqueue(&static_cast<Picture::shape*>(selected[0])->children);
}

bool release_compound(Picture::canvas* c) {
    if (!release_compound_legal(c)) return false;
    auto* s = static_cast<Picture::shape*>(SelectedCompoundLayers(c)[0]);
    if (!init_operations_undo(kReleaseCompoundToken, c) || newest_undo_entry(c) == nullptr) return false;
    inval_shape_with_wings(s);
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // Members come off the front and go in directly after s, so children 1, 2, 3 end up in the
    // list as s, 3, 2, 1.
    while (!emptyqueue(&s->children)) {
        auto* member = static_cast<Picture::shape*>(Picture::cruiser::FromLink(s->children.next));
        add_undo_move(member);
        Utility::remqueue(&member->link);
        Utility::insqueue(&s->link, &member->link);
        member->in_group = s->in_group;
        // make_compound disposes of a member's wrapper, so the member gets a layer of its own
        // again here, once it is back in the list.
        model.RunCreateRawLayer(c, member);
        shape_bounds(member);
        inval_shape_with_wings(member);
    }
    shape_bounds(s);
    Picture::done_with_undo();
    inval_shape_with_wings(s);
    rec_release_compound();
    FinishPathEdit(c);
    return true;
}

// Asking also runs the scan, so it overwrites the anchors held in the shared point selection.
bool join_legal(Picture::canvas* c) {
    JoinEnds ends;
    return FindJoinEnds(c, ends);
}

bool join_cpts(Picture::canvas* c) {
    JoinEnds e;
    if (!FindJoinEnds(c, e)) return false;
    if (!init_operations_undo(kJoinToken, c) || newest_undo_entry(c) == nullptr) return false;
    // Has to come before the reversal and the joining below, since both alter A's points.
    add_shape_data_swap(e.a);
    inval_shape_with_wings(e.a);
    if (e.a == e.b) {
        CloseOnItself(e.a);
    } else {
        // A must end and B start where they join.
        if (e.ia != e.a->point_count - 1) reverse_edges(e.a);
        // AppendPath joins at B's first anchor, so when the chosen end is B's last, B is turned
        // round for the copying.
        const bool reversedB = e.ib == e.b->point_count - 1;
        if (reversedB) reverse_edges(e.b);
        const bool joined = AppendPath(e.a, e.b);
        // Turned back whether or not the join worked, so that B goes into the undo record with its
        // points in their earlier order.
        if (reversedB) reverse_edges(e.b);
        if (!joined) {
            Picture::done_with_undo();
            return false;
        }
        inval_shape_with_wings(e.b);
        DeleteJoinedLayer(c, e.b);
    }
    shape_bounds(e.a);
    Picture::done_with_undo();
    inval_shape_with_wings(e.a);
    rec_join();
    FinishPathEdit(c);
    return true;
}

bool proc_make_compound(short request, session_channel* channel, token_header* header, char** text, bool) {
    // The line's description is static: it is built on the first call and reused by later
    // requests.
    static const auto line = Script::BareLine(kMakeCompoundToken, "make_compound_path", Script::LengthCheck::kReplayExact);
    return Script::HandleBareToken(line, PlayBare<make_compound>, request, channel, header, text);
}

bool proc_release_compound(short request, session_channel* channel, token_header* header, char** text, bool) {
    static const auto line =
        Script::BareLine(kReleaseCompoundToken, "release_compound_paths", Script::LengthCheck::kReplayExact);
    return Script::HandleBareToken(line, PlayBare<release_compound>, request, channel, header, text);
}

bool proc_join(short request, session_channel* channel, token_header* header, char** text, bool) {
    static const auto line = Script::BareLine(kJoinToken, "join", Script::LengthCheck::kReplayExact);
    return Script::HandleBareToken(line, PlayBare<join_cpts>, request, channel, header, text);
}

void install_shape_compound() {
    // The menu commands and the script lines lead to the same three operations, so both go through
    // the same legality tests and undo steps.
    attach_command("MenuShapes|Make_Compound", &MakeCompoundCommand, nullptr);
    attach_command("MenuShapes|Release_Compound", &ReleaseCompoundCommand, nullptr);
    attach_command("MenuShapes|Join_Endpoints", &JoinCommand, nullptr);
    attach_script_handler("proc_make_compound", proc_make_compound);
    attach_script_handler("proc_release_compound", proc_release_compound);
    attach_script_handler("proc_join", proc_join);
}

} // namespace Zantiq::Orvella::Shapes
