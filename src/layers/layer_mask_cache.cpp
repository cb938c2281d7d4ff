// Building and releasing the layer-mask cache of a layer.
#include "layers/layer_mask_cache.h"

#include "layers/collapse.h"
#include "picture/canvas.h"
#include "picture/media_neighbour.h"
#include "picture/picture_create.h"

namespace Zantiq::Orvella::Layers {

void DestroyLMCache(Picture::cruiser* item) {
    if (item == nullptr || item->lm_cache == nullptr) return;
    Picture::picture* cache = item->lm_cache;
    cache->mask = nullptr; // the item's own mask was only lent to it
    dispose_picture(cache);
    item->lm_cache = nullptr;
    item->cache_dirty = true;
}

// The old cache goes first, so when a later step fails lm_cache is null and not a stale picture.
Picture::picture* CreateLMCache(Picture::cruiser* item) {
    if (item == nullptr) return nullptr;
    DestroyLMCache(item);
    if (item->kind == Picture::kCruiserImage) return static_cast<Picture::picture*>(item);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return nullptr;
    Rect r = item->bounds;
    Picture::layer* cache = Picture::make_floating_picture(c, &r, 0xFF000000u, false, 50, 50, true);
    if (cache == nullptr) return nullptr;
    const bool view_mask = item->view_mask;
    // The item is merged with its mask switched off, because the window applies the mask when it
    // draws the cache; merged in as well, it would act twice. Both exits below put the flag back.
    item->view_mask = false;
    // Origin plus frame must land on the item's corner: a left edge of 100 with frame_h 4 gives h
    // 96.
    cache->h = int16_t(item->bounds.left - cache->frame_h);
    cache->v = int16_t(item->bounds.top - cache->frame_v);
    cache->bounds = item->bounds;
    if (c->depth_db.valid()) Registered<Picture::IMediaState>::get().create_impasto_db(cache);
    if (!collapse_proc(item, cache, false)) {
        // A cache missing part of the item would show wrong pixels: none.
        item->view_mask = view_mask;
        dispose_picture(cache);
        return nullptr;
    }
    // A shape keeps its composite method in bits 26 to 31 of its flags: 0x0C000000 gives 3.
    if (item->kind == Picture::kCruiserShape) cache->composite_method = int16_t((item->flags >> 26) & 0x3F);
    cache->selected = item->selected;
    cache->name = item->name;
    cache->depth = item->depth;
    cache->is_open = item->is_open;
    cache->note = TKvoStringUTF8();
    cache->opacity = 0xFFFF;
    item->view_mask = view_mask;
    item->cache_dirty = false;
    item->lm_cache = cache;
    return cache;
}

} // namespace Zantiq::Orvella::Layers
