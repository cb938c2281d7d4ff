// The rectangle and oval selection tools' way into their drag: one call per
// press, drag, release and change of modifier keys, each handing back the
// dragged rectangle for the tool to draw, over the drag of `SelectionDrag`.
#pragma once

#include <cstdint>

#include "document/doc_event.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Selection {

using Zantiq::Orvella::Document::DocEvent;

// The steps of one drag.
enum SelectionDragPhase : int { kDragPress = 0, kDragMove = 1, kDragRelease = 2, kDragModifiers = 3 };

// The rectangle tool's drag in combination mode `style` (0 new, 1 add,
// 2 subtract; shift or option alone at the press choose add or subtract).
// Writes the dragged rectangle (picture pixels) to `preview`. The press
// answers 1 when a drag starts, 0 without a canvas or edit area; the release
// makes the selection, with undo and its script line, or deselects on a click.
int16_t sel_down(const DocEvent& event, short style, int phase, Rect* preview);
// The same for the oval tool; the release makes the oval selection.
int16_t sel_oval_down(const DocEvent& event, short style, int phase, Rect* preview);

} // namespace Zantiq::Orvella::Selection
