// PNG files through libpng: every colour type, depth and interlacing, chunks skipped unread,
// image data bounded by the rows. A file that opens reads the same in bands and writes and
// reads back as itself.
#include "format_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Zantiq::Orvella::Formats::FileType;
    if (orvella_fuzz::FuzzPictureBands(data, size, FileType::PNG).ok)
        orvella_fuzz::FuzzPictureFormat(data, size, FileType::PNG, true);
    return 0;
}
