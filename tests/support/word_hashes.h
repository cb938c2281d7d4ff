// FNV hashes of pixel words for the tests that pin what a pass or a stroke
// painted: built optimised in every configuration, since the tests hash
// whole planes many times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvella_test {

constexpr uint64_t kFnvOffset = 0xCBF29CE484222325ull;

// FNV over whole words: each word xored in, then the FNV prime.
uint64_t fnv_words(uint64_t h, const uint32_t* words, size_t count);
inline uint64_t fnv_words(uint64_t h, const std::vector<uint32_t>& words) {
    return fnv_words(h, words.data(), words.size());
}

// FNV-1a over the words' bytes, low byte first.
uint64_t fnv1a_word_bytes(uint64_t h, const uint32_t* words, size_t count);
inline uint64_t fnv1a_word_bytes(uint64_t h, const std::vector<uint32_t>& words) {
    return fnv1a_word_bytes(h, words.data(), words.size());
}

} // namespace orvella_test
