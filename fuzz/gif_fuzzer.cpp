// GIF files through our own reader: the first picture on its screen (its image blocks up to
// the first delay), interlaced or handed over in bands, each block's transparent index, codes
// of every size, data too short for it refused before the screen is held. A file that opens
// reads the same in bands as whole.
#include "format_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvella_fuzz::FuzzPictureBands(data, size, Zantiq::Orvella::Formats::FileType::GIF);
    return 0;
}
