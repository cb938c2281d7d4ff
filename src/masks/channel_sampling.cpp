// Single channel values for tools and fills (the dropper, the seed fill,
// texture mapping, lines masked by a channel). Reads only: nothing is
// allocated and nothing is kept between calls.
#include "masks/channel_sampling.h"

#include <algorithm>

#include "picture/picture.h"
#include "rip/picture_database.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace {


int WrapInto(int value, int size) {
    const int r = value % size;
    return r < 0 ? r + size : r;
}

// Rounds down where C++ division rounds toward zero: with size 10, -1 lies in tile -1, not 0.
int FloorDivide(int value, int size) {
    const int q = value / size;
    return (value % size != 0 && (value < 0) != (size < 0)) ? q - 1 : q;
}

} // namespace

uint32_t load_pixel_mask(Picture::picture* pic, RIP::IPictureDatabase* db, const mask_type& type, short h, short v) {
    if (db == nullptr || pic == nullptr) return 0;
    int x = h, y = v;
    const int width = pic->width, height = pic->height;
    if (type == mask_layer_mask) {
        // With no tiles the upper bound stays at 0, because std::clamp needs it not to be below
        // the lower one.
        x = std::clamp(x, 0, std::max(0, RIP::kMaskTileSpan * db->TilesAcross() - 1));
        y = std::clamp(y, 0, std::max(0, RIP::kTileSize * db->TilesDown() - 1));
    } else if (width <= 0 || height <= 0) {
        return 0;
    } else if (pic->is_pattern) {
        const int offset = uint16_t(pic->pattern_shift);
        switch (pic->pattern_type) {
        case 1:
            x = WrapInto(x, width);
            y = WrapInto(y, height);
            break;
        case 2:
            // x must be computed before y is wrapped, since it needs the tile row. With width 100,
            // height 50 and offset 30, the point (10, -1) is in tile row -1, so x is 10 - 30 =
            // -20, wrapped to 80, and y becomes 49.
            x = WrapInto(x + FloorDivide(y, height) * offset, width);
            y = WrapInto(y, height);
            break;
        case 3:
            y = WrapInto(y + FloorDivide(x, width) * offset, height);
            x = WrapInto(x, width);
            break;
        default: break; // read where asked; outside the database reads 0
        }
    } else {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
    }
    return db->GetMaskPixel(short(y), short(x)) & 0xFF000000u;
}

uint32_t load_pixel_mask(Picture::picture* pic, user_mask* channel, const mask_type& type, short h, short v) {
    return channel != nullptr ? load_pixel_mask(pic, channel->database.get(), type, h, v) : 0;
}

uint32_t pb_get_tmap_mask(Picture::picture* pic, RIP::IPictureDatabase* db, int x, int y) {
    if (pic == nullptr || db == nullptr || pic->width <= 0 || pic->height <= 0) return 0;
    const int width = pic->width, height = pic->height;
    // Half a pixel back to the centres; a picture one pixel wide (or high)
    // has no right (lower) neighbour, which then repeats the edge.
    const int64_t max_x = std::max<int64_t>(0, int64_t(width) * 65536 - 65537);
    // At height 10 this is 589823, just under 9.0, so iy is at most 8 and iy + 1 is still a row.
    const int64_t max_y = std::max<int64_t>(0, int64_t(height) * 65536 - 65537);
    const int xs = int(std::min<int64_t>(std::max(int64_t(x) - 32768, int64_t(0)), max_x));
    const int ys = int(std::min<int64_t>(std::max(int64_t(y) - 32768, int64_t(0)), max_y));
    const int ix = xs >> 16, iy = ys >> 16;
    const int fx = (xs & 0xFFFF) >> 1, fy = (ys & 0xFFFF) >> 1;
    const int ix1 = std::min(ix + 1, width - 1), iy1 = std::min(iy + 1, height - 1);
    uint32_t top[2] = {0, 0}, bottom[2] = {0, 0};
    const bool read = db->pb_get_mask(short(iy), short(ix), 2, top, 3, false) == RIP::PixelStatus::done &&
                      db->pb_get_mask(short(iy1), short(ix), 2, bottom, 3, false) == RIP::PixelStatus::done;
    if (!read) return 0;
    if (ix1 == ix) {
        top[1] = top[0];
        bottom[1] = bottom[0];
    }
    const int p00 = int(top[0] >> 24), p01 = int(top[1] >> 24);
    const int p10 = int(bottom[0] >> 24), p11 = int(bottom[1] >> 24);
    const int c0 = p00 + (((p10 - p00) * fy * 2) >> 16);
    const int c1 = p01 + (((p11 - p01) * fy * 2) >> 16);
    // The fractions have 15 bits, hence the factor 2. For x = 65536, fx is 16384, and values 100
    // and 200 give 100 + (100 * 32768 >> 16) = 150.
    const int r = c0 + (((c1 - c0) * fx * 2) >> 16);
    return uint32_t(r) << 24;
}

uint32_t pb_get_tmap_mask(Picture::picture* pic, user_mask* channel, int x, int y) {
    return channel != nullptr ? pb_get_tmap_mask(pic, channel->database.get(), x, y) : 0;
}
