// Making the planes of a new wet-media layer.
#include "wet/layer_planes.h"

#include "picture/tile_store.h"
#include "rip/tile_manager.h"

namespace wet {

bool make_layer_planes(picture& layer, int width, int height, std::initializer_list<LayerPlane> planes,
                       bool keep_live) {
    bool made = true;
    for (const LayerPlane& p : planes) {
        if (keep_live && p.db->valid()) continue;
        picture_database::new_database(*p.db, &layer, short(width), short(height), p.fill, p.type, true, 0.0, 0.0);
        made = made && p.db->valid();
    }
    if (made) {
        layer.height = int16_t(tile_store::tiles_down(layer.pixel_db.get()) * kTileSize);
        layer.width = int16_t(tile_store::tiles_across(layer.pixel_db.get()) * kTileSize);
    }
    return made;
}

} // namespace wet
