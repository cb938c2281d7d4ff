// The name tables of user-interface items: a palette control, custom palette
// command item, menu table item or proxy data source is known by a fixed,
// unlocalised English name, which gives its command number (the number space
// of the command table's ids) and, separately, its update category. Lookups
// match the whole name exactly, case included; a name that is not in a table
// answers -1. The category table is fixed at build time; the command table
// holds the command layer's own rows (every command whose row the command
// table writes) and the brush settings' controls (from the brush settings
// table) from the start, and an area above it that makes a command's row
// itself (an effect's declaration) adds that command's name at start-up.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace Zantiq::Orvella::Commands::ItemNames {

struct NameNumber {
    std::string_view name;
    short number;
};

// The tables, sorted by the names' bytes (for checks and listings). The
// command table's span holds until names are next added.
std::span<const NameNumber> CommandNames();
std::span<const NameNumber> CategoryNames();

// Adds an area's rows to the command table; the names must outlive the
// process's lookups (a constant array). A row the table already holds with
// the same number is taken again without change; a name it holds with another
// number, or a name repeated in rows with two numbers, refuses the whole call:
// false, nothing added, and the command host is told which name.
bool AddCommandNames(std::span<const NameNumber> rows);
// The command layer's own rows (item_name_rows.h), which the command
// table starts with, together with the brush settings' controls.
std::span<const NameNumber> CommandLayerNames();
// The command layer's own category names (item_name_tables.cpp); the
// category table adds those the brush settings' rows name.
std::span<const NameNumber> CategoryLayerNames();

// The characters of a length-prefixed name (a length byte, then up to 255
// bytes), up to its first zero byte; empty for null.
std::string FromLengthPrefixed(const unsigned char* name);

} // namespace Zantiq::Orvella::Commands::ItemNames

// The command number (0 to 840) of a name, or -1 (also for null).
int NameToCommand(const char* name);
// The update category (0 to 487) of a name, or -1 (also for null).
int NameToCategory(const char* name);
// Which double-click procedure a radio-button group of that name gets: 0 for
// "Tool" (the toolbox's), 1 for "Mixer Tool" (the mixer's), otherwise -1.
int NameToRadioButtonDoubleClick(const char* name);
