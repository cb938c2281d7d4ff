// Fuzz target: a mixer pad file, read from memory onto the pad. Whatever the
// header says, the reader stays within the bytes it holds and the pad keeps
// its size.
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_files.h"
#include "color/mixer/text_file.h"
#include "utility/pixel_blocks.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MixerTextFile reader;
    reader.startWithBytes(std::vector<unsigned char>(data, data + size));
    MixerReadPadFile(reader);
    Utility::CPicture* pad = CColorMixCanvas::Canvas();
    if (pad != nullptr && (pad->width != kMixerPadSize || pad->height != kMixerPadSize)) std::abort();
    return 0;
}
