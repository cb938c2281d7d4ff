/*
 * Decides which items have to be shown through pixels and keeps temporary renderings for the
 * shapes among them. Marking goes through a picture's items from the top down and sets
 * `kCruiserTempRaster`; the pass for needed shapes then draws the visible shapes that carry the
 * flag, so marking must come first. The fill and stroke renderings hang on the shape itself and
 * are disposed of when new ones replace them or when marking is asked to discard them. Text takes
 * another way: it is turned into shapes inside a group, and the undo entry made on the way is
 * thrown away.
 */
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

bool IsVector(const Picture::cruiser* item) { return item->kind == Picture::kCruiserShape || item->kind == Picture::kCruiserText; }
bool IsHidden(const Picture::cruiser* item) { return (item->flags & Picture::kCruiserHidden) != 0; }

// Each pointer is cleared once its picture is disposed of, so a second call finds nothing to
// dispose of twice.
void DiscardRenderings(Picture::shape* s) {
    for (Picture::layer** rendering : {&s->fill_layer, &s->stroke_layer}) {
        if (*rendering) dispose_picture(*rendering);
        *rendering = nullptr;
    }
}

// The members of image items at any depth: what lies over an image item
// inside it is not looked at from below.
void CollectInsideImages(Picture::cruiser_group* holder, bool inside, std::unordered_set<Picture::cruiser*>& out) {
    for (Utility::queue* link = holder->children.next; link != &holder->children;
         link = link->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        if (inside) out.insert(item);
        // `inside` is handed down through nested containers, so a shape in a group in an image
        // item is collected too. The outermost image item isn't, and still counts as lying over
        // what is below it.
        if (is_container(item))
            CollectInsideImages(static_cast<Picture::cruiser_group*>(item), inside || item->kind == Picture::kCruiserImage, out);
    }
}

bool OverlappedFromAbove(const std::vector<Picture::cruiser*>& above, const std::unordered_set<Picture::cruiser*>& skipped,
                         const Picture::cruiser* item) {
    for (Picture::cruiser* other : above) {
        if (skipped.count(other)) continue;
        // Vectors above count only if they are marked themselves, so their marks must be settled
        // before this item is tested.
        const bool covers = other->kind == Picture::kCruiserImage ||
                            (IsVector(other) && (other->flags & Picture::kCruiserTempRaster) != 0);
        Rect both;
        // Bounds decide, not pixels: an item that only touches an empty corner of the other's
        // rectangle still counts as overlapped.
        if (covers && SectRect(&other->bounds, &item->bounds, &both)) return true;
    }
    return false;
}

bool ShapeDraws(const Picture::shape* s) {
    const bool fills = (s->flags & Picture::kCruiserHasFill) != 0;
    const bool strokes = (s->flags & Picture::kCruiserHasStroke) != 0 && s->stroke_width > 0;
    // A shape of exactly one point is skipped, and so is a stroke without width; a count of 0
    // passes.
    return (fills || strokes) && s->point_count != 1;
}

template <class Wanted>
int RasterizeShapes(Picture::picture* p, Wanted&& wanted) {
    if (p == nullptr) return 0;
    int drawn = 0;
    bool alerted = false;
    CruiserIterator it(&p->children, false, true);
    for (Picture::cruiser* item = it.next_item(); item; item = it.next_item()) {
        if (item->kind != Picture::kCruiserShape) continue;
        auto* s = static_cast<Picture::shape*>(item);
        if (!wanted(s) || !ShapeDraws(s)) continue;
        Picture::layer *fill = nullptr, *stroke = nullptr;
        // The new renderings are made before the old ones go, so a shape that fails keeps its old
        // renderings and flag. The loop goes on with the next shape, and the alert shows once per
        // call however many fail.
        if (!VectorLayers::get().rasterize_shape(s, &fill, &stroke)) {
            if (!alerted) stop_alert(11);
            alerted = true;
            continue;
        }
        DiscardRenderings(s);
        s->fill_layer = fill;
        s->stroke_layer = stroke;
        // Drawing sets the mark too, so a shape drawn regardless of its mark counts as rendered
        // afterwards.
        s->flags |= Picture::kCruiserTempRaster;
        ++drawn;
    }
    return drawn;
}

} // namespace

int mark_cruisers_needing_rasterization(Picture::picture* p, bool discard_renderings) {
    if (p == nullptr) return 0;
    std::vector<Picture::cruiser*> order; // top first
    CruiserIterator it(&p->children, false, false);
    for (Picture::cruiser* item = it.prev_item(); item; item = it.prev_item()) {
        // Old marks are cleared here because the loop below only sets them.
        item->flags &= ~uint32_t(Picture::kCruiserTempRaster);
        order.push_back(item);
    }
    std::unordered_set<Picture::cruiser*> inside_images;
    CollectInsideImages(p, false, inside_images);
    int unmarked = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        Picture::cruiser* item = order[i];
        bool marked = false;
        if (IsVector(item) && !IsHidden(item)) {
            if (discard_renderings && item->kind == Picture::kCruiserShape) DiscardRenderings(static_cast<Picture::shape*>(item));
            // These are the items already decided, which is why the order runs top first. Marks
            // spread downwards: an image over shape A marks A, and A then marks shape B beneath
            // it, even where the image doesn't reach B.
            const std::vector<Picture::cruiser*> above(order.begin(), order.begin() + long(i));
            marked = cruiser_has_transparency(item) || OverlappedFromAbove(above, inside_images, item);
        } else if (item->kind == Picture::kCruiserImage) {
            // An image item that isn't a layer is marked as well; testing for null first keeps the
            // later fields from being read through it.
            auto* l = dynamic_cast<Picture::layer*>(item);
            // Plain opaque pixels with rendered path selections are the only
            // image layers a flat copy takes as they are; without the
            // path-selection area the flag that the mask holds rendered paths
            // stands for them.
            marked = l == nullptr || l->opacity != 0xFFFF || l->composite_method != 0 || !l->has_path_selection;
        }
        // The count takes in hidden vectors and items of other kinds, which are left unmarked.
        if (marked) item->flags |= Picture::kCruiserTempRaster;
        else ++unmarked;
    }
    return unmarked;
}

// The marks are worked out afresh as the renderings go, so a shape may be marked here and have no
// rendering until it is drawn again.
void release_all_shapes_temporary(Picture::picture* p) { (void)mark_cruisers_needing_rasterization(p, true); }

int rasterize_all_shapes_temporary(Picture::picture* p, bool include_hidden) {
    return RasterizeShapes(p, [&](Picture::shape* s) { return include_hidden || !IsHidden(s); });
}

int rasterize_needed_shapes_temporary(Picture::picture* p) {
    return RasterizeShapes(p, [](Picture::shape* s) { return !IsHidden(s) && (s->flags & Picture::kCruiserTempRaster) != 0; });
}

bool convert_text_to_shapes_temporary(Picture::text_cruiser* text, Picture::cruiser_group* group) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || text == nullptr || group == nullptr) return false;
    if (!init_operations_undo(309, c)) return false;
    // Fetched right after the set-up, while the entry just opened is the newest one.
    Picture::undo_stack_entry* entry = newest_undo_entry(c);
    // The result is held rather than returned at once, so the undo entry is closed and removed
    // after a failed conversion too.
    const bool made = VectorLayers::get().generate_text_shapes(text, group, c);
    Picture::done_with_undo();
    // The conversion's entry leaves the queue: there is nothing to undo.
    if (entry != nullptr) {
        {
            std::lock_guard<std::recursive_mutex> hold(Picture::undo_queue_mutex());
            // A null link means the entry is in no queue and must not be unlinked. It is deleted
            // only after leaving the queue, so nothing there points to freed memory.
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
