// PackBits decoding with bounds on both buffers: a header byte n of 0..127
// copies n + 1 literal bytes, -127..-1 repeats the next byte 1 - n times and
// -128 is a no-op.
#include "platform/image/pack_bits.h"

#include <algorithm>
#include <cstring>

namespace Zantiq::Orvella::Platform::rle {

bool UnpackBits(char** source, long sourceLength, char** destination, short count) {
    if (count <= 0) return true;
    if (source == nullptr || destination == nullptr || *source == nullptr || *destination == nullptr ||
        sourceLength <= 0)
        return false;

    char* src = *source;
    char* const end = src + sourceLength;
    char* dst = *destination;
    int remaining = count;

    while (remaining > 0) {
        signed char n;
        do {
            if (src == end) return false;
            n = static_cast<signed char>(*src++);
        } while (n == -128);

        int k;
        if (n >= 0) {
            k = std::min(n + 1, remaining);
            if (end - src < k) return false;
            std::memcpy(dst, src, static_cast<size_t>(k));
            src += k;
        } else {
            k = std::min(1 - n, remaining);
            if (src == end) return false;
            std::memset(dst, static_cast<unsigned char>(*src++), static_cast<size_t>(k));
        }
        remaining -= k;
        dst += k;
    }

    *source = src;
    *destination = dst;
    return true;
}

} // namespace Zantiq::Orvella::Platform::rle
