// The vocabulary of the brush definition document, read from the brush
// settings table: one row per attribute with its group, number, record field,
// codec, written form and the default a document without it gets. The writer
// walks the rows in document order; the reader finds them by group and name.
#pragma once

#include <cstdint>
#include <span>

#include "brushdef/brush_definition.h"
#include "brushdef/brush_settings_table.h"

namespace Zantiq::Orvella::BrushDef {

// The attribute rows are the rows of the brush settings table.
using BrushAttribute = BrushSetting;

// Attribute numbers lie below this (the reader's table of attributes seen);
// room is left for settings still to come.
inline constexpr int kBrushAttributeCount = 512;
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

} // namespace Zantiq::Orvella::BrushDef
