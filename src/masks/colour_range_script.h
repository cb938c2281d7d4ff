// The script lines "colour_select" and "colour_mask" (token 109): the six
// range and feather values, the picked colour and the inversion of Colour
// Select and New From Colour Range, recorded when the dialog's OK step
// succeeds, written and read as text, listed and played back.
#pragma once

#include <cstdint>

#include "masks/colour_range.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kColourMaskCsScriptLine{"proc_colour_mask_cs", 24, "colour_mask", 1, "colour_select", 0, 109, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Masks {

inline constexpr short kColourRangeToken = kColourMaskCsScriptLine.token;
inline constexpr uint32_t kColourRangeTokenLength = 38;

// Appends the token for the command (Colour Select when `select_mode`) and
// its values to the current recording.
void rec_colour_mask(bool select_mode, const ColourSelectArguments& params);

// The token's values read from a session; false when the session ends inside
// the token or the header gives another length. Played values must pass
// colour_range_token_values_valid.
bool read_colour_range_token(session_channel* channel, const token_header* header, ColourSelectArguments& params);
// What a played token may hold: ranges 0 to 1, feathers 0 to 2 (no NaN), a
// colour with its top byte clear.
bool colour_range_token_values_valid(const ColourSelectArguments& params, uint32_t raw_colour);

bool proc_colour_mask_cs(short what, session_channel* channel, token_header* header, char** text, bool alternate);

// Attaches the handler to the program's vocabulary (false detaches).
void attach_colour_range_script(bool attach);

} // namespace Zantiq::Orvella::Masks
