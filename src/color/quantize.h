// Colour reduction by popularity and median cut: the colours of a picture
// are counted into a histogram of 5-bit-per-channel cells, and the occupied
// cells are cut at the count-weighted median of their longest channel until
// the requested number of boxes is reached; each box gives the count-weighted
// mean of its cells. Used to build colour sets from pictures.
#pragma once

#include <cstdint>
#include <vector>

namespace Zantiq::Orvella::Color {

class PopularityHistogram {
public:
    // bits per channel, 1 to 8 (5 in the program).
    explicit PopularityHistogram(int bits = 5);

    // Counts a row of 0x??RRGGBB words; each count stops at 65535.
    void add(const uint32_t* pixels, int count);
    // At most `count` representative colours (0x00RRGGBB), fewer when the
    // picture has fewer occupied cells; none for an empty histogram.
    std::vector<uint32_t> medianCut(int count) const;

    int bits() const { return mBits; }
    // The count of one cell (channels already reduced to `bits`).
    uint16_t cell(int r, int g, int b) const;

private:
    int mBits;
    std::vector<uint16_t> mCounts;
};

} // namespace Zantiq::Orvella::Color
