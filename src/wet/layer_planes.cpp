// The pieces the wet-media layers share: their planes, place, redraw area
// and commit.
#include "wet/layer_planes.h"

#include <algorithm>

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "rip/tile_manager.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Wet {

// Builds, places, measures and commits the layers that hold paint as several tiled planes. A new
// layer is placed first, then given its planes, which round the size the placing set. Later
// redraws clip their area against that rounded size. A commit swaps the layer for a plain image
// copy inside the open undo step.
bool make_layer_planes(Picture::picture& layer, int width, int height, std::initializer_list<LayerPlane> planes,
                       bool keep_live) {
    bool made = true;
    for (const LayerPlane& p : planes) {
        if (keep_live && p.db->valid()) continue;
        Picture::picture_database::new_database(*p.db, &layer, short(width), short(height), p.fill, p.type, true, 0.0, 0.0);
        // One failed plane makes the result false for good, but the loop still tries the rest.
        made = made && p.db->valid();
    }
    if (made) {
        layer.height = int16_t(tile_store::tiles_down(layer.pixel_db.get()) * RIP::kTileSize);
        layer.width = int16_t(tile_store::tiles_across(layer.pixel_db.get()) * RIP::kTileSize);
    }
    return made;
}

void place_new_layer(Picture::layer& l, const Rect& r) {
    l.opacity = 0xFFFF;
    l.depth = 1;
    l.is_floating = true;
    l.height = int16_t(r.bottom - r.top);
    l.width = int16_t(r.right - r.left);
    l.bounds = r;
    l.h = r.left;
    l.v = r.top;
    l.frame_h = l.frame_v = 0;
}

// Bounds are in canvas coordinates, so the origin is taken off: top 100, bottom 300 and v 100 give
// rows 0 to 200, the bottom excluded.
std::optional<Rect> redraw_area(const Picture::picture& layer, const Rect* given) {
    Rect area = given ? *given
                      : Rect{int16_t(layer.bounds.top - layer.v), int16_t(layer.bounds.left - layer.h),
                             int16_t(layer.bounds.bottom - layer.v), int16_t(layer.bounds.right - layer.h)};
    area.top = std::max<int16_t>(area.top, 0);
    area.left = std::max<int16_t>(area.left, 0);
    area.bottom = std::min<int16_t>(area.bottom, layer.height);
    area.right = std::min<int16_t>(area.right, layer.width);
    if (area.bottom <= area.top || area.right <= area.left) return std::nullopt;
    return area;
}

CommitResult commit_as_image_layer(Picture::layer& l) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || newest_undo_entry(c) == nullptr) return CommitResult::kNoStep;
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // The pose lasts only for the copying and ends before the null check, so a failed copy also
    // leaves the layer with its own kind.
    l.PoseAsFloatingPictureType(true);
    Rect b = l.bounds;
    Picture::cruiser* copy = model.duplicate_cruiser(&l, &b);
    l.PoseAsFloatingPictureType(false);
    if (copy == nullptr) return CommitResult::kNoCopy;
    l.selected = false;
    // The neighbour is noted while the layer is still linked; the copy goes in after it, which
    // keeps the stacking order.
    Utility::queue* before = l.link.prev;
    add_undo_delete(&l, nullptr);
    model.removeFromLayerView(&l);
    model.DisposeWrapperForCruiser(&l);
    add_undo_insert(copy, nullptr, c);
    if (before != nullptr) insqueue(before, &copy->link);
    model.RunCreateRawLayer(c, copy);
    model.set_floating_picture(c, copy, true, true);
    model.redo_flo_list();
    model.update_menus();
    return CommitResult::kCommitted;
}

} // namespace Zantiq::Orvella::Wet
