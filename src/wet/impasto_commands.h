// Impasto depth and its commands: the canvas's depth plane and lighting made
// on first use, clearing depth, the clone-source redraw, and the script
// commands "impasto_lighting", "impasto_toggle" and "clear_impasto".
#pragma once

#include <cstdint>

#include "picture/impasto_shading.h"
#include "picture/picture_forward.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kImpastoClearScriptLine{"proc_impasto_clear", 27, "clear_impasto", -1, nullptr, -1, 299, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kImpastoToggleScriptLine{"proc_impasto_toggle", 27, "impasto_toggle", -1, nullptr, -1, 298, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kImpastoLightingScriptLine{"proc_impasto_lighting", 27, "impasto_lighting", -1, nullptr, -1, 297, 0x0002, 0, -1, false, nullptr};

class emap_impasto;
struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Wet {

// The depth plane's format: 32-bit words (tile data type 2), 0..65535, every
// new tile filled with 0x8000, the flat surface the brush's depth kernels
// raise and carve from. The display lights only height differences, and a
// layer's heights are merged from that level, so the level itself never shows.
constexpr uint32_t kImpastoFlat = Picture::kDepthFlat;
constexpr short kImpastoLightingToken = kImpastoLightingScriptLine.token;
constexpr short kImpastoToggleToken = kImpastoToggleScriptLine.token;
constexpr short kClearImpastoToken = kImpastoClearScriptLine.token;

// Gives the picture a depth plane when it has none (flat as above); always true.
bool create_impasto_db(Picture::picture* p);
// Gives the canvas a lighting when it has none (init_lightvec, compute_map)
// and returns it; null for no canvas.
Picture::CEmap* assure_impasto_lighting(Picture::canvas* c);
// The same, then a depth plane; always true.
bool create_impasto(Picture::canvas* c);
// Before a stroke of a brush that draws depth into `target` (the canvas or
// one of its layers): the canvas gets its lighting and depth plane, shown
// when they are new, and a layer its own depth plane.
void prepare_depth_stroke(Picture::canvas* c, Picture::picture* target);
// The canvas's lighting, or null.
emap_impasto* impasto_lighting_of(Picture::canvas* c);
// Clears the depth of the current layer (the canvas without one) back to flat,
// saving it for undo when asked; nothing for a non-image layer or no depth.
// True when something was cleared.
bool clear_impasto(Picture::canvas* c, bool with_undo);
// A clone source changed: the main canvas is redrawn when its lighting
// reflects the clone source.
void impasto_new_clone();
// The lighting's reals as its "impasto_lighting" line prints them and a
// replay reads them back, so that the lighting shows what its line replays;
// the map is computed again by the caller.
void hold_to_lighting_line(emap_impasto& e);
// Records the impasto display switch into the running recordings.
void rec_impasto_toggle(bool visible);

bool proc_impasto_clear(short what, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_impasto_toggle(short what, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_impasto_lighting(short what, session_channel* channel, token_header* header, char** text, bool flag);

// Registers the script handlers, the media services and the document record
// of impasto.
void impasto_init();
// The lighting's record in native documents (register_impasto_records).
void register_impasto_records();

} // namespace Zantiq::Orvella::Wet
