// The grey picture of a captured dab, from a rectangle of canvas pixels.
#include "brushparams/dab_capture.h"

#include <algorithm>
#include <new>

#include "picture/canvas.h"
#include "picture/tile_store.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::BrushParams {

uint8_t capture_density(uint32_t pixel) {
    // Each colour byte is masked out separately, so the top byte never enters the sum. For
    // 0x00FF8000 the sum is 255 + 128 + 0 = 383, a third of it is 127 and the density is 128.
    const unsigned sum = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
    return uint8_t(255 - sum / 3);
}

CaptureResult make_pen_picture(const Rect& area, const PixelRowReader& read, std::vector<uint8_t>& picture,
                               int16_t& side) {
    picture.clear();
    side = 0;
    // An inverted rectangle counts as empty instead of giving a negative size. An empty area still
    // ends in done, with side 0.
    int w = std::max(0, int(area.right) - int(area.left));
    int h = std::max(0, int(area.bottom) - int(area.top));
    // Both of the same parity, so the rectangle centres exactly.
    if ((w & 1) != (h & 1)) {
        // An area 5 wide and 8 high becomes 4 by 8: the side is 8 and the pixels start at column
        // 2, leaving two empty columns on either side.
        if (w & 1) --w;
        else --h;
    }
    const int s = std::max(w, h);
    // The picture is built in a local buffer, so a read that fails halfway leaves the caller's
    // picture empty, not partly filled.
    std::vector<uint8_t> square;
    std::vector<uint32_t> row;
    try {
        square.assign(size_t(s) * size_t(s), 0);
        row.resize(size_t(w));
    } catch (const std::bad_alloc&) {
        return CaptureResult::no_memory;
    }
    const int i0 = (s - h) / 2, j0 = (s - w) / 2;
    for (int i = 0; i < h && w > 0; ++i) {
        if (!read(area.top + i, area.left, w, row.data())) return CaptureResult::read_failed;
        uint8_t* out = &square[size_t(i0 + i) * size_t(s) + size_t(j0)];
        for (int j = 0; j < w; ++j) out[j] = capture_density(row[size_t(j)]);
    }
    picture = std::move(square);
    side = int16_t(s);
    return CaptureResult::done;
}

CaptureResult make_pen_picture(Picture::canvas& source, const Rect& area, std::vector<uint8_t>& picture, int16_t& side) {
    RIP::IPictureDatabase* db = source.pixel_db.get();
    if (db == nullptr) {
        picture.clear();
        side = 0;
        return CaptureResult::read_failed;
    }
    return make_pen_picture(
        area,
        [db](int r, int c, int n, uint32_t* out) {
            return tile_store::get_row(db, r, c, n, reinterpret_cast<unsigned int*>(out));
        },
        picture, side);
}

} // namespace Zantiq::Orvella::BrushParams
