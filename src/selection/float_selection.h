// Floating a selection of the canvas into a new layer: cut (the canvas keeps
// its paper colour there) or copy, with undo and the float_selection token.
// A rectangular selection lifts its pixels opaque; any other selection lifts
// them with the selection as their transparency.
#pragma once

#include "picture/picture_forward.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Selection {

// The new layer, current and on top of the canvas's list; null without a
// selection or when the layer or the undo entry could not be made (nothing
// changes then).
Picture::layer* float_selection(Picture::canvas* c, bool copy, bool undo);

// Token 31: float_selection top T left L bottom B right R [rectangular] [option].
bool proc_float(short request, session_channel* channel, token_header* header, char** text, bool alternate);

} // namespace Zantiq::Orvella::Selection
