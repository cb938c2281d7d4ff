// Shifting a pattern document round its tile: the content moves by (dx, dy)
// with wrap-around (brick layouts keep their offset across the seams), from
// the navigation tool's pattern-shift drag and from script token 144
// ("shift_pattern").
#pragma once

#include "picture/picture_forward.h"
#include "script/builtin_vocabulary.h"

#include <cstdint>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kShiftPatternScriptLine{"proc_shift_pattern", 34, "shift_pattern", -1, nullptr, -1, 144, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::CanvasEdit {

inline constexpr short kShiftPatternToken = kShiftPatternScriptLine.token;
// Which plane of a picture is shifted: the impasto depth, or the pixels.
inline constexpr int kShiftDepthPlane = 4;
inline constexpr int kShiftPixelPlane = 0;

// Rotation of a line of n pixels by s (content towards higher positions for
// a positive s): new[j] = old[(j + k) mod n].
void rotate_line(const uint32_t* old_line, uint32_t* new_line, int n, int s);

// Shifts the plane `layer` of the picture by (dx, dy), each first taken
// modulo the picture's size; the offset layouts take the compatible form.
// False when a line could not be read or written, or buffers not had.
bool shift_pattern(Picture::picture* p, int layer, int dx, int dy);
bool shiftPatternFast(Picture::picture* p, int layer, int dx, int dy);
bool shiftPatternCompat(Picture::picture* p, int layer, int dx, int dy);

// Records token 144.
void rec_shift_pattern(int16_t dx, int16_t dy);

// Brings an amount into [0, size) by whole sizes.
int shift_into_range(int amount, int size);

// The whole step on the document as the script replays it: (dx, dy)
// brought into range, one undo step for the whole canvas, pixels and a
// valid impasto depth shifted, redraw, the path selections dropped, token
// 144 recorded. False when nothing was changed.
bool shift_document_pattern(Picture::canvas* c, int dx, int dy);

// The script command: "shift_pattern dx %d dy %d".
bool proc_shift_pattern(short request, session_channel* channel, token_header* header, char** text, bool alternate);

// Registers the pattern-shift drag of the navigation tool, wrapping the
// replacement services registered before (whose other work goes on), and
// attaches the script handler. Main thread.
void attach_shift_pattern();

} // namespace Zantiq::Orvella::CanvasEdit
