// Telling a block of eight 32-bit coverage values (0x10000 = full) wholly
// empty, wholly full or mixed, four values at a time where the processor
// allows: row kernels skip the empty blocks of a large shape's rows and
// write the full ones whole.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Zantiq::Orvella::Utility {

enum class CoverageBlock { kEmpty, kFull, kMixed };

constexpr int kCoverageBlock = 8;

// Whether the eight values from m on are all at or below 0, all at or above
// 0x10000, or neither.
inline CoverageBlock coverage_block(const int* m) {
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 4));
    const __m128i zero = _mm_setzero_si128(), below_full = _mm_set1_epi32(0xFFFF);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi32(a, zero), _mm_cmpgt_epi32(b, zero))) == 0)
        return CoverageBlock::kEmpty;
    if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi32(a, below_full), _mm_cmpgt_epi32(b, below_full))) == 0xFFFF)
        return CoverageBlock::kFull;
    return CoverageBlock::kMixed;
#else
    bool full = true, empty = true;
    for (int k = 0; k < kCoverageBlock; ++k) full &= m[k] >= 0x10000, empty &= m[k] <= 0;
    return empty ? CoverageBlock::kEmpty : full ? CoverageBlock::kFull : CoverageBlock::kMixed;
#endif
}

} // namespace Zantiq::Orvella::Utility
