// The script line of a text layer's curve: after each edit of its points the
// whole curve (start, angle, position along it and every piece) is recorded
// as one token, printed as a line per piece, read back and replayed onto the
// current text layer.
#pragma once

#include <cstdint>
#include <vector>

#include "script/session_channel.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kTextCurveChangeScriptLine{"proc_text_curve_change", 37, "text_curve_change", -1, nullptr, -1, 315, 0x0002, 0, -1, false, nullptr};

namespace Zantiq::Orvella::Text {

class CText;

constexpr short kTextCurveToken = kTextCurveChangeScriptLine.token;
// A line naming more pieces than this is refused before any is read.
constexpr int32_t kMostCurvePieces = 4096;

// One piece of the curve as the token holds it (host order), relative to
// the curve's start.
struct CurvePieceValues {
    float c1x = 0, c1y = 0, c2x = 0, c2y = 0, endx = 0, endy = 0;
    int32_t type = 0;
};

// The whole token: the text's centre, the packed size, the piece count, the
// angle and the position along the curve, then the pieces.
struct CurveChange {
    float x = 0, y = 0;
    int32_t size = 0, count = 0;
    float angle = 0, centering = 0;
    std::vector<CurvePieceValues> pieces;
};

// The text's curve and centre as the token holds them.
CurveChange read_text_curve(const CText& text);
// Puts a recorded curve and centre on the text and lays it out again; false
// (the text unchanged) when the curve is refused, and then `problem` (when
// given) says why.
bool apply_text_curve(CText& text, const CurveChange& change, const char** problem = nullptr);

// Records a text's curve into every running recording.
void rec_text_curve_change(const CText& text);

// The line's handler (every request of the handler protocol).
bool proc_text_curve_change(short request, session_channel* channel, token_header* header, char** text,
                            bool alternate);

} // namespace Zantiq::Orvella::Text
