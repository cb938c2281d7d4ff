// The default colours given to the selected shapes: the script lines
// "shape_fill_color" and "shape_stroke_color" give every selected shape the
// default shape's fill or stroke colour, in one undo step each.
#pragma once

#include "picture/picture_forward.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Shapes {

// A shape takes the default fill (or stroke) colour, its attributes saved in
// the open undo step; other layers are left alone. Whether it was a shape.
bool set_fill_color_proc(Picture::cruiser* layer);
bool set_stroke_color_proc(Picture::cruiser* layer);

// Gives every selected shape of the canvas the default fill (stroke false)
// or stroke colour under one undo step (207 or 208). False, nothing opened
// or changed, when no shape is selected.
bool apply_default_colour(Picture::canvas* c, bool stroke);

bool proc_shape_fill_color(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_shape_stroke_color(short request, session_channel* channel, token_header* header, char** text, bool);
// Attaches both lines.
void install_shape_default_colours();

} // namespace Zantiq::Orvella::Shapes
