// The palette settings record read from outside bytes: a record of 16 bytes
// or more gives the five values and the workspace colour at their offsets
// (little-endian, the two bytes between read as zero); a shorter one gives
// the defaults. Anything else is a fault.
#include "prefs/prefs_dialog_host.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    palettes_settings settings{{9, 9, 9, 9, 9}, 9, 9};
    const bool read = read_palettes_settings_record(size ? data : nullptr, size, settings);
    if (read != (size >= 16)) std::abort();
    if (!read) {
        if (std::memcmp(&settings, &kDefaultPalettesSettings, sizeof settings) != 0) std::abort();
        return 0;
    }
    for (int i = 0; i < 5; ++i)
        if (uint16_t(settings.values[i]) != uint16_t(data[2 * i] | data[2 * i + 1] << 8)) std::abort();
    const uint32_t colour = uint32_t(data[12]) | uint32_t(data[13]) << 8 | uint32_t(data[14]) << 16 | uint32_t(data[15]) << 24;
    if (settings.padding != 0 || settings.workspace_color != colour) std::abort();
    return 0;
}
