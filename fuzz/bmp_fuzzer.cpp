// BMP files: every header kind, indexed, run-length and bit-field pixels. A file that opens must write and read back as itself.
#include "format_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvella_fuzz::FuzzPictureFormat(data, size, Zantiq::Orvella::Formats::FileType::BMP, true);
    return 0;
}
