// JPEG files through libjpeg: grey, YCbCr and CMYK (with Adobe's marker or without, with a
// profile or without), one scan or progressive, turned by their EXIF orientation. A file that
// opens reads the same in bands as whole, and opens as well with its inks handed to a colour
// conversion.
#include "format_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::Formats;
    const ReadResult whole = orvella_fuzz::FuzzPictureBands(data, size, FileType::JPEG);
    ReadLimits limits = orvella_fuzz::FuzzLimits();
    limits.cmykConversion = [](const std::vector<uint8_t>&) {
        ReadLimits::CmykConversion conversion;
        conversion.rows = [](const uint8_t* inks, size_t count, uint8_t* rgba) {
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = uint8_t(255 - inks[i * 4 + c]);
        };
        return conversion;
    };
    const ReadResult converted = ReadPicture(data, size, FileType::JPEG, limits);
    if (converted.ok != whole.ok || converted.picture.rgba.size() != whole.picture.rgba.size()) std::abort();
    return 0;
}
