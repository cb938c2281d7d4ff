// The sampled dabs of an ABR brush file, the brush presets of other image
// editors: versions 1 and 2 (a list of brushes, the sampled ones with their
// grey picture) and versions 6 to 10 (the "samp" section of sampled dabs).
// Computed brushes and every other section are skipped. The file comes from
// outside: every count, size and offset is checked against the bytes there
// are before it is used, and a dab larger than kLargestAbrDab pixels on a
// side is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::BrushLib {

inline constexpr int kLargestAbrDab = 2500;

// One sampled dab: 8-bit grey, rows top to bottom (255: full paint).
struct AbrDab {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey;
};

// The sampled dabs of the file's bytes, in file order. False, with error set,
// when the bytes are no ABR file of a version read here or are cut short.
bool ReadAbrDabs(const uint8_t* data, std::size_t size, std::vector<AbrDab>& dabs, std::string& error);

} // namespace Zantiq::Orvella::BrushLib
