// The four 256-entry lookup tables the tonal corrections fill and pass pixels
// through (red, green, blue and the mask byte), the row lookups over them, and
// the Equalize mapping written into them. Main thread.
#pragma once

#include <array>
#include <cstdint>

namespace Zantiq::Orvella::Imaging {

// Entry i of a table is the output level of input level i. Pixel words hold
// the mask byte in bits 24..31, red 16..23, green 8..15 and blue 0..7.
struct TransferTables {
    using Table = std::array<uint8_t, 256>;
    Table red{}, green{}, blue{}, alpha{};

    TransferTables() { set_unity(); }
    // Every entry i = i in all four tables.
    void set_unity();
    bool is_unity() const;
    // Copies `table` into all four tables.
    void set_all(const Table& table);
};

// The process-wide tables the corrections and the canvas's preview share;
// they start as identity.
TransferTables& transfer_tables();

// For `count` words: the colour bytes of dst through the red, green and blue
// tables from src; dst's mask byte is not written (src may be dst).
void transfer_pixels(const TransferTables& t, const uint32_t* src, uint32_t* dst, int count);
// For `count` words: dst's mask byte = the alpha table of src's; the colour
// bytes are not written.
void transfer_mask(const TransferTables& t, const uint32_t* src, uint32_t* dst, int count);

// The Equalize mapping: levels at or below `black` become 0, at or above
// `white` 255, and the levels between follow a power curve that puts the
// level `gamma` of the way from black to white at mid-grey. The three are
// fractions of full scale, 0 to 1 (the caller checks them); black above
// white gives a hard step at white.
TransferTables::Table equalize_table(float black, float white, float gamma);

// The luminance the histograms count: (30 red + 59 green + 11 blue + 50) / 100.
inline uint8_t histogram_luminance(uint32_t pixel) {
    const uint32_t r = (pixel >> 16) & 0xFFu, g = (pixel >> 8) & 0xFFu, b = pixel & 0xFFu;
    return uint8_t((g * 59 + r * 30 + b * 11 + 50) / 100);
}

// The black and white points Equalize sets itself from a histogram of 256
// counts: the first and last levels at which the running sum of the
// frequencies, each relative to the tallest bin, reaches 0.1, as fractions
// of 255 (white never below black). An empty histogram gives 0 and 1.
struct EqualizePoints {
    float black = 0.0f;
    float white = 1.0f;
};
EqualizePoints equalize_automatic_points(const std::array<uint64_t, 256>& counts);

} // namespace Zantiq::Orvella::Imaging
