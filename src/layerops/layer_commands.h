// Layers menu commands on the active document: dropping the current layer
// and dropping every layer (tokens drop_command and drop_all), the masking
// mode of the current layer (how its transparency masks it; token
// floating_item_masking, one undo step), and the two switches "show layer
// indicators" and "drop with mask" (recorded as check-box parameters 65 and
// 66).
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kFloatwinMaskingScriptLine{"proc_floatwin_masking", 22, "floating_item_masking", 1, "floating_background_masking", 0, 99, 0x0006, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kDropScriptLine{"proc_drop", 22, "drop_command", -1, nullptr, -1, 89, 0x0006, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFloatwinDropallScriptLine{"proc_floatwin_dropall", 22, "drop_all", -1, nullptr, -1, 100, 0x0006, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFloatwinRestoreFrisketScriptLine{"proc_floatwin_restore_frisket", 22, "floating_restore_frisket", -1, nullptr, -1, 101, 0x0006, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kTrimScriptLine{"proc_trim", 22, "trim", -1, nullptr, -1, 134, 0x0006, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kCollapseScriptLine{"proc_collapse", 22, "collapse", -1, nullptr, -1, 136, 0x0006, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kShowSelectionMarqueeScriptLine{"proc_show_selection_marquee", 22, "show_selection_marquee", -1, nullptr, -1, -1, 0x0000, 0, 65, false, nullptr};
inline constexpr ScriptLineRow kDropWithMaskScriptLine{"proc_drop_with_mask", 22, "drop_with_mask", -1, nullptr, -1, -1, 0x0000, 0, 66, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::LayerOps {

// Masking-mode control values: 0 not masked, 1 masked and inverted,
// 2 masked. Token values are one more.
short get_item_mask_value(Picture::canvas* c);
// Sets the current layer's masking mode in one undo step and records it;
// false (nothing changed, nothing recorded) without a current image,
// plug-in, watercolour or liquid-ink layer, for a value outside 0 to 2, for
// the mode the layer already has, or when the undo step cannot be opened.
bool external_set_item_mask(Picture::canvas* c, short value);

// Drops the current layer (the selected layers) with undo and records
// drop_command; false when nothing was dropped.
bool drop_btn_proc();
// Drops every layer unless one is locked; records drop_all in every case
// with a document; false without one or when the drop did not happen.
bool drop_all_btn_proc();

// Collapses the current group into one image layer in one undo step, or
// the selected layers after grouping them under `name` (the grouping is an
// undo step of its own before the collapse); records collapse when asked. False (nothing changes) without a current layer, when a layer would
// have to be committed first (shapes, text, plug-in or wet layers: the commit
// dialog is not part of this build), or when the merge cannot be made.
bool collapse_btn_proc(short method, short depth_method, bool keep_attributes, uint16_t opacity, bool full_opacity,
                       const TKvoStringUTF8& name, bool record);

// The header flag of a commit_to_floater line ("commit_to_floater current")
// that commits only the current layer, not every selected one.
inline constexpr short kCommitCurrentOnly = 1;

// Commits the current watercolour or liquid-ink layer to an image layer in
// one undo step, recorded as "commit_to_floater current"; when that fails,
// stop alert 568 and the layer stays (no undo step is left). Reference layers, shapes, plug-in and text layers are
// committed by their own areas, which are not part of this build: false.
bool general_commit();

// Restores the current layer's path selections into its selection mask in
// one undo step (its pixels and path selections kept for undo) and records
// floating_restore_frisket; with no path selection to restore, stop alert
// 359 and false (nothing changes, nothing recorded).
bool restore_layer_path_selections();
// Token 101: "floating_restore_frisket".
bool proc_floatwin_restore_frisket(short request, session_channel* channel, token_header* header, char** text,
                                   bool alternate);

// The text area's answer whether a text layer holds no text; headless no
// text layer is known to be empty.
// Waiting for: the text layers.
class ITextLayers {
public:
    virtual ~ITextLayers() = default;
    virtual bool is_empty(Picture::text_cruiser*) { return false; }
};
using TextLayers = Registered<ITextLayers>;

// Deletes the canvas's current layer when it is a text layer with no text,
// in one undo step; the top-most layer becomes current. False (nothing
// changes) otherwise.
bool delete_empty_text_floater(Picture::canvas* c);

// The two switches, kept by the layers panel (made on first use, anew at the
// first start-up).
class LayerSwitches {
public:
    bool display_item_marquee() const { return mMarquee; }
    bool drop_store_mask() const { return mDropMask; }
    // Each records its parameter (65, 66).
    void set_display_item_marquee(bool on);
    void set_drop_store_mask(bool on);

private:
    bool mMarquee = false;
    bool mDropMask = false;
};
LayerSwitches& Switches();

// Attaches the handlers of tokens 89, 99, 100, 101, 134, 136 and parameters
// 65, 66.
void attach_layer_command_handlers();

} // namespace Zantiq::Orvella::LayerOps
