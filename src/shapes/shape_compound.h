// Make Compound, Release Compound and Join Endpoints: two selected closed
// shapes become one shape with a hole (the smaller inside the larger), a
// compound shape gives its members back as layers, and two selected end
// anchors of open paths join (or close one path), each in one undo step with
// its bare script line.
#pragma once

#include "picture/picture_forward.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Shapes {

bool make_compound_legal(Picture::canvas* c);
// The smaller-or-equal shape becomes a member of the other; false when not
// legal.
bool make_compound(Picture::canvas* c);
bool release_compound_legal(Picture::canvas* c);
bool release_compound(Picture::canvas* c);

// Exactly two selected anchors, each an end of an open path.
bool join_legal(Picture::canvas* c);
bool join_cpts(Picture::canvas* c);

bool proc_make_compound(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_release_compound(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_join(short request, session_channel* channel, token_header* header, char** text, bool);

// Start-up: the three menu commands and script lines.
void install_shape_compound();

} // namespace Zantiq::Orvella::Shapes
