// The equalize lens layer plug-in: a layer showing what lies beneath it
// through a tone curve of a black point, a white point and a gamma. Its
// settings block is 16 bytes, big-endian: black (16-bit, 0 to 255), white
// (16-bit, 0 to 255), gamma position (32-bit, 16.16), an unused 16-bit
// field, two carried 16-bit fields (100 each) and 2 bytes of padding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::Equalize {

inline constexpr const char* kIdentifier = "XQZ YXQ Equalize Floater";
inline constexpr const char* kName = "Equalize";
inline constexpr size_t kSettingsSize = 16;

// A settings block in this processor's order.
struct Settings {
    int16_t black = 0;
    int16_t white = 255;
    int32_t gamma = 0x8000;
    int16_t unused = 0;
    int16_t carried1 = 100;
    int16_t carried2 = 100;
};
Settings unpack(const uint8_t* block);
void pack(const Settings& settings, uint8_t* block);

bool settings_usable(const uint8_t* block);
void settings_table(const uint8_t* block, uint8_t table[256]);

XqzEntryFunction entry_function();

} // namespace Zantiq::Orvella::Plugins::Builtin::Equalize
