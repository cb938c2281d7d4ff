// The liquid-ink layer's stored parameter block ("LIPR"), as a document
// hands it over: any bytes to the block reader, then into a layer. What is
// accepted must give the layer its threshold, amount and lighting and be
// stored again byte for byte; what is refused must give a reason and leave
// the layer's settings as they were.
#include "fileio/native_records.h"
#include "wet/liquid_ink_layer.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace FileIO = Zantiq::Orvella::FileIO;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileIO::LiquidInkRecord record;
    std::string error;
    liquid_ink_layer l;
    l.lighting = default_liquid_ink_lighting();
    if (!FileIO::unpack_liquid_ink(data, size, record, error)) {
        if (error.empty() || l.threshold != 0.0f || l.lighting.diffuse_4096 != 2867) std::abort();
        return 0;
    }
    if (record.bytes[52] > 1 || record.bytes[53] != 0) std::abort();
    unpack_liquid_ink_parameters(record.bytes, l);
    std::array<uint8_t, 54> again{};
    pack_liquid_ink_parameters(l, again);
    if (again != record.bytes) std::abort();
    return 0;
}
