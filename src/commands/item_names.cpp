// Lookups in the item-name tables (item_name_tables.cpp, the brush settings'
// controls and the rows the areas add): a binary search over names sorted by
// their bytes, so a lookup compares a handful of names and allocates nothing.
#include "commands/item_names.h"

#include "brushdef/brush_settings_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "commands/command_table.h"

namespace Zantiq::Orvella::Commands::ItemNames {

std::string FromLengthPrefixed(const unsigned char* name) {
    if (!name) return {};
    const auto* chars = reinterpret_cast<const char*>(name + 1);
    return std::string(chars, strnlen(chars, name[0]));
}

namespace {

int findIn(std::span<const NameNumber> table, const char* name) {
    if (!name) return -1;
    const std::string_view wanted(name);
    // std::string_view compares bytes as unsigned values, the order the
    // tables are sorted in.
    const auto found = std::lower_bound(
        table.begin(), table.end(), wanted,
        [](const NameNumber& entry, std::string_view key) { return entry.name < key; });
    return found != table.end() && found->name == wanted ? found->number : -1;
}

bool commandNameBefore(const NameNumber& a, const NameNumber& b) {
    return a.name < b.name;
}

// The item names of the brush settings' controls (the brush settings table).
std::vector<NameNumber> brushSettingNames() {
    std::vector<NameNumber> rows;
    for (const BrushDef::BrushSetting& s : BrushDef::brush_settings())
        if (s.control.command >= 0) rows.push_back({s.control.item, s.control.command});
    for (const BrushDef::BrushFlagControl& f : BrushDef::brush_flag_controls()) rows.push_back({f.item, f.command});
    return rows;
}

// The category table: the command layer's names and those of the brush
// settings' controls, sorted by the names' bytes, made once.
const std::vector<NameNumber>& categoryNameTable() {
    static const std::vector<NameNumber> rows = [] {
        std::vector<NameNumber> all(CategoryLayerNames().begin(), CategoryLayerNames().end());
        for (const BrushDef::BrushSetting& s : BrushDef::brush_settings())
            if (s.control.category_name) all.push_back({s.control.category_name, s.control.category});
        std::stable_sort(all.begin(), all.end(), commandNameBefore);
        return all;
    }();
    return rows;
}

// The command table of the process: the command layer's rows, the brush
// settings' and those the areas added, sorted by the names' bytes.
class CommandNameTable {
public:
    CommandNameTable() : mRows(CommandLayerNames().begin(), CommandLayerNames().end()) {
        add(brushSettingNames());
    }
    std::span<const NameNumber> rows() const { return mRows; }

    bool add(std::span<const NameNumber> rows) {
        std::vector<NameNumber> added(rows.begin(), rows.end());
        std::stable_sort(added.begin(), added.end(), commandNameBefore);
        std::vector<NameNumber> fresh;
        for (size_t i = 0; i < added.size(); ++i) {
            const NameNumber& row = added[i];
            if (i > 0 && added[i - 1].name == row.name) {
                if (added[i - 1].number != row.number) return refuse(row.name);
                continue;
            }
            const auto at = std::lower_bound(mRows.begin(), mRows.end(), row, commandNameBefore);
            if (at != mRows.end() && at->name == row.name) {
                if (at->number != row.number) return refuse(row.name);
                continue;
            }
            fresh.push_back(row);
        }
        const auto middle = mRows.insert(mRows.end(), fresh.begin(), fresh.end());
        std::inplace_merge(mRows.begin(), middle, mRows.end(), commandNameBefore);
        return true;
    }

private:
    static bool refuse(std::string_view name) {
        CommandHost().Report(
            "command name \"" + std::string(name) +
            "\" is already taken by another number; the area's names were not added");
        return false;
    }
    std::vector<NameNumber> mRows;
};

CommandNameTable& commandNameTable() {
    static CommandNameTable table;
    return table;
}

} // namespace

std::span<const NameNumber> CommandNames() {
    return commandNameTable().rows();
}

std::span<const NameNumber> CategoryNames() { return categoryNameTable(); }

bool AddCommandNames(std::span<const NameNumber> rows) {
    return commandNameTable().add(rows);
}

} // namespace Zantiq::Orvella::Commands::ItemNames

int NameToCommand(const char* name) {
    using namespace Zantiq::Orvella::Commands::ItemNames;
    return findIn(CommandNames(), name);
}

int NameToCategory(const char* name) {
    using namespace Zantiq::Orvella::Commands::ItemNames;
    return findIn(CategoryNames(), name);
}

int NameToRadioButtonDoubleClick(const char* name) {
    if (!name) return -1;
    if (std::strcmp(name, "Mixer Tool") == 0) return 1;
    if (std::strcmp(name, "Tool") == 0) return 0;
    return -1;
}
