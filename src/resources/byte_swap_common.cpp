// Byte-order swaps of stored classic fields. Everything goes through byte copies so
// that records packed on 2-byte boundaries can be swapped wherever their fields lie.
#include "resources/byte_swap_common.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Reverses n bytes in place.
inline void reverseBytes(unsigned char* p, unsigned n) {
    for (unsigned i = 0, j = n - 1; i < j; ++i, --j) {
        unsigned char t = p[i];
        p[i] = p[j];
        p[j] = t;
    }
}

inline void swap32At(unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

} // namespace

void Wmb_ByteSwapWORD(unsigned short* value) {
    reverseBytes(reinterpret_cast<unsigned char*>(value), 2);
}

void Wmb_ByteSwapINT(int* value) {
    swap32At(reinterpret_cast<unsigned char*>(value));
}

void Wmb_ByteSwapLONG(long* value) {
    swap32At(reinterpret_cast<unsigned char*>(value));
}

void Wmb_ByteSwapFLOAT(float* value) {
    swap32At(reinterpret_cast<unsigned char*>(value));
}

void Wmb_ByteSwapDOUBLE(double* value) {
    reverseBytes(reinterpret_cast<unsigned char*>(value), 8);
}

void Wmb_ByteSwap881(double881* value) {
    reverseBytes(reinterpret_cast<unsigned char*>(value), 12);
}

void Wmb_ByteSwapRect(Rect* rect) {
    unsigned char* p = reinterpret_cast<unsigned char*>(rect);
    for (int i = 0; i < 4; ++i)
        reverseBytes(p + 2 * i, 2);
}

void Wmb_GetByteSwapRect(const unsigned char* source, Rect& destination) {
    int16_t v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = int16_t(uint16_t(source[2 * i] << 8 | source[2 * i + 1]));
    destination.top = v[0];
    destination.left = v[1];
    destination.bottom = v[2];
    destination.right = v[3];
}

void Wmb_ByteSwapWORDS(unsigned short* values, unsigned long length) {
    unsigned char* p = reinterpret_cast<unsigned char*>(values);
    unsigned long count = length / 2;
    unsigned long i = 0;
#if defined(__SSE2__)
    // Sixteen words per step: two registers of eight, each word rotated by 8 bits.
    for (; i + 16 <= count; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i + 16));
        a = _mm_or_si128(_mm_slli_epi16(a, 8), _mm_srli_epi16(a, 8));
        b = _mm_or_si128(_mm_slli_epi16(b, 8), _mm_srli_epi16(b, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 2 * i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 2 * i + 16), b);
    }
#endif
    for (; i < count; ++i)
        reverseBytes(p + 2 * i, 2);
}

void Wmb_ByteSwapINTS(int* values, unsigned long length) {
    unsigned char* p = reinterpret_cast<unsigned char*>(values);
    for (unsigned long i = 0, n = length / 4; i < n; ++i)
        swap32At(p + 4 * i);
}

void Wmb_ByteSwapLONGS(long* values, unsigned long length) {
    unsigned char* p = reinterpret_cast<unsigned char*>(values);
    for (unsigned long i = 0, n = length / 4; i < n; ++i)
        swap32At(p + 4 * i);
}
