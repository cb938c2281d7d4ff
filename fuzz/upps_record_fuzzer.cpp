// Fuzz target: the photo-enhance preset record (UPPS) of the preset store.
// A record shorter than 48 bytes or with a field out of its range must be
// refused with the settings untouched and a reason given; an accepted one
// must hold every field in range and write back to the same 48 bytes.
#include "autopaint/underpainting_presets.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace Fx = Zantiq::Orvella::Effects;
    Fx::PhotoEnhanceSettings out;
    out.hue = 0.25;
    const Fx::PhotoEnhanceSettings before = out;
    std::string why;
    if (!Fx::unpack_photo_enhance_record(data, size, out, why)) {
        if (why.empty()) std::abort();
        if (std::memcmp(&out, &before, sizeof out) != 0) std::abort();
        return 0;
    }
    if (size < Fx::kPhotoEnhanceRecordBytes) std::abort();
    if (!(out.brightness >= 0 && out.brightness <= 100 && out.contrast >= 0 && out.contrast <= 100)) std::abort();
    if (!(float(out.hue) >= -0.5f && float(out.hue) <= 0.5f && out.smartBlur >= 0 && out.smartBlur <= 1)) std::abort();
    for (double v : {out.saturation, out.value})
        if (!(float(v) >= -1.39f && float(v) <= 1.39f)) std::abort();
    uint8_t again[Fx::kPhotoEnhanceRecordBytes];
    Fx::pack_photo_enhance_record(out, again);
    if (std::memcmp(again, data, sizeof again) != 0) std::abort();
    return 0;
}
