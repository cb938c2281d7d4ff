// The posterize lens layer plug-in: a layer showing what lies beneath it
// with each colour channel cut to a number of levels. Its settings block is
// the level count, 2 bytes big-endian (8 in a new layer); the posterize
// dialog edits it with a live preview on the layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::Posterize {

inline constexpr const char* kIdentifier = "XQZ YXQ Posterize Floater";
inline constexpr const char* kName = "Posterize";
inline constexpr size_t kSettingsSize = 2;
inline constexpr int16_t kDefaultLevels = 8;
inline constexpr int kFewestLevels = 2;
inline constexpr int kMostLevels = 256;

// T[i] = ((i x n) div 256) x 255 div (n - 1); false (table untouched) for a
// count outside 2 to 256.
bool posterize_table(int levels, uint8_t table[256]);

// Whether a block's count can be rendered, and its table.
bool settings_usable(const uint8_t* block);
void settings_table(const uint8_t* block, uint8_t table[256]);

XqzEntryFunction entry_function();

} // namespace Zantiq::Orvella::Plugins::Builtin::Posterize
