// Convert To Selection, which turns the selected closed shapes of the main
// canvas into path selections (holes included) and deletes them in one undo
// step, with its script line "convert_to_selection".
#pragma once

#include "picture/picture_forward.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kConvertSelScriptLine{"proc_convert_sel", 35, "convert_to_selection", -1, nullptr, -1, 175, 0x0002, 0, -1, false, nullptr};

struct frisket;
struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Masks {

// True when the main canvas has a current layer and a closed shape among its
// selected layers (looking into groups).
bool convert_shapes_to_selections_legal();

// Turns every selected closed shape of the main canvas (looking into groups)
// into a path selection added to the canvas's queue and deletes the shape,
// under one undo entry that also keeps the selection as it was (mask values,
// flags, rectangles and path selections);
// the selection is rendered again. Open shapes, and shapes that cannot be
// converted, stay; then alert 541 tells the user. Without an edit area only
// the script line is recorded; when the undo entry can't be opened nothing
// changes (the shapes and the selection could not come back).
void convert_shapes_to_selections();

// The script line "convert_to_selection" (token 175, nothing after its
// header): the keyword alone; playing it runs the conversion.
bool proc_convert_sel(short request, session_channel* channel, token_header* header, char** text, bool);
// Attaches (or detaches) the script line's handler.
void attach_shape_selection_script(bool attach);

} // namespace Zantiq::Orvella::Masks
