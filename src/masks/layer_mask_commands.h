// Adding, making from transparency, applying, deleting and switching the
// current layer's mask, and copying a channel into its transparency, with
// undo and script lines. Each command but the switch opens an undo entry and
// records its line; the lines play back as the commands.
#pragma once

#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kNewLayerMaskScriptLine{"proc_new_layer_mask", 24, "new_layer_mask", -1, nullptr, -1, 329, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kApplyLayerMaskScriptLine{"proc_apply_layer_mask", 24, "apply_layer_mask", -1, nullptr, -1, 331, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kNewLayerMaskFromTransScriptLine{"proc_new_layer_mask_from_trans", 24, "new_layer_mask_from_trans", -1, nullptr, -1, 332, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kCopyMaskToFloaterScriptLine{"proc_copy_mask_to_floater", 24, "copy_mask_to_floater", -1, nullptr, -1, 274, 0x0002, 0, -1, false, nullptr};

struct layer_mask;
struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Masks {

// Takes a layer's mask off it so that the layers panel hears of it. The
// caller (an undo entry) owns the mask returned; null when the layer has
// none. Headless: the mask leaves the channel list and the layer directly.
class ILayerMaskRemoval {
public:
    virtual ~ILayerMaskRemoval() = default;
    virtual layer_mask* remove(Picture::canvas*, Picture::cruiser* layer);
};
using LayerMaskRemoval = Registered<ILayerMaskRemoval>;

// Attaches (or detaches) the five script lines and registers the layer-mask
// side of Delete Channel.
void attach_layer_mask_commands(bool attach);

} // namespace Zantiq::Orvella::Masks

// ---- the commands, on the main canvas's current layer
// Nothing happens without a canvas, a current layer or (where needed) a mask.
void new_layer_mask();
// A null layer means the current layer; only image layers qualify.
void new_layer_mask_from_trans(Zantiq::Orvella::Picture::cruiser* layer);
// Image and watercolour layers only: other kinds keep their mask.
void layer_mask_apply();
void layer_mask_delete();
// Flips the mask's enabled flag; no undo entry and no script line.
void layer_mask_enable();
void do_copy_to_floater_mask();

bool proc_new_layer_mask(short request, session_channel*, token_header*, char** text, bool);
bool proc_delete_layer_mask(short request, session_channel*, token_header*, char** text, bool);
bool proc_apply_layer_mask(short request, session_channel*, token_header*, char** text, bool);
bool proc_new_layer_mask_from_trans(short request, session_channel*, token_header*, char** text, bool);
bool proc_copy_mask_to_floater(short request, session_channel*, token_header*, char** text, bool);
