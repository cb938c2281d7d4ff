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
// colour cube of 5 bits a channel. A cell's entry is looked for the first time
// a colour of it is asked for, so a small picture pays only for the cells its
// colours use. The table fills as it is read: one thread at a time.
class PaletteMapper {
public:
    explicit PaletteMapper(const std::vector<PaletteColor>& palette);
    uint8_t indexOf(uint8_t r, uint8_t g, uint8_t b) const {
        const size_t cell = size_t(r >> 3) << 10 | size_t(g >> 3) << 5 | size_t(b >> 3);
        const int16_t known = mTable[cell];
        return known >= 0 ? uint8_t(known) : nearest(cell);
    }

private:
    // The palette entry nearest the centre of the cell, kept in the table.
    uint8_t nearest(size_t cell) const;
    std::vector<PaletteColor> mPalette;
    mutable std::vector<int16_t> mTable; // -1: not looked for yet
};

} // namespace Zantiq::Orvella::Formats
