// TIFF files through libtiff: strips read row by row (CIELab through LittleCMS) or through
// the RGBA interface, their presence and coded sizes judged before the picture is held. A
// file that opens reads the same in bands and writes and reads back as itself.
#include "format_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Zantiq::Orvella::Formats::FileType;
    if (orvella_fuzz::FuzzPictureBands(data, size, FileType::TIFF).ok)
        orvella_fuzz::FuzzPictureFormat(data, size, FileType::TIFF, true);
    return 0;
}
