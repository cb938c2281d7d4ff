// JPEG files through libjpeg: grey, YCbCr and CMYK (with Adobe's marker or without), one scan
// or progressive, turned by their EXIF orientation. A file that opens reads the same in bands
// as whole.
#include "format_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvella_fuzz::FuzzPictureBands(data, size, Zantiq::Orvella::Formats::FileType::JPEG);
    return 0;
}
