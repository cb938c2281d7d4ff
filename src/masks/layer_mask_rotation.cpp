// A layer's mask turned with its layer: its values over the layer's bounds
// are carried in the transparency byte of a stand-in picture, which the
// layer's own rotation turns, and read back into a new mask of the result.
#include "masks/layer_mask_rotation.h"

#include <algorithm>
#include <new>
#include <vector>

#include "masks/channel_list.h"
#include "masks/layer_mask.h"
#include "masks/row_buffer.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "resources/alerts.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Masks {

namespace {

constexpr short kRotatedMaskMemoryAlert = 11;

// The mask's values over the layer's bounds as a picture placed like the
// layer: transparency byte = mask value. Null when memory is short.
Picture::picture* MaskStandIn(Picture::picture* source, std::vector<uint32_t>& pixels, std::vector<uint8_t>& values) {
    const Rect b = source->bounds;
    const int w = b.right - b.left, h = b.bottom - b.top;
    // The fill's top byte, 255, equals the value the result's new mask is created with in
    // rotate_layer_mask.
    Picture::layer* stand_in = Picture::make_picture_scrap(short(h), short(w), 0xFF000000u, false);
    if (stand_in == nullptr) return nullptr;
    stand_in->kind = Picture::kCruiserImage;
    stand_in->h = b.left, stand_in->v = b.top, stand_in->bounds = b;
    for (int y = 0; y < h; ++y) {
        if (!layer_mask_row(source->mask, b.top + y, b.left, w, values.data())) {
            dispose_picture(stand_in);
            return nullptr;
        }
        // A mask value of 0xC0 becomes the pixel 0xC0000000, with the colour bytes left at zero.
        for (int x = 0; x < w; ++x) pixels[size_t(x)] = uint32_t(values[size_t(x)]) << 24;
        if (!tile_store::put_row(stand_in->pixel_db.get(), y, 0, w, pixels.data())) {
            dispose_picture(stand_in);
            return nullptr;
        }
    }
    return stand_in;
}

} // namespace

bool rotate_layer_mask(Picture::picture* source, Picture::picture* result, double angle, PictureTurn turn) {
    // Source and result must differ: the result's old mask is disposed below, before the source
    // mask's settings are copied.
    if (source == nullptr || result == nullptr || source == result || source->mask == nullptr || turn == nullptr)
        return false;
    const Rect b = source->bounds;
    const Rect area = result->selection_rect;
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (b.right <= b.left || b.bottom <= b.top || w <= 0 || h <= 0) return false;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> values;
    // One pair of buffers serves both passes, so it takes the wider row. A layer 300 wide and 100
    // high, turned to 100 wide, needs 300 entries going in and 100 coming back.
    if (!Masks::sized_row(pixels, std::max(w, b.right - b.left)) || !Masks::sized_row(values, std::max(w, b.right - b.left))) {
        stop_alert(kRotatedMaskMemoryAlert);
        return false;
    }
    Picture::picture* stand_in = MaskStandIn(source, pixels, values);
    Picture::picture* turned = stand_in != nullptr ? turn(stand_in, angle) : nullptr;
    if (stand_in != nullptr) dispose_picture(stand_in);
    const layer_mask* from = source->mask;
    bool ok = turned != nullptr && turned->selection_rect.bottom - turned->selection_rect.top == h &&
              turned->selection_rect.right - turned->selection_rect.left == w;
    if (ok) {
        if (result->mask != nullptr) dispose_layer_mask(static_cast<Picture::cruiser*>(result));
        Rect placed = area;
        // The selection rectangle is relative to the result's v and h, and the mask needs canvas
        // coordinates: top 5 with v 40 gives 45.
        placed.top = int16_t(placed.top + result->v), placed.bottom = int16_t(placed.bottom + result->v);
        placed.left = int16_t(placed.left + result->h), placed.right = int16_t(placed.right + result->h);
        ok = initialize_layer_mask(Picture::canvas::GetCanvasMainBuffer(), result, placed, placed, 255);
        layer_mask* m = ok ? result->mask : nullptr;
        // The new mask's database may cover more than the placed area, so writes are offset from
        // its actual full rectangle.
        const Rect full = m != nullptr ? m->GetFullRect() : Rect{0, 0, 0, 0};
        const Rect t = turned->selection_rect;
        for (int y = 0; ok && y < h; ++y) {
            ok = tile_store::get_row(turned->pixel_db.get(), t.top + y, t.left, w, pixels.data());
            // Undoes the shift made in MaskStandIn. The byte is the mask value itself here, not
            // its complement as in copy_transparency_to_layer_mask.
            for (int x = 0; ok && x < w; ++x) values[size_t(x)] = uint8_t(pixels[size_t(x)] >> 24);
            ok = ok && m->database->pb_put_mask_packed(short(placed.top + y - full.top), short(placed.left - full.left),
                                                       short(w), values.data()) == RIP::PixelStatus::done;
        }
        if (m != nullptr) {
            m->enabled = from->enabled;
            m->position_flag = from->position_flag;
            m->outside_value = from->outside_value;
            m->visible = from->visible;
        }
        // A partly filled mask is not kept, so a failure at this stage leaves the result with no
        // mask at all.
        if (!ok && result->mask != nullptr) dispose_layer_mask(static_cast<Picture::cruiser*>(result));
    }
    if (turned != nullptr) dispose_picture(turned);
    if (!ok) {
        stop_alert(kRotatedMaskMemoryAlert);
        return false;
    }
    result->cache_dirty = true;
    return true;
}

} // namespace Zantiq::Orvella::Masks
