// The pixel rules between a layer and its mask: applying the mask to the
// layer's pixels for good, and making a mask of the layer's transparency.
#include "masks/layer_mask.h"

#include <algorithm>
#include <new>
#include <vector>

#include "masks/row_buffer.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "rip/picture_database.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace {

// The columns of a layer's bounds that its planes hold, in canvas coordinates.
bool PlaneSpan(const Picture::picture* p, int& left, int& right, int& top, int& bottom) {
    // Intersects the bounds with the span from h to h + width, and from v to v + height. Bounds
    // columns 10 to 50 with h 20 and width 100 give 20 to 50.
    left = std::max<int>(p->bounds.left, p->h);
    right = std::min<int>(p->bounds.right, p->h + p->width);
    top = std::max<int>(p->bounds.top, p->v);
    bottom = std::min<int>(p->bounds.bottom, p->v + p->height);
    // False means the two do not overlap; both callers then return true without touching a pixel
    // row.
    return right > left && bottom > top;
}

} // namespace

// Each row is read, combined with the mask values over it and written back in place. The mask
// stays attached afterwards, and when a row fails the rows above it have already been changed.
bool apply_layer_mask(Picture::cruiser* layer) {
    if (layer == nullptr || layer->mask == nullptr) return false;
    auto* l = dynamic_cast<Picture::layer*>(layer);
    Picture::picture* target = nullptr;
    // Watercolour layers and non-reference image layers take the mask in their own pixels;
    // everything else goes through lm_cache, which may be null and then ends the call with false.
    if (l != nullptr && (layer->kind == Picture::kCruiserWaterColor || (layer->kind == Picture::kCruiserImage && !l->is_reference)))
        target = l;
    else
        target = layer->lm_cache;
    if (target == nullptr || !target->pixel_db.valid()) return false;
    layer_mask* m = layer->mask;
    int left = 0, right = 0, top = 0, bottom = 0;
    if (!PlaneSpan(target, left, right, top, bottom)) return true;
    const int w = right - left;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> values;
    if (!Masks::sized_row(pixels, w) || !Masks::sized_row(values, w)) return false;
    RIP::IPictureDatabase* db = target->pixel_db.get();
    for (int y = top; y < bottom; ++y) {
        // The tile store counts from the target's v and h, while layer_mask_row takes canvas
        // coordinates, hence the two forms of one position.
        if (!tile_store::get_row(db, y - target->v, left - target->h, w, pixels.data()) ||
            !layer_mask_row(m, y, left, w, values.data()))
            return false;
        for (int x = 0; x < w; ++x) pixels[size_t(x)] = Masks::apply_mask_value(pixels[size_t(x)], values[size_t(x)]);
        if (!tile_store::put_row(db, y - target->v, left - target->h, w, pixels.data())) return false;
    }
    layer->cache_dirty = true;
    return true;
}

bool copy_transparency_to_layer_mask(Picture::picture* from, Picture::picture* to, Rect cover, bool clear) {
    if (from == nullptr || to == nullptr || !from->pixel_db.valid()) return false;
    // A picture copied into its own existing mask keeps that mask and only has values overwritten.
    // Otherwise a mask already on the target is disposed before the new one is made.
    if (!(from == to && to->mask != nullptr)) {
        if (to->mask != nullptr) dispose_layer_mask(static_cast<Picture::cruiser*>(to));
        if (!initialize_layer_mask(Picture::canvas::GetCanvasMainBuffer(), to, from->bounds, cover, 0)) return false;
    }
    layer_mask* m = to->mask;
    const Rect full = m->GetFullRect();
    int left = 0, right = 0, top = 0, bottom = 0;
    if (!PlaneSpan(from, left, right, top, bottom)) return true;
    const int w = right - left;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> values;
    if (!Masks::sized_row(pixels, w) || !Masks::sized_row(values, w)) return false;
    RIP::IPictureDatabase* src = from->pixel_db.get();
    RIP::IPictureDatabase* dst = m->database.get();
    for (int y = top; y < bottom; ++y) {
        if (!tile_store::get_row(src, y - from->v, left - from->h, w, pixels.data())) return false;
        bool changed = false;
        for (int x = 0; x < w; ++x) {
            uint32_t& px = pixels[size_t(x)];
            // The complement of the top byte: 0x40 there gives 255 - 64 = 191, and a fully
            // transparent 0xFF gives 0.
            const uint8_t value = uint8_t(255 - (px >> 24));
            values[size_t(x)] = value;
            // Clearing makes the pixel opaque once the mask carries its transparency. Pixels with
            // value 0 keep their 0xFF byte.
            if (clear && value != 0) {
                px &= 0x00FFFFFFu;
                changed = true;
            }
        }
        if (changed && !tile_store::put_row(src, y - from->v, left - from->h, w, pixels.data())) return false;
        // Only the part of the row inside the mask's database is written.
        const int cs = std::max(left, int(full.left)), ce = std::min(right, int(full.right));
        // With left 0, right 100 and a mask spanning 30 to 80, 50 values starting at values + 30
        // go to database column 0. Clearing above still covers the whole row.
        if (y < full.top || y >= full.bottom || ce <= cs) continue;
        if (dst->pb_put_mask_packed(short(y - full.top), short(cs - full.left), short(ce - cs),
                                    values.data() + (cs - left)) != RIP::PixelStatus::done)
            return false;
    }
    to->cache_dirty = true;
    return true;
}
