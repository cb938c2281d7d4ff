// Undo and redo: the top-level commands, one entry or group stepped in either
// direction, the exchange of saved state with the document kind by kind,
// dialog checkpoints, the enable states of Undo, Redo and Save, and the
// script faces of "undo" and "redo".
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "databinding/data_source.h"
#include "picture/canvas.h"
#include "picture/layer_bounds.h"
#include "picture/picture_fill.h"
#include "picture/neighbours.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_lattice.h"
#include "picture/undo_masks.h"
#include "picture/undo_records.h"

using Zantiq::Orvella::DataBinding::DataSource;

// Whether Undo, Redo and Save are available, published to the interface.
DataSource<bool> g_UndoState("enable-undo", false, false);
DataSource<bool> g_RedoState("enable-redo", false, false);
DataSource<bool> g_SaveState("enable-save", false, false);

bool undo_on_main_thread();
void undo_state_pending();
bool take_undo_state_pending();

namespace {

DataSource<bool>& UndoState() { return g_UndoState; }
DataSource<bool>& RedoState() { return g_RedoState; }
DataSource<bool>& SaveState() { return g_SaveState; }

int gLastResult = 0;

using Lock = std::lock_guard<std::recursive_mutex>;

bool IsEmpty(const Rect& r) { return r.top >= r.bottom || r.left >= r.right; }

enum class Refresh { none, pixels, layers };

Refresh Classify(base_undo_stack_entry* e) {
    if (e->is_group)
        return static_cast<group_undo_stack_entry*>(e)->code == 1 ? Refresh::pixels
                                                                   : Refresh::layers;
    const int code = static_cast<undo_stack_entry*>(e)->op;
    if (code == 1 || code == 21 || code == 22 || (code >= 24 && code <= 28) || code == 32)
        return Refresh::pixels;
    if ((code >= 3 && code <= 10) || code == 12 || code == 13 || code == 16 || code == 30 ||
        code == 31 || (code >= 36 && code <= 42))
        return Refresh::layers;
    return Refresh::none;
}

void RefreshAfterStep(canvas* c, Refresh kind) {
    IUndoServices& services = Neighbour<IUndoServices>::get();
    if (kind == Refresh::layers) Neighbour<ILayersModel>::get().layers_changed(c);
    if (kind == Refresh::pixels) services.thumbnails_dirty(c);
    update_save_undo_redo_state();
    services.update_cut_copy_paste_state();
    services.autopaint_stop();
}

// Links an entry at the front of `to`, leaving the list it was in.
void MoveTo(base_undo_stack_entry* e, queue* to) {
    Lock hold(undo_queue_mutex());
    if (e->link.next) remqueue(&e->link);
    e->link.next = e->link.prev = nullptr;
    if (to) insqueue(to, &e->link);
}

void Unlink(base_undo_stack_entry* e) { MoveTo(e, nullptr); }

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

// Exchanges the elements of two lists; both heads keep their place and an
// empty list stays a correctly initialised empty list.
void SwapQueueContents(queue* a, queue* b) {
    queue keep_a = emptyqueue(a) ? queue{a, a} : *a;
    queue keep_b = emptyqueue(b) ? queue{b, b} : *b;
    auto adopt = [](queue* head, const queue& from, queue* old_head) {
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

queue* children_of(canvas* c) { return &c->children; }

void LinkAfter(queue* place, cruiser* item) { insqueue(place, &item->link); }

void UnlinkLayer(cruiser* item) {
    remqueue(&item->link);
    item->link.next = item->link.prev = nullptr;
}

} // namespace

int last_undo_result() { return gLastResult; }

// ---------------------------------------------------------------- enable states

void update_save_undo_redo_state() {
    // Listeners are told on the main thread only; an entry freed elsewhere
    // (the memory callback) leaves the refresh to the next main-thread step.
    if (!undo_on_main_thread()) {
        undo_state_pending();
        return;
    }
    take_undo_state_pending();
    canvas* c = canvas::GetCanvasMainBuffer();
    bool undo_on = false, redo_on = false;
    if (c && !(c->flags & 0x4000)) {
        Lock hold(undo_queue_mutex());
        redo_on = !emptyqueue(&c->redo_queue);
        undo_on = !emptyqueue(&c->undo_queue);
    }
    RedoState().setValue(redo_on, nullptr);
    UndoState().setValue(undo_on, nullptr);
    SaveState().setValue(UndoState().getValue() || RedoState().getValue(), nullptr);
}

bool undo_state() { return UndoState().getValue(); }
bool redo_state() { return RedoState().getValue(); }
bool save_state() { return SaveState().getValue(); }

// ---------------------------------------------------------------- one entry

void undo_stack_entry::undo(bool dispose, queue* to, queue* swap_queue, bool* deferred_finalize,
                            bool record) {
    Neighbour<ITextLayers>::get().text_undo_hook(this, false);
    if (canvas_)
        undo_redraw = Rect{0, 0, canvas_->height, canvas_->width};
    undo_redo_inner(true, swap_queue, deferred_finalize);
    if (to) Unlink(this);
    if (dispose) {
        in_use = false;
        dispose_undo_stack_entry(this);
        return;
    }
    canvas* c = canvas_;
    ShowExchanged();
    Neighbour<IUndoServices>::get().menu_update();
    if (record) Neighbour<IUndoServices>::get().rec_token(35);
    if (to) MoveTo(this, to);
    if (c) c->clone_update_pending = true;
}

void undo_stack_entry::ShowExchanged() {
    canvas* c = canvas_;
    if (c == nullptr) return;
    // A plug-in layer whose picture was the target renders itself again.
    auto* plugin = dynamic_cast<cruiser_plugin*>(c->selected_cruiser);
    if (plugin && target && target != c && target != plugin && plugin->plugin_object == target)
        do_pf_rerender = true;
    if (do_pf_rerender && c->selected_cruiser) {
        cruiser* selected = c->selected_cruiser;
        offset_undo_redraw(undo_redraw, -selected->h, -selected->v);
        if (plugin) Neighbour<IPluginHost>::get().pf_render(plugin, &undo_redraw);
    } else if (target == c) {
        c->Invalidate(undo_redraw);
    } else {
        Neighbour<IDocumentWindows>::get().inval_back(c, target, &undo_redraw);
    }
    if (target && target != c) recompute_mask_bounds(static_cast<layer*>(target), false);
    c->changes = true;
    Neighbour<IUndoServices>::get().inval_marquee_bits();
}

void undo_stack_entry::redo(queue* to, queue* swap_queue, bool* deferred_finalize) {
    if (to) MoveTo(this, to);
    Neighbour<ITextLayers>::get().text_undo_hook(this, true);
    if (canvas_)
        undo_redraw = Rect{0, 0, canvas_->height, canvas_->width};
    undo_redo_inner(false, swap_queue, deferred_finalize);
    canvas* c = canvas_;
    ShowExchanged();
    Neighbour<IUndoServices>::get().menu_update();
    Neighbour<IUndoServices>::get().rec_token(154);
    if (c) c->clone_update_pending = true;
}

namespace {

// The canvas's selection rectangle changes places with the saved one; the
// marquee's screen rectangle follows when the canvas is shown.
void ExchangeSelectionRect(canvas* c, Rect& saved) {
    if (IsEmpty(saved)) return;
    std::swap(saved, c->selection_rect);
    if (c->GetEditArea()) c->_screen_bounding_rect(&c->selection_rect, &c->marquee_rect);
}

// The saved path selections change places with the target's; then the
// marquee is traced again (`trace`, or a layer entry saved whole) or the path
// selections are rendered again, and the drawing mode and visibility kept in
// the entry come back.
void UndoFriskets(undo_stack_entry* e, bool trace, bool store) {
    canvas* c = e->canvas_;
    picture* target = e->target ? e->target : c;
    if (c == nullptr || target == nullptr) return;
    IMasks& masks = Neighbour<IMasks>::get();
    const int16_t kept_visible = e->saved_value2, kept_pencil = e->saved_pencil;
    if (store) {
        e->saved_value2 = c->selection_visible ? 1 : 0;
        e->saved_pencil = c->frisket_shown ? 1 : 0;
    }
    if (e->friskets.next == nullptr || e->friskets.prev == nullptr) initqueue(&e->friskets);
    SwapQueueContents(&e->friskets, &target->frisket_queue);
    if (emptyqueue(&target->frisket_queue)) {
        c->frisket_shown = false;
        c->selection_visible = false;
        masks.external_set_pencil(0);
        return;
    }
    if (trace || (e->floating && !e->painted)) {
        masks.invalidate_marquee(c, &target->selection_bounds);
        masks.trace_marquee(c, target);
        target->has_path_selection = true;
    } else {
        masks.clear_friskets(target, &target->bounds, false);
        masks.render_frisket_queue(target, &target->frisket_queue, &target->selection_bounds);
    }
    target->has_mask_selection = false;
    masks.fri_reset(true);
    if (kept_pencil == 0) {
        c->frisket_shown = false;
        masks.external_set_pencil(0);
    } else if (c->GetEditArea()) {
        masks.assure_frisket_display();
    }
    c->selection_visible = kept_visible != 0;
}

} // namespace

void undo_stack_entry::ExchangeLayerOptions() {
    ILayersModel& layers = Neighbour<ILayersModel>::get();
    cruiser* l = predecessor;
    // The offset (vertical in saved_height, horizontal in saved_width) is
    // negated at every step, and the layer moves by it with its members.
    saved_height = int16_t(-saved_height);
    saved_width = int16_t(-saved_width);
    layers.add_delta_group(l, saved_width, saved_height);
    std::swap(l->name, saved_name);
    if (!saved_note.IsEmpty()) {
        if (!l->note.IsEmpty()) {
            std::swap(l->note, saved_note);
        } else {
            l->AddNote(saved_note);
            saved_note = TKvoStringUTF8();
        }
    }
    if (auto* pic = dynamic_cast<layer*>(l); pic && pic->is_floating) {
        const bool protect = pic->mask_protect, inverted = pic->mask_inverted;
        pic->mask_protect = saved_protect;
        pic->mask_inverted = saved_inverted;
        saved_protect = protect ? 1 : 0;
        saved_inverted = inverted ? 1 : 0;
    }
    if (l->kind == kCruiserGroup) layers.compute_group_rect(static_cast<cruiser_group*>(l));
    if (canvas_)
        if (cruiser* g = layers.outermost_enclosing_group(canvas_, l); g && g->kind == kCruiserGroup)
            layers.compute_group_rect(static_cast<cruiser_group*>(g));
    Neighbour<IMasks>::get().mask_list_reset();
    layers.flo_reset(true);
}

// The marquee is traced or the path selections rendered by the selections
// code when it is told of the exchange, so `trace` needs no work here.
void undo_stack_entry::undo_friskets(bool trace, bool store) { UndoFriskets(this, trace, store); }

void undo_stack_entry::undo_redo_inner(bool undoing, queue* swap_queue, bool* deferred_finalize) {
    IUndoServices& services = Neighbour<IUndoServices>::get();
    ILayersModel& layers = Neighbour<ILayersModel>::get();
    if (!lbm_water) lattice_finalize();
    Neighbour<IDocumentWindows>::get().set_cursor(4);
    canvas* c = canvas_;
    if (c == nullptr) return;

    auto pixel_exchange = [&] {
        ExchangeSelectionRect(c, saved_selection_rect);
        if (!IsEmpty(saved_frisket_rect)) std::swap(saved_frisket_rect, c->selection_bounds);
        if (!floating || painted) {
            int32_t* last = services.rubberlast();
            std::swap(saved_rubberlast[0], last[0]);
            std::swap(saved_rubberlast[1], last[1]);
            undo_redraw_none(undo_redraw);
            bool finalize = false;
            if (mask_mode && mask_owner)
                SwapMaskTiles(true);
            else
                finalize = UndoRedoSwapFloatingDatabases(swap_queue);
            if (mask_mode && mask_owner == nullptr && !floating) {
                // The selection was saved with the pixels.
                if (undo_list_ready(friskets)) UndoFriskets(this, true, false);
                if (emptyqueue(&c->frisket_queue)) {
                    c->has_path_selection = false;
                    c->has_mask_selection = true;
                    Neighbour<ISelections>::get().dirty_selection(&c->selection_bounds);
                }
                const bool shown = c->frisket_shown;
                Neighbour<IMasks>::get().external_set_pencil(saved_pencil != 0 ? 2 : 0);
                if (saved_pencil == 0) c->frisket_shown = false;
                saved_pencil = shown ? 1 : 0;
                const bool visible = c->selection_visible;
                c->selection_visible = saved_value2 != 0;
                saved_value2 = visible ? 1 : 0;
            }
            if (target && target != c) offset_undo_redraw(undo_redraw, target->h, target->v);
            lattice_after_exchange(this, undoing, finalize, nullptr);
            return;
        }
        // Without a target only a lost wet-oil layer has something to exchange.
        if (target == nullptr && !lbm_oil) return;
        bool finalize = false;
        if (target == nullptr ||
            (target->width == saved_width && target->height == saved_height)) {
            undo_redraw_none(undo_redraw);
            if (mask_owner)
                SwapMaskTiles(false);
            else
                finalize = UndoRedoSwapFloatingDatabases(swap_queue);
            if (target == nullptr) return;
            offset_undo_redraw(undo_redraw, target->h, target->v);
        } else {
            // The layer changed size since: whole databases change places.
            const bool mask_swapped = SwapMaskDatabases();
            if (!mask_swapped) {
                std::swap(target->pixel_db, undo_db);
                tile_store::repoint_tiles(target->pixel_db.get());
                tile_store::repoint_tiles(undo_db.get());
            }
            picture_database* planes[] = {&target->water_db, &target->depth_db, &target->wet_db,
                                          &target->marker_db};
            for (int i = 0; i < 4 && !mask_swapped; ++i)
                if (*saved_plane_flag(i)) {
                    std::swap(*planes[i], *saved_plane(i));
                    tile_store::repoint_tiles(planes[i]->get());
                    tile_store::repoint_tiles(saved_plane(i)->get());
                }
            std::swap(saved_width, target->width);
            std::swap(saved_height, target->height);
            std::swap(saved_offset_h, target->frame_h);
            std::swap(saved_offset_v, target->frame_v);
            undo_redraw = Rect{0, 0, c->height, c->width};
        }
        std::swap(saved_origin_h, target->h);
        std::swap(saved_origin_v, target->v);
        std::swap(saved_bounds, target->bounds);
        if (cruiser* g = layers.outermost_enclosing_group(c, target); g && g->kind == kCruiserGroup)
            layers.compute_group_rect(static_cast<cruiser_group*>(g));
        lattice_after_exchange(this, undoing, finalize, deferred_finalize);
    };

    auto deselect = [&] { layers.deselect_floater(c, false); };
    switch (op) {
    case 1:
    case 27:
        pixel_exchange();
        // Pixel operations of name codes 45 and 46 also keep change
        // records: they replay backwards in both directions, keeping the code.
        if (op == 1 && (name_code == 45 || name_code == 46) && changes.next &&
            !emptyqueue(&changes))
            ReplayChanges(true);
        break;
    case 2:
        UndoFriskets(this, false, true);
        ExchangeSelectionRect(c, saved_selection_rect);
        if (c->GetEditArea()) Neighbour<IMasks>::get().redo_fri_list();
        break;
    case 8: {
        // `predecessor` is in the document, `layer_` out of it: they change places.
        if (predecessor == nullptr || layer_ == nullptr || predecessor->link.next == nullptr) break;
        queue* at = predecessor->link.prev;
        UnlinkLayer(predecessor);
        LinkAfter(at, layer_);
        if (c->selected_cruiser == predecessor) layers.set_floating_picture(c, layer_, true, true);
        std::swap(layer_, predecessor);
        layers.redo_flo_list();
        break;
    }
    case 9:
        pixel_exchange();
        deselect();
        for (queue* q = moved_layers.prev; q != &moved_layers; q = q->prev) {
            auto* node = reinterpret_cast<undo_moved_layer*>(q);
            if (node->node_layer->link.next == nullptr) continue;
            node->node_place = node->node_layer->link.prev;
            UnlinkLayer(node->node_layer);
            insqueue(saved_layers.prev, &node->node_layer->link);
        }
        layers.redo_flo_list();
        op = 10;
        break;
    case 10:
        pixel_exchange();
        deselect();
        for (queue* q = moved_layers.next; q != &moved_layers; q = q->next) {
            auto* node = reinterpret_cast<undo_moved_layer*>(q);
            if (node->node_place == nullptr) continue;
            UnlinkLayer(node->node_layer);
            LinkAfter(node->node_place, node->node_layer);
            node->node_layer->in_group = false;
            node->node_place = nullptr;
        }
        if (predecessor) layers.set_floating_picture(c, predecessor, true, true);
        if (auto* l = dynamic_cast<layer*>(predecessor); l && l->is_floating) {
            c->floating_flag2 = l->mask_protect;
            c->floating_flag1 = l->mask_inverted;
        }
        layers.redo_flo_list();
        op = 9;
        break;
    case 12:
    case 13: {
        // Grouping and ungrouping: each member goes back to the place it
        // came from and remembers the one it leaves.
        deselect();
        const bool ungrouped = op == 12;
        if (!ungrouped && layer_ && layer_->link.next) {
            place = layer_->link.prev;
            UnlinkLayer(layer_);
        }
        auto step = [&](undo_moved_layer* node) {
            if (node->node_place == nullptr) return;
            queue* before = node->node_layer->link.next ? node->node_layer->link.prev : nullptr;
            if (node->node_layer->link.next) UnlinkLayer(node->node_layer);
            LinkAfter(node->node_place, node->node_layer);
            node->node_layer->in_group = !ungrouped;
            node->node_place = before;
        };
        if (ungrouped)
            for (queue* q = moved_layers.prev; q != &moved_layers; q = q->prev)
                step(reinterpret_cast<undo_moved_layer*>(q));
        else
            for (queue* q = moved_layers.next; q != &moved_layers; q = q->next)
                step(reinterpret_cast<undo_moved_layer*>(q));
        if (ungrouped && layer_ && place && layer_->link.next == nullptr) {
            LinkAfter(place, layer_);
            if (layer_->kind == kCruiserGroup)
                layers.compute_group_rect(static_cast<cruiser_group*>(layer_));
        }
        layers.redo_flo_list();
        op = ungrouped ? 13 : 12;
        break;
    }
    case 21:
    case 41:
    case 42: {
        // Whole pictures change places with the saved ones.
        for (queue* q = data_swaps.next; q != &data_swaps; q = q->next) {
            auto* record = reinterpret_cast<picture_data_swap*>(q);
            picture* p = record->picture_;
            record->dh = int16_t(-record->dh);
            record->dv = int16_t(-record->dv);
            // A mask's record exchanges the mask's database only.
            const bool mask_record = swap_mask_record(record);
            if (p == nullptr) continue;
            if (!mask_record) ExchangeWholePicture(p, record);
            if (!mask_record && !emptyqueue(&changes)) ReplayChanges(true);
            // What the view shows of the picture moves by the negated offset.
            if (auto* area = c->GetEditArea())
                Neighbour<IDocumentWindows>::get().canvas_size_picture_translate(
                    area, p, record->dh, record->dv, record->is_canvas, op == 41, op == 41);
            if (record->is_canvas) {
                if (record->has_golden_grid) {
                    std::swap(c->golden_grid, record->golden_grid);
                    Neighbour<IGuideTools>::get().update_golden_grid_controls(true);
                }
                if (record->has_layout_grid) {
                    std::swap(c->layout_grid, record->layout_grid);
                    Neighbour<IGuideTools>::get().update_layout_grid_controls(true);
                }
                if (record->friskets.next && !emptyqueue(&record->friskets)) {
                    SwapQueueContents(&record->friskets, &p->frisket_queue);
                    Neighbour<IMasks>::get().change_friskets(p);
                }
            }
        }
        if (c->has_mask_selection)
            Neighbour<ISelections>::get().dirty_selection(nullptr);
        else
            Neighbour<IMasks>::get().render_frisket_queue(c, &c->frisket_queue,
                                                          &c->selection_bounds);
        if (c->thumbnails) Neighbour<IDocumentParts>::get().empty_thumbnails(c->thumbnails);
        services.update_void_dispatcher(361, false);
        services.navigator_update_dimensions();
        undo_redraw = Rect{0, 0, c->height, c->width};
        break;
    }
    case 22: {
        // Resampled pictures: whole planes, sizes and path selections change
        // places with the saved ones, then the document's resolution.
        IDocumentWindows& windows = Neighbour<IDocumentWindows>::get();
        auto* area = c->GetEditArea();
        for (queue* q = data_swaps.next; q != &data_swaps; q = q->next) {
            auto* record = reinterpret_cast<picture_data_swap*>(q);
            picture* p = record->picture_;
            if (resize_mask_record(record)) continue;
            if (p == nullptr) continue;
            ExchangeWholePicture(p, record);
            if (record->is_canvas) {
                for (auto [mine, theirs] : {std::pair{&c->mosaic_tiles, &record->mosaic_tiles},
                                            std::pair{&c->mosaic_attributes, &record->mosaic_attributes}}) {
                    if (theirs->next == nullptr) initqueue(theirs);
                    SwapQueueContents(mine, theirs);
                }
                if (area) {
                    int32_t view[2];
                    windows.view_position(area, view);
                    windows.set_view_position(area, record->view_h, record->view_v);
                    record->view_h = view[0];
                    record->view_v = view[1];
                }
                std::swap(c->selection_rect, record->selection_rect);
            } else {
                record->selection_rect = p->bounds;
            }
            if (record->friskets.next == nullptr) initqueue(&record->friskets);
            SwapQueueContents(&p->frisket_queue, &record->friskets);
        }
        ExchangeShapeOutlines(undoing);
        for (queue* q = children_of(c)->next; q != children_of(c); q = q->next)
            if (cruiser* item = cruiser::FromLink(q); item->kind == kCruiserGroup)
                layers.compute_group_rect(static_cast<cruiser_group*>(item));
        const double resolution = c->resolution;
        c->resolution = float(saved_resolution);
        saved_resolution = resolution;
        Neighbour<IMasks>::get().mask_list_reset();
        if (area) {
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
        break;
    }
    case 40: {
        auto* l = dynamic_cast<layer*>(layer_);
        if (l == nullptr) break;
        std::swap(l->mask, detached_layer_mask);
        IPictureDatabase* live = l->pixel_db.get();
        IPictureDatabase* saved = saved_layer_mask_db.get();
        if (tile_store::live(live) && tile_store::live(saved)) {
            const int rows = std::max(tile_store::tiles_down(live), tile_store::tiles_down(saved)) * kTileSize;
            const int width = std::max(tile_store::tiles_across(live), tile_store::tiles_across(saved)) * kTileSize;
            std::vector<unsigned int> a, b;
            try {
                a.resize(size_t(width));
                b.resize(size_t(width));
            } catch (const std::bad_alloc&) {
                a.clear();
            }
            for (int y = 0; !a.empty() && y < rows; ++y) {
                if (!tile_store::get_row_extended(live, y, 0, width, a.data()) ||
                    !tile_store::get_row_extended(saved, y, 0, width, b.data())) {
                    // Neither side is written from a row that could not be read.
                    ++undo_errors_in_operation;
                    continue;
                }
                const int live_width = tile_store::tiles_across(live) * kTileSize;
                const int saved_width = tile_store::tiles_across(saved) * kTileSize;
                // A row the store refuses is counted as a failed save.
                if (y < tile_store::tiles_down(live) * kTileSize &&
                    !tile_store::put_row(live, y, 0, live_width, b.data()))
                    ++undo_errors_in_operation;
                if (y < tile_store::tiles_down(saved) * kTileSize &&
                    !tile_store::put_row(saved, y, 0, saved_width, a.data()))
                    ++undo_errors_in_operation;
            }
        }
        Rect r = l->bounds;
        inval_picture_rect(c, &r);
        c->changes = true;
        Neighbour<IMasks>::get().mask_list_reset();
        layers.flo_reset(true);
        break;
    }
    case 3:
    case 6: {
        if (op == 6) pixel_exchange();
        cruiser* added = predecessor;
        if (added == nullptr || added->link.next == nullptr) break;
        cruiser* group = layers.outermost_enclosing_group(c, added);
        place = added->link.prev;
        predecessor = nullptr;
        saved_protect = c->floating_flag2;
        saved_inverted = c->floating_flag1;
        remqueue(&added->link);
        added->link.next = added->link.prev = nullptr;
        layer_ = added;
        if (c->selected_cruiser == added) c->set_selected_cruiser(nullptr);
        if (group && group->kind == kCruiserGroup)
            layers.compute_group_rect(static_cast<cruiser_group*>(group));
        // The group the layer left (none at top level) becomes the current layer.
        layers.set_floating_picture(c, group, true, true);
        layers.redo_floating_picture();
        layers.redo_flo_list();
        op = op == 3 ? 4 : 7;
        if (op == 7 && !c->frisket_drawing && (c->has_path_selection || c->has_mask_selection)) {
            if (c->selection_visible) c->selection_rect = c->selection_bounds;
            Neighbour<IMasks>::get().external_set_pencil(2);
        }
        break;
    }
    case 4:
    case 7: {
        if (op == 7) pixel_exchange();
        if (layer_ == nullptr || place == nullptr) break;
        c->floating_flag2 = saved_protect;
        c->floating_flag1 = saved_inverted;
        insqueue(place, &layer_->link);
        layers.set_floating_picture(c, layer_, true, true);
        predecessor = layer_;
        layer_ = nullptr;
        if (cruiser* group = layers.outermost_enclosing_group(c, c->selected_cruiser);
            group && group->kind == kCruiserGroup)
            layers.compute_group_rect(static_cast<cruiser_group*>(group));
        layers.redo_floating_picture();
        layers.redo_flo_list();
        op = op == 4 ? 3 : 6;
        break;
    }
    case 5: {
        if (layer_ == nullptr || place == nullptr || layer_->link.next == nullptr) break;
        queue* before = layer_->link.prev;
        remqueue(&layer_->link);
        insqueue(place, &layer_->link);
        place = before;
        layers.redo_flo_list();
        break;
    }
    case 16:
        if (predecessor) ExchangeLayerOptions();
        break;
    case 17:
        if (auto* l = dynamic_cast<layer*>(predecessor)) {
            const int16_t protect = l->mask_protect, inverted = l->mask_inverted;
            l->mask_protect = saved_value != 0;
            l->mask_inverted = saved_value2 != 0;
            saved_value = protect;
            saved_value2 = inverted;
            services.update_short_dispatcher(194, layers.get_item_mask_value(), false);
        }
        break;
    case 18:
        if (auto* l = dynamic_cast<layer*>(predecessor)) {
            const int16_t opacity = int16_t(l->opacity);
            l->opacity = uint16_t(saved_value);
            saved_value = opacity;
            layers.set_floater_opacity(l->opacity);
        }
        break;
    case 19:
        if (auto* l = dynamic_cast<layer*>(predecessor)) {
            std::swap(l->feather, saved_int);
            layers.set_floater_feather(l->feather);
            layers.new_feather_value(l, layers.floater_feather(), false);
        }
        break;
    case 20:
        if (auto* l = dynamic_cast<layer*>(predecessor)) {
            std::swap(l->composite_method, saved_value);
            if (layers.SetAlgorithm(l->composite_method))
                services.update_short_dispatcher(187, l->composite_method, false);
            std::swap(l->depth_method, saved_value2);
            if (layers.SetDepthAlgorithm(l->depth_method))
                services.update_short_dispatcher(186, l->depth_method, false);
        }
        break;
    case 24:
    case 25:
    case 26:
    case 28:
        ExchangeMosaic(undoing);
        break;
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
        UndoRedoMasks();
        break;
    case 30:
    case 31:
        ReplayChanges(op == 30); // 30 becomes 31 and back
        break;
    case 32:
        ExchangeShapeAttributes(undoing);
        break;
    default:
        // Codes no operation uses (11, 14, 15, 23, 29, 43) exchange nothing.
        break;
    }
}

// ---------------------------------------------------------------- groups

void group_undo_stack_entry::undo(bool dispose, queue* to, queue*, bool* deferred_finalize, bool) {
    for (queue* q = members.next; q != &members;) {
        queue* next = q->next;
        FromLink(q)->undo(false, nullptr, &members, nullptr, true);
        q = next;
    }
    Unlink(this);
    if (dispose) {
        in_use = false;
        delete this;
        return;
    }
    if (to) MoveTo(this, to);
    if (deferred_finalize && *deferred_finalize) lattice_finalize();
}

void group_undo_stack_entry::redo(queue* to, queue*, bool* deferred_finalize) {
    for (queue* q = members.prev; q != &members;) {
        queue* prev = q->prev;
        FromLink(q)->redo(nullptr, &members, deferred_finalize);
        q = prev;
    }
    if (to) MoveTo(this, to);
    if (deferred_finalize && *deferred_finalize) lattice_finalize();
}

void group_undo_stack_entry::undo_redo_inner(bool undoing, queue*, bool* deferred_finalize) {
    for (queue* q = members.next; q != &members; q = q->next)
        FromLink(q)->undo_redo_inner(undoing, &members, deferred_finalize);
}

// ---------------------------------------------------------------- top level

namespace {

// Takes the front entry of a queue for a step: marked in use so that the
// memory callback leaves it alone until the step is over.
base_undo_stack_entry* TakeFront(queue* q) {
    Lock hold(undo_queue_mutex());
    if (emptyqueue(q)) return nullptr;
    base_undo_stack_entry* e = base_undo_stack_entry::FromLink(q->next);
    e->in_use = true;
    return e;
}

} // namespace

void undo(bool dispose, bool) {
    canvas* c = canvas::GetCanvasMainBuffer();
    IUndoServices& services = Neighbour<IUndoServices>::get();
    if (c == nullptr) {
        gLastResult = 1;
        return;
    }
    if (!services.AcceptStateChange(842)) {
        gLastResult = 2;
        return;
    }
    services.ResetUnderpainting();
    undo_errors_in_operation = 0;
    services.ApplyUnderpainting();
    base_undo_stack_entry* entry = TakeFront(&c->undo_queue);
    if (entry == nullptr) {
        gLastResult = 1;
        update_save_undo_redo_state();
        return;
    }
    // Closing the operation ends its aliasing.
    entry->done_with_undo();
    services.invalidate_navigator();
    ++c->undo_in_progress;
    do_pf_rerender = false;
    const Refresh kind = Classify(entry);
    bool finalize = false;
    entry->undo(dispose, &c->redo_queue, nullptr, &finalize, true);
    if (!dispose) entry->in_use = false;
    RefreshAfterStep(c, kind);
    --c->undo_in_progress;
    gLastResult = 0;
}

void redo() {
    canvas* c = canvas::GetCanvasMainBuffer();
    IUndoServices& services = Neighbour<IUndoServices>::get();
    if (c == nullptr) {
        gLastResult = 1;
        return;
    }
    {
        Lock hold(undo_queue_mutex());
        if (emptyqueue(&c->redo_queue)) {
            gLastResult = 1;
            return;
        }
    }
    if (!services.AcceptStateChange(842)) {
        gLastResult = 2;
        return;
    }
    base_undo_stack_entry* entry = TakeFront(&c->redo_queue);
    if (entry == nullptr) {
        gLastResult = 1;
        return;
    }
    ++c->undo_in_progress;
    do_pf_rerender = false;
    const Refresh kind = Classify(entry);
    bool finalize = false;
    entry->redo(&c->undo_queue, nullptr, &finalize);
    entry->in_use = false;
    RefreshAfterStep(c, kind);
    --c->undo_in_progress;
    gLastResult = 0;
}

bool check_last_undo(short op, short name_code) {
    undo_errors_in_operation = 0;
    Neighbour<IUndoServices>::get().ApplyUnderpainting();
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    base_undo_stack_entry* newest = nullptr;
    {
        Lock hold(undo_queue_mutex());
        if (emptyqueue(&c->undo_queue)) return false;
        newest = base_undo_stack_entry::FromLink(c->undo_queue.next);
    }
    newest->done_with_undo();
    Lock hold(undo_queue_mutex());
    if (emptyqueue(c->current_undo_list)) return false;
    base_undo_stack_entry* e = base_undo_stack_entry::FromLink(c->current_undo_list->next);
    if (e->is_group) return false;
    auto* entry = static_cast<undo_stack_entry*>(e);
    return entry->op == op && entry->name_code == name_code;
}

void* get_undo_checkpoint() {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return nullptr;
    Lock hold(undo_queue_mutex());
    if (emptyqueue(&c->undo_queue)) return c;
    if (emptyqueue(c->current_undo_list)) return nullptr;
    return base_undo_stack_entry::FromLink(c->current_undo_list->next);
}

bool revert_to_undo_checkpoint(void* checkpoint) {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (checkpoint == nullptr || c == nullptr) return false;
    ++c->undo_in_progress;
    std::vector<base_undo_stack_entry*> newer;
    {
        Lock hold(undo_queue_mutex());
        bool found = checkpoint == c;
        for (queue* q = c->undo_queue.next; !found && q != &c->undo_queue; q = q->next) {
            base_undo_stack_entry* e = base_undo_stack_entry::FromLink(q);
            if (e == checkpoint) found = true;
            else newer.push_back(e);
        }
        if (checkpoint == c)
            for (queue* q = c->undo_queue.next; q != &c->undo_queue; q = q->next)
                newer.push_back(base_undo_stack_entry::FromLink(q));
        if (!found || newer.empty()) {
            --c->undo_in_progress;
            return false;
        }
        for (base_undo_stack_entry* e : newer) e->in_use = true;
    }
    for (base_undo_stack_entry* e : newer) {
        e->done_with_undo();
        Unlink(e);
        e->undo_redo_inner(true, nullptr, nullptr);
        delete e;
    }
    Neighbour<ILayersModel>::get().layers_changed(c);
    Neighbour<IDocumentWindows>::get().inval_back(c, nullptr, nullptr);
    update_save_undo_redo_state();
    --c->undo_in_progress;
    return true;
}

// ---------------------------------------------------------------- script faces

namespace {

bool LineIsEmpty(const char* rest) {
    if (rest == nullptr) return true;
    for (; *rest; ++rest)
        if (*rest != ' ' && *rest != '\t' && *rest != '\r' && *rest != '\n') return false;
    return true;
}

bool ScriptFace(short phase, const char* rest, undo_script_io* io, const char* keyword, int token,
                int flags, bool undoing) {
    switch (phase) {
    case 0:
        if (io) {
            io->keyword = keyword;
            io->token = token;
            io->token_flags = flags;
        }
        return true;
    case 1:
        if (!LineIsEmpty(rest)) return false;
        if (io) io->token = token;
        return true;
    case 2:
        if (io) io->text = std::string(keyword) + "\n";
        return true;
    case 3:
        if (undoing)
            undo(false);
        else
            redo();
        return true;
    default:
        return true;
    }
}

} // namespace

bool proc_undo(short phase, const char* rest, undo_script_io* io) {
    return ScriptFace(phase, rest, io, "undo", 35, 66, true);
}

bool proc_redo(short phase, const char* rest, undo_script_io* io) {
    return ScriptFace(phase, rest, io, "redo", 154, 2, false);
}
