// The flip commands: Flip Horizontal and Flip Vertical of the current target
// (the current channel, the selected part of the canvas, or the selected
// layers), the whole-document flips of the Canvas menu, and Rotate 180 as the
// two document flips in one undo step. Each decides what flips, asks for
// layers to be committed first, opens and closes the undo entry, redraws,
// marks the document changed and records its script token.
#pragma once

#include "brushdef/brushdef_forward.h"
#include "picture/picture_forward.h"
#include "script/builtin_vocabulary.h"

#include <string>
#include "script/script_line_row.h"
#include "resample/rotate_document.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kFlipVerticalScriptLine{"proc_flip_vertical", 34, "flip_vertical", -1, nullptr, -1, 45, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFlipHorizontalScriptLine{"proc_flip_horizontal", 34, "flip_horizontal", -1, nullptr, -1, 46, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFlipCanvasVerticalScriptLine{"proc_flip_canvas_vertical", 34, "flip_canvas_vertical", -1, nullptr, -1, 338, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFlipCanvasHorizontalScriptLine{"proc_flip_canvas_horizontal", 34, "flip_canvas_horizontal", -1, nullptr, -1, 337, 0x0002, 0, -1, false, nullptr};

namespace Zantiq::Orvella::CanvasEdit {

// Token numbers, which are also the undo operation codes.
inline constexpr short kFlipHorizontalToken = kFlipHorizontalScriptLine.token,
                       kFlipVerticalToken = kFlipVerticalScriptLine.token;
inline constexpr short kFlipCanvasHorizontalToken = kFlipCanvasHorizontalScriptLine.token,
                       kFlipCanvasVerticalToken = kFlipCanvasVerticalScriptLine.token;
inline constexpr short kRotateCanvasToken = kCanvasRotateScriptLine.token;

// Each flip is handed the brush it runs with (the command's, the played
// line's): a mirrored layer's duplicate makes its wet paint record for the
// brush's method (flip_wet_method below). Without one (null), for the method
// of a brush of the definition's defaults.

// The current target of the main canvas mirrored. True when the flip was
// made and recorded; false without a document, when the user declined the
// commit, when the undo entry could not be opened or when the user cancelled
// (nothing recorded then, the document as it was).
bool do_flip_horizontal(const BrushDef::BrushDefinition* brush);
bool do_flip_vertical(const BrushDef::BrushDefinition* brush);
inline bool do_flip_horizontal() { return do_flip_horizontal(nullptr); }
inline bool do_flip_vertical() { return do_flip_vertical(nullptr); }

// The whole main document mirrored: canvas, channels, path selections, every
// layer and the composition grids. With `rotation` the call is one half of a
// 180-degree turn: the horizontal half opens the turn's undo entry (code 339)
// and leaves it open, the vertical half closes it; neither records its token.
// A cancel undoes the whole document flip (both halves of a turn) and records
// nothing. True when the flip was made.
bool do_flip_canvas_horizontal(bool rotation, const BrushDef::BrushDefinition* brush = nullptr);
bool do_flip_canvas_vertical(bool rotation, const BrushDef::BrushDefinition* brush = nullptr);
// Canvas > Rotate 180: both halves, then the rotation token.
bool rotate_canvas_180(const BrushDef::BrushDefinition* brush);
inline bool rotate_canvas_180() { return rotate_canvas_180(nullptr); }

// The method a flip handed `brush` makes a duplicate's wet paint record for.
int flip_wet_method(const BrushDef::BrushDefinition* brush);

// Whether a layer must become an image layer before a whole-document flip
// (shape, dynamic, watercolour, liquid-ink, text and reference layers).
bool can_flip_document(const Picture::cruiser* item);
// Commits the layer into an image layer without asking, in an undo step of
// its own; an image layer is left as it is. False when it could not be.
bool commit_for_flip(Picture::cruiser* item);
// Asks whether to commit the layer (naming its kind) and commits it on
// confirmation; false when the user declines or the commit failed.
bool commit_to_floater_dialog(Picture::cruiser* item);
// Asks the question of a string-table key ("Category|Key"; `fallback` when
// the table has none) whose ^0 names the layer's kind and ^1 `command`, the
// command that asks; true when the user agrees to turn the layer into an
// image layer.
bool ask_to_commit(const Picture::cruiser* item, const wchar_t* category, const wchar_t* key, const wchar_t* fallback,
                   const std::wstring& command = {});

// Records the turn of Canvas > Rotate 180 as the canvas rotation token by
// 180 degrees.
void rec_rotate_180();

// The Effects > Orientation and Canvas menu commands.
void attach_flip_commands();

} // namespace Zantiq::Orvella::CanvasEdit
