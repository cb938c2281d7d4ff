// The layer-level procedures of document shapes: union rectangle of the
// selected layers, redrawing shapes with their handles, and the shape
// marquee's switch.
#include "shapes/shape_layers.h"

#include <algorithm>
#include <cstdint>

#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "platform/classic/quickdraw.h"
#include "shapes/shape_paths.h"

namespace Zantiq::Orvella::Shapes {

namespace {

// Handles are drawn around their points; the redraw covers them.
constexpr int kHandleMargin = 5;

// Written only by toggle_display_shape_marquee, which also redraws and notifies; setting it
// elsewhere would leave the screen and the views showing the old state.
bool g_display_shape_marquee = true;

// Saturates before narrowing, so 40000 becomes 32767 instead of wrapping to a negative coordinate.
int16_t ClampPixel(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }
// The shift rounds towards minus infinity, so -0.5 (-0x8000) gives -1, not 0.
int16_t WholePixelFloor(int32_t v) { return ClampPixel(int64_t(v) >> 16); }
// Adding 0xFFFF rounds any fraction up: 1.5 (0x18000) gives 2, while exactly 1 stays 1. The sum is
// 64-bit because it could overflow 32 bits near the top of the range.
int16_t WholePixelCeil(int32_t v) { return ClampPixel((int64_t(v) + 0xFFFF) >> 16); }

// Whole pixels covering 16.16 bounds (top, left, bottom, right).
Rect PixelRect(const fixed_bounds& b) {
    return Rect{WholePixelFloor(b.min_y), WholePixelFloor(b.min_x), WholePixelCeil(b.max_y), WholePixelCeil(b.max_x)};
}

Rect Grown(const Rect& r, int by) {
    return Rect{ClampPixel(int64_t(r.top) - by), ClampPixel(int64_t(r.left) - by), ClampPixel(int64_t(r.bottom) + by),
                ClampPixel(int64_t(r.right) + by)};
}

template <class Procedure>
void ForEachMember(Picture::cruiser* group, Procedure&& procedure) {
    Utility::queue* head = &static_cast<Picture::cruiser_group*>(group)->children;
    // The children form a ring closed by the head itself; a null next is a head never linked,
    // taken as empty.
    if (head->next == nullptr) return;
    for (Utility::queue* link = head->next; link != head;) {
        // Read before the call, so the procedure may unlink the member it is given, though not the
        // one after it.
        Utility::queue* following = link->next;
        procedure(Picture::cruiser::FromLink(link));
        link = following;
    }
}

} // namespace

bool calculate_union_floater_rect(Rect* out) {
    Rect all{0, 0, 0, 0};
    bool any = false;
    Layers::for_all_selected_floaters_on_canvas(Picture::canvas::GetCanvasMainBuffer(), [&](Picture::cruiser* item) {
        Rect r = item->bounds;
        if (item->kind == Picture::kCruiserShape) {
            // A shape without points has empty bounds and covers nothing.
            const fixed_bounds b = stored_bounds(*static_cast<Picture::shape*>(item));
            // Leaves only the lambda, before any is set: a selection made up solely of empty
            // shapes therefore returns false.
            if (b.Empty()) return;
            r = PixelRect(b);
        }
        // The first contributing rectangle is copied, which keeps the initial zero rectangle out
        // of the union.
        if (any)
            UnionRect(&all, &r, &all);
        else
            all = r;
        any = true;
    });
    if (out != nullptr) *out = all;
    return any;
}

Rect shape_wing_area(Picture::shape* s) {
    if (s == nullptr) return Rect{0, 0, 0, 0};
    // Taken as last stored, so after moving points the bounds must be recomputed first.
    Rect area = s->bounds;
    const fixed_bounds wings = shape_wing_rect(s);
    if (!wings.Empty()) {
        const Rect r = PixelRect(wings);
        UnionRect(&area, &r, &area);
    }
    return Grown(area, kHandleMargin);
}

void inval_shape_with_wings(Picture::shape* s) {
    if (s == nullptr) return;
    const Rect area = shape_wing_area(s);
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) c->Invalidate(area);
}

void shape_inval_proc(Picture::cruiser* item) {
    if (item == nullptr) return;
    if (item->kind == Picture::kCruiserGroup)
        ForEachMember(item, [](Picture::cruiser* member) { shape_inval_proc(member); });
    else if (item->kind == Picture::kCruiserShape)
        inval_shape_with_wings(static_cast<Picture::shape*>(item));
}

void shape_inval_bounds_proc(Picture::cruiser* item) {
    if (item == nullptr) return;
    if (item->kind == Picture::kCruiserGroup) {
        ForEachMember(item, [](Picture::cruiser* member) { shape_inval_bounds_proc(member); });
    } else if (item->kind == Picture::kCruiserShape) {
        // Must come before the redraw, which reads the bounds. Only the new area is invalidated
        // here, not the one the shape covered before.
        shape_bounds(static_cast<Picture::shape*>(item));
        inval_shape_with_wings(static_cast<Picture::shape*>(item));
    }
}

bool display_shape_marquee() { return g_display_shape_marquee; }

void toggle_display_shape_marquee() {
    // Flipped first, so the redraw and the views both meet the new state; the views are told even
    // without a canvas or a current layer.
    g_display_shape_marquee = !g_display_shape_marquee;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c != nullptr && c->selected_cruiser != nullptr)
        Layers::for_all_selected_floaters_on_canvas(
            c, [c](Picture::cruiser* item) { c->Invalidate(Layers::cruiser_inval_rect(item)); });
    ShapeMarqueeViews::get().shape_marquee_switched(g_display_shape_marquee);
}

} // namespace Zantiq::Orvella::Shapes
