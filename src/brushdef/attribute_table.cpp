// The brush definition document's group elements and the look-ups of its
// attributes (the rows of the brush settings table) by number and by group
// and name.
#include "brushdef/attribute_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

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

struct NameKey {
    int16_t group;
    std::string_view name;
    const BrushAttribute* row;
    bool operator<(const NameKey& o) const { return group != o.group ? group < o.group : name < o.name; }
};

// Rows sorted by group and name, built once from the constant table.
const std::vector<NameKey>& rows_by_name() {
    static const std::vector<NameKey> keys = [] {
        std::vector<NameKey> k;
        for (const BrushAttribute& a : brush_settings()) k.push_back({a.group, a.name, &a});
        std::sort(k.begin(), k.end());
        return k;
    }();
    return keys;
}

} // namespace

std::span<const BrushAttribute> brush_attributes() { return brush_settings(); }
std::span<const BrushGroup> brush_groups() { return kGroups; }

const BrushAttribute* brush_attribute(int16_t number) {
    if (number < 0 || number >= kBrushAttributeCount) return nullptr;
    return rows_by_number()[size_t(number)];
}

const BrushAttribute* brush_attribute(int16_t group, const char* name) {
    const auto& keys = rows_by_name();
    const NameKey probe{group, name, nullptr};
    auto it = std::lower_bound(keys.begin(), keys.end(), probe);
    if (it == keys.end() || it->group != group || it->name != probe.name) return nullptr;
    return it->row;
}

} // namespace Zantiq::Orvella::BrushDef
