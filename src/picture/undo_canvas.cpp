// Undo of whole-canvas changes, the picture model's own kinds: canvas size,
// rotation and flips, and resampling, where the canvas and
// its pictures change places whole with the records the entry keeps.
#include <algorithm>
#include <utility>

#include "picture/canvas.h"
#include "picture/document_parts_neighbour.h"
#include "picture/document_windows_neighbour.h"
#include "picture/composition_grids_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo_kinds.h"
#include "picture/undo_masks.h"
#include "picture/undo_neighbour.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Picture {

namespace {

Rect OffsetClipped(Rect r, int dx, int dy, int height, int width) {
    const auto clip = [](int v, int high) { return int16_t(std::clamp(v, 0, high)); };
    return Rect{clip(r.top + dy, height), clip(r.left + dx, width), clip(r.bottom + dy, height),
                clip(r.right + dx, width)};
}

} // namespace

void translate_picture_contents(picture* p, short dx, short dy, bool is_canvas, bool leave_layers,
                                bool leave_friskets) {
    if (p == nullptr) return;
    if (dx != 0 || dy != 0) {
        if (is_canvas && !leave_layers) {
            ILayersModel& layers = Registered<ILayersModel>::get();
            for (Utility::queue* q = p->children.next; q != nullptr && q != &p->children;
                 q = q->next)
                layers.add_delta_group(cruiser::FromLink(q), dx, dy);
        }
        if (!leave_friskets && p->frisket_queue.next != nullptr && !emptyqueue(&p->frisket_queue)) {
            int offset[2] = {dx * 65536, dy * 65536};
            Registered<IMasks>::get().translate_frisket_queue(&p->frisket_queue, offset);
        }
    }
    p->selection_bounds = OffsetClipped(p->selection_bounds, dx, dy, p->height, p->width);
    if (is_canvas) p->selection_rect = OffsetClipped(p->selection_rect, dx, dy, p->height, p->width);
}

namespace {

// A picture's size, place and planes change places with a whole-picture record.
void ExchangeWholePicture(picture* p, picture_data_swap* record) {
    std::swap(p->height, record->saved_height);
    std::swap(p->width, record->saved_width);
    std::swap(p->bounds, record->saved_bounds);
    std::swap(p->h, record->saved_origin_h);
    std::swap(p->v, record->saved_origin_v);
    std::swap(p->pixel_db, record->pixels_db);
    std::swap(p->depth_db, record->depth_db);
    std::swap(p->wet_db, record->wet_db);
    std::swap(p->water_db, record->plane2_db);
    std::swap(p->digital_wet, record->wet);
}

// Whether a canvas record keeps path selections to exchange.
bool KeepsFriskets(const picture_data_swap* record) {
    return record->keeps_friskets ||
           (record->friskets.next && !emptyqueue(const_cast<Utility::queue*>(&record->friskets)));
}

// The canvas's grids and, unless already exchanged, its path selections
// kept by a canvas record.
void ExchangeCanvasExtras(canvas* c, picture* p, picture_data_swap* record, bool friskets) {
    if (record->has_golden_grid) {
        std::swap(c->golden_grid, record->golden_grid);
        Registered<ICompositionGrids>::get().update_golden_grid_controls(true);
    }
    if (record->has_layout_grid) {
        std::swap(c->layout_grid, record->layout_grid);
        Registered<ICompositionGrids>::get().update_layout_grid_controls(true);
    }
    if (!KeepsFriskets(record)) return;
    if (friskets) undo_swap_queue_contents(&record->friskets, &p->frisket_queue);
    Registered<IMasks>::get().change_friskets(p);
}

// Canvas size, rotation and flip: whole pictures change places with the saved ones.
void ExchangeCanvasRecords(undo_stack_entry& e, const undo_step& step) {
    canvas* c = e.canvas_;
    const bool sized = e.op == undo_op::canvas_size;
    for (Utility::queue* q = e.data_swaps.next; q != &e.data_swaps; q = q->next) {
        auto* record = reinterpret_cast<picture_data_swap*>(q);
        picture* p = record->picture_;
        record->dh = int16_t(-record->dh);
        record->dv = int16_t(-record->dv);
        // A mask's record exchanges the mask's database only.
        const bool mask_record = swap_mask_record(record);
        if (p == nullptr) continue;
        if (!mask_record) ExchangeWholePicture(p, record);
        // A crop deleted the layers and path selections outside the new
        // canvas after moving them: undo brings them back before everything
        // moves back, redo moves everything before deleting them again. The
        // record keeps its path selections in the cropped canvas's place.
        const bool translate = sized && !mask_record;
        const bool crop_friskets = translate && record->is_canvas && KeepsFriskets(record);
        if (translate && !step.undoing)
            translate_picture_contents(p, record->dh, record->dv, record->is_canvas, false, false);
        if (!mask_record && !emptyqueue(&e.changes) && (!sized || record->is_canvas)) e.ReplayChanges(true);
        if (crop_friskets) {
            if (record->friskets.next == nullptr) initqueue(&record->friskets);
            undo_swap_queue_contents(&record->friskets, &p->frisket_queue);
        }
        if (translate && step.undoing)
            translate_picture_contents(p, record->dh, record->dv, record->is_canvas, false, false);
        // What the view shows of the picture moves by the negated offset.
        if (auto* area = c->GetEditArea())
            Registered<IDocumentWindows>::get().canvas_size_picture_translate(
                area, p, record->dh, record->dv, record->is_canvas, e.op == undo_op::rotation,
                e.op == undo_op::rotation);
        if (record->is_canvas) ExchangeCanvasExtras(c, p, record, !crop_friskets);
    }
    if (c->has_mask_selection)
        Registered<ISelections>::get().dirty_selection(nullptr);
    else
        Registered<IMasks>::get().render_frisket_queue(c, &c->frisket_queue, &c->selection_bounds);
    if (c->thumbnails) Registered<IDocumentParts>::get().empty_thumbnails(c->thumbnails);
    IUndoServices& services = Registered<IUndoServices>::get();
    services.update_void_dispatcher(361, false);
    services.navigator_update_dimensions();
    undo_redraw = Rect{0, 0, c->height, c->width};
}

// The canvas record of a resample also keeps the mosaic lists, the view
// position and the selection rectangle.
void ExchangeResampledCanvas(canvas* c, picture_data_swap* record) {
    for (auto [mine, theirs] : {std::pair{&c->mosaic_tiles, &record->mosaic_tiles},
                                std::pair{&c->mosaic_attributes, &record->mosaic_attributes}}) {
        if (theirs->next == nullptr) initqueue(theirs);
        undo_swap_queue_contents(mine, theirs);
    }
    if (auto* area = c->GetEditArea()) {
        IDocumentWindows& windows = Registered<IDocumentWindows>::get();
        int32_t view[2];
        windows.view_position(area, view);
        windows.set_view_position(area, record->view_h, record->view_v);
        record->view_h = view[0];
        record->view_v = view[1];
    }
    std::swap(c->selection_rect, record->selection_rect);
}

// Kind 22: resampled pictures, their planes, sizes and path selections
// change places with the saved ones, then the document's resolution.
void ExchangeResampled(undo_stack_entry& e, const undo_step& step) {
    canvas* c = e.canvas_;
    for (Utility::queue* q = e.data_swaps.next; q != &e.data_swaps; q = q->next) {
        auto* record = reinterpret_cast<picture_data_swap*>(q);
        picture* p = record->picture_;
        if (resize_mask_record(record)) continue;
        if (p == nullptr) continue;
        ExchangeWholePicture(p, record);
        if (record->is_canvas)
            ExchangeResampledCanvas(c, record);
        else
            record->selection_rect = p->bounds;
        if (record->friskets.next == nullptr) initqueue(&record->friskets);
        undo_swap_queue_contents(&p->frisket_queue, &record->friskets);
    }
    e.ExchangeShapeOutlines(step.undoing);
    ILayersModel& layers = Registered<ILayersModel>::get();
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (cruiser* item = cruiser::FromLink(q); item->kind == kCruiserGroup)
            layers.compute_group_rect(static_cast<cruiser_group*>(item));
    const double resolution = c->resolution;
    c->resolution = float(e.saved_resolution);
    e.saved_resolution = resolution;
    Registered<IMasks>::get().mask_list_reset();
    IUndoServices& services = Registered<IUndoServices>::get();
    if (auto* area = c->GetEditArea()) {
        IDocumentWindows& windows = Registered<IDocumentWindows>::get();
        windows.invalidate(area);
        if (windows.full_screen(area)) {
            windows.zoom_window(c->zoom, area);
        } else {
            windows.resize_window(area);
            windows.set_view_transform(area);
            windows.update_scroll_bars(area);
            services.navigator_frame_moved();
        }
    }
    services.update_void_dispatcher(361, false);
    services.navigator_update_dimensions();
    undo_redraw = Rect{0, 0, c->height, c->width};
}

} // namespace

void register_canvas_undo_kinds(undo_kind_table& kinds) {
    const undo_refresh pixels = undo_refresh::canvas_pixels, layers = undo_refresh::layers;
    kinds.set(undo_op::canvas_size, {"canvas size", pixels, ExchangeCanvasRecords});
    kinds.set(undo_op::resample, {"resample", pixels, ExchangeResampled});
    kinds.set(undo_op::rotation, {"rotation", layers, ExchangeCanvasRecords});
    kinds.set(undo_op::flip, {"flip", layers, ExchangeCanvasRecords});
}

} // namespace Zantiq::Orvella::Picture
