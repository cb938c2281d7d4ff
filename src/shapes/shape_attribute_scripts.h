// The script lines of shape attributes: "set_shape_attr", the attributes the
// Shape Attributes dialog changed on the selected shapes (a present flag per
// attribute, then the present values), and "set_def_shape_attr", the
// attributes new shapes get. Their recorders, text readers and writers and
// playback; every token field is read against the header's length and its
// range before playback uses it.
#pragma once

#include "script/vocabulary_rows.h"

#include <cstdint>

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Shapes {

inline constexpr short kShapeAttrLineToken = vocabulary_token("proc_set_shape_attributes"),
                       kDefShapeAttrLineToken =
                           vocabulary_token("proc_set_default_shape_attributes");
inline constexpr int kShapeAttributeCount = 13;

// Indexes of the changed-attributes record, in token order.
enum ChangedAttribute : int {
    kChangedHasStroke = 0,
    kChangedStrokeColour,
    kChangedStrokeWidth,
    kChangedStrokeOpacity,
    kChangedCap,
    kChangedJoin,
    kChangedMiterLimit,
    kChangedHasFill,
    kChangedFillColour,
    kChangedFillOpacity,
    kChangedFillType,
    kChangedFlatness,
    kChangedName,
};

// Records the present attributes, their values taken from the current
// attribute values. Nothing while no recording is open.
void rec_set_shape_attributes(const bool present[kShapeAttributeCount]);
void rec_set_default_shape_attributes();

bool proc_set_shape_attributes(short request, session_channel* channel, token_header* header, char** text, bool);
bool proc_set_default_shape_attributes(short request, session_channel* channel, token_header* header, char** text,
                                       bool);

// Attaches (or detaches) the handlers above to their vocabulary entries.
void attach_shape_attribute_scripts(bool attach);

} // namespace Zantiq::Orvella::Shapes
