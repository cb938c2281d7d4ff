// The watercolour layer's commands as the menus and scripts reach them:
// moving the canvas image into a watercolour layer, one diffusion tick, the
// Layers menu items and the script commands of the layer, and the request
// handling that the area's keyword-only script commands share.
#pragma once

#include "brushdef/brushdef_forward.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kCreateNewWaterColorLayerScriptLine{"proc_create_new_water_color_layer", 27, "create_new_water_color_layer", -1, nullptr, -1, 307, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kDryWaterColorLayerScriptLine{"proc_dry_water_color_layer", 27, "dry_water_color_layer", -1, nullptr, -1, 321, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kWetEntireWaterColorLayerScriptLine{"proc_wet_entire_water_color_layer", 27, "wet_entire_water_color_layer", -1, nullptr, -1, 322, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kLoadBackgroundIntoWaterColorLayerScriptLine{"proc_load_background_into_water_color_layer", 27, "load_background_into_water_color_layer", -1, nullptr, -1, 323, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kDiffuseWaterColorLayerScriptLine{"proc_diffuse_water_color_layer", 27, "diffuse_water_color_layer", -1, nullptr, -1, 324, 0x0002, 0, -1, false, nullptr};

struct session_channel;

namespace Zantiq::Orvella::Wet {

// Moves the canvas image into the current watercolour layer as settled
// pigment (a new layer is made first when the current one is not an
// unlocked watercolour layer) and leaves the canvas white; with `record`,
// one undo step that gives both back, and the script command recorded.
// `brush` is the brush the load works for (a new layer is made for it, and
// the layer's image is drawn as its simulation draws it). False when nothing
// was moved.
bool load_background_into_water_color_layer(const BrushDef::BrushDefinition& brush, bool record);

// The request protocol of a script command that is its keyword alone on its
// line (a bare token descriptor): parsing checks the rest of the line is
// empty and records `token`, writing prints the keyword, replay runs `play`.
bool keyword_command_request(short request, session_channel* channel, char** text, short token,
                             const char* keyword, bool (*play)());

// Records one diffusion tick of the current watercolour layer, as the
// layer's own timer runs it between strokes: its replay runs the same tick.
void rec_diffuse_water_color_layer();

// Attaches the watercolour layer's menu items and script commands.
void attach_water_color_commands();

} // namespace Zantiq::Orvella::Wet
