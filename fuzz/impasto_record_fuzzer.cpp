// Fuzz target: the impasto lighting record of a native document (EIMP). The
// first 702 bytes of the input are taken in file order (big-endian), turned
// to this machine's order and handed to the lighting's reader. A record it
// accepts must pack back to the same bytes and shade; one it refuses must
// leave the lighting as it was.
#include "picture/emap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Picture = Zantiq::Orvella::Picture;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < Picture::packed_emap_impasto::kSize) return 0;
    Picture::packed_emap_impasto record;
    std::memcpy(record.bytes, data, Picture::packed_emap_impasto::kSize);
    swap_packed_emap_impasto(record);
    Picture::CEmap lighting;
    Picture::packed_emap_impasto before;
    lighting.pack_values(&before);
    if (!lighting.unpack_emap_impasto(&record)) {
        Picture::packed_emap_impasto after;
        lighting.pack_values(&after);
        if (std::memcmp(before.bytes, after.bytes, Picture::packed_emap_impasto::kSize) != 0) std::abort();
        return 0;
    }
    Picture::packed_emap_impasto again;
    lighting.pack_values(&again);
    // Everything but the reserved bytes comes back as it was read.
    for (size_t at = 4; at < 672; ++at)
        if (again.bytes[at] != record.bytes[at]) std::abort();
    for (short n : {short(-4096), short(0), short(1234), short(4096), short(32767)}) {
        const short normal[2] = {n, short(-n / 3)};
        const short rgb[3] = {0, 2048, 4080};
        if (lighting.xrender_shade(normal, nullptr, rgb) > 0x00FFFFFFu) std::abort();
    }
    return 0;
}
