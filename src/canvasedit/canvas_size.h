// The canvas size operation: the document, a layer or a group grows or
// shrinks by signed amounts on its four sides in one undo step; with every
// amount 0 or less it is a crop. The layer form is the layer operations' own
// (layerops/layer_resize.h); this adds the document form and the entry.
#pragma once

#include "layerops/layer_resize.h"
#include "picture/picture_forward.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kCropScriptLine{"proc_crop", 34, "crop", -1, nullptr, -1, 265, 0x0002, 0, -1, false, nullptr};

namespace Zantiq::Orvella::CanvasEdit {

using Margins = LayerOps::LayerMargins;

inline constexpr short kCanvasSizeToken = 135;
inline constexpr short kCropToken = kCropScriptLine.token;

// True when every amount is 0 or less: the operation crops.
bool is_crop(const Margins& m);

// The document form: the canvas's planes and channels take the amounts (new
// pixels the paper colour, unselected), what sits on the canvas moves with
// the image, and a crop clears the grids' padding. The records go into
// `entry` (freed without one). False with the document untouched when a side
// would fall below 1 pixel (no alert) or when a plane, a channel or a record
// cannot be made (alert 11): nothing is swapped until all of them are made.
bool do_canvas_size_on_background(Picture::canvas* c, const Margins& m, Picture::undo_stack_entry* entry);

// The entry on a document: the target is its current layer (after the
// deselection asked for) or the document; the amounts are given or asked of
// the canvas-size dialog; one undo step (operation 265 for a crop, else 135)
// and one script token. The layer current before is current after whenever
// it still exists. False when nothing changed (no document, a shape, text or
// plug-in layer is current, a frame stack, the dialog cancelled, the undo
// step not opened (alert 249), or a refused size); no undo step is then left.
bool canvas_size_of(Picture::canvas* c, bool amounts_given, Margins m, bool deselect_layer);
// The same on the current edit area's document.
bool canvas_size(bool amounts_given, short top, short left, short bottom, short right, bool deselect_layer);

// For tests of the failure path: the record allocations after the next
// `count` fail (negative: none fail).
void fail_records_after(int count);

} // namespace Zantiq::Orvella::CanvasEdit
