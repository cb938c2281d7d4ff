// Shapes > Duplicate: every selected layer copied right after itself, a
// shape or group of shapes moved by the duplicate transform about its own
// centre, in one undo step, with the script line "duplicate_shapes"; and the
// copies of shape layers the layer code asks for (ILayerCopies).
#pragma once

#include "picture/picture.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Shapes {

// Maps every anchor and wing of the shape and its compound members through
// the transform, the closing record renewed, and recomputes its bounds.
void xform_shape(Picture::shape* s, const Picture::ref_trans& t);
// A shape as xform_shape; a group every member, then its rectangle; other
// layers are left as they are.
void transform_cruiser(Picture::cruiser* item, const Picture::ref_trans& t);

// Duplicates the selected layers of the main canvas; the number of copies
// made. "duplicate_shapes" is recorded only when something was copied.
int duplicate_shapes();

bool proc_duplicate(short request, session_channel* channel, token_header* header, char** text, bool);

// Start-up: the shape side of the layer copies, the menu command and the
// script line.
void install_shape_duplicate();

} // namespace Zantiq::Orvella::Shapes
