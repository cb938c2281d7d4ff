// The digital watercolour's drying and diffusion commands: drying the wet
// paint of the current picture into its pixels (as an undo step, or after
// asking the user), one diffusion pass, their menu items and script lines.
#pragma once

#include "picture/picture_forward.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kDryScriptLine{"proc_dry", 27, "dry", -1, nullptr, -1, 65, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kDiffuseWetLayerScriptLine{"proc_diffuse_wet_layer", 27, "diffuse", -1, nullptr, -1, 153, 0x0002, 0, -1, false, nullptr};

namespace Zantiq::Orvella::Wet {

// Dries the wet paint of the current image layer (else the canvas) as one
// undo step. False, with the reason told to the user and nothing changed,
// when there is no document or the target holds no wet paint.
bool DryDigitalWetWithUndo();

// Before an operation that needs dry paint: with `ask`, asks the user
// whether to dry `p` (the answer leaves `ask` true only when agreed) and
// stops when not agreed; then dries `p`'s wet paint, without undo (the wet
// state goes) or as DryDigitalWetWithUndo does. True: go on.
bool dry_digital_wet_dialog(Picture::picture* p, bool& ask, bool with_undo);

// Records the "dry" and "diffuse" script commands.
void rec_dry();
void rec_diffuse_wet_layer();

// Attaches the menu items and the script commands.
void attach_digital_wet_commands();

} // namespace Zantiq::Orvella::Wet
