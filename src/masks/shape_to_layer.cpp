// Shapes as path selections and image layers.
#include "masks/shape_to_layer.h"

#include <cstdint>
#include <new>

#include "commands/menu_refresh.h"
#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "layers/vector_layers.h"
#include "masks/frisket.h"
#include "masks/frisket_curves.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_orient.h"
#include "masks/frisket_queue_ops.h"
#include "masks/frisket_render.h"
#include "masks/incremental_selection_script.h"
#include "masks/layer_mask.h"
#include "masks/shape_stroke_selection.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/undo_entry.h"
#include "platform/classic/memory.h"
#include "selection/selection_state.h"
#include "selection/selections.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_walk.h"

namespace Layers = Zantiq::Orvella::Layers;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace Zantiq::Orvella::Masks {

namespace {

// Turns shapes into path selections and uses them in two ways. shape_to_selection queues the
// fill's path on the canvas and removes the shape, while the chained shape_to_floater override
// lets the next link make an image layer and then attaches the fill and stroke paths to it. Both
// get their paths from shape_path_selection, and both build them before the shape leaves the
// document, because the paths are read from its points.
bool HasFill(const Picture::shape* s) { return (s->flags & Picture::kCruiserHasFill) != 0; }
bool HasStroke(const Picture::shape* s) { return (s->flags & Picture::kCruiserHasStroke) != 0 && s->stroke_width > 0; }

// The fill's path selection of one contour and, below it, of its members.
frisket* FillSelection(Picture::shape* s) {
    if (s == nullptr || s->points == nullptr || *s->points == nullptr || s->point_count < 1) return nullptr;
    auto* f = new (std::nothrow) frisket;
    if (f == nullptr) return nullptr;
    f->name = s->name;
    f->shape_kind = s->shape_kind;
    const bool even_odd = (s->flags & Shapes::kShapePathEvenOdd) != 0;
    // The path is marked closed even when the shape is open. The winding flag is left out for an
    // even-odd shape, so overlapping parts keep the fill rule they had.
    f->flags = uint16_t(FRI_BEZIER_CLOSED | FRI_RENDERED | FRI_CONTROL_POINTS | FRI_SELECTED |
                        (even_odd ? 0 : FRI_WINDING));
    const int count = s->point_count;
    // One record more than the shape has points: 4 points need 5 records, where record 4 repeats
    // record 0 and the count stored below stays 4.
    Handle h = new_frisket_handle((long long)(count + 1) * (long long)sizeof(frisket_control_point), 0);
    if (h == nullptr) {
        freefrisket(f);
        return nullptr;
    }
    // The first seven words of every record, the closing one record 0 again:
    // an open path closes along its last record's wings.
    f->flags |= FRI_BEZIER_BUSY;
    const auto* p = reinterpret_cast<const Shapes::control_point*>(*s->points);
    auto* c = reinterpret_cast<frisket_control_point*>(*h);
    for (int i = 0; i < count; ++i)
        c[i] = frisket_control_point{int32_t(p[i].flags), p[i].point.x, p[i].point.y, p[i].wing.x,
                                     p[i].wing.y,         p[i].handle.x, p[i].handle.y};
    c[count] = c[0];
    f->flags &= uint16_t(~FRI_BEZIER_BUSY);
    // The records belong to `f` before the curve conversion, which reads them from there; a
    // failure after this only has to free `f`.
    f->controls = h;
    f->control_count = int16_t(count);
    if (!bezier_to_frisket(f)) {
        freefrisket(f);
        return nullptr;
    }
    bool members = false;
    // A null `next` is a child list that was never linked; otherwise the list is circular and ends
    // at its head.
    if (s->children.next != nullptr)
        for (Utility::queue* link = s->children.next; link != &s->children; link = link->next) {
            auto* member = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(link));
            if (member == nullptr) continue;
            frisket* sub = FillSelection(member);
            // A member that cannot be converted fails the whole compound, since a path without it
            // would cover a different area. Members that are not shapes are skipped.
            if (sub == nullptr) {
                freefrisket(f);
                return nullptr;
            }
            append_frisket(&f->subpaths, sub);
            members = true;
        }
    // Under the winding rule the direction of nested contours decides what is filled, so this
    // matters only once there are members.
    if (members) (void)orient_frisket(f, kFriClockwise);
    return f;
}

// Takes a shape out of the document: into the open undo step (the layers
// panel told, the enclosing group's rectangle kept and recomputed), or
// disposed of.
void RemoveShape(Picture::canvas* c, Picture::shape* s, bool keep_for_undo) {
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // Both the container and the outermost group are found through the shape's links, so they are
    // looked up before it is unlinked.
    Picture::cruiser_group* container = Layers::containing_group_of(s);
    Picture::cruiser* outer = model.outermost_enclosing_group(c, s);
    auto* group = outer != nullptr && outer->kind == Picture::kCruiserGroup ? static_cast<Picture::cruiser_group*>(outer) : nullptr;
    if (keep_for_undo) {
        // Stored before the deletion and before the rectangle is recomputed below, so undo gets
        // the group's old bounds.
        if (group != nullptr) add_undo_group_bounds(group);
        add_undo_delete(s, dynamic_cast<Picture::picture*>(static_cast<Picture::cruiser*>(container)));
    } else if (s->link.next != nullptr) {
        Utility::remqueue(&s->link);
        s->link.next = s->link.prev = nullptr;
    }
    // Keeps the canvas from pointing at a shape that is no longer in the document.
    if (c->selected_cruiser == s) c->set_selected_cruiser(nullptr);
    if (group != nullptr) model.compute_group_rect(group);
    model.removeFromLayerView(s);
    model.DisposeWrapperForCruiser(s);
    // With undo the shape lives on in the undo step. Otherwise it ends here, after the panel has
    // let go of it, and the caller must not use `s` again.
    if (!keep_for_undo) dispose_cruiser(s);
}

// The shapes' conversion into an image layer, followed by what only the path
// selections' side can add: the layer mask and the parts' path selections.
class ShapeLayerSelections final : public Layers::ChainedVectorLayers {
public:
    // A null or unlinked shape goes straight to the next link, since the new layer could not be
    // found by its place in the list.
    bool shape_to_floater(Picture::shape* s) override {
        if (s == nullptr || s->link.next == nullptr) return next().shape_to_floater(s);
        // Made first: the shape leaves the document with the conversion.
        frisket* fill = HasFill(s) ? shape_path_selection(s, false) : nullptr;
        frisket* stroke = HasStroke(s) ? shape_path_selection(s, true) : nullptr;
        // The neighbour before the shape stays put during the conversion, so whatever follows it
        // afterwards is what took the shape's place.
        Utility::queue* before = s->link.prev;
        const bool done = next().shape_to_floater(s);
        Picture::layer* made = done && before->next != nullptr ? dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(before->next)) : nullptr;
        // Without a new layer nobody takes the paths, so they are freed and the next link's own
        // result is passed on.
        if (made == nullptr) {
            if (fill != nullptr) freefrisket(fill);
            if (stroke != nullptr) freefrisket(stroke);
            return done;
        }
        for (frisket* f : {fill, stroke}) {
            if (f == nullptr) continue;
            // Moves the path from canvas coordinates to the layer's own origin. The offsets are
            // 16.16 fixed point: a layer at h = 10 shifts the path by -655360.
            translate_frisket(f, -int32_t(made->h) * 65536, -int32_t(made->v) * 65536);
            // The layer's queue owns the path from here on; the fill goes in before the stroke.
            append_frisket(&made->frisket_queue, f);
        }
        // The shape keeps its own mask for the undo step that brings it back.
        if (s->mask != nullptr) (void)copy_layer_mask(Picture::canvas::GetCanvasMainBuffer(), s, made, made->bounds);
        return true;
    }
};

} // namespace

// The caller owns the result. Null means that the shape gave no path or memory ran out.
frisket* shape_path_selection(Picture::shape* s, bool stroke) {
    if (s == nullptr) return nullptr;
    frisket* f = stroke ? shape_stroke_to_frisket(s) : FillSelection(s);
    if (f != nullptr) (void)frisket_bounds(f);
    return f;
}

// The path is made first, so a shape that cannot be converted leaves the selection and the
// document as they were.
bool shape_to_selection(Picture::canvas* c, Picture::shape* s, shape_selection_mode mode, bool keep_for_undo, bool record) {
    if (c == nullptr || s == nullptr) return false;
    frisket* f = shape_path_selection(s, false);
    if (f == nullptr) return false;
    // Subtracting uses the same path with the inverted flag added; the other modes differ only in
    // whether the old selection is cleared.
    f->flags |= mode == kShapeSubtracts ? uint16_t(FRI_SELECTED | FRI_INVERTED) : uint16_t(FRI_SELECTED);
    if (record) rec_incremental_frisket_selection(f, mode, Selection::Selections::instance().antialias(), true);
    // Must come before the append below, or the new path would be cleared along with the old ones.
    if (mode == kShapeReplaces) (void)Selection::clear_selection(c);
    // Needs the shape's geometry, so it runs while the shape is still in the document.
    Shapes::inval_shape_with_wings(s);
    RemoveShape(c, s, keep_for_undo);
    append_frisket(&c->frisket_queue, f);
    change_friskets(c);
    Selection::activate(c);
    menu_update();
    return true;
}

void install_shape_to_layer() {
    // Static because the chain goes on using the object after this function returns.
    static ShapeLayerSelections selections;
    join_chain(selections, &Layers::ChainedVectorLayers::behind);
}

} // namespace Zantiq::Orvella::Masks
