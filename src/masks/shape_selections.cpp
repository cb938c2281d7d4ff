// Convert To Selection: closed shapes made path selections that keep their
// Bezier paths, the shapes deleted with undo, the selection rendered again, and the bare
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
#include "masks/shape_to_layer.h"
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

namespace Layers = Zantiq::Orvella::Layers;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace Zantiq::Orvella::Masks {

namespace {

// Converts the selected shapes by first flattening the layer selection, groups included, into a
// plain list, then handing the closed ones in turn to shape_to_selection. The legality check and
// the conversion share that list and the same closed test, so they agree on what counts. The
// conversion depends on its order: open the undo entry, store the old selection in it, clear the
// selection, convert, drop the layer selection, render, close the entry. A played script line
// enters through the same function as the command.
constexpr short kConvertToken = kConvertSelScriptLine.token; // also the undo entry's name
constexpr short kNotAllConvertedAlert = 541;
constexpr short kNoRoomForUndoAlert = 11; // "not enough memory"
constexpr short kConvertedDrawMode = 2;
constexpr uint32_t kBareTokenLength = 8;
// An outline holds at most this many segments (its count is 16-bit).
constexpr size_t kMostOutlineSegments = 32767;

// The kind is tested before the cast because the path flags are read as a shape's. Null counts as
// not closed.
bool IsClosedShape(const Picture::cruiser* item) {
    return item != nullptr && item->kind == Picture::kCruiserShape &&
           (static_cast<const Picture::shape*>(item)->flags & Shapes::kShapePathOpen) == 0;
}

// ---- the selected shapes

void CollectShapes(Picture::cruiser* item, std::vector<Picture::shape*>& out) {
    if (item == nullptr) return;
    if (item->kind == Picture::kCruiserShape) {
        out.push_back(static_cast<Picture::shape*>(item));
    } else if (item->kind == Picture::kCruiserGroup) {
        Utility::queue* head = &static_cast<Picture::cruiser_group*>(item)->children;
        // The child list is circular and ends at its head; a null `next` means it was never
        // linked, and the loop would follow that null.
        if (head->next == nullptr) return;
        for (Utility::queue* link = head->next; link != head; link = link->next)
            CollectShapes(Picture::cruiser::FromLink(link), out);
    }
}

// Gathers pointers before anything is changed. The conversion unlinks shapes from the lists walked
// here, so it must work from this finished copy and not from the live tree.
std::vector<Picture::shape*> SelectedShapes(Picture::canvas* c) {
    std::vector<Picture::shape*> found;
    Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) { CollectShapes(item, found); });
    return found;
}

} // namespace

bool convert_shapes_to_selections_legal() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || c->selected_cruiser == nullptr) return false;
    // One closed shape is enough, even among open ones; the conversion then leaves the open ones
    // and shows its alert.
    for (Picture::shape* s : SelectedShapes(c))
        if (IsClosedShape(s)) return true;
    return false;
}

void convert_shapes_to_selections() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    if (Zantiq::Orvella::Document::EditArea::GetCurrent() != nullptr) {
        // The returned state must go back to temp_resume_broadcasting on each way out of this
        // block, early returns included, or broadcasting stays suspended.
        const bool recording = temp_suspend_broadcasting();
        // Without the entry the deleted shapes could not come back: nothing
        // is converted then.
        if (!init_operations_undo(kConvertToken, c) || newest_undo_entry(c) == nullptr) {
            temp_resume_broadcasting(recording);
            return;
        }
        // The selection is replaced: the entry keeps all of it (a pixel
        // selection too), or nothing is converted.
        if (!Selection::keep_selection_in_operation(c)) {
            // The entry was just opened and holds no usable step, so it is taken off the stack
            // before leaving.
            dispose_undo_stack_entry(newest_undo_entry(c));
            temp_resume_broadcasting(recording);
            stop_alert(kNoRoomForUndoAlert);
            return;
        }
        (void)Selection::clear_selection(c);
        bool incomplete = false;
        // The list is built once, before the first removal. Shapes are added, not replaced,
        // because the selection was already cleared: replacing would drop the path of the shape
        // before. With two closed shapes and one open, two paths are queued and the open one only
        // sets `incomplete`. The last arguments keep each shape for undo and suppress a record per
        // shape.
        for (Picture::shape* s : SelectedShapes(c))
            if (!IsClosedShape(s) || !shape_to_selection(c, s, kShapeAdds, true, false)) incomplete = true;
        Layers::deselect_all_floating_selections(c);
        Registered<Picture::ILayersModel>::get().set_floating_picture(c, nullptr, false, false);
        c->set_selected_cruiser(nullptr);
        Selection::set_marquee_state(c, true);
        // Runs once after the loop, when the queue holds the paths of all converted shapes.
        frisket_draw_select(kConvertedDrawMode);
        Registered<Picture::IMasks>::get().mask_list_reset();
        Registered<Picture::ILayersModel>::get().flo_reset(true);
        change_friskets(c);
        // The deletions above go into the open entry, so it may be closed only after the loop.
        Picture::done_with_undo();
        menu_update();
        temp_resume_broadcasting(recording);
        if (incomplete) stop_alert(kNotAllConvertedAlert);
    }
    // Comes after broadcasting has resumed, so the whole conversion is recorded as one token. The
    // early returns above skip it.
    rec_token(kConvertToken);
}

bool proc_convert_sel(short request, session_channel* channel, token_header* header, char** text, bool) {
    // The token carries nothing: any other length is not ours.
    return Zantiq::Orvella::Script::HandleBareToken(
        Zantiq::Orvella::Script::BareLine(kConvertToken, "convert_to_selection", Zantiq::Orvella::Script::LengthCheck::kReplayExact),
        [] {
            // The conversion reports no result, so playing the line succeeds even when nothing was
            // converted.
            convert_shapes_to_selections();
            return true;
        },
        request, channel, header, text);
}

void attach_shape_selection_script(bool attach) {
    attach_script_handler("proc_convert_sel", attach ? proc_convert_sel : nullptr);
}

} // namespace Zantiq::Orvella::Masks
