// Convert To Selection: closed shapes flattened into path selections, the
// shapes deleted with undo, the selection rendered again, and the bare
// script line that replays it.
#include "masks/shape_selections.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "commands/menu_refresh.h"
#include "document/edit_area.h"
#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "masks/drawing_mode.h"
#include "masks/frisket.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_queue_ops.h"
#include "masks/frisket_render.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/classic/memory.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"
#include "selection/selection_undo.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_walk.h"

namespace masks {

namespace {

constexpr short kConvertToken = 175; // also the undo entry's name
constexpr short kNotAllConvertedAlert = 541;
constexpr short kNoRoomForUndoAlert = 11; // "not enough memory"
constexpr short kConvertedDrawMode = 2;
constexpr uint32_t kBareTokenLength = 8;
// An outline holds at most this many segments (its count is 16-bit).
constexpr size_t kMostOutlineSegments = 32767;

bool IsClosedShape(const cruiser* item) {
    return item != nullptr && item->kind == kCruiserShape &&
           (static_cast<const shape*>(item)->flags & shapes::kShapePathOpen) == 0;
}

// ---- flattening

int16_t CollectPoint(void* context, const shapes::path_point& p, shapes::control_point*) {
    static_cast<std::vector<frisket_point>*>(context)->push_back(frisket_point{p.x, p.y});
    return 0;
}

// The flattened points of a shape's own contour, closed (the last point
// repeats the first).
bool FlattenContour(shape* s, std::vector<frisket_point>& points) {
    shapes::shape_procs procs;
    shapes::std_shape_procs(&procs, shapes::kWalkFlatten | shapes::kWalkPictureSpace | shapes::kWalkShallow);
    procs.fp = &CollectPoint;
    procs.np = &CollectPoint;
    procs.context = &points;
    try {
        shapes::process_shape(s, &procs);
        if (points.size() < 2) return false;
        if (points.back().x != points.front().x || points.back().y != points.front().y)
            points.push_back(points.front());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return points.size() - 1 <= kMostOutlineSegments;
}

// Twice the signed area of a closed polygon, y down.
double TwiceArea(const std::vector<frisket_point>& p) {
    double sum = 0;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        sum += double(p[i].x) * double(p[i + 1].y) - double(p[i + 1].x) * double(p[i].y);
    return sum;
}

void FreeOutlines(std::vector<frisket*>& made) {
    for (frisket* f : made) freefrisket(f);
    made.clear();
}

// One outline record of a contour, turned to the wanted direction (the sign
// of its area; 0 keeps it as it is).
frisket* OutlineRecord(std::vector<frisket_point>& points, double direction) {
    if (direction != 0 && TwiceArea(points) * direction < 0) std::reverse(points.begin(), points.end());
    Handle h = new_frisket_handle((long long)(points.size() * sizeof(frisket_point)), 0);
    if (h == nullptr) return nullptr;
    frisket* f = new (std::nothrow) frisket;
    if (f == nullptr) {
        DisposeHandle(h);
        return nullptr;
    }
    std::copy(points.begin(), points.end(), reinterpret_cast<frisket_point*>(*h));
    f->points = h;
    f->point_count = int16_t(points.size() - 1);
    f->flags = FRI_RENDERED;
    return f;
}

// The holes of `parent` at every depth, each record's direction opposite to
// its parent's, collected in `made`.
bool AddHoles(shape* parent, double parent_direction, std::vector<frisket*>& made) {
    queue* head = &parent->children;
    if (head->next == nullptr) return true;
    for (queue* link = head->next; link != head; link = link->next) {
        auto* sub = dynamic_cast<shape*>(cruiser::FromLink(link));
        if (sub == nullptr) continue;
        std::vector<frisket_point> points;
        if (!FlattenContour(sub, points)) return false;
        const double direction = parent_direction == 0 ? 0 : -parent_direction;
        frisket* hole = OutlineRecord(points, direction);
        if (hole == nullptr) return false;
        made.push_back(hole);
        if (!AddHoles(sub, direction, made)) return false;
    }
    return true;
}

// ---- the selected shapes

void CollectShapes(cruiser* item, std::vector<shape*>& out) {
    if (item == nullptr) return;
    if (item->kind == kCruiserShape) {
        out.push_back(static_cast<shape*>(item));
    } else if (item->kind == kCruiserGroup) {
        queue* head = &static_cast<cruiser_group*>(item)->children;
        if (head->next == nullptr) return;
        for (queue* link = head->next; link != head; link = link->next) CollectShapes(cruiser::FromLink(link), out);
    }
}

std::vector<shape*> SelectedShapes(canvas* c) {
    std::vector<shape*> found;
    layers::for_all_selected_floaters_on_canvas(c, [&](cruiser* item) { CollectShapes(item, found); });
    return found;
}

// Deletes a converted shape under the open entry and tells the layers panel.
void DeleteConvertedShape(canvas* c, shape* s) {
    ILayersModel& model = Neighbour<ILayersModel>::get();
    cruiser_group* container = layers::containing_group_of(s);
    cruiser* outer = model.outermost_enclosing_group(c, s);
    auto* group = outer != nullptr && outer->kind == kCruiserGroup ? static_cast<cruiser_group*>(outer) : nullptr;
    if (group != nullptr) add_undo_group_bounds(group);
    add_undo_delete(s, dynamic_cast<picture*>(static_cast<cruiser*>(container)));
    if (c->selected_cruiser == s) c->set_selected_cruiser(nullptr);
    if (group != nullptr) model.compute_group_rect(group);
    model.removeFromLayerView(s);
    model.DisposeWrapperForCruiser(s);
}

} // namespace

frisket* shape_to_frisket(shape* s) {
    if (!IsClosedShape(s)) return nullptr;
    std::vector<frisket_point> points;
    if (!FlattenContour(s, points)) return nullptr;
    const bool even_odd = (s->flags & shapes::kShapePathEvenOdd) != 0;
    // Under the non-zero rule a hole must turn against its parent.
    const double direction = even_odd ? 0 : (TwiceArea(points) < 0 ? -1.0 : 1.0);
    frisket* outline = OutlineRecord(points, direction);
    if (outline == nullptr) return nullptr;
    std::vector<frisket*> holes;
    if (!AddHoles(s, direction, holes)) {
        FreeOutlines(holes);
        freefrisket(outline);
        return nullptr;
    }
    for (frisket* hole : holes) append_frisket(&outline->subpaths, hole);
    outline->flags = uint16_t(FRI_RENDERED | FRI_SELECTED | (even_odd ? 0 : FRI_WINDING));
    for (frisket* hole : holes) hole->flags = uint16_t(FRI_RENDERED | (even_odd ? 0 : FRI_WINDING));
    outline->name = s->name;
    outline->shape_kind = kFriShapeBezier;
    frisket_bounds(outline);
    return outline;
}

bool convert_shapes_to_selections_legal() {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr || c->selected_cruiser == nullptr) return false;
    for (shape* s : SelectedShapes(c))
        if (IsClosedShape(s)) return true;
    return false;
}

void convert_shapes_to_selections() {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    if (Zantiq::Orvella::Document::EditArea::GetCurrent() != nullptr) {
        const bool recording = temp_suspend_broadcasting();
        // Without the entry the deleted shapes could not come back: nothing
        // is converted then.
        if (!init_operations_undo(kConvertToken, c) || newest_undo_entry(c) == nullptr) {
            temp_resume_broadcasting(recording);
            return;
        }
        // The selection is replaced: the entry keeps all of it (a pixel
        // selection too), or nothing is converted.
        if (!selection::keep_selection_in_operation(c)) {
            dispose_undo_stack_entry(newest_undo_entry(c));
            temp_resume_broadcasting(recording);
            stop_alert(kNoRoomForUndoAlert);
            return;
        }
        (void)selection::clear_selection(c);
        bool incomplete = false;
        for (shape* s : SelectedShapes(c)) {
            frisket* f = IsClosedShape(s) ? shape_to_frisket(s) : nullptr;
            if (f == nullptr) {
                incomplete = true;
                continue;
            }
            append_frisket(&c->frisket_queue, f);
            addfrisket(f);
            shapes::inval_shape_with_wings(s);
            DeleteConvertedShape(c, s);
        }
        layers::deselect_all_floating_selections(c);
        Neighbour<ILayersModel>::get().set_floating_picture(c, nullptr, false, false);
        c->set_selected_cruiser(nullptr);
        selection::set_marquee_state(c, true);
        frisket_draw_select(kConvertedDrawMode);
        Neighbour<IMasks>::get().mask_list_reset();
        Neighbour<ILayersModel>::get().flo_reset(true);
        change_friskets(c);
        done_with_undo();
        menu_update();
        temp_resume_broadcasting(recording);
        if (incomplete) stop_alert(kNotAllConvertedAlert);
    }
    rec_token(kConvertToken);
}

bool proc_convert_sel(short request, session_channel* channel, token_header* header, char** text, bool) {
    // The token carries nothing: any other length is not ours.
    return Zantiq::Orvella::Script::HandleBareToken(
        Zantiq::Orvella::Script::BareLine(kConvertToken, "convert_to_selection", Zantiq::Orvella::Script::LengthCheck::kReplayExact),
        [] {
            convert_shapes_to_selections();
            return true;
        },
        request, channel, header, text);
}

void attach_shape_selection_script(bool attach) {
    attach_script_handler("proc_convert_sel", attach ? proc_convert_sel : nullptr);
}

} // namespace masks
