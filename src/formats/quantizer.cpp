/*
 * Reduces the colours of pictures to a small palette, then finds the palette entry for a given
 * colour. ColorQuantizer adds pixels to one histogram over any number of calls, and medianCut
 * reads it without changing it, so the counting has to come first. The cut splits the occupied
 * part of the colour cube into boxes and averages each. PaletteMapper works from a finished
 * palette alone and shares no state with the histogram; it searches the palette once for each cell
 * asked for and answers from its table after that.
 */
#include "formats/quantizer.h"

#include <algorithm>
#include <climits>

namespace Zantiq::Orvella::Formats {

namespace {

// A box of histogram cells, inclusive bounds per channel.
struct ColorBox {
    // Bounds are cell coordinates, from 0 to side - 1, in the order red, green, blue; they are not
    // 8-bit colour values. The count holds only after shrink has run on the box.
    int lo[3];
    int hi[3];
    uint64_t count = 0;
};

} // namespace

// The histogram's size uses the clamped mBits, which works because mBits is declared before
// mCounts and so is set first.
ColorQuantizer::ColorQuantizer(int bits) : mBits(std::clamp(bits, 1, 6)), mCounts(size_t(1) << (3 * mBits), 0) {}

size_t ColorQuantizer::cellOf(unsigned r, unsigned g, unsigned b) const {
    // Keeps the top mBits of each channel. At 5 bits, (255, 128, 8) becomes 31, 16, 1 and lands in
    // cell 31 * 1024 + 16 * 32 + 1 = 32257.
    const int shift = 8 - mBits;
    return size_t(r >> shift) << (2 * mBits) | size_t(g >> shift) << mBits | size_t(b >> shift);
}

void ColorQuantizer::countCell(size_t cell) {
    // Without the stop a 16-bit count would wrap to zero, and a very common colour would look
    // unused.
    if (mCounts[cell] < 65535) ++mCounts[cell];
}

void ColorQuantizer::addRGBA(const uint8_t* rgba, size_t count, uint8_t minAlpha) {
    for (size_t i = 0; i < count; ++i, rgba += 4)
        if (rgba[3] >= minAlpha) countCell(cellOf(rgba[0], rgba[1], rgba[2]));
}

void ColorQuantizer::addWords(const uint32_t* words, size_t count) {
    // The top byte of a word is masked away and has no effect on the cell.
    for (size_t i = 0; i < count; ++i)
        countCell(cellOf((words[i] >> 16) & 0xFF, (words[i] >> 8) & 0xFF, words[i] & 0xFF));
}

std::vector<PaletteColor> ColorQuantizer::medianCut(int count) const {
    const int side = 1 << mBits;
    // The same packing as cellOf, but for coordinates that are already cells; the two must stay in
    // step.
    auto at = [&](int r, int g, int b) { return mCounts[size_t(r) << (2 * mBits) | size_t(g) << mBits | size_t(b)]; };
    // Shrinks a box to the cells it uses and counts its pixels.
    auto shrink = [&](ColorBox& box) {
        // Starting beyond both ends lets the first used cell set every bound.
        int lo[3] = {side, side, side}, hi[3] = {-1, -1, -1};
        box.count = 0;
        for (int r = box.lo[0]; r <= box.hi[0]; ++r)
            for (int g = box.lo[1]; g <= box.hi[1]; ++g)
                for (int b = box.lo[2]; b <= box.hi[2]; ++b)
                    if (const unsigned n = at(r, g, b)) {
                        box.count += n;
                        const int c[3] = {r, g, b};
                        for (int k = 0; k < 3; ++k) {
                            lo[k] = std::min(lo[k], c[k]);
                            hi[k] = std::max(hi[k], c[k]);
                        }
                    }
        // An empty box keeps its old bounds, and its zero count tells the caller.
        if (box.count)
            for (int k = 0; k < 3; ++k) {
                box.lo[k] = lo[k];
                box.hi[k] = hi[k];
            }
    };
    std::vector<ColorBox> boxes(1, ColorBox{{0, 0, 0}, {side - 1, side - 1, side - 1}});
    shrink(boxes[0]);
    if (boxes[0].count == 0 || count <= 0) return {};
    while (int(boxes.size()) < count) {
        // The most populous box that still spans more than one cell.
        int pick = -1;
        for (int i = 0; i < int(boxes.size()); ++i) {
            const ColorBox& b = boxes[size_t(i)];
            // A single cell cannot be divided. When only such boxes are left, pick stays -1 and
            // the palette comes out shorter than asked.
            if (b.lo[0] == b.hi[0] && b.lo[1] == b.hi[1] && b.lo[2] == b.hi[2]) continue;
            if (pick < 0 || b.count > boxes[size_t(pick)].count) pick = i;
        }
        if (pick < 0) break;
        ColorBox box = boxes[size_t(pick)];
        // The longest side is cut; on a tie red goes before green and green before blue.
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (box.hi[k] - box.lo[k] > box.hi[axis] - box.lo[axis]) axis = k;
        // Counts of each slice along the axis, then the cut at the median.
        std::vector<uint64_t> slices(size_t(side), 0);
        for (int r = box.lo[0]; r <= box.hi[0]; ++r)
            for (int g = box.lo[1]; g <= box.hi[1]; ++g)
                for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                    const int c[3] = {r, g, b};
                    slices[size_t(c[axis])] += at(r, g, b);
                }
        uint64_t sum = 0;
        int cut = box.lo[axis];
        // Stopping short of the last slice leaves something for the upper box. Slices of 1, 1 and
        // 8 never reach half before the end, so the cut falls after the second and the 8 stand
        // alone. As the box was shrunk, its first and last slices are both occupied.
        for (int v = box.lo[axis]; v < box.hi[axis]; ++v) {
            sum += slices[size_t(v)];
            cut = v;
            if (sum * 2 >= box.count) break;
        }
        ColorBox low = box, high = box;
        low.hi[axis] = cut;
        high.lo[axis] = cut + 1;
        // Both halves need new counts and tight bounds, because the next choice of box and axis
        // depends on them.
        shrink(low);
        shrink(high);
        boxes[size_t(pick)] = low;
        if (high.count) boxes.push_back(high);
    }
    std::vector<PaletteColor> palette;
    const int shift = 8 - mBits;
    for (const ColorBox& box : boxes) {
        // Weighted sums over a whole box can pass 32 bits, hence the 64-bit totals.
        uint64_t total = 0, sum[3] = {0, 0, 0};
        for (int r = box.lo[0]; r <= box.hi[0]; ++r)
            for (int g = box.lo[1]; g <= box.hi[1]; ++g)
                for (int b = box.lo[2]; b <= box.hi[2]; ++b)
                    if (const unsigned n = at(r, g, b)) {
                        total += n;
                        // The centre of the cell.
                        sum[0] += uint64_t(n) * ((r << shift) + (1 << shift) / 2);
                        // At 5 bits, cell 31 stands for 248 + 4 = 252 and cell 0 for 4, so pure
                        // white and black come out slightly grey.
                        sum[1] += uint64_t(n) * ((g << shift) + (1 << shift) / 2);
                        sum[2] += uint64_t(n) * ((b << shift) + (1 << shift) / 2);
                    }
        if (!total) continue;
        palette.push_back({uint8_t(std::min<uint64_t>(255, sum[0] / total)),
                           uint8_t(std::min<uint64_t>(255, sum[1] / total)),
                           uint8_t(std::min<uint64_t>(255, sum[2] / total))});
    }
    return palette;
}

// 15 bits index the table, five for each channel, matching the packing in indexOf.
PaletteMapper::PaletteMapper(const std::vector<PaletteColor>& palette)
    : mPalette(palette), mTable(size_t(1) << 15, int16_t(-1)) {}

// Every colour of a cell gets the answer for its centre. The index is returned as a byte, so a
// palette should have no more than 256 entries.
uint8_t PaletteMapper::nearest(size_t cell) const {
    const int c[3] = {int(cell >> 10 & 31) * 8 + 4, int(cell >> 5 & 31) * 8 + 4, int(cell & 31) * 8 + 4};
    const PaletteColor* entries = mPalette.data();
    int best = 0, bestDistance = INT_MAX;
    for (size_t i = 0; i < mPalette.size(); ++i) {
        const int dr = c[0] - entries[i][0], dg = c[1] - entries[i][1], db = c[2] - entries[i][2];
        const int d = dr * dr + dg * dg + db * db;
        // The strict comparison gives equal distances, and duplicate entries, to the lowest index.
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    mTable[cell] = int16_t(best);
    return uint8_t(best);
}

} // namespace Zantiq::Orvella::Formats
