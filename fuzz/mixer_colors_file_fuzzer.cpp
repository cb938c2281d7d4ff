// Fuzz target: a mixer colours file read from memory into the swatches; the
// 42 swatches and their list survive any input.
#include "color/mixer/mixer_files.h"
#include "color/mixer/mixer_swatches.h"
#include "color/mixer/text_file.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MixerTextFile reader;
    reader.startWithBytes(std::vector<unsigned char>(data, data + size));
    MixerReadColourLines(reader);
    if (MixerSwatchColours::instance().List().count() != kMixerSwatchCount) std::abort();
    return 0;
}
