// Path selections into shapes, the command with its undo step and its bare
// script line.
#include "masks/paths_to_shapes.h"

#include <new>
#include <vector>

#include "commands/menu_refresh.h"
#include "layerops/attribute_operations.h"
#include "layerops/layer_picking.h"
#include "layerops/panel_mirroring.h"
#include "layers/layers_model.h"
#include "masks/frisket.h"
#include "masks/frisket_curves.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_queue_ops.h"
#include "masks/frisket_render.h"
#include "masks/path_rendering_service.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "selection/selection_state.h"
#include "shapes/shape_attributes.h"
#include "shapes/shape_create.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_stroke_outline.h"
#include "shapes/shape_walk.h"
#include "utility/queues.h"

namespace Shapes = Zantiq::Orvella::Shapes;

namespace Zantiq::Orvella::Masks {

namespace Ops = Zantiq::Orvella::LayerOps;
namespace Layers = Zantiq::Orvella::Layers;

namespace {

constexpr short kNoMemoryAlert = 11;

// The seven words of each Bezier record into the shape's control points,
// the closing record a copy of the first.
void CopyBezierRecords(Picture::shape* s, const frisket* f) {
    // The shape's handle must have room for control_count + 1 records, because the closing record
    // is written after the loop.
    auto* p = reinterpret_cast<Shapes::control_point*>(*s->points);
    const frisket_control_point* c = f->control_array();
    for (int i = 0; i < f->control_count; ++i) {
        Shapes::control_point& q = p[i];
        q = Shapes::control_point{};
        q.flags = uint32_t(c[i].fl);
        q.point = Utility::CFixedPoint2(c[i].x, c[i].y);
        q.wing = Utility::CFixedPoint2(c[i].c1x, c[i].c1y);
        q.handle = Utility::CFixedPoint2(c[i].c2x, c[i].c2y);
    }
    p[f->control_count] = p[0];
}

// Returns null when the record has no Bezier controls, as after a fit that produced none, or when
// the shape cannot be made; callers skip such a record. The new shape is in no list yet and
// belongs to the caller.
Picture::shape* ShapeOfRecord(frisket* f, Picture::canvas* c, bool hole) {
    if (!f->has_controls()) return nullptr;
    Picture::shape* s = Shapes::make_shape(c, nullptr, Shapes::kShapePath, f->control_count, -1);
    if (s == nullptr) return nullptr;
    // A hole is part of its shape: it takes no name number of its own.
    if (hole && c != nullptr && c->shape_counter > 0) --c->shape_counter;
    s->flags &= ~Shapes::kShapePathOpen;
    CopyBezierRecords(s, f);
    Shapes::orient_shape(s, hole ? 1 : 0);
    Shapes::shape_bounds(s);
    return s;
}

// The hole joins the most recently made shape that holds one of its
// anchors; in none, it is dropped.
void AttachHoleShape(Picture::shape* hole, std::vector<Picture::shape*>& made) {
    // Takes over the hole: it ends up either as a child of a shape or disposed, so the caller must
    // not use it afterwards. One anchor inside is enough, and going from newest to oldest tries
    // the shape just made first.
    const auto* p = reinterpret_cast<const Shapes::control_point*>(*hole->points);
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        for (int k = 0; k <= hole->point_count; ++k) {
            if (!Shapes::pt_in_shape(p[k].point, *it)) continue;
            append_cruiser(&(*it)->children, hole);
            Shapes::shape_bounds(*it);
            return;
        }
    }
    dispose_cruiser(hole);
}

// A record that already has controls keeps them. Fitting can still leave it without any, which
// ShapeOfRecord checks.
void FitRecordIfNeeded(frisket* f) {
    if (!f->has_controls()) frisket_to_bezier(f, false);
}

// A record made a hole, its flags as they were afterwards.
void HoleShapeFrom(frisket* sub, Picture::canvas* c, std::vector<Picture::shape*>& made) {
    const uint16_t flags = sub->flags;
    sub->flags |= FRI_INVERTED;
    FitRecordIfNeeded(sub);
    if (Picture::shape* hole = ShapeOfRecord(sub, c, true)) AttachHoleShape(hole, made);
    // Only the inverted bit goes back to its saved state; the other bits stay as they are now, so
    // a change the fitting made to them is not lost.
    sub->flags = uint16_t(sub->flags & ~FRI_INVERTED) | (flags & FRI_INVERTED);
}

void ConvertRecord(frisket* f, Picture::canvas* c, std::vector<Picture::shape*>& made) {
    if (f->group) {
        for_each_frisket(&f->subpaths, [&](frisket* m) { ConvertRecord(m, c, made); });
        return;
    }
    // Inverted records wait for ConvertInvertedRecord, because a hole can only join a shape that
    // already exists.
    if ((f->flags & FRI_INVERTED) != 0) return;
    FitRecordIfNeeded(f);
    Picture::shape* s = ShapeOfRecord(f, c, false);
    if (s == nullptr) return;
    made.push_back(s);
    // The subpaths are listed first so that they can be handled from last to first. Each becomes a
    // hole, whether or not it carried the inverted flag.
    std::vector<frisket*> subs;
    for_each_frisket(&f->subpaths, [&](frisket* sub) { subs.push_back(sub); });
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) HoleShapeFrom(*it, c, made);
    Shapes::shape_bounds(s);
}

void ConvertInvertedRecord(frisket* f, Picture::canvas* c, std::vector<Picture::shape*>& made) {
    if (f->group) {
        for_each_frisket(&f->subpaths, [&](frisket* m) { ConvertInvertedRecord(m, c, made); });
        return;
    }
    if ((f->flags & FRI_INVERTED) != 0) HoleShapeFrom(f, c, made);
}

// Puts a made shape on top of the canvas, selected, through the layers data
// source so the panel hears of it.
class InsertConverted : public Ops::BaseLayerOperation {
public:
    InsertConverted(Picture::canvas* c, Picture::shape* s) : BaseLayerOperation(c), mShape(s) {}
    Ops::OperationChangeDescription operator()(Ops::LayersDataSource* source) override {
        Picture::canvas* c = mCanvas;
        // The undo record is made before the shape is linked in at the end of the canvas's
        // children, and selecting follows once it is in the list.
        add_undo_insert(mShape, nullptr, c);
        insqueue(c->children.prev, &mShape->link);
        Zantiq::Orvella::DataBinding::LayerListItem* item = Ops::Panel().WrapperForCruiser(mShape);
        if (item != nullptr) item->SetDataSource(source);
        Ops::select_floater(c, mShape, false, false);
        Shapes::inval_shape_with_wings(mShape);
        return {Layers::kOperationDone, Layers::kChangeInserted,
                static_cast<Zantiq::Orvella::DataBinding::ILayerListItem*>(item), 0ul};
    }

private:
    Picture::shape* mShape;
};

// The list is a snapshot of pointers, so the queue may change while a caller goes through it, as
// long as the records themselves are not freed.
std::vector<frisket*> SelectedPathRecords() {
    std::vector<frisket*> found;
    trav_ss(
        [&](frisket* f) {
            found.push_back(f);
            return f;
        },
        true);
    return found;
}

} // namespace

// Gives the first shape made from the record, with the holes attached to it; for a group, the
// shapes after the first are disposed. An inverted record gives null, since the pass for holes is
// not run here. The result is not inserted in the canvas.
Picture::shape* frisket_to_shape(frisket* f, Picture::canvas* c) {
    if (f == nullptr) return nullptr;
    std::vector<Picture::shape*> made;
    ConvertRecord(f, c, made);
    for (size_t i = 1; i < made.size(); ++i) dispose_cruiser(made[i]);
    return made.empty() ? nullptr : made.front();
}

bool convert_friskets_to_shapes_legal() { return Picture::canvas::GetCanvasMainBuffer() != nullptr; }

bool convert_friskets_to_shapes() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    // From here on every way out must call temp_resume_broadcasting with this value, as the early
    // return below does.
    const bool recording = temp_suspend_broadcasting();
    if (!init_operations_undo(kConvertToShapeToken, c) || newest_undo_entry(c) == nullptr) {
        temp_resume_broadcasting(recording);
        stop_alert(kNoMemoryAlert);
        return false;
    }
    // The paths are saved before anything is deleted or traced, so that the undo step holds them
    // as the user left them.
    save_frisket_undo(c);
    // The shapes are new shapes: they take the colours every new shape takes.
    Shapes::follow_current_colour();
    bool inverted = false;
    for (frisket* f : SelectedPathRecords())
        if ((f->flags & FRI_INVERTED) != 0) inverted = true;
    // A subtractive path's effect lives in the mask: the mask's outline is
    // what gets converted then.
    if (inverted) delete_all_friskets(c);
    frisket* traced = nullptr;
    // Reached in two ways: nothing was selected, or the paths were just deleted because a selected
    // one is inverted. Both convert an outline traced from the whole mask.
    if (SelectedPathRecords().empty()) {
        traced = selection_tracer().tracer().generate_frisket_from_mask(c, Rect{0, 0, c->height, c->width});
        // A traced group without members holds nothing to convert. It is freed at once and the
        // command goes on to end with no shapes.
        if (traced != nullptr && emptyqueue(&traced->subpaths)) {
            freefrisket(traced);
            traced = nullptr;
        }
        if (traced != nullptr) {
            // The traced group has to be in the queue and selected, because the next
            // SelectedPathRecords call is what picks up the records to convert.
            append_frisket(&c->frisket_queue, traced);
            select_all_friskets(c);
        }
    }
    // The flag is shared state that outlives a run, so it is cleared before fitting; the test
    // after the conversion then speaks of this run only.
    fbez_data_loss() = false;
    std::vector<Picture::shape*> made;
    const std::vector<frisket*> chosen = SelectedPathRecords();
    // Two full passes are needed. If an inverted record came first in the list and both kinds were
    // handled together, its hole would find no shape to join and would be dropped.
    for (frisket* f : chosen) ConvertRecord(f, c, made);
    for (frisket* f : chosen) ConvertInvertedRecord(f, c, made);
    for (Picture::shape* s : made) {
        InsertConverted operation(c, s);
        Ops::OrvellaLayersDataSource()->PerformOperation(operation);
    }
    // A path traced only because nothing was selected is temporary and goes away again, after the
    // conversion has finished with the pointers in `chosen`. When inverted paths were deleted, the
    // traced one stays in their place.
    if (traced != nullptr && !inverted) {
        Utility::remqueue(traced);
        freefrisket(traced);
    }
    if (!made.empty()) c->changes = true;
    Picture::done_with_undo();
    // The alert does not undo anything: shapes that were made remain in the canvas, and the undo
    // step is already closed.
    if (fbez_data_loss()) stop_alert(kNoMemoryAlert);
    if (!made.empty()) {
        Registered<Picture::IMasks>::get().fri_reset(true);
        Registered<Picture::IMasks>::get().mask_list_reset();
        Registered<Picture::ILayersModel>::get().flo_reset(true);
    }
    menu_update();
    temp_resume_broadcasting(recording);
    // The script line is recorded after broadcasting is back to its earlier state, and only when
    // at least one shape was made.
    if (!made.empty()) rec_token(kConvertToShapeToken);
    return !made.empty();
}

// Uses up the queue: each converted record is unlinked and freed, while a record that gives no
// shape stays. The groups themselves also stay, with their converted members gone. No undo step is
// opened here.
void convert_frisket_q_to_shapes(Utility::queue* q, Picture::canvas* c) {
    if (q == nullptr || c == nullptr || q->next == nullptr) return;
    std::vector<Picture::shape*> made;
    std::vector<frisket*> records;
    for_each_frisket(q, [&](frisket* f) { records.push_back(f); });
    // The records were listed beforehand because this loop frees them. A group's shapes are added
    // to the canvas inside the recursive call, so they come before the shapes of this level, which
    // are added only after the loop.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        frisket* f = *it;
        if (f->group) {
            convert_frisket_q_to_shapes(&f->subpaths, c);
            continue;
        }
        FitRecordIfNeeded(f);
        Picture::shape* s = ShapeOfRecord(f, c, false);
        if (s == nullptr) continue;
        made.push_back(s);
        Utility::remqueue(f);
        freefrisket(f);
    }
    for (Picture::shape* s : made) {
        // Shapes made from read paths carry neither fill nor stroke, unlike those of the command,
        // which keep the flags make_shape gave them.
        s->flags &= ~(Picture::kCruiserHasFill | Shapes::kShapePathStroked);
        append_cruiser(&c->children, s);
    }
}

// The null test must come before emptyqueue: a queue head that was never set up counts as having
// no paths.
bool document_has_paths(Picture::canvas* c) { return c != nullptr && c->frisket_queue.next != nullptr && !emptyqueue(&c->frisket_queue); }

// True also when there was nothing to convert. False means that fitting reported a loss; the
// shapes made until then stay in the canvas.
bool convert_read_paths_to_shapes(Picture::canvas* c) {
    if (!document_has_paths(c)) return true;
    fbez_data_loss() = false;
    convert_frisket_q_to_shapes(&c->frisket_queue, c);
    if (!fbez_data_loss()) return true;
    stop_alert(kNoMemoryAlert);
    return false;
}

bool proc_convert_to_shape(short request, session_channel* channel, token_header* header, char** text, bool) {
    namespace Script = Zantiq::Orvella::Script;
    // The handler answers true whether or not a shape was made, so a replayed line with nothing to
    // convert does not count as a failure.
    return Script::HandleBareToken(
        Script::BareLine(kConvertToShapeToken, "convert_to_shape", Script::LengthCheck::kReplayExact),
        [] {
            (void)convert_friskets_to_shapes();
            return true;
        },
        request, channel, header, text);
}

void attach_paths_to_shapes_script(bool attach) {
    attach_script_handler("proc_convert_to_shape", attach ? proc_convert_to_shape : nullptr);
}

} // namespace Zantiq::Orvella::Masks
