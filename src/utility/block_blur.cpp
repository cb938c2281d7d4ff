// Defocus and motion blur of the mask and picture blocks, built from passes of the kernel
// [1 2 1] / 4 with taps a power of two apart: across rows and columns for the defocus, along
// one direction with bilinear taps for the motion blur, the last pass mixed in by the
// fractional part of log2 of the size.
#include "utility/fixed.h"
#include "utility/memory_blocks.h"
#include "utility/pixel_blocks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

namespace Zantiq::Orvella::Utility {

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// --- Channel layouts of the three classes. ---

struct Field {
    int shift;
    uint32_t mask;
};

template <class Block> struct Traits;

template <> struct Traits<CMask8> {
    using Elem = unsigned char;
    static constexpr Field kFields[] = {{0, 0xFF}};
    static Elem edge() { return 0; }
    static Elem tap3(Elem a, Elem b, Elem c) { return Elem((a + 2 * b + c) >> 2); }
};

template <> struct Traits<CPicture> {
    using Elem = CPixel;
    // Blue, green, red and the mask byte last; the mask byte reads 255 where transparent.
    static constexpr Field kFields[] = {{0, 0xFF}, {8, 0xFF}, {16, 0xFF}, {24, 0xFF}};
    static constexpr int kTransparent = 255;
    // Beyond the edge: fully transparent black.
    static Elem edge() { return CPixel(0xFF000000u); }
    // The even and the odd bytes each as two 16-bit lanes; the lane sums stay below 1024.
    static Elem tap3(Elem a, Elem b, Elem c) {
        constexpr uint32_t kLanes = 0x00FF00FFu;
        const uint32_t even = (((a & kLanes) + 2 * (b & kLanes) + (c & kLanes)) >> 2) & kLanes;
        const uint32_t odd =
            ((((a >> 8) & kLanes) + 2 * ((b >> 8) & kLanes) + ((c >> 8) & kLanes)) >> 2) & kLanes;
        return CPixel(even | (odd << 8));
    }
};

template <> struct Traits<CPicture16> {
    using Elem = Pixel16;
    // Blue, green, red and the presence flag last; the flag reads 0 where transparent.
    static constexpr Field kFields[] = {{0, 0x1F}, {5, 0x1F}, {10, 0x1F}, {15, 0x1}};
    static constexpr int kTransparent = 0;
    // Beyond the edge: absent black.
    static Elem edge() { return 0; }
    // Blue with red, and green, summed apart so that no field carries into the next; the
    // flag is set only when all three taps are present.
    static Elem tap3(Elem a, Elem b, Elem c) {
        constexpr uint32_t kBlueRed = 0x7C1F, kGreen = 0x03E0;
        const uint32_t br =
            (((a & kBlueRed) + 2u * (b & kBlueRed) + (c & kBlueRed)) >> 2) & kBlueRed;
        const uint32_t g = (((a & kGreen) + 2u * (b & kGreen) + (c & kGreen)) >> 2) & kGreen;
        return Elem(br | g | (a & b & c & kPixel16Present));
    }
};

template <class Block> constexpr int kChannels = int(std::size(Traits<Block>::kFields));

template <class Block> inline int channel(typename Traits<Block>::Elem e, int i) {
    const Field f = Traits<Block>::kFields[i];
    return int((uint32_t(e) >> f.shift) & f.mask);
}

// p moved toward k by fraction / 65536 channel by channel, rounded down.
template <class Block>
inline typename Traits<Block>::Elem mixByFraction(typename Traits<Block>::Elem p,
                                                  typename Traits<Block>::Elem k, int fraction) {
    uint32_t out = 0;
    for (int i = 0; i < kChannels<Block>; ++i) {
        const int cp = channel<Block>(p, i), ck = channel<Block>(k, i);
        out |= uint32_t(cp + (((ck - cp) * fraction) >> 16)) << Traits<Block>::kFields[i].shift;
    }
    return typename Traits<Block>::Elem(out);
}

// floor(w x d / 65536) for a weight w from 0 to 65536 and a 16-bit d, in 16-bit lanes: w
// is taken as the signed 16-bit ws (w - 65536 from 32768 up), whose product's high half is
// floor(ws x d / 65536), and d is added back where 65536 was taken off. Written this way the
// byte loops compile to 16-bit vector multiplies.
struct WeightHigh {
    int16_t ws;
    int16_t addBack; // all ones or zero
};

inline WeightHigh weightHigh(int w) {
    return {int16_t(w >= 32768 ? w - 65536 : w), int16_t(w >= 32768 ? -1 : 0)};
}

inline int16_t scaleHigh(WeightHigh w, int16_t d) {
    return int16_t(((int32_t(w.ws) * d) >> 16) + (d & w.addBack));
}

// --- Sizes and directions. ---

// A size split into whole passes and the fraction that mixes in the last one.
struct SizeSplit {
    int passes;
    int fraction;  // 0..65535
    int finalStep; // 1 << passes as a signed 16-bit value; 0 below one pixel
};

// For sizes above 0: log2 of the size in pixels, rounded to 16.16.
SizeSplit splitSize(int size) {
    const double log2Size = std::log(double(size) * 0x1p-16) / 0.6931471805599453;
    const int32_t a = RoundToFixed(log2Size);
    SizeSplit s;
    s.passes = a >> 16;
    s.fraction = a & 0xFFFF;
    s.finalStep = s.passes < 0 ? 0 : int16_t(uint16_t(1u << s.passes));
    return s;
}

struct Direction {
    int cf, sf; // cosine and sine in 16.16
};

Direction directionOf(double radians) {
    return {RoundToFixed(std::cos(radians)), RoundToFixed(std::sin(radians))};
}

// The direction of a pass: the angle brought to radians in single precision.
Direction passDirection(int angle) {
    return directionOf(double(float(angle) * 0x1p-16f));
}

// One step along the direction component, kept within the 32-bit range (a half-turn step of
// 32768 pixels would reach 2^31).
int stepOffset(int component, int step) {
    const int64_t d = int64_t(component) * step;
    return int(std::clamp<int64_t>(d, -INT32_MAX, INT32_MAX));
}

// --- The defocus pass. ---

constexpr int kMixChunk = 256;

// Horizontal taps of one row for columns x0 to x1 - 1, written to out[0 ..]: beyond the
// row's ends a tap reads the edge value.
template <class Block>
void horizontalTaps(const typename Traits<Block>::Elem* s, int w, int n, int x0, int x1,
                    typename Traits<Block>::Elem* out) {
    using T = Traits<Block>;
    const auto edge = T::edge();
    const int lo = std::clamp(std::min(n, w), x0, x1);      // columns with no left tap
    const int hi = std::clamp(std::max(w - n, lo), lo, x1); // from here on no right tap
    for (int x = x0; x < lo; ++x)
        out[x - x0] = T::tap3(edge, s[x], x + n < w ? s[x + n] : edge);
    for (int x = lo; x < hi; ++x)
        out[x - x0] = T::tap3(s[x - n], s[x], s[x + n]);
    for (int x = hi; x < x1; ++x)
        out[x - x0] = T::tap3(x - n >= 0 ? s[x - n] : edge, s[x], edge);
}

// d[i] := mixByFraction(d[i], k[i], fraction) for count elements; the byte-channel blocks
// mix every byte alike, which compiles to vector code.
template <class Block>
void mixRun(typename Traits<Block>::Elem* d, const typename Traits<Block>::Elem* k, int count,
            int fraction) {
    if constexpr (std::is_same_v<Block, CPicture16>) {
        for (int i = 0; i < count; ++i)
            d[i] = mixByFraction<Block>(d[i], k[i], fraction);
    } else {
        constexpr int kBytes = int(sizeof(typename Traits<Block>::Elem));
        auto* db = reinterpret_cast<uint8_t*>(d);
        const auto* kb = reinterpret_cast<const uint8_t*>(k);
        const WeightHigh wf = weightHigh(fraction);
        for (int i = 0; i < count * kBytes; ++i)
            db[i] = uint8_t(db[i] + scaleHigh(wf, int16_t(kb[i] - db[i])));
    }
}

// One [1 2 1] / 4 pass at step n, vertically into scratch and horizontally back into the
// block, the result stored or mixed by fraction. A tap outside the block contributes the
// edge value: for blocks of at least 2n in each direction these are exactly the three
// cases of the pass (left edge, middle, right edge); smaller blocks never read outside.
template <class Block, bool Mixed>
void defocusPass(Block& block, Block* scratch, int step, int fraction) {
    using T = Traits<Block>;
    using E = typename T::Elem;
    const int w = block.width, h = block.height;
    if (w <= 0 || h <= 0 || !scratch || scratch->width < w || scratch->height < h) return;
    const int n = step < 0 ? -step : step;     // the kernel is symmetric
    fraction = std::clamp(fraction, 0, 65536); // a mix beyond the two values has no meaning
    const E edge = T::edge();
    for (int j = 0; j < h; ++j) {
        const E* up = j - n >= 0 ? block.Row(j - n) : nullptr;
        const E* down = j + n < h ? block.Row(j + n) : nullptr;
        const E* mid = block.Row(j);
        E* out = scratch->Row(j);
        if (up && down) {
            for (int x = 0; x < w; ++x)
                out[x] = T::tap3(up[x], mid[x], down[x]);
        } else if (up) {
            for (int x = 0; x < w; ++x)
                out[x] = T::tap3(up[x], mid[x], edge);
        } else if (down) {
            for (int x = 0; x < w; ++x)
                out[x] = T::tap3(edge, mid[x], down[x]);
        } else {
            for (int x = 0; x < w; ++x)
                out[x] = T::tap3(edge, mid[x], edge);
        }
    }
    for (int j = 0; j < h; ++j) {
        const E* s = scratch->Row(j);
        E* d = block.Row(j);
        if constexpr (!Mixed) {
            horizontalTaps<Block>(s, w, n, 0, w, d);
        } else {
            // The pass values of a stretch of the row, then mixed into the block's values.
            E k[kMixChunk];
            for (int x0 = 0; x0 < w; x0 += kMixChunk) {
                const int x1 = std::min(w, x0 + kMixChunk);
                horizontalTaps<Block>(s, w, n, x0, x1, k);
                mixRun<Block>(d + x0, k, x1 - x0, fraction);
            }
        }
    }
}

template <class Block> void defocus(Block& block, int radius) {
    // A radius of 0 changes nothing; a negative one has no logarithm to split.
    if (radius <= 0 || block.width <= 0 || block.height <= 0) return;
    const SizeSplit split = splitSize(radius);
    if (split.passes <= 0 && (split.finalStep == 0 || split.fraction == 0)) return; // nothing moves
    CRect bounds(0, 0, block.height, block.width);
    Block scratch(&bounds);
    if (!scratch.valid || scratch.width != block.width || scratch.height != block.height) return;
    for (int i = 0; i < split.passes; ++i)
        defocusPass<Block, false>(block, &scratch, 1 << i, 0);
    // A final step of 0 or a fraction of 0 reproduces every value.
    if (split.finalStep != 0 && split.fraction != 0)
        defocusPass<Block, true>(block, &scratch, split.finalStep, split.fraction);
}

// --- The symmetric sampler. ---

// Where the two 2 x 2 blocks of one axis start, relative to the position, and the weight
// of sample A on that axis.
struct AxisOffsets {
    int a, b, w;
};

AxisOffsets axisOffsets(int d) {
    const int64_t m = d < 0 ? -int64_t(d) : int64_t(d);
    const int i = int(m >> 16), f = int(m & 0xFFFF);
    if (d >= 0) return {i, -i - 1, f};
    return {-i - 1, i, 65536 - f};
}

// The two samples' sum per channel from the eight pixels A00, A10, A01, A11, B00 .. B11.
inline int symmetricChannel(const int (&a)[4], const int (&b)[4], int wx, int wy) {
    const int q = a[0] + b[3] + ((wy * (a[2] + b[1] - a[0] - b[3])) >> 16);
    const int r = a[1] + b[2] + ((wy * (a[3] + b[0] - a[1] - b[2])) >> 16);
    return q + ((wx * (r - q)) >> 16);
}

// Mask rule: a block whose top-left pixel lies outside contributes 0, and so do its pixels
// beyond the last column or row.
int maskSymmetricSum(const CMask8& m, int x, int y, const AxisOffsets& ox, const AxisOffsets& oy) {
    const int w = m.width, h = m.height;
    const int ax = x + ox.a, ay = y + oy.a, bx = x + ox.b, by = y + oy.b;
    const bool aIn = ax >= 0 && ax < w && ay >= 0 && ay < h;
    const bool bIn = bx >= 0 && bx < w && by >= 0 && by < h;
    if (!aIn && !bIn) return 0;
    auto gather = [&](bool in, int px, int py, int(&v)[4]) {
        v[0] = v[1] = v[2] = v[3] = 0;
        if (!in) return;
        const unsigned char* r0 = m.Row(py);
        v[0] = r0[px];
        if (px + 1 < w) v[1] = r0[px + 1];
        if (py + 1 < h) {
            const unsigned char* r1 = m.Row(py + 1);
            v[2] = r1[px];
            if (px + 1 < w) v[3] = r1[px + 1];
        }
    };
    int a[4], b[4];
    gather(aIn, ax, ay, a);
    gather(bIn, bx, by, b);
    return symmetricChannel(a, b, ox.w, oy.w);
}

// Picture rule: each block's top-left pixel is clamped into the picture (A's weight on a
// clamped axis becomes 0); the pixels of a clamped block, and pixels repeated at the last
// column or row, read as transparent but keep the colour actually read.
template <class Block>
void pictureSymmetricSum(const Block& p, int x, int y, const AxisOffsets& ox, const AxisOffsets& oy,
                         int (&sum)[kChannels<Block>]) {
    using T = Traits<Block>;
    using E = typename T::Elem;
    constexpr int kN = kChannels<Block>;
    const int w = p.width, h = p.height;
    int wx = ox.w, wy = oy.w;
    // The four pixels of one block per channel, in the order 00, 10, 01, 11.
    auto gather = [&](int px, int py, bool clamped, int(&v)[kN][4]) {
        const int cx = std::clamp(px, 0, w - 1), cy = std::clamp(py, 0, h - 1);
        clamped = clamped || cx != px || cy != py;
        const bool lastCol = cx == w - 1, lastRow = cy == h - 1;
        const E* r0 = p.Row(cy);
        const E* r1 = lastRow ? r0 : p.Row(cy + 1);
        const E e[4] = {r0[cx], lastCol ? r0[cx] : r0[cx + 1], r1[cx],
                        lastCol ? r1[cx] : r1[cx + 1]};
        const bool repeated[4] = {false, lastCol, lastRow, lastCol || lastRow};
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < kN; ++c)
                v[c][k] = (c == kN - 1 && (clamped || repeated[k])) ? T::kTransparent
                                                                    : channel<Block>(e[k], c);
    };
    const int ax = x + ox.a, ay = y + oy.a;
    if (ax < 0 || ax >= w) wx = 0;
    if (ay < 0 || ay >= h) wy = 0;
    int a[kN][4], b[kN][4];
    gather(ax, ay, false, a);
    gather(x + ox.b, y + oy.b, false, b);
    for (int c = 0; c < kN; ++c)
        sum[c] = symmetricChannel(a[c], b[c], wx, wy);
}

// Sum per channel at (x, y) by the class's edge rule.
template <class Block>
void symmetricSum(const Block& block, int x, int y, const AxisOffsets& ox, const AxisOffsets& oy,
                  int (&sum)[kChannels<Block>]) {
    if constexpr (std::is_same_v<Block, CMask8>)
        sum[0] = maskSymmetricSum(block, x, y, ox, oy);
    else
        pictureSymmetricSum(block, x, y, ox, oy, sum);
}

// Average word of the two samples for the pictures.
template <class Block>
typename Traits<Block>::Elem averageWord(const Block& block, int x, int y, int dx, int dy) {
    using E = typename Traits<Block>::Elem;
    if (block.width <= 0 || block.height <= 0) return E(0u);
    int sum[kChannels<Block>];
    pictureSymmetricSum(block, x, y, axisOffsets(dx), axisOffsets(dy), sum);
    uint32_t out = 0;
    for (int c = 0; c < kChannels<Block>; ++c)
        out |= uint32_t(sum[c] >> 1) << Traits<Block>::kFields[c].shift;
    return E(out);
}

// --- The motion-blur pass. ---

// One pass at step along the angle from block into destination: each channel becomes
// (sum + 2 x value) >> 2 (for the pictures the same as (average + value) >> 1), stored or
// mixed into the block's value by fraction.
template <class Block, bool Mixed>
void motionPass(const Block& block, Block* destination, int step, int angle, int fraction) {
    using T = Traits<Block>;
    using E = typename T::Elem;
    constexpr int kN = kChannels<Block>;
    const int w = block.width, h = block.height;
    if (w <= 0 || h <= 0 || !destination || destination->width < w || destination->height < h)
        return;
    fraction = std::clamp(fraction, 0, 65536);
    const Direction dir = passDirection(angle);
    const AxisOffsets ox = axisOffsets(stepOffset(dir.cf, step));
    const AxisOffsets oy = axisOffsets(stepOffset(dir.sf, step));

    auto finish = [=](E value, const int(&sum)[kN]) {
        uint32_t out = 0;
        for (int c = 0; c < kN; ++c) {
            const int v = channel<Block>(value, c);
            int k = (sum[c] + 2 * v) >> 2;
            if constexpr (Mixed) k = v + (((k - v) * fraction) >> 16);
            out |= uint32_t(k) << T::kFields[c].shift;
        }
        return E(out);
    };

    // Columns whose two blocks lie wholly inside, with no edge rule to apply.
    const int xLo = std::clamp(std::max(-ox.a, -ox.b), 0, w);
    const int xHi = std::clamp(std::min(w - 1 - ox.a, w - 1 - ox.b), xLo, w);
    for (int y = 0; y < h; ++y) {
        const E* s = block.Row(y);
        E* out = destination->Row(y);
        const int ay = y + oy.a, by = y + oy.b;
        const bool rowInside = ay >= 0 && ay <= h - 2 && by >= 0 && by <= h - 2;
        const int fastLo = rowInside ? xLo : w, fastHi = rowInside ? xHi : w;
        int sum[kN];
        for (int x = 0; x < fastLo; ++x) {
            symmetricSum(block, x, y, ox, oy, sum);
            out[x] = finish(s[x], sum);
        }
        if (fastLo < fastHi) {
            // The run's two rows of each block, from its first column on.
            const int count = fastHi - fastLo;
            const E* a0 = block.Row(ay) + (fastLo + ox.a);
            const E* a1 = block.Row(ay + 1) + (fastLo + ox.a);
            const E* b0 = block.Row(by) + (fastLo + ox.b);
            const E* b1 = block.Row(by + 1) + (fastLo + ox.b);
            const E* v0 = s + fastLo;
            E* o0 = out + fastLo;
            if constexpr (!std::is_same_v<Block, CPicture16>) {
                // Inside the block every byte of a word follows the same rule, the mask
                // byte included: one loop over the bytes, which compiles to vector code.
                constexpr int kB = int(sizeof(E));
                const auto* A0 = reinterpret_cast<const uint8_t*>(a0);
                const auto* A1 = reinterpret_cast<const uint8_t*>(a1);
                const auto* B0 = reinterpret_cast<const uint8_t*>(b0);
                const auto* B1 = reinterpret_cast<const uint8_t*>(b1);
                const auto* V = reinterpret_cast<const uint8_t*>(v0);
                auto* O = reinterpret_cast<uint8_t*>(o0);
                const WeightHigh wx = weightHigh(ox.w), wy = weightHigh(oy.w);
                const WeightHigh wf = weightHigh(fraction);
                for (int i = 0; i < count * kB; ++i) {
                    const int16_t p0 = int16_t(A0[i] + B1[i + kB]),
                                  p1 = int16_t(A1[i] + B0[i + kB]);
                    const int16_t r0 = int16_t(A0[i + kB] + B1[i]),
                                  r1 = int16_t(A1[i + kB] + B0[i]);
                    const int16_t q = int16_t(p0 + scaleHigh(wy, int16_t(p1 - p0)));
                    const int16_t r = int16_t(r0 + scaleHigh(wy, int16_t(r1 - r0)));
                    const int16_t sum = int16_t(q + scaleHigh(wx, int16_t(r - q)));
                    const int16_t v = V[i];
                    int16_t k = int16_t((sum + 2 * v) >> 2);
                    if constexpr (Mixed) k = int16_t(v + scaleHigh(wf, int16_t(k - v)));
                    O[i] = uint8_t(k);
                }
            } else {
                for (int x = 0; x < count; ++x) {
                    for (int c = 0; c < kN; ++c) {
                        const int a[4] = {channel<Block>(a0[x], c), channel<Block>(a0[x + 1], c),
                                          channel<Block>(a1[x], c), channel<Block>(a1[x + 1], c)};
                        const int b[4] = {channel<Block>(b0[x], c), channel<Block>(b0[x + 1], c),
                                          channel<Block>(b1[x], c), channel<Block>(b1[x + 1], c)};
                        sum[c] = symmetricChannel(a, b, ox.w, oy.w);
                    }
                    o0[x] = finish(v0[x], sum);
                }
            }
        }
        for (int x = std::max(fastHi, fastLo); x < w; ++x) {
            symmetricSum(block, x, y, ox, oy, sum);
            out[x] = finish(s[x], sum);
        }
    }
}

template <class Block> void motionBlur(Block& block, int length, int angle) {
    // A length of 0 changes nothing; a negative one has no logarithm to split.
    if (length <= 0 || block.width <= 0 || block.height <= 0) return;
    const SizeSplit split = splitSize(length);
    const int64_t bytes =
        int64_t(block.width) * block.height * int64_t(sizeof(typename Traits<Block>::Elem));
    if (bytes > INT_MAX) return;
    char* buffer = SMmalloc(int(bytes));
    if (!buffer) return;
    TKvoPixelBucket tight{};
    tight.pixels = buffer;
    tight.rowBytes = int32_t(block.width * int32_t(sizeof(typename Traits<Block>::Elem)));
    tight.width = block.width;
    tight.height = block.height;
    tight.bitsPerPixel = tight.depth = block.bitsPerPixel;
    tight.bytesPerPixel = int32_t(sizeof(typename Traits<Block>::Elem));
    tight.topDown = 1;
    tight.valid = 1;
    Block other(&tight);

    // An owning, tightly packed, top-down block takes each pass's buffer as its own; any
    // other block keeps its memory, the passes alternating between it and the buffer.
    const bool exchange =
        block.ownsPixels && block.topDown && block.depth != 0 && block.rowBytes == tight.rowBytes;
    Block* source = &block;
    Block* target = &other;
    auto afterPass = [&] {
        if (exchange)
            std::swap(block.pixels, other.pixels);
        else
            std::swap(source, target);
    };
    for (int i = 0; i < split.passes; ++i) {
        motionPass<Block, false>(*source, target, 1 << i, angle, 0);
        afterPass();
    }
    // A fraction of 0 reproduces every value of the last pass.
    if (split.fraction != 0) {
        motionPass<Block, true>(*source, target, split.finalStep, angle, split.fraction);
        afterPass();
    }
    if (exchange) {
        SMmfree(static_cast<char*>(other.pixels)); // the buffer not holding the result
    } else {
        if (source != &block) source->Copy(&block);
        SMmfree(buffer);
    }
}

// --- Sidebearings. ---

int defocusSidebearing(int radius) {
    if (radius == 0) return 0;
    return int(((int64_t(radius) + (radius >> 2)) >> 16) + 1);
}

void motionBlurSidebearing(int length, int angle, short* horizontal, short* vertical) {
    if (!horizontal || !vertical) return;
    if (length == 0) {
        *horizontal = *vertical = 0;
        return;
    }
    const int64_t l = int64_t(length) + (length >> 2);
    const Direction dir = directionOf(double(angle) * 0x1p-16);
    auto border = [l](int component) {
        const int64_t t = TruncateToInt32(double(component) * double(l) / 65536.0);
        return short(int16_t(uint16_t((((t < 0 ? -t : t) >> 16) + 1) & 0xFFFF)));
    };
    *horizontal = border(dir.cf);
    *vertical = border(dir.sf);
}

} // namespace

// --- CMask8 ---

int CMask8::DefocusSidebearing(int radius) {
    return defocusSidebearing(radius);
}
void CMask8::MotionBlurSidebearing(int length, int angle, short* horizontal, short* vertical) {
    motionBlurSidebearing(length, angle, horizontal, vertical);
}
void CMask8::Defocus(int radius) {
    defocus(*this, radius);
}
void CMask8::DefocusConvolution(CMask8* scratch, short step) {
    defocusPass<CMask8, false>(*this, scratch, step, 0);
}
void CMask8::InterpolatedDefocusConvolution(CMask8* scratch, short step, int fraction) {
    defocusPass<CMask8, true>(*this, scratch, step, fraction);
}
void CMask8::MotionBlur(int length, int angle) {
    motionBlur(*this, length, angle);
}
void CMask8::MotionBlurConvolution(CMask8* destination, short step, int angle) {
    motionPass<CMask8, false>(*this, destination, step, angle, 0);
}
void CMask8::InterpolatedMotionBlurConvolution(CMask8* destination, short step, int angle,
                                               int fraction) {
    motionPass<CMask8, true>(*this, destination, step, angle, fraction);
}
int CMask8::GetSymmetricSumInterpolated(short x, short y, int dx, int dy) {
    if (width <= 0 || height <= 0) return 0;
    return maskSymmetricSum(*this, x, y, axisOffsets(dx), axisOffsets(dy));
}

// --- CPicture ---

int CPicture::DefocusSidebearing(int radius) {
    return defocusSidebearing(radius);
}
void CPicture::MotionBlurSidebearing(int length, int angle, short* horizontal, short* vertical) {
    motionBlurSidebearing(length, angle, horizontal, vertical);
}
void CPicture::Defocus(int radius) {
    defocus(*this, radius);
}
void CPicture::DefocusConvolution(CPicture* scratch, short step) {
    defocusPass<CPicture, false>(*this, scratch, step, 0);
}
void CPicture::InterpolatedDefocusConvolution(CPicture* scratch, short step, int fraction) {
    defocusPass<CPicture, true>(*this, scratch, step, fraction);
}
void CPicture::MotionBlur(int length, int angle) {
    motionBlur(*this, length, angle);
}
void CPicture::MotionBlurConvolution(CPicture* destination, short step, int angle) {
    motionPass<CPicture, false>(*this, destination, step, angle, 0);
}
void CPicture::InterpolatedMotionBlurConvolution(CPicture* destination, short step, int angle,
                                                 int fraction) {
    motionPass<CPicture, true>(*this, destination, step, angle, fraction);
}
CPixel CPicture::GetSymmetricSumInterpolated(short x, short y, int dx, int dy) {
    return averageWord(*this, x, y, dx, dy);
}

// --- CPicture16 ---

int CPicture16::DefocusSidebearing(int radius) {
    return defocusSidebearing(radius);
}
void CPicture16::MotionBlurSidebearing(int length, int angle, short* horizontal, short* vertical) {
    motionBlurSidebearing(length, angle, horizontal, vertical);
}
void CPicture16::Defocus(int radius) {
    defocus(*this, radius);
}
void CPicture16::DefocusConvolution(CPicture16* scratch, short step) {
    defocusPass<CPicture16, false>(*this, scratch, step, 0);
}
void CPicture16::InterpolatedDefocusConvolution(CPicture16* scratch, short step, int fraction) {
    defocusPass<CPicture16, true>(*this, scratch, step, fraction);
}
void CPicture16::MotionBlur(int length, int angle) {
    motionBlur(*this, length, angle);
}
void CPicture16::MotionBlurConvolution(CPicture16* destination, short step, int angle) {
    motionPass<CPicture16, false>(*this, destination, step, angle, 0);
}
void CPicture16::InterpolatedMotionBlurConvolution(CPicture16* destination, short step, int angle,
                                                   int fraction) {
    motionPass<CPicture16, true>(*this, destination, step, angle, fraction);
}
Pixel16 CPicture16::GetSymmetricSumInterpolated(short x, short y, int dx, int dy) {
    return averageWord(*this, x, y, dx, dy);
}

} // namespace Zantiq::Orvella::Utility
