// A printing device's two records as a device store holds them: the device
// record followed by its matrix record, any bytes. What reads must build
// tables whose conversions stay inside them and give ink bytes and RGB words
// for every pixel.
#include "colormgmt/separations.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace ColorMgmt = Zantiq::Orvella::ColorMgmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ColorMgmt::DeviceRecord device;
    ColorMgmt::MatrixRecord matrix;
    std::string error;
    const size_t split = std::min(size, ColorMgmt::kDeviceRecordBytes);
    const bool deviceRead = ColorMgmt::readDeviceRecord(data, split, device, &error);
    if (!deviceRead && error.empty()) std::abort();
    // The same bytes as a matrix record alone, and the rest after the device.
    (void)ColorMgmt::readMatrixRecord(data, size, matrix, &error);
    if (!deviceRead || !ColorMgmt::readMatrixRecord(data + split, size - split, matrix, &error)) return 0;
    ColorMgmt::Separations seps;
    const bool noUndercolor = (size & 1) != 0;
    if (!seps.setup_seps(device, matrix, (size & 2) != 0, noUndercolor)) std::abort();
    const uint32_t pixels[6] = {0, 0x00FFFFFFu, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x80808080u};
    uint32_t separated[6], back[6];
    uint8_t plate[6];
    if (!seps.colorconvert(pixels, separated, 6) || !seps.colorunconvert(separated, back, 6)) std::abort();
    for (int p = 0; p < 4; ++p)
        if (!seps.colorconvertcomponent(pixels, plate, 6, p)) std::abort();
    if (seps.inks() == 3 && (separated[1] & 0xFF) != 0) std::abort();
    if (seps.inks() == 4 && noUndercolor && separated[0] != 0xFFu) std::abort();
    for (uint32_t rgb : back)
        if (rgb > 0xFFFFFFu) std::abort();
    uint32_t check = 0x00336699u;
    if (!seps.printable(check) || check > 0xFFFFFFu) std::abort();
    return 0;
}
