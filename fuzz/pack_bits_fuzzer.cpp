// PackBits scan lines: the first two bytes give the line length wanted, the
// rest is the packed data. The decoder must stay inside both buffers.
#include "platform/image/pack_bits.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const short count = short(uint16_t(data[0] << 8 | data[1]));
    // Exactly as large as the source and the line, so that any overrun shows.
    const size_t sourceLength = size - 2;
    std::unique_ptr<char[]> source(new char[sourceLength ? sourceLength : 1]);
    std::memcpy(source.get(), data + 2, sourceLength);
    const size_t lineLength = count > 0 ? size_t(count) : 1;
    std::unique_ptr<char[]> line(new char[lineLength]);
    char* from = source.get();
    char* to = line.get();
    // Decodes line after line while the data lasts, as a scan-line reader does.
    while (Zantiq::Orvella::Platform::rle::UnpackBits(
               &from, long(source.get() + sourceLength - from), &to, count) &&
           count > 0)
        to = line.get();
    return 0;
}
