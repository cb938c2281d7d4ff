// The flip commands of the Effects > Orientation and Canvas menus and the
// operations their script tokens replay.
#include "canvasedit/flip_operations.h"

#include "canvasedit/edit_shared.h"

#include <string>
#include <vector>

#include "brush/engine/chosen_brush.h"
#include "brushdef/brush_definition.h"
#include "canvasedit/flip_kernels.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "document/edit_area.h"
#include "layers/layer_convert.h"
#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/document_parts_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_masks.h"
#include "picture/undo_neighbour.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/session.h"
#include "selection/float_selection.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

// Mirrors either the current target or the whole document about a vertical or horizontal centre
// line, from menu commands or direct calls. FlipTarget picks a channel, a rectangle of canvas
// pixels or the selected layers; FlipDocument takes the canvas, then its layers, then its grids.
// Layers that cannot be mirrored as they are first become image layers, after one question to the
// user. An undo entry must be open before a kernel runs, because a cancelled kernel undoes that
// entry and reports it through the shared flag `aborted`. The constant labels the undo step of a
// committed reference layer.
constexpr short kCommitOperation = 284;

bool IsHorizontal(FlipAxis axis) { return axis == FlipAxis::horizontal; }

// The text of a flip string ("Flip" category of the string table).
std::wstring FlipText(const wchar_t* key) {
    bool found = false;
    return Platform::String::Table::instance()->getString(L"Flip", key, found);
}

// Returns a key of the "Flip" strings, not text to show. The reference test comes first because
// such a layer is told apart by a flag, so the switch on its kind would not name it.
const wchar_t* KindKey(const Picture::cruiser* item) {
    if (is_reference_layer(item)) return L"KindReference";
    switch (item->kind) {
    case Picture::kCruiserShape: return L"KindShape";
    case Picture::kCruiserPlugin: return L"KindDynamic";
    case Picture::kCruiserWaterColor: return L"KindWatercolour";
    case Picture::kCruiserLiquidInk: return L"KindLiquidInk";
    case Picture::kCruiserText: return L"KindText";
    default: return L"KindGroup";
    }
}

// A reference layer becomes a plain image layer of the same pixels, in the
// open undo step.
bool CommitReference(Picture::layer* l) {
    // The neighbour before the layer is remembered because Commit puts the replacement in the same
    // place: afterwards it is found as the entry following `before`. A layer without a predecessor
    // therefore cannot be committed here.
    Utility::queue* before = l->link.prev;
    if (before == nullptr || !l->Commit()) return false;
    auto* copy = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(before->next));
    if (copy == nullptr) return false;
    // The replacement may still carry the link to the shared source. Its use is given back before
    // the pointer is cleared, and the test above zero keeps the count from going negative.
    if (copy->is_reference && copy->reference_source && copy->reference_source->use_count > 0)
        --copy->reference_source->use_count;
    copy->is_reference = false;
    copy->reference_source = nullptr;
    return true;
}

void MarkChanged(Picture::canvas* c) {
    c->changes = true;
    Picture::IUndoServices& services = Registered<Picture::IUndoServices>::get();
    services.menu_update();
}

// The command's end after a completed current-target flip.
void FinishTarget(Picture::canvas* c, short code) {
    MarkChanged(c);
    rec_token(code);
    Registered<Picture::IUndoServices>::get().thumbnails_dirty(c);
}

// A cancel seen by a command: the kernel has undone the entry; the flag is
// cleared and nothing is recorded.
bool Cancelled() {
    // Reading the flag also clears it, so a second call after a cancel returns false. Callers must
    // return at once on true, without closing the undo entry, which the kernel has already undone.
    if (!aborted) return false;
    aborted = false;
    return true;
}

bool FlipTarget(FlipAxis axis, int wetMethod) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    const short code = IsHorizontal(axis) ? kFlipHorizontalToken : kFlipVerticalToken;
    Rect whole{0, 0, c->height, c->width};
    mask_entry* entry = c->current_mask;
    // Only entry types from mask_channel to mask_layer_mask count as a channel target. With any
    // other entry, or none, the flip goes to the layers or the canvas pixels.
    const bool channel_mode = entry != nullptr && entry->type >= mask_channel && entry->type <= mask_layer_mask;
    if (!channel_mode) {
        // The range begins at kCruiserPlugin, not at kCruiserShape as in can_flip_document: here
        // shapes stay shapes and are mirrored by their points further down. Declining the question
        // ends the command before any undo entry for the flip is opened.
        Picture::cruiser* current = c->selected_cruiser;
        if (current != nullptr && ((current->kind >= Picture::kCruiserPlugin && current->kind <= Picture::kCruiserText) ||
                                   is_reference_layer(current)))
            if (!commit_to_floater_dialog(current)) return false;
    }
    // The target and the selection: its rectangle goes into the canvas's
    // effect rectangle (the whole canvas without one).
    bool rectangle = false;
    const bool selected = Selection::is_selection(c, &rectangle);
    (void)Registered<Picture::ISelections>::get().is_selection_effect(c);
    // The area is clipped to the canvas, so a selection reaching from -10 to 50 across gives 0 to
    // 50. One wholly outside gives an empty rectangle.
    Rect area = selected ? c->effect_rect : whole;
    if (!SectRect(&area, &whole, &area)) area = Rect{0, 0, 0, 0};
    // The selected layer is read again rather than taken from `current`, since a commit above may
    // have put another layer in its place.
    bool on_layer = c->selected_cruiser != nullptr;
    // True for a selection made by paths that is not a plain rectangle and has no mask. Only this
    // kind is lifted into a layer; a rectangular or masked selection is mirrored in the canvas
    // pixels within its bounds.
    const bool paths = selected && !rectangle && !c->has_mask_selection;

    if (channel_mode) {
        aborted = false;
        // A layer's own channel is saved through the layer that owns it; other channels are saved
        // over the whole canvas, even when only `area` is mirrored.
        const bool saved = entry->type == mask_layer_channel && entry->owner != nullptr
                               ? save_floating_for_undo_inner(c, entry->owner, nullptr, true, code)
                               : save_for_undo_inner(c, &whole, true, code);
        if (!saved) return false;
        (void)flip_mask_rect(c, area, axis);
        if (Cancelled()) return false;
        Picture::done_with_undo();
        Picture::inval_picture_rect(c, &whole);
        FinishTarget(c, code);
        return true;
    }
    if (!on_layer && (!selected || !paths)) {
        aborted = false;
        // A copy is handed to the save, so `area` stays the rectangle to mirror and redraw
        // whatever the call does with its argument.
        Rect saved_area = area;
        if (!save_for_undo(c, &saved_area, code)) return false;
        // The path selections and channels the flip mirrors come back with
        // the pixels.
        if (c->frisket_queue.next != nullptr && !emptyqueue(&c->frisket_queue)) save_frisket_undo(c);
        if (c->user_masks.next != nullptr && !emptyqueue(&c->user_masks)) (void)Picture::save_user_masks_for_undo(c);
        (void)flip_picture_rect(c, area, axis);
        if (Cancelled()) return false;
        Picture::done_with_undo();
        Picture::inval_picture_rect(c, &area);
        FinishTarget(c, code);
        return true;
    }
    if (!on_layer) {
        // The selected area is lifted into a layer (an undo step of its
        // own), which is then the target.
        const bool previous = temp_suspend_broadcasting();
        // The earlier state is kept and restored before the result is tested, so a failed lift
        // does not leave broadcasting suspended.
        Picture::layer* lifted = Selection::float_selection(c, false, true);
        temp_resume_broadcasting(previous);
        if (lifted == nullptr) return false;
        on_layer = true;
    }
    if (!init_operations_undo(code, c)) return false;
    // The flag is cleared just before the kernels run. A value left from earlier work would
    // otherwise be read as a cancel of this flip.
    aborted = false;
    // Shapes (and groups of shapes only) move together about the union of
    // the selected layers, once; every other selected layer is mirrored
    // about its own bounds.
    const auto shapes_only = [](const Picture::cruiser* item) {
        return item->kind == Picture::kCruiserShape || is_group_of_all_shapes(item);
    };
    Picture::cruiser* current = c->selected_cruiser;
    // When the current layer is a shape, one call handles the whole selection, and the selected
    // image layers are mirrored about the same union as the shapes. Only the other branch mirrors
    // image layers about their own bounds.
    if (current != nullptr && shapes_only(current)) {
        (void)flip_floating_selection(current, axis, wetMethod);
    } else {
        // The selected layers are gathered before any is mirrored, because an image layer is
        // replaced by a duplicate; walking the live list while it changes could meet a layer twice
        // or lose its place.
        std::vector<Picture::cruiser*> chosen;
        Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) { chosen.push_back(item); });
        Picture::cruiser* first_shape = nullptr;
        for (Picture::cruiser* item : chosen) {
            if (shapes_only(item)) {
                // One shape is enough to stand for them all: the kernel mirrors every selected
                // shape in a single call. A call for each of two shapes would mirror both twice
                // and put them back where they began.
                if (first_shape == nullptr) first_shape = item;
                continue;
            }
            if (flip_floating_selection(item, axis, wetMethod) == FlipResult::cancelled) break;
        }
        // The image layers are mirrored already: the shapes alone move about the union.
        if (!aborted && first_shape != nullptr) (void)flip_floating_selection(first_shape, axis, wetMethod, false);
    }
    if (Cancelled()) return false;
    Registered<Picture::ILayersModel>::get().layers_changed(c);
    FinishTarget(c, code);
    return true;
}

bool FlipDocument(FlipAxis axis, bool rotation, int wetMethod) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    const bool horizontal = IsHorizontal(axis);
    // The last layer found that needs a commit is the one named.
    Picture::cruiser* to_commit = nullptr;
    // Despite its name, can_flip_document is true for a layer that has to be committed first. Each
    // match overwrites the last, which leaves the final one found.
    Layers::for_all_floaters_in_group(c, [&](Picture::cruiser* item) {
        if (can_flip_document(item)) to_commit = item;
    });
    if (to_commit != nullptr) {
        if (!commit_to_floater_dialog(to_commit)) return false;
        // The list is built only after the first commit, which has changed the layers. The single
        // yes covers the rest, so they are committed without another question.
        std::vector<Picture::cruiser*> all;
        Layers::for_all_floaters_in_group(c, [&](Picture::cruiser* item) { all.push_back(item); });
        for (Picture::cruiser* item : all)
            if (item != to_commit && can_flip_document(item)) (void)commit_for_flip(item);
    }
    aborted = false;
    // The two halves of a 180-degree turn share one undo entry. The horizontal half opens it and
    // the vertical half, called with `rotation` set, skips this block and works in the entry still
    // open.
    if (horizontal || !rotation) {
        const short code = rotation ? kRotateCanvasToken : horizontal ? kFlipHorizontalToken : kFlipVerticalToken;
        if (!init_other_undo(c, Picture::undo_op::flip, code, false)) return false;
        // Undo gives the current layer back (a replaced layer included).
        if (Picture::undo_stack_entry* e = newest_undo_entry(c)) e->predecessor = c->selected_cruiser;
        if (!save_flip_undo(c)) {
            // The entry is closed and then undone, so a failed save stops the flip before any
            // pixel has been mirrored.
            Picture::done_with_undo();
            Picture::undo(true, true);
            return false;
        }
    }
    Rect whole{0, 0, c->height, c->width};
    (void)flip_picture_rect(c, whole, axis);
    if (Cancelled()) return false;
    // The layers are listed before the loop because mirroring can replace one, and the loop must
    // visit only those present at the start.
    std::vector<Picture::cruiser*> all;
    Layers::for_all_floaters_in_group(c, [&](Picture::cruiser* item) { all.push_back(item); });
    for (Picture::cruiser* item : all) {
        (void)flip_floating_selection_canvas(item, axis, wetMethod);
        if (Cancelled()) return false;
    }
    // The grids are mirrored only after the last point at which the user can cancel, so a
    // cancelled flip returns with both untouched.
    c->FlipGoldenGrid(horizontal);
    c->FlipLayoutGrid(horizontal);
    // The horizontal half of a turn leaves the entry open for the vertical half, which closes it.
    // One undo then takes back both.
    if (!rotation || !horizontal) Picture::done_with_undo();
    if (c->thumbnails) Registered<Picture::IDocumentParts>::get().empty_thumbnails(c->thumbnails);
    c->changes = true;
    Picture::IUndoServices& services = Registered<Picture::IUndoServices>::get();
    services.thumbnails_dirty(c);
    Picture::inval_picture_rect(c, nullptr);
    Registered<Picture::ILayersModel>::get().layers_changed(c);
    services.menu_update();
    // A half of a turn records nothing; rotate_canvas_180 records one token for the whole turn
    // once both halves have succeeded.
    if (!rotation) rec_token(horizontal ? kFlipCanvasHorizontalToken : kFlipCanvasVerticalToken);
    mask_list_reset();
    if (Document::EditArea* area = Document::EditArea::GetCurrent(); area && area->GetCanvas())
        area->GetCanvas()->clone_update_pending = true;
    return true;
}

// ---- menu commands

// The brush the command table hands the command.
const BrushDef::BrushDefinition* HandedBrush(const CMDParams& params) {
    return params.brush != nullptr ? &params.brush->definition() : nullptr;
}

void CMDFlipHorizontal(const CMDParams& params) {
    (void)do_flip_horizontal(HandedBrush(params));
    set_last_effect("MenuOrientation|Flip_Horizontal");
}
void CMDFlipVertical(const CMDParams& params) {
    (void)do_flip_vertical(HandedBrush(params));
    set_last_effect("MenuOrientation|Flip_Vertical");
}
void CMDFlipCanvasHoriz(const CMDParams& params) {
    if (Picture::canvas::GetCanvasMainBuffer()) (void)do_flip_canvas_horizontal(false, HandedBrush(params));
}
void CMDFlipCanvasVert(const CMDParams& params) {
    if (Picture::canvas::GetCanvasMainBuffer()) (void)do_flip_canvas_vertical(false, HandedBrush(params));
}
void CMDRotateCanvas180(const CMDParams& params) { (void)rotate_canvas_180(HandedBrush(params)); }

} // namespace

// Without a brush, the pen type of a default-constructed definition is used, so the kernels get a
// method even when a caller passes null.
int flip_wet_method(const BrushDef::BrushDefinition* brush) {
    return brush != nullptr ? brush->pen_type : BrushDef::BrushDefinition().pen_type;
}

bool do_flip_horizontal(const BrushDef::BrushDefinition* brush) {
    return FlipTarget(FlipAxis::horizontal, flip_wet_method(brush));
}
bool do_flip_vertical(const BrushDef::BrushDefinition* brush) {
    return FlipTarget(FlipAxis::vertical, flip_wet_method(brush));
}
bool do_flip_canvas_horizontal(bool rotation, const BrushDef::BrushDefinition* brush) {
    return FlipDocument(FlipAxis::horizontal, rotation, flip_wet_method(brush));
}
bool do_flip_canvas_vertical(bool rotation, const BrushDef::BrushDefinition* brush) {
    return FlipDocument(FlipAxis::vertical, rotation, flip_wet_method(brush));
}

// Two mirrorings make the half turn. On a canvas 100 wide and 50 high, the pixel at (0, 0) goes to
// (99, 0) and then to (99, 49). The horizontal half must come first, since it alone opens the undo
// entry.
bool rotate_canvas_180(const BrushDef::BrushDefinition* brush) {
    if (Picture::canvas::GetCanvasMainBuffer() == nullptr) return false;
    // A half that stops (declined, cancelled) leaves nothing of the turn.
    if (!do_flip_canvas_horizontal(true, brush)) return false;
    if (!do_flip_canvas_vertical(true, brush)) return false;
    rec_rotate_180();
    return true;
}

// True means the layer must become an image layer before a whole-document flip: a kind from
// kCruiserShape to kCruiserText, or a reference layer. Plain image layers and null give false.
bool can_flip_document(const Picture::cruiser* item) {
    if (item == nullptr) return false;
    return (item->kind >= Picture::kCruiserShape && item->kind <= Picture::kCruiserText) || is_reference_layer(item);
}

// Turns one layer into an image layer without asking. A layer that needs no commit counts as
// success, so callers can pass any kind.
bool commit_for_flip(Picture::cruiser* item) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || item == nullptr) return false;
    if (is_reference_layer(item)) {
        if (!init_operations_undo(kCommitOperation, c)) return false;
        const bool done = CommitReference(static_cast<Picture::layer*>(item));
        Picture::done_with_undo();
        return done;
    }
    if (item->kind < Picture::kCruiserShape || item->kind > Picture::kCruiserText) return true;
    Layers::LayersModel* model = Layers::installed_model();
    if (model == nullptr) return false;
    Layers::convert_run run;
    // The predecessor is taken before the conversion, which may remove the item from the list.
    // Afterwards only the item's address is compared, not its contents.
    Utility::queue* before = item->link.prev;
    Layers::convert_to_floater_proc(*model, item, run);
    // The conversion reports in `run` whether it left an undo step open; only then is there one to
    // close.
    if (run.undo_going) Picture::done_with_undo();
    // Committed when the layer left its place.
    return before == nullptr || before->next != &item->link;
}

bool ask_to_commit(const Picture::cruiser* item, const wchar_t* category, const wchar_t* key, const wchar_t* fallback,
                   const std::wstring& command) {
    if (item == nullptr) return true;
    bool found = false;
    std::wstring question = Platform::String::Table::instance()->getString(category, key, found);
    if (!found || question.empty()) question = fallback;
    // The alert replaces ^0 in the question with the layer kind's text and ^1 with `command`, so
    // these must be set before the alert is shown.
    _ParamText(TKvoStringUTF8(FlipText(KindKey(item))), TKvoStringUTF8(command), TKvoStringUTF8(), TKvoStringUTF8());
    // Only button 1 counts as consent; any other answer returns false and the calling flip stops.
    return caution_alert(1, 0, TKvoStringUTF8(question), 1) == 1;
}

bool commit_to_floater_dialog(Picture::cruiser* item) {
    if (item == nullptr) return true;
    if (!ask_to_commit(item, L"Flip", L"CommitQuestion",
                       L"The ^0 is turned into an image layer before it is flipped. Commit it?"))
        return false;
    return commit_for_flip(item);
}

void rec_rotate_180() {
    // The turn is recorded as one token carrying its angle as a four-byte float, not as two flip
    // tokens.
    const float angle = 180.0f;
    token_put_header(nullptr, kRotateCanvasToken, 12);
    token_put_to(nullptr, &angle, 4, 4);
}

void attach_flip_commands() {
    attach_command("MenuOrientation|Flip_Horizontal", &CMDFlipHorizontal, nullptr);
    attach_command("MenuOrientation|Flip_Vertical", &CMDFlipVertical, nullptr);
    // The Canvas menu's items and the older keys of the same commands.
    for (const char* key : {"MenuCanvas|Flip_Horizontal", "MenuCanvas|Flip_Canvas_Horizontal"})
        attach_command(key, &CMDFlipCanvasHoriz, &CMDNoDocumentTransformUpdate);
    for (const char* key : {"MenuCanvas|Flip_Vertical", "MenuCanvas|Flip_Canvas_Vertical"})
        attach_command(key, &CMDFlipCanvasVert, &CMDNoDocumentTransformUpdate);
    for (const char* key : {"MenuCanvas|Rotate_180", "MenuCanvas|180"})
        attach_command(key, &CMDRotateCanvas180, &CMDNoDocumentTransformUpdate);
}

} // namespace Zantiq::Orvella::CanvasEdit
