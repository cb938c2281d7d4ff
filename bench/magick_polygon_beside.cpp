// MagickCore's DrawImage filling the polygons of one drawing text.
#include "magick_polygon_beside.h"

#include <cstdio>
#include <string>

#include <magick/MagickCore.h>

#include "magick_timing.h"

namespace magick_polygon_beside {

// Writes all the polygons into one drawing text, then times DrawImage filling them on a fresh
// image in each repeat.
double fill_milliseconds(const std::vector<uint32_t>& pixels, int width, int height,
                         const std::vector<Polygon>& polygons, int repeats) {
    std::string text;
    char item[64];
    for (const Polygon& p : polygons) {
        // The mask drops the top byte, so 0x80FF0000 writes FF0000 and the colour stays at six
        // digits.
        std::snprintf(item, sizeof item, "fill #%06X polygon", unsigned(p.colour & 0xFFFFFFu));
        text += item;
        for (const auto& [x, y] : p.corners) {
            std::snprintf(item, sizeof item, " %.3f,%.3f", x, y);
            text += item;
        }
        text += '\n';
    }
    return magick_timing::best_milliseconds(
        pixels, width, height, repeats, [&](Image* image, ExceptionInfo*) {
            // Each run makes and frees its own DrawInfo, which owns its copy of the text, so that
            // copying is part of the measured time.
            DrawInfo* draw = AcquireDrawInfo();
            (void)CloneString(&draw->primitive, text.c_str());
            const MagickBooleanType drawn = DrawImage(image, draw);
            DestroyDrawInfo(draw);
            return drawn == MagickTrue ? image : nullptr;
        });
}

} // namespace magick_polygon_beside
