// Turning layers of the other kinds (groups, shapes, plug-in, watercolour,
// liquid-ink and text layers) into image layers, and the script tokens that
// create layers (create_floater, create_water_color) and convert them
// (convert_to_floater).
#pragma once

#include "picture/picture.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kConvertToFloaterScriptLine{"proc_convert_to_floater", 22, "convert_to_floater", -1, nullptr, -1, 195, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kCreateFloaterScriptLine{"proc_create_floater", 22, "create_water_color", 1, "create_floater", 0, 288, 0x0002, 2, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Layers {

class LayersModel;

// One conversion run: its undo step is opened once, with the code of the
// first layer that needs one.
struct convert_run {
    bool undo_going = false;
};

// Converts one layer into an image layer: a group collapses, a shape, plug-in,
// watercolour or liquid-ink layer is committed by its owner (alert 568 when it
// can't be; the layer stays), text becomes layers. Image layers are left.
void convert_to_floater_proc(LayersModel& model, Picture::cruiser* item, convert_run& run);
// Converts every selected layer of the main canvas (the members of open groups
// that are selected; a selected image layer with all its members) as one undo
// step and records the convert_to_floater token. Nothing without a current
// layer.
void convert_to_floater(LayersModel& model);

// Records a create_floater token (create_water_color for a watercolour layer)
// of the rectangle.
void rec_create_floater(bool watercolor, const Rect& r);

bool proc_create_floater(short request, session_channel* channel, token_header* header, char** text,
                         bool alternate);
bool proc_convert_to_floater(short request, session_channel* channel, token_header* header, char** text,
                             bool alternate);
// Gives the two tokens their handlers.
void attach_layer_create_tokens();

} // namespace Zantiq::Orvella::Layers
