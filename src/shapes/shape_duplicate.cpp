// Duplicate with the duplicate transform.
#include "shapes/shape_duplicate.h"

#include <vector>

#include "commands/command_table.h"
#include "commands/menu_refresh.h"
#include "layerops/attribute_operations.h"
#include "layerops/list_operations.h"
#include "layerops/reference_layers.h"
#include "layers/duplicate_layers.h"
#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_tokens.h"
#include "shapes/shape_walk.h"

namespace Zantiq::Orvella::Shapes {

namespace Ops = Zantiq::Orvella::LayerOps;
namespace Layers = Zantiq::Orvella::Layers;

namespace {

// Copies the selected layers and moves the copies by the stored duplicate transform. The menu
// command and the script line both reach duplicate_shapes, which runs a DuplicateShape through the
// layers data source. The operation gathers the selection, opens one undo step and lets
// DuplicateOne copy, link, register and transform each layer before the step is closed.
// transform_cruiser descends through groups to their shapes, whose point records are mapped in
// 16.16 coordinates. Selection passes from source to copy, so a second run duplicates the copies.
void MapThrough(const Picture::ref_trans& t, Utility::CFixedPoint2& p) {
    int32_t point[2] = {p.x, p.y};
    Ops::reference_to_instance(t, point);
    p = Utility::CFixedPoint2(point[0], point[1]);
}

// Maps the points in place and then recurses into the shapes in the children queue. Bounds are not
// touched here; xform_shape recomputes them once after the whole walk.
void XformPoints(Picture::shape* s, const Picture::ref_trans& t) {
    if (s->points != nullptr && *s->points != nullptr && s->point_count > 0) {
        auto* p = reinterpret_cast<control_point*>(*s->points);
        for (int i = 0; i < s->point_count; ++i) {
            MapThrough(t, p[i].point);
            MapThrough(t, p[i].wing);
            MapThrough(t, p[i].handle);
        }
        // The array holds one record more than point_count, and on a closed path that record
        // repeats the first. With 4 anchors p[4] takes p[0], which has to be mapped already at
        // this point.
        if ((s->flags & kShapePathOpen) == 0) p[s->point_count] = p[0];
    }
    for (Utility::queue* q = s->children.next; q != nullptr && q != &s->children; q = q->next)
        if (auto* sub = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(q))) XformPoints(sub, t);
}

// The layers selected on the canvas, outermost first.
std::vector<Picture::cruiser*> LayersToDuplicate(Picture::canvas* c) {
    // The selection is copied into a vector because DuplicateOne inserts layers and changes
    // selected flags, which would disturb a walk over the live list.
    std::vector<Picture::cruiser*> found;
    Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) { found.push_back(item); });
    return found;
}

// The copy of one selected layer, placed after it and transformed; null
// when it is not copied (a plug-in layer, or no memory).
Picture::cruiser* DuplicateOne(Picture::canvas* c, Picture::cruiser* item) {
    if (item->kind == Picture::kCruiserPlugin) return nullptr;
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    selections.inval_floating_selection(c, item, nullptr);
    Picture::cruiser* copy = Layers::duplicate_cruiser(nullptr, item, nullptr);
    if (copy == nullptr) return nullptr;
    copy->selected = false;
    Utility::insqueue(&item->link, &copy->link);
    // The copy sits in the same list as its source, so it takes the source's group, and the undo
    // record below takes the source's container as parent.
    copy->in_group = item->in_group;
    auto* parent = dynamic_cast<Picture::picture*>(static_cast<Picture::cruiser*>(Layers::containing_group_of(item)));
    add_undo_insert(copy, parent, c);
    Registered<Picture::ILayersModel>::get().RunCreateRawLayer(c, copy);
    // The transform turns about the source's centre and moves by its offset.
    Picture::ref_trans t = Ops::duplicate_transform();
    // The sum of two edges times 32768 is their midpoint in 16.16: edges 10 and 31 give 41 * 32768
    // = 1343488, which is 20.5. The sum is taken in 64 bits so that it cannot overflow before the
    // cast.
    const int32_t cx = int32_t((int64_t(item->bounds.left) + item->bounds.right) * 32768);
    const int32_t cy = int32_t((int64_t(item->bounds.top) + item->bounds.bottom) * 32768);
    const int32_t dx = t.dest_x, dy = t.dest_y;
    t.source_x = cx, t.source_y = cy;
    // With a centre of 20.5 and an offset of 100, the source point is 20.5 and the destination
    // 120.5, so the copy's centre lands 100 pixels further on.
    t.dest_x = cx + dx, t.dest_y = cy + dy;
    transform_cruiser(copy, t);
    item->selected = false;
    copy->selected = true;
    // If the source was the current layer, its copy takes over that role. This follows the
    // transform so that selection_rect gets the moved bounds.
    if (c->selected_cruiser == item) {
        c->set_selected_cruiser(copy);
        c->selection_rect = copy->bounds;
    }
    selections.inval_floating_selection(c, copy, nullptr);
    return copy;
}

// Each run starts the count afresh, so copies() speaks of the last run only. The early returns
// leave it at 0 with an empty change description.
class DuplicateShape : public Ops::BaseLayerOperation {
public:
    explicit DuplicateShape(Picture::canvas* c) : BaseLayerOperation(c) {}
    Ops::OperationChangeDescription operator()(Ops::LayersDataSource*) override {
        mCopies = 0;
        if (mCanvas == nullptr || mCanvas->selected_cruiser == nullptr) return {};
        const std::vector<Picture::cruiser*> selected = LayersToDuplicate(mCanvas);
        if (selected.empty()) return {};
        if (!init_operations_undo(kDuplicateShapesToken, mCanvas) || newest_undo_entry(mCanvas) == nullptr) return {};
        for (Picture::cruiser* item : selected)
            if (DuplicateOne(mCanvas, item) != nullptr) ++mCopies;
        Picture::done_with_undo();
        // A selection of nothing but plug-in layers still opens and closes the undo step, but does
        // not mark the canvas as changed.
        if (mCopies > 0) mCanvas->changes = true;
        Ops::refresh_layer_panels(true);
        return {Layers::kOperationDone, Layers::kChangeAll};
    }
    int copies() const { return mCopies; }

private:
    int mCopies = 0;
};

// Answers the layer code's request to copy a shape with copyshape, as one link in the chain of
// layer copiers.
class ShapeCopies final : public Layers::ChainedLayerCopies {
public:
    Picture::cruiser* copy_shape(Picture::shape* s) override { return copyshape(s); }
};

void DuplicateCommand(const CMDParams&) { (void)duplicate_shapes(); }

const Zantiq::Orvella::Script::TokenDescriptor<Zantiq::Orvella::Script::NoValues> kDuplicateLine =
    Zantiq::Orvella::Script::BareLine(kDuplicateShapesToken, "duplicate_shapes",
                                      Zantiq::Orvella::Script::LengthCheck::kReplayExact);

} // namespace

void xform_shape(Picture::shape* s, const Picture::ref_trans& t) {
    if (s == nullptr) return;
    XformPoints(s, t);
    shape_bounds(s);
}

void transform_cruiser(Picture::cruiser* item, const Picture::ref_trans& t) {
    if (item == nullptr) return;
    if (item->kind == Picture::kCruiserShape) {
        xform_shape(static_cast<Picture::shape*>(item), t);
    } else if (item->kind == Picture::kCruiserGroup) {
        auto* g = static_cast<Picture::cruiser_group*>(item);
        // Members are transformed before the group's rectangle is computed, since it depends on
        // their new bounds; a nested group is finished by the recursion before its parent.
        for (Utility::queue* q = g->children.next; q != nullptr && q != &g->children; q = q->next)
            transform_cruiser(Picture::cruiser::FromLink(q), t);
        Registered<Picture::ILayersModel>::get().compute_group_rect(g);
    }
}

int duplicate_shapes() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return 0;
    DuplicateShape operation(c);
    Ops::OrvellaLayersDataSource()->PerformOperation(operation);
    // The mask list and the layers are reset after the operation has closed its undo step, even
    // when nothing was copied.
    Registered<Picture::IMasks>::get().mask_list_reset();
    Registered<Picture::ILayersModel>::get().flo_reset(true);
    // Nothing copied, nothing to replay.
    if (operation.copies() > 0) rec_duplicate();
    menu_update();
    return operation.copies();
}

bool proc_duplicate(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleBareToken(
        kDuplicateLine,
        [] {
            (void)duplicate_shapes();
            return true;
        },
        request, channel, header, text);
}

void install_shape_duplicate() {
    // Static because the chain goes on using this object after the function returns.
    static ShapeCopies copies;
    join_chain(copies, &Layers::ChainedLayerCopies::behind);
    attach_command("MenuShapes|Duplicate", &DuplicateCommand, nullptr);
    attach_script_handler("proc_duplicate", proc_duplicate);
}

} // namespace Zantiq::Orvella::Shapes
