// The colour cube's storage, the truncation tables, the byte-row operations
// and the one-dimensional fall-off the feather spreads with.
#include "masks/wand_cube.h"

#include <cstring>
#include <limits>
#include <new>

namespace Zantiq::Orvella::Masks {

// Reduces pixel colours to the cells of a coarse colour cube and supplies the byte arithmetic that
// works on cubes and rows. The three tables turn a pixel byte into its cell along one axis, so
// wand_init must have run before a cell is looked up. Cubes are made by create_color_cube under a
// shared memory limit and given back through destroy_color_cube. The row functions work in memory
// the caller supplies and keep nothing between calls.
uint8_t hue_trunc_table[256], sat_trunc_table[256], val_trunc_table[256];

namespace {

struct TablesAtStart {
    TablesAtStart() { wand_init(); }
};
// Filled before any code can read them; wand_init fills them again.
const TablesAtStart tables_at_start;

} // namespace

// Returned by reference, so assigning to the call's result changes the limit for later
// allocations.
size_t& wand_memory_limit() {
    static size_t limit = std::numeric_limits<size_t>::max();
    return limit;
}

void wand_init() {
    for (int i = 0; i < 256; ++i) {
        // The largest entries are 63, 63 and 31, so the highest cell is 63 + 64 * 31 + 2048 * 63 =
        // 131,071, the last one in a cube.
        hue_trunc_table[i] = uint8_t(i >> 2);
        sat_trunc_table[i] = uint8_t(i >> 2);
        val_trunc_table[i] = uint8_t(i >> 3);
    }
}

Color_cube* create_color_cube(int bit_cube) {
    const int32_t bytes = bit_cube ? kCubeCells / 8 : kCubeCells;
    // A byte cube needs 131,072 bytes and a bit cube 16,384, so a limit of 20,000 still allows the
    // bit cube but refuses the byte cube.
    if (size_t(bytes) > wand_memory_limit()) return nullptr;
    auto* cube = new (std::nothrow) Color_cube;
    if (cube == nullptr) return nullptr;
    cube->cells = new (std::nothrow) uint8_t[size_t(bytes)]();
    if (cube->cells == nullptr) {
        delete cube;
        return nullptr;
    }
    cube->cell_bits = bit_cube ? 1 : 8;
    // Strides count bytes, not cells: a step of 2048 or 64 cells is 256 or 8 bytes when eight
    // cells share a byte.
    cube->sat_stride = bit_cube ? 256 : 2048;
    cube->val_stride = bit_cube ? 8 : 64;
    cube->byte_count = bytes;
    return cube;
}

void destroy_color_cube(Color_cube* cube) {
    if (cube == nullptr) return;
    delete[] cube->cells;
    delete cube;
}

uint32_t composite_over_white(uint32_t pixel) {
    const uint32_t t = pixel >> 24;
    if (t == 0) return pixel & 0x00FFFFFFu;
    // Opacity scaled to 0-65535. Black at t = 128 gives o = 32639, its distance from white shrinks
    // from 255 to 127, and the result is 128; t = 255 gives o = 0 and pure white.
    const uint32_t o = 65535u - 257u * t;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = (pixel >> shift) & 0xFF;
        out |= (255u - (((255u - c) * o + 32768u) >> 16)) << shift;
    }
    return out;
}

void OR_bytes(const uint8_t* src, uint8_t* dst, int n) {
    for (int i = 0; i < n; ++i) dst[i] |= src[i];
}

void AND_bytes(const uint8_t* src, uint8_t* dst, int n) {
    for (int i = 0; i < n; ++i) dst[i] &= src[i];
}

namespace {

// Moves the row by `shift` bits (positive: towards higher bit indices), the
// bits leaving one end entering at the other when `wrap`, else zeros.
void move_row(const uint8_t* src, uint8_t* dst, uint8_t* scratch, int n, int shift, bool wrap) {
    if (n <= 0) return;
    const long bits = 8L * n;
    if (!wrap && (shift >= bits || shift <= -bits)) {
        std::memset(dst, 0, size_t(n));
        return;
    }
    // The remainder keeps the sign of the shift. A rotation is then made positive: -3 over two
    // bytes becomes 13, one whole byte and 5 bits, so only a zero-filling shift stays negative
    // below.
    long s = shift % bits;
    if (s < 0) {
        if (wrap) s += bits;
    }
    // Whole bytes first, through the scratch row.
    const long whole = (s >= 0 ? s : -s) / 8;
    const int rest = int((s >= 0 ? s : -s) % 8);
    for (long i = 0; i < n; ++i) {
        long from = s >= 0 ? i - whole : i + whole;
        if (wrap) {
            from = ((from % n) + n) % n;
            scratch[i] = src[from];
        } else {
            scratch[i] = (from >= 0 && from < n) ? src[from] : 0;
        }
    }
    if (rest == 0) {
        std::memcpy(dst, scratch, size_t(n));
        return;
    }
    // Then the remaining 0-7 bits.
    for (long i = 0; i < n; ++i) {
        if (s >= 0) {
            long prev = i - 1;
            uint8_t carry = 0;
            if (prev >= 0) carry = scratch[prev];
            else if (wrap) carry = scratch[n - 1];
            // The lowest bit index is a byte's top bit, so moving to higher indices shifts right,
            // and the low bits of the byte before enter at the top: with rest 3, a carry of
            // 00000101 adds 10100000.
            dst[i] = uint8_t((scratch[i] >> rest) | (carry << (8 - rest)));
        } else {
            long next = i + 1;
            uint8_t carry = 0;
            if (next < n) carry = scratch[next];
            else if (wrap) carry = scratch[0];
            dst[i] = uint8_t((scratch[i] << rest) | (carry >> (8 - rest)));
        }
    }
}

} // namespace

void bit_rotate_row(const uint8_t* src, uint8_t* dst, uint8_t* scratch, int n, int shift) {
    move_row(src, dst, scratch, n, shift, true);
}

void bit_shift_row(const uint8_t* src, uint8_t* dst, uint8_t* scratch, int n, int shift) {
    move_row(src, dst, scratch, n, shift, false);
}

// Each pass reads values it has just raised, so a peak spreads along the whole row: 0, 0, 200, 0
// with decay 50 becomes 0, 0, 200, 150 going forward and 100, 150, 200, 150 coming back. The
// fourth parameter is ignored.
void radioactive_smooth_row(uint8_t* p, int stride, int count, int, int decay) {
    if (p == nullptr || count <= 0) return;
    for (int i = 1; i < count; ++i) {
        const int v = int(p[size_t(i - 1) * size_t(stride)]) - decay;
        uint8_t& here = p[size_t(i) * size_t(stride)];
        // Compared as int, so a negative v never wins and cannot wrap round to a large byte.
        if (v > here) here = uint8_t(v);
    }
    for (int i = count - 2; i >= 0; --i) {
        const int v = int(p[size_t(i + 1) * size_t(stride)]) - decay;
        uint8_t& here = p[size_t(i) * size_t(stride)];
        if (v > here) here = uint8_t(v);
    }
}

} // namespace Zantiq::Orvella::Masks
