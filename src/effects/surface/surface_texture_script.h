// The script lines of Apply Surface Texture: "new_apply_surface_texture"
// (token 156), every value of the effect with a line per light, and the
// older "apply_surface_texture" (token 16) of one light from one of eight
// directions.
#pragma once

#include <cstdint>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kSurfaceTextureScriptLine{"proc_surface_texture", 40, "apply_surface_texture", -1, nullptr, -1, 16, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

struct SurfaceTextureArguments;

inline constexpr short kSurfaceTextureToken = 156;
inline constexpr short kOlderSurfaceTextureToken = 16;

// What the older line keeps from one playback to the next: the diffuse share
// a line without "shiny" keeps (a "shiny" one sets it to 0).
struct OlderSurfaceTextureMemory {
    int16_t diffuse = 4096;
};

// Writes token 156 of `args` into every running recording.
void rec_new_apply_surface_texture(const SurfaceTextureArguments& args);

// Holds the record's values to what its line carries (each number as the
// line prints and reads it back), so that a run and the replay of its line
// give the same pixels.
void hold_to_surface_texture_line(SurfaceTextureArguments& args);

// The record the older line plays: its amount and source, one white light
// from `direction` (0 up, counting clockwise by 45 degrees; any other value
// from the right), the slope scale amount / 100 x 0.25 and the shading shares
// of the line's shine switch and `memory`, which it updates.
void older_surface_texture_arguments(int16_t amount, int16_t direction, int16_t usingCode, bool shiny,
                                     OlderSurfaceTextureMemory& memory, SurfaceTextureArguments& args);

bool proc_new_apply_surface_texture(short request, session_channel* channel, token_header* header, char** text,
                                    bool alternate);
bool proc_surface_texture(short request, session_channel* channel, token_header* header, char** text,
                          bool alternate);

// The older line "surface_texture" attached at the effects' start-up; the
// declared line is attached with the declared effects.
void attach_older_surface_texture_line();

} // namespace Zantiq::Orvella::Effects
