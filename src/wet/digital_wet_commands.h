// The digital watercolour's drying and diffusion commands: drying the wet
// paint of the current picture into its pixels (as an undo step, or after
// asking the user), one diffusion pass, their menu items and script lines.
#pragma once

#include "picture/picture_forward.h"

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
