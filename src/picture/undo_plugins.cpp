// Undo of plug-in layers, whose plug-ins are reached through IPluginHost: the change records of a plug-in layer's planes and of its
// private state, their adders, replay, aliasing and freeing.
#include <algorithm>
#include <utility>

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo_kinds.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"
#include "rip/tile.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

namespace {

// The planes a plug-in picture record saves, with the layer's matching ones.
struct PluginRecordPlane {
    bool saved;
    picture_database* record;
    picture_database* layer;
};

void PluginRecordPlanes(undo_change_plugin_pictures* r, picture* l, PluginRecordPlane (&planes)[3]) {
    planes[0] = {r->has_pixels, &r->pixels_db, l ? &l->pixel_db : nullptr};
    planes[1] = {r->has_depth, &r->depth_db, l ? &l->depth_db : nullptr};
    planes[2] = {r->has_wet, &r->wet_db, l ? &l->wet_db : nullptr};
}

// Plug-in pictures, the layer kept its size: the saved tiles change places, and the
// exchanged tiles of every such record of the replay are redrawn, not only
// the last record's.
void ExchangePluginTiles(picture* l, PluginRecordPlane (&planes)[3], undo_replay& replay) {
    Rect area;
    undo_redraw_none(area);
    for (PluginRecordPlane& p : planes)
        if (p.saved) tile_store::exchange_saved_cells(p.layer->get(), p.record->get(), false, area);
    offset_undo_redraw(area, l->h, l->v);
    if (!replay.tiles_redrawn) undo_redraw_none(undo_redraw);
    replay.tiles_redrawn = true;
    if (area.top <= area.bottom) {
        undo_redraw.top = std::min(undo_redraw.top, area.top);
        undo_redraw.left = std::min(undo_redraw.left, area.left);
        undo_redraw.bottom = std::max(undo_redraw.bottom, area.bottom);
        undo_redraw.right = std::max(undo_redraw.right, area.right);
    }
}

// Plug-in pictures, the layer changed size: whole databases and the layer's geometry
// change places.
void ExchangePluginPlanes(undo_change_plugin_pictures* r, picture* l, PluginRecordPlane (&planes)[3],
                          undo_replay& replay) {
    undo_stack_entry& e = replay.entry;
    canvas* c = e.canvas_;
    for (PluginRecordPlane& p : planes) {
        if (!p.saved) continue;
        std::swap(*p.layer, *p.record);
        p.layer->owner = l;
        p.record->owner = c;
        tile_store::repoint_tiles(p.layer->get());
        tile_store::repoint_tiles(p.record->get());
    }
    std::swap(l->height, r->saved_height);
    std::swap(l->width, r->saved_width);
    std::swap(l->frame_h, r->saved_offset_h);
    std::swap(l->frame_v, r->saved_offset_v);
    std::swap(l->h, r->saved_origin_h);
    std::swap(l->v, r->saved_origin_v);
    std::swap(l->bounds, r->saved_bounds);
    if (e.predecessor) e.predecessor->bounds = l->bounds;
    if (cruiser* g = undo_outermost_enclosing_group(c, l); g && g->kind == kCruiserGroup)
        if (auto* group = dynamic_cast<cruiser_group*>(g))
            Registered<ILayersModel>::get().compute_group_rect(group);
}

void ReplayPluginPictures(undo_change& record, undo_replay& replay) {
    auto* r = static_cast<undo_change_plugin_pictures*>(&record);
    auto* l = dynamic_cast<picture*>(r->object);
    if (l == nullptr) return;
    PluginRecordPlane planes[3];
    PluginRecordPlanes(r, l, planes);
    if (r->resized)
        ExchangePluginPlanes(r, l, planes, replay);
    else
        ExchangePluginTiles(l, planes, replay);
}

void FreePluginPictures(undo_change* record) {
    auto* r = static_cast<undo_change_plugin_pictures*>(record);
    PluginRecordPlane planes[3];
    PluginRecordPlanes(r, nullptr, planes);
    for (PluginRecordPlane& p : planes)
        if (p.saved && p.record->valid()) p.record->dispose();
    delete r;
}

// The tiles saved aliased give the layer its own back once the operation is over.
void ClosePluginPictures(undo_change& record) {
    auto* r = static_cast<undo_change_plugin_pictures*>(&record);
    if (!r->aliased) return;
    r->aliased = false;
    PluginRecordPlane planes[3];
    PluginRecordPlanes(r, nullptr, planes);
    for (PluginRecordPlane& p : planes)
        if (p.saved) undo_errors_in_operation += tile_store::end_aliasing(p.record->get());
}

// Plug-in state: the plug-in undoes or redoes its own state.
void ReplayPluginState(undo_change& record, undo_replay& replay) {
    auto* r = static_cast<plugin_undo_operation*>(&record);
    if (r->swap_data)
        if (auto* p = dynamic_cast<cruiser_plugin*>(r->object)) std::swap(p->plugin_data, r->swap_data);
    if (r->rerender) do_pf_rerender = true;
    if (r->private_data || r->swap_data)
        Registered<IPluginHost>::get().pf_private_undo(r, !replay.backwards);
}

void FreePluginState(undo_change* record) {
    auto* r = static_cast<plugin_undo_operation*>(record);
    if (r->private_data) DisposeHandle(r->private_data);
    if (r->swap_data) DisposeHandle(r->swap_data);
    delete r;
}

} // namespace

int add_undo_plugin_floater_picture(void* request) {
    auto* req = static_cast<plugin_picture_request*>(request);
    if (req == nullptr || req->layer == nullptr) return 1;
    picture* l = req->layer;
    const int top = std::max<int>(req->area.top, 0);
    const int bottom = std::min<int>(req->area.bottom, l->height);
    const int left = std::max<int>(req->area.left, 0);
    const int right = std::min<int>(req->area.right, l->width);
    if (top >= bottom || left >= right) return 1;
    const int first_row = top / RIP::kTileSize, first_column = left / RIP::kTileSize;
    const int last_row = (bottom - 1) / RIP::kTileSize, last_column = (right - 1) / RIP::kTileSize;

    undo_stack_entry* entry = undo_records_entry(nullptr);
    if (entry == nullptr) return 1; // nothing to record into
    auto* r = new (std::nothrow) undo_change_plugin_pictures{};
    if (r == nullptr) return 0;
    r->resized = req->resized;
    if (r->resized) {
        r->saved_height = l->height;
        r->saved_width = l->width;
        r->saved_offset_h = l->frame_h;
        r->saved_offset_v = l->frame_v;
    }
    r->saved_origin_h = l->h;
    r->saved_origin_v = l->v;
    r->saved_bounds = l->bounds;
    r->has_pixels = req->save_pixels;
    r->has_depth = req->save_depth;
    r->has_wet = req->save_wet;
    // A resizing step gives the layer new planes and lets the old ones go
    // before the entry is closed, so its tiles are copied: an alias would
    // be ended through a freed database.
    r->aliased = req->copy_now && entry->temp_file_open && !r->resized;
    PluginRecordPlane planes[3];
    PluginRecordPlanes(r, l, planes);
    for (PluginRecordPlane& p : planes) {
        if (!p.saved) continue;
        picture_database::new_database(*p.record, l, l->width, l->height, *p.layer);
        if (req->copy_now && p.layer->valid() && p.record->valid() &&
            !tile_store::save_range(p.layer->get(), r->aliased, p.record->get(), first_row,
                                    first_column, last_row, last_column))
            ++undo_errors_in_operation;
    }
    append_undo_change(entry, r, undo_change_type::plugin_pictures, l);
    return 1;
}

int add_undo_plugin_floater(void* request) {
    auto* req = static_cast<plugin_state_request*>(request);
    if (req == nullptr) return 1;
    undo_stack_entry* entry = undo_records_entry(nullptr);
    if (entry == nullptr) return 1; // nothing to record into
    auto* r = new (std::nothrow) plugin_undo_operation{};
    if (r == nullptr) return 0;
    r->private_data = req->private_data;
    r->swap_data = req->swap_data;
    r->user_value = req->user_value;
    r->rerender = req->rerender;
    append_undo_change(entry, r, undo_change_type::plugin_state, req->layer);
    return 1;
}

void register_plugin_undo_records(undo_record_table& records) {
    records.set(undo_change_type::plugin_pictures, {"plug-in pictures", ReplayPluginPictures,
                                                    FreePluginPictures, ClosePluginPictures});
    records.set(undo_change_type::plugin_state,
                {"plug-in state", ReplayPluginState, FreePluginState});
}

} // namespace Zantiq::Orvella::Picture
