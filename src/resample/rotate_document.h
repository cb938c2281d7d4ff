// Rotate Canvas and Rotate of the selected layers: the operations around the
// three-shear turn of a picture (angle entry, committing layers that cannot
// turn as pixels, replacing the canvas's planes and the turned layers with
// one undo step, placing each turned layer) and their script lines.
#pragma once

#include "picture/picture_forward.h"
#include "script/builtin_vocabulary.h"

#include <cstdint>
#include <functional>
#include <string>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kRotateScriptLine{"proc_rotate", 33, "rotate", -1, nullptr, -1, 44, 0x000A, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kCanvasRotateScriptLine{"proc_canvas_rotate", 33, "canvas_rotate", -1, nullptr, -1, 339, 0x0002, 0, -1, false, nullptr};

struct Rect;

namespace Zantiq::Orvella::Resample {

inline constexpr short kRotateSelectionToken = kRotateScriptLine.token;
inline constexpr short kRotateCanvasLineToken = kCanvasRotateScriptLine.token;
// The angles a line or a stored token may give, in degrees.
inline constexpr double kMostTurnDegrees = 360.0;

// Where a turned or scaled layer goes: its pixel rectangle moved so that its
// centre lands at the target, both 16.16. False when the moved rectangle
// would leave the coordinates a layer can take; nothing is moved then.
bool place_layer_centre(Picture::layer* l, int64_t centre_x, int64_t centre_y, int64_t target_x, int64_t target_y);

// The target of a point turned counter-clockwise on screen by `degrees`
// about a centre, all 16.16, with the turn's cosine and sine taken to 16.16
// first and each product rounded.
void turn_about(int64_t x, int64_t y, int64_t centre_x, int64_t centre_y, double degrees, int64_t& out_x,
                int64_t& out_y);

// Rotates the document by `degrees` (counter-clockwise positive): the canvas
// grows or shrinks to the turned image's bounding box and every layer turns
// with it about its centre. Layers that cannot turn as pixels are committed
// first; `interactive` asks about that and stops, changing nothing, when the
// user declines. Records the "canvas_rotate" line. False when nothing turned.
bool do_rotate_document(double degrees, bool interactive);

// The Rotate Canvas dialog (an angle in radians, shown from the view's
// rotation); an angle beyond a whole turn is refused with a warning and the
// dialog shown again. `run` shows a layout modally and answers 1 for OK.
using RotateDialogRunner = std::function<int(const std::wstring& layout)>;
void rotate_document(const RotateDialogRunner& run);

// The selected layers turned by `degrees`: shapes' outline points about the
// mean centre of the selected shapes, image layers re-rendered about the
// centre of the current layer. One undo step; records the "rotate" line
// whatever turned.
void rotate_selection(double degrees);

// The angle the Rotate Canvas dialog gives, degrees brought into -180 .. 180;
// false when it lies beyond a whole turn either way (or is not a number).
bool dialog_degrees(float radians, float& degrees);

// Records a "rotate" (token 44) or "canvas_rotate" line of the angle.
void record_rotation_line(short token, double degrees);

// Attaches the "rotate", "canvas_rotate" and "scale_selection" script lines.
void attach_rotate_script_handlers();

} // namespace Zantiq::Orvella::Resample
