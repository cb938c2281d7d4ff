// The vocabulary of the brush definition document: one row per attribute
// with its group, number, record field, codec, written form and the default a
// document without it gets. The writer walks the rows in document order; the
// reader finds them by group and name.
#pragma once

#include <cstdint>
#include <span>

#include "brush/definition/brush_definition.h"

enum class BrushCodec : uint8_t {
    kFloat,        // number with the row's printf format
    kAngle,        // radians, written and read in degrees
    kShort,
    kFlag,         // uint8 flag
    kAudioFlag,    // bool of an audio entry
    kColor,
    kCloneType,
    kCloneFlags,
    kAnimator,
    kColorVariabilityType,
    kResType,
    kHex44,
    kBrushControlFlags,
    kBrushControlFlags2,
    kDabType,
    kDabFlags,
    kBrushSource,
    kStrokeType,
    kPenType,
    kLiquidInkType,
    kBehaviorFlags,
    kPenControlFlags,
    kProfile,
    kZDrawingType,
    kZDrawingMask,
    kSpringGeometry,
    kName65,       // length-prefixed string of 66 bytes
    kName31,       // length-prefixed string of 32 bytes
    kIgnored,      // accepted, nothing stored
    kEndElement,   // ends the reading of its element's attributes
};

struct BrushAttribute {
    int16_t number;      // bit of the reader's table of attributes seen; 186 ignored, -1 ends
    int8_t group;        // group element number
    const char* name;
    BrushCodec codec;
    uint16_t offset;     // of the field in BrushDefinitionPacked
    const char* format;  // printf format of a written number
    float fallback;      // default of an optional attribute
    bool required;
    bool written;        // the writer puts it in the document
};

inline constexpr int kBrushAttributeCount = 288;
inline constexpr int16_t kIgnoredAttribute = 186;
inline constexpr int16_t kEndElementAttribute = -1;

// Every row, groups in document order, rows of a group in the writer's order
// (rows the writer leaves out follow their group's written rows).
std::span<const BrushAttribute> brush_attributes();
// The row of an attribute number, or null (186 and -1 have several rows).
const BrushAttribute* brush_attribute(int16_t number);
// The row of `name` in group `group`, or null.
const BrushAttribute* brush_attribute(int16_t group, const char* name);

// The group elements in document order and their numbers.
struct BrushGroup {
    int8_t number;
    const char* name;
};
std::span<const BrushGroup> brush_groups();
