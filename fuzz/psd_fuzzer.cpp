// Layered PSD files: the layer records, their channels and the flattened picture. A file that opens must write and read back as itself.
#include "format_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvella_fuzz::FuzzPictureFormat(data, size, Zantiq::Orvella::Formats::FileType::PSD, true);
    return 0;
}
