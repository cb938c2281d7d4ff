// What the selection tools of the toolbox reach in the selection and
// path-selection areas: the rectangle and oval drags, the oval made as a path
// selection, and the lasso's outline collected into the entry path selection
// and made the selection at its end.
#pragma once

#include <cstdint>

#include "document/doc_event.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Masks {

using Zantiq::Orvella::Document::DocEvent;
using Zantiq::Orvella::Document::DocPoint;

// The combination style (0 new, 1 add, 2 subtract) the next lasso outline
// is made in.
void set_selstyle(short style);
// Starts an outline at the event's point, in its edit area.
void quick_curve_down_start(const DocEvent& event);
// Adds the event's point to the outline (phase 0 a new piece, 1 a drag,
// 2 the release; a point where the outline already ends is not repeated)
// and answers the picture point at the outline's end.
DocPoint quick_curve_entry_collect(const DocEvent& event, int phase, bool straight);
// Closes the outline and makes it the selection in the style set, with undo
// and its script line; an outline of fewer than three points selects nothing.
void quick_curve_down_finalize(const DocEvent& event, bool straight);
// Discards the outline.
void quick_curve_down_cancel();

// The oval inscribed in a picture rectangle as a path selection made the
// selection (new, add, subtract), with undo and its script line.
bool make_oval_path_selection(Picture::canvas* c, const Rect& r, short mode, bool antialias);

// Shows a selection tool's settings on its property bar: the tool, the
// selection mode and anti-aliasing.
void init_selection_palette(short tool);

// Registers the selection tools' operations, the oval's path form and the
// property bar's control functions.
void install_selection_tools();

} // namespace Zantiq::Orvella::Masks
