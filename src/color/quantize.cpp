/*
 * Pixels are counted into a three-dimensional histogram, and medianCut turns its occupied cells
 * into a palette. It copies those cells into one flat list and describes each box as a range of
 * it, so cutting a box means sorting its range and splitting it at an index. The boxes cover the
 * list without gaps or overlap and hold at least one cell each, which the averaging at the end
 * relies on. The histogram itself stays unchanged by a cut.
 */
#include "color/quantize.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace Zantiq::Orvella::Color {

namespace {

struct Cell {
    std::array<uint8_t, 3> c; // reduced red, green, blue
    uint32_t count;
};

// A box of the cut: a range of the cell list.
struct Box {
    std::size_t begin, end;
    uint64_t population;
    int axis;  // the channel with the longest extent
    int extent;
};

// The comparison of extents is strict, so on a tie the earlier channel wins, red before green
// before blue; a single cell has extent 0 and axis 0.
Box describe(const std::vector<Cell>& cells, std::size_t begin, std::size_t end) {
    Box box{begin, end, 0, 0, 0};
    std::array<int, 3> lo{255, 255, 255}, hi{0, 0, 0};
    for (std::size_t i = begin; i < end; ++i) {
        box.population += cells[i].count;
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min<int>(lo[k], cells[i].c[k]);
            hi[k] = std::max<int>(hi[k], cells[i].c[k]);
        }
    }
    for (int k = 0; k < 3; ++k)
        if (hi[k] - lo[k] > box.extent) box.extent = hi[k] - lo[k], box.axis = k;
    return box;
}

} // namespace

PopularityHistogram::PopularityHistogram(int bits) : mBits(bits) {
    if (bits < 1 || bits > 8) throw std::invalid_argument("histogram bits must lie in 1..8");
    mCounts.assign(std::size_t(1) << (3 * bits), 0);
}

void PopularityHistogram::add(const uint32_t* pixels, int count) {
    if (pixels == nullptr) return;
    const int shift = 8 - mBits;
    const uint32_t mask = (1u << mBits) - 1u;
    uint16_t* counts = mCounts.data();
    for (int i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        // With 5 bits the shift is 3, and 0xFF8040 reduces to red 31, green 16 and blue 8, giving
        // index 31 * 1024 + 16 * 32 + 8 = 32264.
        const uint32_t index = ((p >> (16 + shift)) & mask) << (2 * mBits) | ((p >> (8 + shift)) & mask) << mBits |
                               ((p >> shift) & mask);
        uint16_t& n = counts[index];
        // Adds 0 once the count is 65535; wrapping to 0 would make a very common colour look
        // absent.
        n = uint16_t(n + (n != 0xFFFF));
    }
}

uint16_t PopularityHistogram::cell(int r, int g, int b) const {
    return mCounts[std::size_t(r) << (2 * mBits) | std::size_t(g) << mBits | std::size_t(b)];
}

std::vector<uint32_t> PopularityHistogram::medianCut(int count) const {
    std::vector<uint32_t> colours;
    if (count <= 0) return colours;
    std::vector<Cell> cells;
    const uint32_t side = 1u << mBits;
    for (uint32_t i = 0; i < mCounts.size(); ++i)
        if (mCounts[i] != 0)
            cells.push_back({{uint8_t(i >> (2 * mBits)), uint8_t((i >> mBits) & (side - 1)), uint8_t(i & (side - 1))},
                             mCounts[i]});
    if (cells.empty()) return colours;

    std::vector<Box> boxes{describe(cells, 0, cells.size())};
    while (int(boxes.size()) < count) {
        // The most populous box that can still be cut.
        auto pick = boxes.end();
        for (auto it = boxes.begin(); it != boxes.end(); ++it)
            if (it->end - it->begin > 1 && (pick == boxes.end() || it->population > pick->population)) pick = it;
        if (pick == boxes.end()) break;
        // A copy, because the picked element is overwritten by the first half while the second
        // half still needs box.end.
        const Box box = *pick;
        const int axis = box.axis;
        std::sort(cells.begin() + long(box.begin), cells.begin() + long(box.end),
                  [axis](const Cell& a, const Cell& b) { return a.c[axis] < b.c[axis]; });
        // The first cell at which half the population lies before it; both
        // halves keep at least one cell.
        uint64_t running = 0;
        std::size_t split = box.begin + 1;
        // With counts 1, 1 and 6 the running sum is only 2 of 8 when the loop ends, so the split
        // falls before the last cell, which gets a box of its own.
        for (std::size_t i = box.begin; i < box.end - 1; ++i) {
            running += cells[i].count;
            split = i + 1;
            if (running * 2 >= box.population) break;
        }
        *pick = describe(cells, box.begin, split);
        boxes.push_back(describe(cells, split, box.end));
    }

    // Each box's colour: the count-weighted mean of its cells, a cell
    // standing for its level spread over 0..255 (so black and white stay
    // exact).
    const uint32_t top = side - 1;
    // Rounds c * 255 / top to the nearest whole number: at 5 bits top is 31, so level 16 becomes
    // (8160 + 31) / 62 = 132.
    auto level = [top](uint32_t c) { return uint64_t(top == 0 ? 0 : (c * 510 + top) / (2 * top)); };
    for (const Box& box : boxes) {
        std::array<uint64_t, 3> sum{};
        for (std::size_t i = box.begin; i < box.end; ++i)
            for (int k = 0; k < 3; ++k)
                sum[k] += level(cells[i].c[k]) * cells[i].count;
        uint32_t word = 0;
        for (int k = 0; k < 3; ++k) {
            const uint64_t mean = (sum[k] + box.population / 2) / box.population;
            word = word << 8 | uint32_t(std::min<uint64_t>(mean, 255));
        }
        colours.push_back(word);
    }
    return colours;
}

} // namespace Zantiq::Orvella::Color
