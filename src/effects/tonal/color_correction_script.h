// The script command "correct_colors" (token 220): the four transfer tables
// Correct Colours applied, red, green, blue and alpha, 256 bytes each, and
// their text form of "hex_data" lines, eight lines of 32 bytes a table.
#pragma once

#include "imaging/color_correction_curves.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr unsigned kCorrectColorsTokenLength = 8 + 4 * Imaging::kCurveLevels;

// Writes the token of `tables` into `channel`, or into every running
// recording when it is null.
void put_correct_colors_token(session_channel* channel, const Imaging::CorrectionTables& tables);

// Reads the "hex_data" lines of one table: exactly 256 bytes. Pairs past the
// 256th on the table's last line are ignored, never stored; a bad pair fails
// with the bad-pair code, a missing line fails.
bool parse_correction_curve(Imaging::CorrectionTables& tables, int which);

bool proc_color_correction(short request, session_channel* channel, token_header* header, char** text,
                           bool alternate);

// The script command attached.
void attach_color_correction_script();

} // namespace Zantiq::Orvella::Effects
