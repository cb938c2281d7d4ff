// A text layer turned into image layers (its text and its shadow) or into
// shape groups of its characters' outlines, in the document and as undo
// steps, with the script lines text_to_layers and text_to_shapes.
#pragma once

#include "picture/picture_forward.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kTextToLayersScriptLine{"proc_text_to_layers", 37, "text_to_layers", -1, nullptr, -1, 312, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kTextToShapesScriptLine{"proc_text_to_shapes", 37, "text_to_shapes", -1, nullptr, -1, 313, 0x0002, 0, -1, false, nullptr};

namespace Zantiq::Orvella::Text {

// The text's characters as shapes appended to group (the body and the
// shadow in groups of their own when the text has both, the outside shadow
// under the body). False when none could be made.
bool generate_text_shapes(Picture::text_cruiser* t, Picture::cruiser_group* group, Picture::canvas* c);

// Replaces a text layer of the main document by the image layers of its text
// and shadow, in its place, recorded in the undo step the caller opened: a
// text with a shadow gives a group of the two, kept when `own_step` and the
// document has layer groups, else merged into one layer named after the
// text. False when the layers cannot be made or there is nothing to draw
// (the text layer stays).
bool text_to_layers(Picture::text_cruiser* t, bool own_step);

// The current layer of the main document, a text layer, replaced by image
// layers or by a shape group, as one undo step recorded as a script line.
// False, with an alert, when it is no text layer or cannot be converted; a
// blurred text (or shadow) is refused as shapes without one.
bool convert_current_text_to_layers();
bool convert_current_text_to_shapes();

// Gives the text area's side of the layers model and the two script lines
// their place; called by install_text_layers.
void install_text_conversion();

} // namespace Zantiq::Orvella::Text
