// FNV hashes of pixel words (see word_hashes.h).
#include "support/word_hashes.h"

namespace orvella_test {

namespace {
constexpr uint64_t kFnvPrime = 0x100000001B3ull;
}

// h carries the running hash, so several runs can be chained; a count of 0 returns it unchanged.
uint64_t fnv_words(uint64_t h, const uint32_t* words, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        h ^= words[i];
        h *= kFnvPrime;
    }
    return h;
}

uint64_t fnv1a_word_bytes(uint64_t h, const uint32_t* words, size_t count) {
    for (size_t i = 0; i < count; ++i)
        for (int shift = 0; shift < 32; shift += 8) {
            // 0x11223344 goes in as 0x44, 0x33, 0x22, 0x11 on any host.
            h ^= (words[i] >> shift) & 0xFFu;
            h *= kFnvPrime;
        }
    return h;
}

} // namespace orvella_test
