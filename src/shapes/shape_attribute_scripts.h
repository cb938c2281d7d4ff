// The script lines of shape attributes: "set_shape_attr", the attributes the
// Shape Attributes dialog changed on the selected shapes (a present flag per
// attribute, then the present values), and "set_def_shape_attr", the
// attributes new shapes get. Their recorders, text readers and writers and
// playback; every token field is read against the header's length and its
// range before playback uses it.
#pragma once

#include "script/builtin_vocabulary.h"

#include <cstdint>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kSetShapeAttributesScriptLine{"proc_set_shape_attributes", 35, "set_shape_attr", -1, nullptr, -1, 214, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kSetDefaultShapeAttributesScriptLine{"proc_set_default_shape_attributes", 35, "set_def_shape_attr", -1, nullptr, -1, 227, 0x0001, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Shapes {

inline constexpr short kShapeAttrLineToken = kSetShapeAttributesScriptLine.token,
                       kDefShapeAttrLineToken =
                           kSetDefaultShapeAttributesScriptLine.token;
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
