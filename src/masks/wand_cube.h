// The magic wand's colour cube and the byte-row operations it is grown with.
// A cube holds the set of sampled colour cells (a bit each) or, widened by
// the tolerance and softened by the feather, a membership value per cell.
#pragma once

#include <cstdint>
#include <cstddef>

namespace Zantiq::Orvella::Masks {

// Cells along the three axes, indexed by the pixel's own bytes: "hue" by the
// red byte >> 2, "sat" by the green byte >> 2, "val" by the blue byte >> 3.
inline constexpr int kHueCells = 64, kSatCells = 64, kValCells = 32;
inline constexpr int kCubeCells = kHueCells * kSatCells * kValCells; // 131,072

// One colour cube: a bit cube (1 bit per cell) or a byte cube (one 0-255
// membership value per cell). Cell i = hue + 64 * val + 2048 * sat; in a bit
// cube it is bit (128 >> (i & 7)) of byte i >> 3.
struct Color_cube {
    uint8_t* cells = nullptr; // owned
    uint8_t polarity = 1;
    int32_t seed_h = 0, seed_v = 0;
    int32_t cell_bits = 1;
    int32_t bleed_hue = 0, bleed_sat = 0, bleed_val = 0;
    int32_t hue_bits = 6, sat_bits = 6, val_bits = 5;
    int32_t hue_steps = 4, sat_steps = 4, val_steps = 8;
    int32_t hue_size = kHueCells, sat_size = kSatCells, val_size = kValCells;
    int32_t sat_stride = 0, val_stride = 0;
    int32_t cell_count = kCubeCells;
    int32_t byte_count = 0;
};

// The largest single block the wand allocates (cubes, scratch, the search's
// marks); a request above it fails like memory running out. No limit at start.
size_t& wand_memory_limit();

// A zeroed bit cube (`bit_cube` true) or byte cube; null when memory is short
// (or above the wand's memory limit).
Color_cube* create_color_cube(int bit_cube);
void destroy_color_cube(Color_cube* cube);

// The truncation tables, filled once at start-up by wand_init.
extern uint8_t hue_trunc_table[256], sat_trunc_table[256], val_trunc_table[256];
void wand_init();

// The cell of a pixel's colour (bits 16-23, 8-15, 0-7).
inline int cube_cell(uint32_t pixel) {
    return hue_trunc_table[(pixel >> 16) & 0xFF] + 64 * val_trunc_table[pixel & 0xFF] +
           2048 * sat_trunc_table[(pixel >> 8) & 0xFF];
}

// A layer pixel composited over white by its transparency byte (0 opaque);
// an opaque pixel keeps its colour. The mask byte is cleared.
uint32_t composite_over_white(uint32_t pixel);

// Byte rows of n bytes, most significant bit first (bit index i is bit
// 7 - i % 8 of byte i / 8).
void OR_bytes(const uint8_t* src, uint8_t* dst, int n);
void AND_bytes(const uint8_t* src, uint8_t* dst, int n);
// dst = src rotated by `shift` bit positions (positive towards higher bit
// indices), modulo 8n; scratch holds n bytes. src and dst may not overlap.
void bit_rotate_row(const uint8_t* src, uint8_t* dst, uint8_t* scratch, int n, int shift);
// The same movement with zeros entering; a shift of 8n or more clears the row.
void bit_shift_row(const uint8_t* src, uint8_t* dst, uint8_t* scratch, int n, int shift);

// Two-pass linear fall-off along `count` values `stride` apart: each value
// becomes at least its neighbour's minus `decay`, floored at 0.
void radioactive_smooth_row(uint8_t* p, int stride, int count, int reserved, int decay);

} // namespace Zantiq::Orvella::Masks
