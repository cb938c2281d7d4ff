// The "blend" script line (token 209): the blend settings it carries, read
// from text with every value range-checked, written back as text, listed
// and played on the current document's selection.
#pragma once

namespace Zantiq::Orvella::Shapes {

// Records a blend made with the current settings.
void rec_blend();

// Attaches the line's handler to the script system.
void attach_blend_script();

} // namespace Zantiq::Orvella::Shapes
