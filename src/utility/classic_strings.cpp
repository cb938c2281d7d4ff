// Length-prefixed string conversions and the Rect move of the text code.
#include "utility/classic_strings.h"

#include <cstring>

#include "platform/classic/quickdraw.h"

namespace Zantiq::Orvella::Utility {

unsigned char* ConvertCToPascalString(const char* src, unsigned char* dst) {
    size_t n = 0;
    while (n < 255 && src[n] != '\0') ++n;
    // The move tolerates overlap, and the length byte is written last, so src and dst may be the
    // same buffer.
    std::memmove(dst + 1, src, n);
    dst[0] = static_cast<unsigned char>(n);
    return dst;
}

char* ConvertPascalToCString(const unsigned char* src, char* dst) {
    // The length is read before the move, which overwrites it when both pointers name one buffer.
    const size_t n = src[0];
    std::memmove(dst, src + 1, n);
    dst[n] = '\0';
    return dst;
}

void TranslateRect(Rect& r, Point p) { OffsetRect(&r, p.h, p.v); }

void DebugCStr(const char*) {}

} // namespace Zantiq::Orvella::Utility
