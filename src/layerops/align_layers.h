// Aligning the selected layers along a common edge or centre of the
// rectangle that encloses them all. Image, watercolour and liquid-ink layers
// count by the rectangle of their visible pixels (their bounds when none is
// visible), groups and plug-in layers by their bounds; text and shapes
// neither move nor count. Each alignment is one undo step recorded as
// "align"; with no selected layer nothing is opened and nothing recorded.
#pragma once

#include "picture/picture.h"
#include "picture/picture_forward.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::LayerOps {

// Justifications: 0 left or top, 1 centre, 2 right or bottom, 3 none.
enum AlignJust : short { kAlignStart = 0, kAlignCentre = 1, kAlignEnd = 2, kAlignNone = 3 };

// The rectangle a layer aligns by (canvas pixels); false for a kind that
// does not take part.
bool align_rect_of(Picture::cruiser* item, Rect* out);
// Aligns the selected layers of the canvas; false (nothing opened, nothing
// recorded) when no selected layer takes part or the undo step cannot be
// opened.
bool align_layers(Picture::canvas* c, short h_just, short v_just);
bool align_horizontal(short h_just);
bool align_vertical(short v_just);

// Token 172: "align h_just H v_just V", each 0 to 3.
bool proc_align(short request, session_channel* channel, token_header* header, char** text, bool alternate);

} // namespace Zantiq::Orvella::LayerOps
