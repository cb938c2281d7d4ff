// The script lines of a wing dragged on a shape's path and of the last point
// of a path taken back. "control_point_wing_change" holds the drag's delta,
// whether the anchor's corner was toggled, whether the opposite wing kept its
// length and the point path text naming the wing; "delete_back" holds
// nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "utility/fixed_vector.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Shapes {

// The opposite wing of a smooth anchor brought in line with a wing moved to
// `to`: with `keep_length` it keeps its own length (unchanged when `to` is
// the anchor), else it is the mirror of `to` about the anchor.
Utility::CFixedPoint2 opposite_wing(const Utility::CFixedPoint2& anchor, const Utility::CFixedPoint2& opposite, const Utility::CFixedPoint2& to,
                           bool keep_length);

// Writes one wing change token to the channel, or to every open recording
// for null; nothing for an empty text.
void put_wing_change_token(session_channel* channel, std::string_view point_path, bool corner, bool preserve,
                           const Utility::CFixedVector2& delta);

bool proc_wing_change(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_delete_back(short request, session_channel* channel, token_header* header, char** text, bool);

// Attaches both lines to their vocabulary entries.
void install_shape_wing_change();

} // namespace Zantiq::Orvella::Shapes
