// The tile-copy exchange of pixel entries, shared by every kind that saves
// pixels, with the saved selection rectangles and path selections that travel
// with it; and the picture model's own kind of pixel entries.
#include <utility>

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo_kinds.h"
#include "picture/undo_lattice.h"
#include "picture/undo_masks.h"
#include "picture/undo_neighbour.h"
#include "platform/classic/quickdraw.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Picture {

namespace {

// Tile mode (the entry saved tiles, or painted): the target's planes, or the
// mask owner's database, exchange their saved tiles with the entry's.
void ExchangeSavedTiles(undo_stack_entry& e, const undo_step& step) {
    canvas* c = e.canvas_;
    int32_t* last = Registered<IUndoServices>::get().rubberlast();
    std::swap(e.saved_rubberlast[0], last[0]);
    std::swap(e.saved_rubberlast[1], last[1]);
    undo_redraw_none(undo_redraw);
    bool finalize = false;
    if (e.mask_mode && e.mask_owner)
        e.SwapMaskTiles(true);
    else
        finalize = e.UndoRedoSwapFloatingDatabases(step.swap_queue);
    if (e.mask_mode && e.mask_owner == nullptr && !e.floating) {
        // The selection was saved with the pixels.
        if (undo_list_ready(e.friskets)) e.undo_friskets(true, false);
        if (emptyqueue(&c->frisket_queue)) {
            c->has_path_selection = false;
            c->has_mask_selection = true;
            Registered<ISelections>::get().dirty_selection(&c->selection_bounds);
        }
        const bool shown = c->frisket_shown;
        Registered<IMasks>::get().external_set_pencil(e.saved_pencil != 0 ? 2 : 0);
        if (e.saved_pencil == 0) c->frisket_shown = false;
        e.saved_pencil = shown ? 1 : 0;
        const bool visible = c->selection_visible;
        c->selection_visible = e.saved_value2 != 0;
        e.saved_value2 = visible ? 1 : 0;
    }
    if (e.target && e.target != c) offset_undo_redraw(undo_redraw, e.target->h, e.target->v);
    lattice_after_exchange(&e, step.undoing, finalize, nullptr);
}

// Layer mode (a layer saved whole): tiles when the layer kept its size,
// else whole databases, then its place and bounds.
void ExchangeSavedLayer(undo_stack_entry& e, const undo_step& step) {
    canvas* c = e.canvas_;
    picture* target = e.target;
    // Without a target only a lost wet-oil layer has something to exchange.
    if (target == nullptr && !e.lbm_oil) return;
    bool finalize = false;
    if (target == nullptr || (target->width == e.saved_width && target->height == e.saved_height)) {
        undo_redraw_none(undo_redraw);
        if (e.mask_owner)
            e.SwapMaskTiles(false);
        else
            finalize = e.UndoRedoSwapFloatingDatabases(step.swap_queue);
        // The exchange may have given the entry a new wet-oil layer.
        target = e.target;
        if (target == nullptr) return;
        offset_undo_redraw(undo_redraw, target->h, target->v);
    } else {
        // The layer changed size since: whole databases change places.
        const bool mask_swapped = e.SwapMaskDatabases();
        if (!mask_swapped) {
            std::swap(target->pixel_db, e.undo_db);
            tile_store::repoint_tiles(target->pixel_db.get());
            tile_store::repoint_tiles(e.undo_db.get());
        }
        picture_database* planes[] = {&target->water_db, &target->depth_db, &target->wet_db,
                                      &target->marker_db};
        for (int i = 0; i < 4 && !mask_swapped; ++i)
            if (*e.saved_plane_flag(i)) {
                std::swap(*planes[i], *e.saved_plane(i));
                tile_store::repoint_tiles(planes[i]->get());
                tile_store::repoint_tiles(e.saved_plane(i)->get());
            }
        std::swap(e.saved_width, target->width);
        std::swap(e.saved_height, target->height);
        std::swap(e.saved_offset_h, target->frame_h);
        std::swap(e.saved_offset_v, target->frame_v);
        undo_redraw = Rect{0, 0, c->height, c->width};
    }
    std::swap(e.saved_origin_h, target->h);
    std::swap(e.saved_origin_v, target->v);
    std::swap(e.saved_bounds, target->bounds);
    ILayersModel& layers = Registered<ILayersModel>::get();
    if (cruiser* g = layers.outermost_enclosing_group(c, target); g && g->kind == kCruiserGroup)
        layers.compute_group_rect(static_cast<cruiser_group*>(g));
    lattice_after_exchange(&e, step.undoing, finalize, step.deferred_finalize);
}

// Kind `pixels`. Pixel operations of name codes 45 and 46 (the flips) also
// keep change records: they replay backwards in both directions, keeping the
// code. A flip of the canvas's pixels mirrors its channels whole and its path
// selections too: the channels' records and the saved path selections change
// places with the canvas's.
void ExchangePixels(undo_stack_entry& e, const undo_step& step) {
    undo_pixel_exchange(e, step);
    if (e.name_code != 45 && e.name_code != 46) return;
    if (e.changes.next && !emptyqueue(&e.changes)) e.ReplayChanges(true);
    if (undo_list_ready(e.data_swaps))
        for (Utility::queue* q = e.data_swaps.next; q != &e.data_swaps; q = q->next)
            (void)swap_mask_record(reinterpret_cast<picture_data_swap*>(q));
    canvas* c = e.canvas_;
    if (c != nullptr && !e.mask_mode && !e.floating && undo_list_ready(e.friskets) &&
        (!emptyqueue(&e.friskets) || !emptyqueue(&c->frisket_queue)))
        e.undo_friskets(false, true);
}

} // namespace

void undo_exchange_selection_rect(canvas* c, Rect& saved) {
    if (RectIsEmpty(saved)) return;
    std::swap(saved, c->selection_rect);
    if (c->GetEditArea()) c->_screen_bounding_rect(&c->selection_rect, &c->marquee_rect);
}

void undo_swap_queue_contents(Utility::queue* a, Utility::queue* b) {
    Utility::queue keep_a = emptyqueue(a) ? Utility::queue{a, a} : *a;
    Utility::queue keep_b = emptyqueue(b) ? Utility::queue{b, b} : *b;
    auto adopt = [](Utility::queue* head, const Utility::queue& from, Utility::queue* old_head) {
        if (from.next == old_head) {
            initqueue(head);
            return;
        }
        head->next = from.next;
        head->prev = from.prev;
        head->next->prev = head;
        head->prev->next = head;
    };
    adopt(a, keep_b, b);
    adopt(b, keep_a, a);
}

void undo_pixel_exchange(undo_stack_entry& e, const undo_step& step) {
    canvas* c = e.canvas_;
    undo_exchange_selection_rect(c, e.saved_selection_rect);
    if (!RectIsEmpty(e.saved_frisket_rect)) std::swap(e.saved_frisket_rect, c->selection_bounds);
    if (!e.floating || e.painted)
        ExchangeSavedTiles(e, step);
    else
        ExchangeSavedLayer(e, step);
}

// The saved path selections change places with the target's; then the
// marquee is traced again (`trace`, or a layer entry saved whole) or the path
// selections are rendered again, and the drawing mode and visibility kept in
// the entry come back (`store`: the present ones are kept in their place).
void undo_stack_entry::undo_friskets(bool trace, bool store) {
    canvas* c = canvas_;
    picture* at = target ? target : c;
    if (c == nullptr || at == nullptr) return;
    IMasks& masks = Registered<IMasks>::get();
    const int16_t kept_visible = saved_value2, kept_pencil = saved_pencil;
    if (store) {
        saved_value2 = c->selection_visible ? 1 : 0;
        saved_pencil = c->frisket_shown ? 1 : 0;
    }
    if (friskets.next == nullptr || friskets.prev == nullptr) initqueue(&friskets);
    undo_swap_queue_contents(&friskets, &at->frisket_queue);
    if (emptyqueue(&at->frisket_queue)) {
        // A mask rendered from the path selections that went is cleared with
        // them; an entry that saved pixels (`trace`) brings its mask back itself.
        if (!trace && at->has_path_selection) {
            Rect area = at->selection_bounds;
            masks.clear_friskets(at, &area, false);
            at->has_path_selection = false;
            at->selection_bounds = Rect{0, 0, 0, 0};
            c->Invalidate(area);
        }
        c->frisket_shown = false;
        c->selection_visible = false;
        masks.external_set_pencil(0);
        return;
    }
    if (trace || (floating && !painted)) {
        masks.invalidate_marquee(c, &at->selection_bounds);
        masks.trace_marquee(c, at);
        at->has_path_selection = true;
    } else {
        masks.clear_friskets(at, &at->bounds, false);
        masks.render_frisket_queue(at, &at->frisket_queue, &at->selection_bounds);
    }
    at->has_mask_selection = false;
    masks.fri_reset(true);
    if (kept_pencil == 0) {
        c->frisket_shown = false;
        masks.external_set_pencil(0);
    } else if (c->GetEditArea()) {
        masks.assure_frisket_display();
    }
    c->selection_visible = kept_visible != 0;
}

void register_pixel_undo_kinds(undo_kind_table& kinds) {
    kinds.set(undo_op::pixels, {"pixels", undo_refresh::canvas_pixels, ExchangePixels});
}

} // namespace Zantiq::Orvella::Picture
