// The brightness and contrast lens layer plug-in: a layer showing what lies
// beneath it with each colour channel through one tone curve of two values,
// brightness and contrast, each -100 to 100. Its settings block is 8 bytes,
// big-endian: brightness and contrast as 32-bit IEEE floats (0 and 0 in a
// new layer, which show the picture unchanged).
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::BrightnessContrast {

inline constexpr const char* kIdentifier = "XQZ YXQ Brightness and Contrast";
inline constexpr const char* kName = "Brightness and Contrast";
inline constexpr size_t kSettingsSize = 8;
inline constexpr float kLeast = -100.0f, kMost = 100.0f;

struct Settings {
    float brightness = 0.0f;
    float contrast = 0.0f;
};
Settings unpack(const uint8_t* block);
void pack(const Settings& settings, uint8_t* block);

// Whether both values lie within -100 to 100 (not a number lies outside).
bool values_usable(float brightness, float contrast);
// The tone curve: brightness bends it with a power, contrast steepens or
// flattens it about the middle; 0 stays 0 and 255 stays 255. False, with
// the table untouched, for values that are not usable.
bool brightness_contrast_table(float brightness, float contrast, uint8_t table[256]);

// Whether a block's values can be rendered, and its table.
bool settings_usable(const uint8_t* block);
void settings_table(const uint8_t* block, uint8_t table[256]);

XqzEntryFunction entry_function();

} // namespace Zantiq::Orvella::Plugins::Builtin::BrightnessContrast
