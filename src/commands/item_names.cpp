// Lookups in the item-name tables (item_name_tables.cpp): a binary search over names sorted by their
// bytes, so a lookup compares a handful of names, allocates nothing and needs
// no initialisation.
#include "commands/item_names.h"

#include <algorithm>
#include <cstring>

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

} // namespace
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
