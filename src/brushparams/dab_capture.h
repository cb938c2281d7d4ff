// Turns a rectangle of canvas pixels into the square grey picture that a
// captured dab stamps: one density byte a pixel (255 black, 0 white), the
// rectangle centred in the square and the rest left empty.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::BrushParams {

// Reads `count` pixel words of a row starting at a column; false when the
// pixels cannot be read.
using PixelRowReader = std::function<bool(int row, int column, int count, uint32_t* out)>;

enum class CaptureResult { done, no_memory, read_failed };

// The density of one pixel word: 255 - floor((R + G + B) / 3); the top
// (selection) byte is ignored.
uint8_t capture_density(uint32_t pixel);

// Builds the square picture of `area` (top, left, bottom, right; bottom and
// right exclusive). When exactly one of width and height is odd, its last
// column or row is dropped; the side is the larger of the two. On success
// `picture` holds side x side bytes row by row; on failure it is empty and
// side is 0.
CaptureResult make_pen_picture(const Rect& area, const PixelRowReader& read, std::vector<uint8_t>& picture,
                               int16_t& side);

// The same from a canvas's own pixels (its layers do not take part).
CaptureResult make_pen_picture(Picture::canvas& source, const Rect& area, std::vector<uint8_t>& picture, int16_t& side);

} // namespace Zantiq::Orvella::BrushParams
