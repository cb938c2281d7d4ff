// Dab capture: the rectangle or oval selection of a canvas becomes the
// current brush's dab, by the Brush menu's Capture Dab command or the script
// keyword "capture_brush".
#pragma once

#include "picture/picture_forward.h"
#include "script/builtin_vocabulary.h"

#include <cstdint>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kCaptureBrushScriptLine{"proc_capture_brush", 31, "capture_brush", -1, nullptr, -1, 124, 0x000A, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::BrushPanels {

constexpr short kCaptureBrushToken = kCaptureBrushScriptLine.token;

enum class CaptureOutcome {
    captured,
    no_canvas,
    layer_targeted, // a layer is the target: warned, nothing changed
    no_rectangle,   // no selection, or one without a selection rectangle
    no_memory,      // the old picture released, no new one
    read_failed,    // the canvas pixels could not be read: nothing changed
};

// Captures the canvas's selection rectangle as the pen picture and makes it
// the current dab (dab type "Captured"); records token 124.
CaptureOutcome CapturePenPicture(Picture::canvas* c);

// The script face of "capture_brush" (a bare token).
bool proc_capture_brush(short request, session_channel* channel, token_header*, char** text, bool);

// Attaches the menu command and the script procedure.
void attach_dab_capture();

} // namespace Zantiq::Orvella::BrushPanels
