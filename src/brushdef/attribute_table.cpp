// The brush definition document's group elements and the look-ups of its
// attributes (the rows of the brush settings table) by number and by group
// and name.
#include "brushdef/attribute_table.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace Zantiq::Orvella::BrushDef {

namespace {

constexpr BrushGroup kGroups[] = {
    {0, "format-control-parameters"},
    {1, "brush-type-parameters"},
    {2, "physical-brush-parameters"},
    {3, "dab-application-parameters"},
    {4, "stroke-path-parameters"},
    {5, "color-parameters"},
    {6, "cloning-parameters"},
    {7, "well-parameters"},
    {8, "realtime-expression-parameters"},
    {9, "LBM-watercolor-parameters"},
    {10, "particle-parameters"},
    {14, "dynamic-stamp-parameters"},
    {15, "audio-expression-parameters"},
    {16, "performance-parameters"},
    {11, "plugin-parameters"},
    {12, "interface-customization-parameters"},
};

// Rows by number, built once from the constant table.
const std::array<const BrushAttribute*, kBrushAttributeCount>& rows_by_number() {
    static const auto table = [] {
        std::array<const BrushAttribute*, kBrushAttributeCount> t{};
        for (const BrushAttribute& a : brush_settings())
            if (a.number >= 0 && a.number < kBrushAttributeCount && a.number != kIgnoredAttribute)
                t[size_t(a.number)] = &a;
        return t;
    }();
    return table;
}

// Rows by group and name in an open-addressed hash table, built once from the
// constant table: each variant read at start-up looks up every one of its
// attributes, and a sorted search's string comparisons cost several times a
// hash and one comparison in the unoptimised test build. No two rows share a
// group and a name.
constexpr size_t kNameSlots = 1024; // a power of two over twice the rows

size_t name_slot(int16_t group, const char* name) {
    uint32_t h = 2166136261u ^ uint32_t(uint16_t(group));
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        h = (h ^ *p) * 16777619u;
    return h & (kNameSlots - 1);
}

const std::array<const BrushAttribute*, kNameSlots>& rows_by_name() {
    static const auto table = [] {
        std::array<const BrushAttribute*, kNameSlots> t{};
        for (const BrushAttribute& a : brush_settings()) {
            size_t slot = name_slot(a.group, a.name);
            while (t[slot]) slot = (slot + 1) & (kNameSlots - 1);
            t[slot] = &a;
        }
        return t;
    }();
    return table;
}

} // namespace

std::span<const BrushAttribute> brush_attributes() { return brush_settings(); }
std::span<const BrushGroup> brush_groups() { return kGroups; }

const BrushAttribute* brush_attribute(int16_t number) {
    if (number < 0 || number >= kBrushAttributeCount) return nullptr;
    return rows_by_number()[size_t(number)];
}

const BrushAttribute* brush_attribute(int16_t group, const char* name) {
    const auto& table = rows_by_name();
    for (size_t slot = name_slot(group, name);; slot = (slot + 1) & (kNameSlots - 1)) {
        const BrushAttribute* row = table[slot];
        if (!row) return nullptr;
        if (row->group == group && std::strcmp(row->name, name) == 0) return row;
    }
}

} // namespace Zantiq::Orvella::BrushDef
