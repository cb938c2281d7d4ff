// PCX files: planes, run-length rows and the palettes. A file that opens must write and read back as itself.
#include "format_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvella_fuzz::FuzzPictureFormat(data, size, Zantiq::Orvella::Formats::FileType::PCX, false);
    return 0;
}
