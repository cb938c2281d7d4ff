// The black-and-white picture of path selections that selection library
// items show, drawn straight from their stored bytes: the bounds of every
// outline are mapped into a 128 x 128 frame and filled row by row with the
// even-odd rule. Also the bounds of stored bytes (or of a bare array of
// 16.16 point pairs) for other code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/classic/mac_types.h"
#include "platform/image/image_buffer.h"

namespace Zantiq::Orvella::Masks {

inline constexpr int kThumbSize = 128;
// The most crossings one row of the picture takes.
inline constexpr int kThumbRowCrossings = 50;
// The value covered pixels are drawn with; the rest stays blank.
inline constexpr unsigned int kThumbInk = 0xFF000000u;

// Draws the picture of stored path selections into `image` (128 x 128). An
// outline of no width or no height covers nothing, so its picture is blank.
// False, with the image blank, when the bytes are not readable path selections.
bool render_frisket_bw(const uint8_t* bytes, size_t length, Zantiq::Orvella::Platform::ImageBuffer& image);
bool render_frisket_bw(char** packed, Zantiq::Orvella::Platform::ImageBuffer& image);

// xmin, ymin, xmax, ymax (16.16) of stored path selections, or of a bare
// array of (x, y) 16.16 pairs of 8 bytes each. False when there is nothing
// to measure or the stored bytes are unreadable; the bounds then stay at
// the empty start values (2147483647 for the minima, -2147483647 for the maxima).
bool frisket_handle_bounds(const unsigned char* bytes, unsigned long length, int bounds[4]);
bool frisket_handle_bounds(char** packed, int bounds[4]);

// Whether a is greater than b: the order crossings are sorted in.
bool fixed_gtr(const int* a, const int* b);

} // namespace Zantiq::Orvella::Masks
