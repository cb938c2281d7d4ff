// The glass distortion lens layer plug-in: a layer showing the image beneath
// it as if through textured glass, every pixel taken from a nearby place
// that the slope of a height field (paper grain, the image's luminance, the
// clone source's luminance or the mask of the canvas beneath) points to. Its
// settings block is 32 bytes, big-endian:
//   0 from_layer (byte)   4 amount (float)    8 samples (16-bit)
//  12 normalize (float)  16 inverted (byte)  17 preview (byte)
//  20 softness (16.16)   24 using (16-bit)   26 reserved_a (16-bit, 100)
//  28 reserved_b (16-bit); every other byte 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::GlassDistortion {

inline constexpr const char* kIdentifier = "XQZ YXQ Glass Distortion";
inline constexpr const char* kName = "Glass Distortion";
inline constexpr size_t kSettingsSize = 32;
// What a block may hold to be rendered.
inline constexpr float kMostAmount = 16.0f;
inline constexpr int16_t kMostSamples = 20;
inline constexpr int32_t kMostSoftness = 50 * 65536;

struct Settings {
    uint8_t from_layer = 1;
    float amount = 1.5f;
    int16_t samples = 2;
    float normalize = 0.0f;
    uint8_t inverted = 0;
    uint8_t preview = 1;
    int32_t softness = 0;
    int16_t using_source = 1;
    int16_t reserved_a = 100;
    int16_t reserved_b = 0;
};
Settings unpack(const uint8_t* block);
void pack(const Settings& settings, uint8_t* block);

// Whether the values can be rendered: amount 0 to 16, samples 0 to 20, a
// mean slope of 0 or more, softness 0 to 50 pixels, source 1 to 5 (not a
// number lies outside).
bool values_usable(const Settings& settings);
bool settings_usable(const uint8_t* block);

XqzEntryFunction entry_function();

} // namespace Zantiq::Orvella::Plugins::Builtin::GlassDistortion
