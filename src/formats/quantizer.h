// Median-cut colour quantisation: colours are counted into a histogram of
// `bits` bits a channel, then the histogram is cut into boxes of about equal
// counts, each giving the mean colour of its pixels. The GIF writer makes its
// colour table with it; a table can be made from the colours of several
// pictures by adding each in turn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zantiq::Orvella::Formats {

using PaletteColor = std::array<uint8_t, 3>;

class ColorQuantizer {
public:
    // `bits` from 1 to 6 a channel (5 by default: 32,768 cells).
    explicit ColorQuantizer(int bits = 5);

    // Counts the colours of RGBA pixels, skipping those with alpha below
    // `minAlpha`. Counts stop at 65535 a cell.
    void addRGBA(const uint8_t* rgba, size_t count, uint8_t minAlpha = 0);
    // Counts 0x00RRGGBB words.
    void addWords(const uint32_t* words, size_t count);
    // Up to `count` representative colours (fewer when fewer cells are used).
    std::vector<PaletteColor> medianCut(int count) const;
    int bits() const { return mBits; }

private:
    size_t cellOf(unsigned r, unsigned g, unsigned b) const;
    void countCell(size_t cell);
    int mBits;
    std::vector<uint16_t> mCounts;
};

// Maps colours to the nearest entry of a palette through a table over the
// colour cube of 5 bits a channel.
class PaletteMapper {
public:
    explicit PaletteMapper(const std::vector<PaletteColor>& palette);
    uint8_t indexOf(uint8_t r, uint8_t g, uint8_t b) const {
        return mTable[size_t(r >> 3) << 10 | size_t(g >> 3) << 5 | size_t(b >> 3)];
    }

private:
    std::vector<uint8_t> mTable;
};

} // namespace Zantiq::Orvella::Formats
