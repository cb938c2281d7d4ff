// MagickCore's DrawImage filling coloured polygons, timed on one thread over
// a fresh image of the pixels; kept apart from MagickCore's headers.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace magick_polygon_beside {

// One polygon: its colour (0xRRGGBB) and its corners in pixels.
struct Polygon {
    uint32_t colour = 0;
    std::vector<std::pair<double, double>> corners;
};

// The processor milliseconds of one DrawImage filling every polygon in
// order over `pixels` (0xAARRGGBB words, width x height), the least of
// `repeats` runs; 0 when MagickCore could not run it. The drawing's text is
// made once, outside the timing.
double fill_milliseconds(const std::vector<uint32_t>& pixels, int width, int height,
                         const std::vector<Polygon>& polygons, int repeats);

} // namespace magick_polygon_beside
