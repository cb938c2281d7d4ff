// The photo-enhance presets of the underpainting: the 48-byte "UPPS" record
// that keeps the six photo-enhance settings in the preset store, written and
// read with every field checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Effects {

inline constexpr uint32_t kPhotoEnhancePresetType = FourCC("UPPS");
inline constexpr size_t kPhotoEnhanceRecordBytes = 48;

// The six settings in the record's order; the defaults are neutral.
struct PhotoEnhanceSettings {
    double brightness = 50; // 0 to 100, 50 unchanged
    double contrast = 50;   // 0 to 100, 50 unchanged
    double hue = 0;         // -0.5 to 0.5
    double saturation = 0;  // -1.39 to 1.39
    double value = 0;       // -1.39 to 1.39
    double smartBlur = 0;   // 0 to 1
};

// Six little-endian doubles at offsets 0, 8, ... 40.
void pack_photo_enhance_record(const PhotoEnhanceSettings& settings, uint8_t (&record)[kPhotoEnhanceRecordBytes]);
// Reads a record of `length` bytes: false, `out` untouched and `why` saying
// what is wrong, for a record shorter than 48 bytes or a field that is not
// a number inside its range. Bytes past the 48th are not read.
bool unpack_photo_enhance_record(const uint8_t* record, size_t length, PhotoEnhanceSettings& out, std::string& why);

} // namespace Zantiq::Orvella::Effects
