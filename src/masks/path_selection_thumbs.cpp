// Thumbnails and bounds of stored path selections. The stored bytes are read
// into a scratch queue (which checks every offset and count against the
// bytes and turns curves into polygons), measured, mapped into the frame and
// scanned row by row.
#include "masks/path_selection_thumbs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "masks/frisket_ops.h"
#include "masks/frisket_pack.h"
#include "platform/classic/memory.h"

namespace Zantiq::Orvella::Masks {

namespace {

using Zantiq::Orvella::Platform::ImageBuffer;
using Zantiq::Orvella::Platform::PixelBuffer;

constexpr int32_t kThumbFrame = kThumbSize * 65536; // the frame's extent, 16.16

// The start values are inverted, so the first point replaces all four. Until then the minima lie
// above the maxima, which is how empty() recognises that nothing was measured.
struct thumb_bounds {
    int32_t v[4] = {2147483647, 2147483647, -2147483647, -2147483647};
    void widen(const frisket_point& p) {
        v[0] = std::min(v[0], p.x);
        v[1] = std::min(v[1], p.y);
        v[2] = std::max(v[2], p.x);
        v[3] = std::max(v[3], p.y);
    }
    // Testing x is enough because widen() updates both axes together. A single point is not empty,
    // though its width and height are 0.
    bool empty() const { return v[0] > v[2]; }
};

// Calls visit on every record with points at every depth (groups' members
// and holes included).
template <class Visit> void thumb_each_outline(Utility::queue* q, Visit&& visit) {
    for_each_frisket(q, [&](frisket* f) {
        if (!f->group && f->has_points()) visit(f);
        thumb_each_outline(&f->subpaths, visit);
    });
}

void thumb_widen_by_queue(Utility::queue* q, thumb_bounds& b) {
    thumb_each_outline(q, [&](frisket* f) {
        const frisket_point* p = f->point_array();
        for (int i = 0; i <= f->point_count; ++i)
            b.widen(p[i]);
    });
}

// On failure the records already unpacked are freed here, so a caller frees the queue only after a
// true result.
bool thumb_read(const uint8_t* bytes, size_t length, Utility::queue* q) {
    initqueue(q);
    if (unpack_frisket_queue(q, bytes, length, false, nullptr)) return true;
    free_frisket_queue(q);
    return false;
}

// The crossings of the row's scan line with the outline's edges, at most `room` more.
int thumb_row_crossings(const frisket* f, int32_t y, int32_t* crossings, int room) {
    const frisket_point* p = f->point_array();
    int added = 0;
    for (int i = 0; i < f->point_count && added < room; ++i) {
        const bool down = p[i].y > p[i + 1].y;
        const frisket_point a = down ? p[i] : p[i + 1]; // the end with the larger y
        const frisket_point b = down ? p[i + 1] : p[i];
        // An edge counts when its smaller y lies strictly above the scan line and its larger y on
        // or below it. A corner shared by two edges therefore counts once: at y = 10 the edge from
        // 0 to 10 is taken and the one from 10 to 20 is not. Level edges never count.
        if (a.y == b.y || !(b.y < y && y <= a.y)) continue;
        // `t` is the way from a to b as a 16.16 fraction. In pixels, with a = (0, 20), b = (10, 0)
        // and y = 5, it is 0.75 or 49152, which puts the crossing at x = 7.5. Doubles keep the
        // differences from overflowing 32 bits.
        const double t = std::trunc((double(y) - a.y) / (double(b.y) - a.y) * 65536.0);
        crossings[added++] = a.x + int32_t(std::trunc((double(b.x) - a.x) / 65536.0 * t));
    }
    return added;
}

} // namespace

bool fixed_gtr(const int* a, const int* b) { return *a > *b; }

bool frisket_handle_bounds(const unsigned char* bytes, unsigned long length, int bounds[4]) {
    thumb_bounds b;
    bool measured = false;
    uint32_t magic = 0;
    if (bytes != nullptr && length >= 4) std::memcpy(&magic, bytes, 4);
    // Bytes that start with the magic number are only ever read as stored path selections; when
    // they turn out unreadable they are not tried again as bare point pairs.
    if (magic == kFrisketMagic) {
        Utility::queue q;
        if (thumb_read(bytes, length, &q)) {
            thumb_widen_by_queue(&q, b);
            free_frisket_queue(&q);
            measured = !b.empty();
        }
    } else if (bytes != nullptr && length >= 8) {
        // A bare array of point pairs.
        const unsigned long pairs = length / 8;
        // Bytes after the last whole pair are ignored: a length of 20 gives two pairs. Each pair
        // is copied out, so the bytes need no alignment.
        for (unsigned long i = 0; i < pairs; ++i) {
            frisket_point p;
            std::memcpy(&p, bytes + i * 8, 8);
            b.widen(p);
        }
        measured = true;
    }
    // The bounds are written on every path, so after a false result the caller holds the empty
    // start values and not its old contents.
    std::memcpy(bounds, b.v, sizeof b.v);
    return measured;
}

bool frisket_handle_bounds(char** packed, int bounds[4]) {
    const bool present = packed != nullptr && *packed != nullptr;
    return frisket_handle_bounds(present ? reinterpret_cast<const unsigned char*>(*packed) : nullptr,
                                 present ? (unsigned long)GetHandleSize(packed) : 0, bounds);
}

bool render_frisket_bw(const uint8_t* bytes, size_t length, ImageBuffer& image) {
    // Blanking comes first, so every early return below leaves an image of the right size with
    // nothing drawn.
    image.makeBlankPicture(kThumbSize, kThumbSize);
    Utility::queue q;
    if (!thumb_read(bytes, length, &q)) return false;
    thumb_bounds b;
    thumb_widen_by_queue(&q, b);
    const double width = b.empty() ? 0.0 : double(b.v[2]) - b.v[0];
    const double height = b.empty() ? 0.0 : double(b.v[3]) - b.v[1];
    // Both scales are 16.16 factors. A height of 256 pixels in the 128-pixel frame gives 32768,
    // which is one half.
    const double sy = height > 0 ? std::trunc(double(kThumbFrame) / height * 65536.0) : 0.0;
    const double sx = width > 0 ? std::trunc(double(kThumbFrame) / width * 65536.0) : 0.0;
    // No width or no height covers nothing (and would divide by zero); an
    // extent too small for a 32-bit scale is drawn blank as well.
    if (sy <= 0.0 || sx <= 0.0 || sy > 2147483647.0 || sx > 2147483647.0) {
        free_frisket_queue(&q);
        return true;
    }
    // The smaller scale serves both axes, so the proportions stay and the whole drawing fits; the
    // room left on the other axis is split in two. An outline 256 wide and 128 high is scaled by
    // one half to 128 by 64 and moved down 32 pixels.
    double scale = sx;
    int32_t x_offset = 0, y_offset = 0;
    if (sy < sx) {
        scale = sy;
        x_offset = int32_t((kThumbFrame - int64_t(std::trunc(width / 65536.0 * sy))) / 2);
    } else {
        y_offset = int32_t((kThumbFrame - int64_t(std::trunc(height / 65536.0 * sx))) / 2);
    }
    thumb_each_outline(&q, [&](frisket* f) {
        // The points of the scratch queue are overwritten in place. `b` must keep the bounds
        // measured before this step, because every point is mapped relative to them.
        frisket_point* p = f->point_array();
        for (int i = 0; i <= f->point_count; ++i) {
            p[i].x = x_offset + int32_t(std::trunc((double(p[i].x) - b.v[0]) * scale / 65536.0));
            p[i].y = y_offset + int32_t(std::trunc((double(p[i].y) - b.v[1]) * scale / 65536.0));
        }
    });
    std::vector<frisket*> outlines;
    thumb_each_outline(&q, [&](frisket* f) { outlines.push_back(f); });
    PixelBuffer pixels = image.accessPixels();
    int32_t crossings[kThumbRowCrossings];
    for (int row = 0; row < kThumbSize; ++row) {
        const int32_t y = row * 65536;
        int found = 0;
        for (const frisket* f : outlines)
            found += thumb_row_crossings(f, y, crossings + found, kThumbRowCrossings - found);
        // Spans need crossings in pairs. With an odd count the last one found is dropped, and this
        // must happen before sorting, which loses the order of finding.
        if (found % 2 != 0) --found;
        std::sort(crossings, crossings + found);
        for (int i = 0; i + 1 < found; i += 2) {
            // Rounds to the nearest pixel, so 7.5 becomes 8; the sum is made in 64 bits because
            // adding 32768 could overflow 32. A span whose ends round to the same pixel, such as
            // 2.1 to 2.4, draws nothing.
            const int32_t left = int32_t((int64_t(crossings[i]) + 32768) >> 16);
            const int32_t right = int32_t((int64_t(crossings[i + 1]) + 32768) >> 16);
            if (right > left) pixels.drawHLine(short(left), short(right), short(row), kThumbInk);
        }
    }
    free_frisket_queue(&q);
    return true;
}

bool render_frisket_bw(char** packed, ImageBuffer& image) {
    const bool present = packed != nullptr && *packed != nullptr;
    return render_frisket_bw(present ? reinterpret_cast<const uint8_t*>(*packed) : nullptr,
                             present ? size_t(GetHandleSize(packed)) : 0, image);
}

} // namespace Zantiq::Orvella::Masks
