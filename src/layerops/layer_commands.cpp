// Drop commands, the masking mode and the two layer switches, with tokens.
#include "layerops/layer_commands.h"

#include <cstdio>

#include "layerops/attribute_operations.h"
#include "layerops/group_operations.h"
#include "layerops/layer_controls.h"
#include "layerops/layer_operation.h"
#include "layerops/layer_resize.h"
#include "layerops/layer_tokens.h"
#include "layerops/layers_panel_state.h"
#include "layers/collapse.h"
#include "layers/layer_create.h"
#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "layers/vector_layers.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_neighbour.h"
#include "platform/core/registered.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "selection/drop_layers.h"

namespace Zantiq::Orvella::LayerOps {

namespace {

// Carries out the drop, collapse, commit, masking and path restore commands on the main canvas,
// and plays script lines of the same commands. A command checks the current layer, makes its
// change within an undo step and records its token; a script handler parses its line and calls
// that same command, so a played line undoes and records like a given one. A refused drop, drop
// all or collapse stops the script, while the other lines here do not. The two switches are kept
// in the program's panel state and record each setting.
constexpr short kDropToken = kDropScriptLine.token,
                kMaskingToken = kFloatwinMaskingScriptLine.token,
                kDropAllToken = kFloatwinDropallScriptLine.token,
                kCollapseToken = kCollapseScriptLine.token;
constexpr short kRestorePathsToken = kFloatwinRestoreFrisketScriptLine.token;
constexpr short kDeleteEmptyTextOperation = 49;
constexpr short kNothingToRestoreAlert = 359;
constexpr short kCommitOperation = 284;
// The commit's own line ("commit_to_floater"), which plays as the same commit
// of the selected layer.
constexpr short kCommitToken = 284;
constexpr short kMarqueeParameter = kShowSelectionMarqueeScriptLine.parameter,
                kDropMaskParameter = kDropWithMaskScriptLine.parameter;

// Answers null when there is no canvas or current layer, and for groups, shapes and text. Reading
// and setting the masking mode both go through here, so they agree on which layers have one.
Picture::layer* MaskableCurrent(Picture::canvas* c) {
    Picture::cruiser* current = c ? c->selected_cruiser : nullptr;
    if (current == nullptr || current->kind == Picture::kCruiserGroup || current->kind == Picture::kCruiserShape ||
        current->kind == Picture::kCruiserText)
        return nullptr;
    return dynamic_cast<Picture::layer*>(current);
}

// A command of no values. One that refuses stops the script as failed: what
// follows may rely on its effect.
template <bool (*Replay)()> bool PlayOrStop(const Script::NoValues&) {
    if (Replay()) return true;
    aborted = true;
    return false;
}

const Script::TokenDescriptor<Script::NoValues> kDropLine = Script::BareLine(kDropToken, "drop_command"),
                                                kDropAllLine = Script::BareLine(kDropAllToken, "drop_all"),
                                                kCollapseLine = Script::BareLine(kCollapseToken, "collapse"),
                                                kRestorePathsLine =
                                                    Script::BareLine(kRestorePathsToken, "floating_restore_frisket");

bool proc_drop(short r, session_channel* c, token_header* h, char** t, bool) {
    return Script::HandleToken(kDropLine, PlayOrStop<&drop_btn_proc>, r, c, h, t);
}
bool proc_floatwin_dropall(short r, session_channel* c, token_header* h, char** t, bool) {
    return Script::HandleToken(kDropAllLine, PlayOrStop<&drop_all_btn_proc>, r, c, h, t);
}

// "floating_item_masking N" (or the background form): a mode from 1 to 3,
// refused outside it; the second keyword sets bit 0 of the header.
struct MaskingLine {
    // The default 0 lies outside the accepted range of 1 to 3, so a line whose mode was never
    // filled in changes nothing when played.
    int16_t mode = 0;
    bool item = false;
};
const Script::TokenDescriptor<MaskingLine> kMaskingLine = [] {
    Script::TokenDescriptor<MaskingLine> d{
        kMaskingToken,
        "floating_background_masking",
        {{"", &MaskingLine::mode, {1, 3}, Script::kAnyValue, "%d", {}, false, true}}};
    // The item flag chooses between the two keywords. It is set for lines recorded by
    // external_set_item_mask, which therefore carry the item keyword.
    d.alternate_keyword = "floating_item_masking";
    d.alternate = &MaskingLine::item;
    d.unlisted = true;
    return d;
}();

// The background form changes nothing. The item form goes through the
// command, so it undoes like it.
bool PlayMasking(const MaskingLine& line) {
    // The script counts modes from 1 and the command from 0, so a line with mode 2 sets value 1.
    // The command's answer is dropped on purpose of the result below: it is also false when the
    // layer already has that mode, which is no failure of the line.
    if (line.item && line.mode >= 1 && line.mode <= 3)
        external_set_item_mask(Picture::canvas::GetCanvasMainBuffer(), short(line.mode - 1));
    return true;
}

bool proc_floatwin_masking(short request, session_channel* channel, token_header* header, char** text,
                           bool alternate) {
    // The alternate argument is passed on here, unlike in the other handlers, because this line
    // has two keywords.
    return Script::HandleToken(kMaskingLine, PlayMasking, request, channel, header, text, alternate);
}

// The collapse line carries no values, so playback uses these fixed ones: both methods 0,
// attributes kept, full opacity. The empty name gives the temporary group its numbered default,
// and recording is on.
bool ReplayCollapse() { return collapse_btn_proc(0, 0, true, 0xFFFF, true, TKvoStringUTF8(), true); }
bool proc_collapse(short r, session_channel* c, token_header* h, char** t, bool) {
    return Script::HandleToken(kCollapseLine, PlayOrStop<&ReplayCollapse>, r, c, h, t);
}

// The switches' check boxes, listed under their settings' numbers; a played
// value goes through the setter, which records it again.
const auto kMarqueeLine = Script::CheckBoxLine(kMarqueeParameter, "show_selection_marquee", kMarqueeParameter);
const auto kDropMaskLine = Script::CheckBoxLine(kDropMaskParameter, "drop_with_mask", kDropMaskParameter);

bool PlayMarquee(const Script::CheckBoxValue& v) {
    Switches().set_display_item_marquee(v.on != 0);
    return true;
}
bool PlayDropMask(const Script::CheckBoxValue& v) {
    Switches().set_drop_store_mask(v.on != 0);
    return true;
}

bool proc_show_selection_marquee(short r, session_channel* c, token_header* h, char** t, bool) {
    return Script::HandleToken(kMarqueeLine, PlayMarquee, r, c, h, t);
}
bool proc_drop_with_mask(short r, session_channel* c, token_header* h, char** t, bool) {
    return Script::HandleToken(kDropMaskLine, PlayDropMask, r, c, h, t);
}

} // namespace

// 0 means no masking, 1 masking with the inverted mask and 2 masking with the mask as it is. The
// inverted flag counts only while mask_protect is set, and a layer that cannot be masked reads as
// 0 too.
short get_item_mask_value(Picture::canvas* c) {
    const Picture::layer* l = MaskableCurrent(c);
    if (l == nullptr || !l->mask_protect) return 0;
    return l->mask_inverted ? 1 : 2;
}

bool external_set_item_mask(Picture::canvas* c, short value) {
    Picture::layer* l = MaskableCurrent(c);
    // Setting the mode a layer already has is refused before the undo step is opened, so it leaves
    // neither an undo entry nor a token.
    if (l == nullptr || value < 0 || value > 2 || value == get_item_mask_value(c)) return false;
    if (!init_other_undo(c, Picture::undo_op::item_mask, kMaskingToken, false)) return false;
    Picture::undo_stack_entry* entry = newest_undo_entry(c);
    if (entry == nullptr) return false;
    entry->predecessor = l;
    // Both old flags are saved before either is changed, since one mode is made up of the two
    // together.
    entry->saved_value = l->mask_protect;
    entry->saved_value2 = l->mask_inverted;
    // Value 0 clears both flags, 1 sets both and 2 sets only mask_protect, which is what
    // get_item_mask_value reads back. The token then holds the value plus one: value 1 is recorded
    // as mode 2.
    l->mask_protect = value != 0;
    l->mask_inverted = value == 1;
    Picture::done_with_undo();
    Registered<Picture::ISelections>::get().inval_floating_selection(c, l, nullptr);
    c->changes = true;
    Script::PutToken(kMaskingLine, nullptr, MaskingLine{int16_t(value + 1), true});
    return true;
}

bool drop_btn_proc() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || c->selected_cruiser == nullptr) return false;
    // The token is recorded after the attempt whatever its outcome; the outcome itself goes back
    // to the caller, and playback stops the script on false.
    const bool dropped = Selection::drop_layers(c, true);
    rec_token(kDropToken);
    return dropped;
}

bool drop_all_btn_proc() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    bool locked = false;
    // One locked layer anywhere, including inside groups, blocks the whole command. The lists are
    // then not reset, because nothing was dropped.
    Layers::for_all_floaters_including_group(c, [&](Picture::cruiser* item) { locked |= (item->flags & Picture::kCruiserLocked) != 0; });
    const bool dropped = !locked && Selection::drop_all(c, true);
    if (!locked) {
        Registered<Picture::IMasks>::get().mask_list_reset();
        Registered<Picture::ILayersModel>::get().flo_reset(true);
    }
    rec_token(kDropAllToken);
    return dropped;
}

// Turns the selection into one layer by one of two routes. A single selected group is collapsed
// directly in one undo entry; any other selection is first put into a temporary group, which is
// then collapsed. Both routes ask about layers that need a commit before they change anything. The
// panels are refreshed and the token recorded only when a layer came out.
bool collapse_btn_proc(short method, short depth_method, bool keep_attributes, uint16_t opacity, bool full_opacity,
                       const TKvoStringUTF8& name, bool record) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Layers::LayersModel* model = Layers::installed_model();
    if (c == nullptr || model == nullptr || c->selected_cruiser == nullptr) return false;
    Picture::cruiser* current = c->selected_cruiser;
    bool collapsed = false;
    if (Layers::count_selected_floaters(c) == 1 && current->kind == Picture::kCruiserGroup) {
        auto* group = static_cast<Picture::cruiser_group*>(current);
        // Layers that are not plain pixels are merged as they look once the
        // painter agrees; a refusal changes nothing.
        if (Layers::group_needs_commit(group) && !Layers::commit_all_dialog(group)) return false;
        if (!init_operations_undo(kCollapseToken, c)) return false;
        collapsed = Layers::collapse_group(*model, group, method, depth_method, keep_attributes, opacity,
                                           full_opacity) != nullptr;
        Picture::done_with_undo();
    } else {
        bool commit = false;
        Picture::cruiser* top = nullptr;
        // The walk goes from the bottom up, so the last selected layer it meets is the topmost.
        // Only the canvas's own list is looked at; if none of its layers is selected, top stays
        // null and the command refuses.
        for (Utility::queue* link = c->children.next; link != &c->children; link = link->next) {
            Picture::cruiser* item = Picture::cruiser::FromLink(link);
            if (!item->selected) continue;
            commit |= Layers::group_needs_commit(item);
            top = item;
        }
        if (top == nullptr || (commit && !Layers::commit_all_dialog(current))) return false;
        // The name is copied now because the collapse below merges the layer that holds it.
        const TKvoStringUTF8 kept = top->name;
        // The grouping and the collapse are entries of their own (the
        // grouping entry cannot hold the collapse's records), kept together
        // as one step: one Undo gives the layers back.
        c->startMetaUndo(kCollapseToken, kCollapseToken);
        // Grouping makes the new group the current layer. The current layer is checked again
        // before the cast below relies on its being a group.
        const bool grouped = group_items(false, name) && c->selected_cruiser &&
                             c->selected_cruiser->kind == Picture::kCruiserGroup;
        if (grouped && init_operations_undo(kCollapseToken, c)) {
            // The layer is named after the top selected layer before the
            // panel shows it.
            collapsed = Layers::collapse_group(*model, static_cast<Picture::cruiser_group*>(c->selected_cruiser),
                                               method, depth_method, keep_attributes, opacity, full_opacity,
                                               &kept) != nullptr;
            Picture::done_with_undo();
        }
        // This is told whether the grouping took place, not whether the collapse did, since
        // grouping alone has already left an entry. No return may come between the start of the
        // combined step and this call.
        c->finalizeMetaUndo(grouped);
    }
    if (!collapsed) return false;
    refresh_layer_panels(true);
    if (record) rec_token(kCollapseToken);
    return true;
}

// Commits the current layer if it is of the water color or liquid ink kind; other kinds are
// refused. The layer cast is tested before the undo step is opened, so these refusals leave no
// step behind. The token is recorded only after the commit succeeded.
bool general_commit() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::cruiser* current = c ? c->selected_cruiser : nullptr;
    if (current == nullptr || (current->kind != Picture::kCruiserWaterColor && current->kind != Picture::kCruiserLiquidInk)) return false;
    auto* l = dynamic_cast<Picture::layer*>(current);
    if (l == nullptr || !init_operations_undo(kCommitOperation, c)) return false;
    const bool committed = l->Commit();
    // The step has to be closed before it can be taken back in the failure branch.
    Picture::done_with_undo();
    if (!committed) {
        // The empty step goes again, so that undo does not stop on nothing.
        Picture::undo(true);
        stop_alert(568);
        return false;
    }
    rec_token_and_flags(kCommitToken, kCommitCurrentOnly);
    return true;
}

void LayerSwitches::set_display_item_marquee(bool on) {
    mMarquee = on;
    // The selected layers are redrawn at once so that the change shows on the canvas. Without a
    // canvas or a current layer the setting is still stored and recorded.
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer(); c && c->selected_cruiser) {
        Picture::ISelections& selections = Registered<Picture::ISelections>::get();
        Layers::for_all_selected_floaters_on_canvas(
            c, [&](Picture::cruiser* item) { selections.inval_floating_selection(c, item, nullptr); });
    }
    rec_short_parameter_change(kMarqueeParameter, on);
}

void LayerSwitches::set_drop_store_mask(bool on) {
    mDropMask = on;
    rec_short_parameter_change(kDropMaskParameter, on);
}

// The panel buttons and the script handlers need the same switches, so they are reached through
// the program's panel state and not held in this file.
LayerSwitches& Switches() { return LayersPanelOfProgram().switches.get(); }

void attach_layer_command_handlers() {
    attach_script_handler("proc_drop", proc_drop);
    attach_script_handler("proc_floatwin_dropall", proc_floatwin_dropall);
    attach_script_handler("proc_floatwin_masking", proc_floatwin_masking);
    attach_script_handler("proc_show_selection_marquee", proc_show_selection_marquee);
    attach_script_handler("proc_drop_with_mask", proc_drop_with_mask);
    attach_script_handler("proc_collapse", proc_collapse);
    attach_script_handler("proc_floatwin_restore_frisket", proc_floatwin_restore_frisket);
    attach_script_handler("proc_trim", proc_trim);
}

// A refusal here answers false but does not set the aborted flag, as it goes through a plain call
// and not through PlayOrStop.
bool proc_floatwin_restore_frisket(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(
        kRestorePathsLine, [](const Script::NoValues&) { return restore_layer_path_selections(); }, request, channel,
        header, text);
}

// Deletes the current layer if it is a text layer with nothing in it, as an undoable step, and
// makes the top layer current. The kind is tested before the cast to a text layer. False means
// that nothing was deleted.
bool delete_empty_text_floater(Picture::canvas* c) {
    Picture::cruiser* t = c ? c->selected_cruiser : nullptr;
    if (t == nullptr || t->kind != Picture::kCruiserText || !TextLayers::get().is_empty(static_cast<Picture::text_cruiser*>(t)))
        return false;
    if (!init_operations_undo(kDeleteEmptyTextOperation, c) || newest_undo_entry(c) == nullptr) return false;
    // The enclosing group has to be found while the layer is still linked, because recording the
    // deletion takes it out of its list. The group's rectangle is computed again further down,
    // without the layer.
    Picture::cruiser* outer = Registered<Picture::ILayersModel>::get().outermost_enclosing_group(c, t);
    // The entry's change record keeps the layer (and unlinks it).
    add_undo_delete(t, nullptr);
    Picture::done_with_undo();
    // The last link is the top layer. An empty list gives null, which leaves the canvas without a
    // current layer.
    Picture::cruiser* top = emptyqueue(&c->children) ? nullptr : Picture::cruiser::FromLink(c->children.prev);
    Registered<Picture::ILayersModel>::get().set_floating_picture(c, top, true, true);
    if (outer && outer->kind == Picture::kCruiserGroup) Layers::compute_group_rect(static_cast<Picture::cruiser_group*>(outer));
    removeFromLayerView(t);
    // Only the panel's wrapper goes; the layer itself is still held by the undo entry.
    Panel().DisposeWrapperForCruiser(t);
    c->changes = true;
    Registered<Picture::IMasks>::get().mask_list_reset();
    Registered<Picture::ILayersModel>::get().flo_reset(true);
    Registered<Picture::IUndoServices>::get().menu_update();
    return true;
}

// Brings back the stored path selection of the current layer. Groups and other items that are not
// layers are refused silently, while a layer with nothing to restore gets an alert. Both checks
// come before any undo data is saved, and the token is put last, so a refusal leaves no line in
// the script.
bool restore_layer_path_selections() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    auto* l = c ? dynamic_cast<Picture::layer*>(c->selected_cruiser) : nullptr;
    if (l == nullptr) return false;
    ILayerPaths& paths = LayerPaths::get();
    if (!paths.restorable(l)) {
        (void)stop_alert(kNothingToRestoreAlert);
        return false;
    }
    Rect bounds = l->bounds;
    // The bounds are passed as a local copy, so the call is not handed a pointer into the layer
    // itself.
    if (!save_floating_for_undo_inner(c, l, &bounds, true, kRestorePathsToken)) {
        (void)stop_alert(249);
        return false;
    }
    // The path undo data is saved before the restore, which replaces the state it has to describe.
    save_frisket_undo(c);
    paths.restore(l);
    // The two flags change together: the layer now has a path selection in place of a mask
    // selection.
    l->has_path_selection = true;
    l->has_mask_selection = false;
    Registered<Picture::ISelections>::get().inval_floating_selection(c, l, nullptr);
    Picture::done_with_undo();
    c->changes = true;
    put_token(nullptr, kRestorePathsToken, 0);
    return true;
}

} // namespace Zantiq::Orvella::LayerOps
