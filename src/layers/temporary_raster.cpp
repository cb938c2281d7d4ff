#include "layers/temporary_raster.h"

#include <mutex>
#include <unordered_set>
#include <vector>

#include "layers/layer_create.h"
#include "layers/layer_tree.h"
#include "layers/vector_layers.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/classic/quickdraw.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::Layers {

namespace {

bool IsVector(const cruiser* item) { return item->kind == kCruiserShape || item->kind == kCruiserText; }
bool IsHidden(const cruiser* item) { return (item->flags & kCruiserHidden) != 0; }

void DiscardRenderings(shape* s) {
    for (layer** rendering : {&s->fill_layer, &s->stroke_layer}) {
        if (*rendering) dispose_picture(*rendering);
        *rendering = nullptr;
    }
}

// The members of image items at any depth: what lies over an image item
// inside it is not looked at from below.
void CollectInsideImages(cruiser_group* holder, bool inside, std::unordered_set<cruiser*>& out) {
    for (Utility::queue* link = holder->children.next; link != &holder->children;
         link = link->next) {
        cruiser* item = cruiser::FromLink(link);
        if (inside) out.insert(item);
        if (is_container(item))
            CollectInsideImages(static_cast<cruiser_group*>(item), inside || item->kind == kCruiserImage, out);
    }
}

bool OverlappedFromAbove(const std::vector<cruiser*>& above, const std::unordered_set<cruiser*>& skipped,
                         const cruiser* item) {
    for (cruiser* other : above) {
        if (skipped.count(other)) continue;
        const bool covers = other->kind == kCruiserImage ||
                            (IsVector(other) && (other->flags & kCruiserTempRaster) != 0);
        Rect both;
        if (covers && SectRect(&other->bounds, &item->bounds, &both)) return true;
    }
    return false;
}

bool ShapeDraws(const shape* s) {
    const bool fills = (s->flags & kCruiserHasFill) != 0;
    const bool strokes = (s->flags & kCruiserHasStroke) != 0 && s->stroke_width > 0;
    return (fills || strokes) && s->point_count != 1;
}

template <class Wanted>
int RasterizeShapes(picture* p, Wanted&& wanted) {
    if (p == nullptr) return 0;
    int drawn = 0;
    bool alerted = false;
    CruiserIterator it(&p->children, false, true);
    for (cruiser* item = it.next_item(); item; item = it.next_item()) {
        if (item->kind != kCruiserShape) continue;
        auto* s = static_cast<shape*>(item);
        if (!wanted(s) || !ShapeDraws(s)) continue;
        layer *fill = nullptr, *stroke = nullptr;
        if (!VectorLayers::get().rasterize_shape(s, &fill, &stroke)) {
            if (!alerted) stop_alert(11);
            alerted = true;
            continue;
        }
        DiscardRenderings(s);
        s->fill_layer = fill;
        s->stroke_layer = stroke;
        s->flags |= kCruiserTempRaster;
        ++drawn;
    }
    return drawn;
}

} // namespace

int mark_cruisers_needing_rasterization(picture* p, bool discard_renderings) {
    if (p == nullptr) return 0;
    std::vector<cruiser*> order; // top first
    CruiserIterator it(&p->children, false, false);
    for (cruiser* item = it.prev_item(); item; item = it.prev_item()) {
        item->flags &= ~uint32_t(kCruiserTempRaster);
        order.push_back(item);
    }
    std::unordered_set<cruiser*> inside_images;
    CollectInsideImages(p, false, inside_images);
    int unmarked = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        cruiser* item = order[i];
        bool marked = false;
        if (IsVector(item) && !IsHidden(item)) {
            if (discard_renderings && item->kind == kCruiserShape) DiscardRenderings(static_cast<shape*>(item));
            const std::vector<cruiser*> above(order.begin(), order.begin() + long(i));
            marked = cruiser_has_transparency(item) || OverlappedFromAbove(above, inside_images, item);
        } else if (item->kind == kCruiserImage) {
            auto* l = dynamic_cast<layer*>(item);
            // Plain opaque pixels with rendered path selections are the only
            // image layers a flat copy takes as they are; without the
            // path-selection area the flag that the mask holds rendered paths
            // stands for them.
            marked = l == nullptr || l->opacity != 0xFFFF || l->composite_method != 0 || !l->has_path_selection;
        }
        if (marked) item->flags |= kCruiserTempRaster;
        else ++unmarked;
    }
    return unmarked;
}

void release_all_shapes_temporary(picture* p) { (void)mark_cruisers_needing_rasterization(p, true); }

int rasterize_all_shapes_temporary(picture* p, bool include_hidden) {
    return RasterizeShapes(p, [&](shape* s) { return include_hidden || !IsHidden(s); });
}

int rasterize_needed_shapes_temporary(picture* p) {
    return RasterizeShapes(p, [](shape* s) { return !IsHidden(s) && (s->flags & kCruiserTempRaster) != 0; });
}

bool convert_text_to_shapes_temporary(text_cruiser* text, cruiser_group* group) {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr || text == nullptr || group == nullptr) return false;
    if (!init_operations_undo(309, c)) return false;
    undo_stack_entry* entry = newest_undo_entry(c);
    const bool made = VectorLayers::get().generate_text_shapes(text, group, c);
    done_with_undo();
    // The conversion's entry leaves the queue: there is nothing to undo.
    if (entry != nullptr) {
        {
            std::lock_guard<std::recursive_mutex> hold(undo_queue_mutex());
            if (entry->link.next != nullptr) {
                Utility::remqueue(&entry->link);
                entry->link.next = entry->link.prev = nullptr;
            }
        }
        delete entry;
    }
    return made;
}

} // namespace Zantiq::Orvella::Layers
