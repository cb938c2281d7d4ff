// Word fills: long ones through the C library's wide fill, short ones as
// single words up to a 16-byte boundary, aligned groups of four words, then
// the remaining words.
#include "utility/word_fill.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

namespace Zantiq::Orvella::Utility {

namespace {

// Words from which a fill goes to the C library, whose wide fill takes the
// widest stores the processor has (a new tile's fill from its constant runs
// twice as fast).
constexpr uint64_t kLongFill = 64;
static_assert(sizeof(wchar_t) == sizeof(uint32_t), "a wide character is one word");

void fillWords(void* dst, uint64_t count, uint32_t value) {
    if (count == 0 || !dst) return;
    auto* out = static_cast<unsigned char*>(dst);
    if (reinterpret_cast<uintptr_t>(out) & 3) {
        // Not even word-aligned: byte-wise word stores.
        for (uint64_t i = 0; i < count; ++i, out += 4) std::memcpy(out, &value, 4);
        return;
    }
    auto* w = reinterpret_cast<uint32_t*>(out);
    if (count >= kLongFill) {
        std::wmemset(reinterpret_cast<wchar_t*>(w), static_cast<wchar_t>(value), size_t(count));
        return;
    }
    while (count && (reinterpret_cast<uintptr_t>(w) & 15)) {
        *w++ = value;
        --count;
    }
    uint64_t groups = count >> 2;
    for (; groups; --groups, w += 4) {
        w[0] = value;
        w[1] = value;
        w[2] = value;
        w[3] = value;
    }
    for (count &= 3; count; --count) *w++ = value;
}

} // namespace

void filllong(void* dst, unsigned long count, int value) { fillWords(dst, count, uint32_t(value)); }

void longfilllong(void* dst, int count, int value) {
    if (count > 0) fillWords(dst, uint64_t(count), uint32_t(value));
}

void eng_filllong(void* dst, unsigned short count, int value) { fillWords(dst, count, uint32_t(value)); }

} // namespace Zantiq::Orvella::Utility
