// GIF files through giflib: the first picture on its screen, interlaced or handed over in
// bands, its transparent index, data too short for it refused before the screen is held. A
// file that opens reads the same in bands as whole.
#include "format_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvella_fuzz::FuzzPictureBands(data, size, Zantiq::Orvella::Formats::FileType::GIF);
    return 0;
}
