// Scan conversion of closed outlines into the mask byte of a picture's
// pixels: 4 x 4 subsampling (17 levels of coverage, or a plain threshold),
// holes joining the same edge table, the even-odd or non-zero winding rule,
// and additive or subtracting blending.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Masks {

// One outline: `count` points of two 16.16 values (x, y) in picture pixels.
// An outline whose last point differs from its first is closed by a segment
// back to the first.
struct OutlinePoints {
    const int32_t* xy = nullptr;
    int count = 0;
};

// What one path selection scans into the mask.
struct ScanShape {
    std::vector<OutlinePoints> outlines; // the outline and all its holes
    bool winding = false;                // non-zero rule; else even-odd
    bool inverted = false;               // drives covered pixels towards 255
};

enum class ScanResult {
    rendered,     // pixels were written (the rectangle says where)
    nothing,      // nothing of the outline reaches the picture
    no_memory,    // the edge table could not be had: the mask is unchanged
    store_failed, // the store refused a row: rows written before it stay
};

// Scans the shape into the mask byte (top byte of each 32-bit pixel) of a
// width x height database. `written` is the rectangle of pixels written
// (bottom and right exclusive), empty when none.
ScanResult scan_convert(RIP::IPictureDatabase* db, int width, int height, const ScanShape& shape, bool antialias,
                        Rect& written);

} // namespace Zantiq::Orvella::Masks
