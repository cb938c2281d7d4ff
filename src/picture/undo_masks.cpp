// Undo of channels and layer masks: mask-mode entries that save a channel's
// or a layer mask's database instead of the target's planes, their saving
// and exchange, the whole-canvas records of masks, the channel copies kept
// before a flip, and the exchange of the channel and layer-mask kinds.
#include "picture/undo_masks.h"

#include <algorithm>
#include <utility>
#include <new>
#include <vector>

#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "resources/alerts.h"

layer_mask* IChannels::detach_layer_mask(cruiser* item) {
    if (item == nullptr) return nullptr;
    layer_mask* mask = item->mask;
    item->mask = nullptr;
    return mask;
}

void IChannels::attach_layer_mask(cruiser* item, layer_mask* mask) {
    if (item) item->mask = mask;
}

namespace {

IChannels& ChannelsNeighbour() { return Neighbour<IChannels>::get(); }

// Values of an 8-bit mask row held in 32-bit words.
int PackedMaskWords(int values) { return (values + 3) / 4; }

} // namespace

// ---------------------------------------------------------------- mask mode

bool undo_stack_entry::InitMaskOwner(canvas* c, picture* from, mask_entry* given) {
    IChannels& channels = ChannelsNeighbour();
    mask_entry* entry = given ? given : c->current_mask;
    if (entry == nullptr) return true;
    const int kind = channels.mask_entry_kind(entry);
    void* mask = channels.mask_entry_mask(entry);
    if (mask == nullptr) return true;
    int width = 0, height = 0;
    if (from == c) {
        if (kind == kMaskEntryChannel) {
            width = PackedMaskWords(c->width);
            height = c->height;
        } else if (kind == kMaskEntryLayerMask) {
            // A layer mask covers the canvas from its full rectangle's corner.
            const Rect full = channels.GetFullRect(static_cast<layer_mask*>(mask));
            width = PackedMaskWords(c->width - full.left);
            height = c->height - full.top;
        } else {
            return true;
        }
    } else {
        const bool own = kind == kMaskEntryLayerChannel && channels.mask_entry_layer(entry) == from;
        if (kind != kMaskEntryLayerMask && !own) return true;
        width = PackedMaskWords(from->width);
        height = from->height;
    }
    mask_owner = mask;
    mask_owner_kind = int8_t(kind);
    creating = true;
    picture_database::new_database(undo_db, c, short(std::max(width, 1)),
                                   short(std::max(height, 1)), from->pixel_db);
    creating = false;
    return undo_db.valid();
}

bool undo_stack_entry::SaveMaskPixels(picture* from, const Rect* r) {
    picture_database* db = ChannelsNeighbour().mask_database(mask_owner);
    if (from == nullptr || db == nullptr || !db->valid()) return true;
    const Rect a = r ? *r : Rect{0, 0, from->height, from->width};
    const int top = std::max<int>(a.top, 0), left = std::max<int>(a.left, 0);
    int bottom = std::min<int>(a.bottom, from->height), right = std::min<int>(a.right, from->width);
    if (from == canvas_ && mask_owner_kind == kMaskEntryLayerMask) {
        // The far edges move into the layer mask's own coordinates; the near
        // ones are kept as they are.
        const Rect full = ChannelsNeighbour().GetFullRect(static_cast<layer_mask*>(mask_owner));
        bottom -= full.top;
        right -= full.left;
    }
    if (top >= bottom || left >= right) return true;
    return tile_store::save_range(db->get(), temp_file_open, undo_db.get(), top / kTileSize,
                                  left / kMaskTileSpan, (bottom - 1) / kTileSize,
                                  (right - 1) / kMaskTileSpan);
}

void undo_stack_entry::SwapMaskTiles(bool mask_flag) {
    picture_database* db = ChannelsNeighbour().mask_database(mask_owner);
    if (db == nullptr || !db->valid() || !undo_db.valid()) return;
    tile_store::exchange_saved_cells(db->get(), undo_db.get(), mask_flag, undo_redraw);
}

bool undo_stack_entry::SwapMaskDatabases() {
    if (mask_owner == nullptr) return false;
    picture_database* db = ChannelsNeighbour().mask_database(mask_owner);
    if (db == nullptr) return true;
    std::swap(*db, undo_db);
    tile_store::repoint_tiles(db->get());
    tile_store::repoint_tiles(undo_db.get());
    return true;
}

// ---------------------------------------------------------------- whole-canvas records

bool swap_mask_record(picture_data_swap* record) {
    if (record == nullptr || record->mask == nullptr) return false;
    if (picture_database* db = ChannelsNeighbour().mask_database(record->mask))
        std::swap(*db, record->pixels_db);
    return true;
}

bool resize_mask_record(picture_data_swap* record) {
    if (!swap_mask_record(record)) return false;
    picture* p = record->picture_;
    if (p && p->mask) {
        IChannels& channels = ChannelsNeighbour();
        if (Rect* bounds = channels.layer_mask_bounds(p->mask)) std::swap(*bounds, record->mask_rect);
        if (Rect* cover = channels.layer_mask_cover_rect(p->mask))
            std::swap(*cover, record->saved_bounds);
        channels.SetCacheDirty(p, true);
    }
    return true;
}

bool save_user_masks_for_undo(canvas* c) {
    undo_stack_entry* entry = newest_undo_entry(c);
    if (entry == nullptr) return false;
    if (c->user_masks.next == nullptr) return true; // no channel list: nothing to keep
    const int words = PackedMaskWords(c->width);
    std::vector<unsigned int> row;
    try {
        row.resize(size_t(std::max(words, 1)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    IChannels& channels = ChannelsNeighbour();
    for (queue* q = c->user_masks.next; q != &c->user_masks; q = q->next) {
        user_mask* channel = channels.user_mask_from_link(q);
        picture_database* db = channel ? channels.mask_database(channel) : nullptr;
        if (db == nullptr || !db->valid()) continue; // nothing to keep
        auto* record = new (std::nothrow) picture_data_swap();
        if (record == nullptr) {
            stop_alert(11);
            return false;
        }
        initqueue(&record->friskets);
        initqueue(&record->mosaic_tiles);
        initqueue(&record->mosaic_attributes);
        record->is_canvas = false;
        record->picture_ = c;
        record->mask = channel;
        record->saved_bounds = c->bounds;
        record->saved_origin_h = c->h;
        record->saved_origin_v = c->v;
        record->saved_height = c->height;
        record->saved_width = c->width;
        entry->creating = true;
        picture_database::new_database(record->pixels_db, c, short(std::max(words, 1)), c->height,
                                       tile_store::fill_value(db->get()), tile_data_pixels, false,
                                       0.0, 0.0);
        entry->creating = false;
        // A copy that could not be made in full is not given to the channel:
        // it keeps its own database and gets no record.
        bool copied = record->pixels_db.valid();
        const int count = std::min(words, tile_store::tiles_across(db->get()) * kTileSize);
        const int rows = std::min<int>(c->height, tile_store::tiles_down(db->get()) * kTileSize);
        for (int y = 0; copied && y < rows; ++y)
            copied = tile_store::get_row(db->get(), y, 0, count, row.data()) &&
                     tile_store::put_row(record->pixels_db.get(), y, 0, count, row.data());
        if (!copied) {
            dispose_picture_data_swaps(record);
            stop_alert(11);
            return false;
        }
        std::swap(*db, record->pixels_db);
        insqueue(entry->data_swaps.prev, &record->link);
    }
    return true;
}

// ---------------------------------------------------------------- kinds 33 to 39

void undo_stack_entry::UndoRedoMasks() {
    canvas* c = canvas_;
    IChannels& channels = ChannelsNeighbour();
    IMasks& masks = Neighbour<IMasks>::get();
    auto notify = [&] {
        channels.LayerMaskOperation(c, layer_, 2);
        masks.mask_list_reset();
        Neighbour<ILayersModel>::get().flo_reset(true);
    };
    switch (op) {
    case 33: {
        // The added channel leaves the list; the entry holds it.
        auto* added = static_cast<user_mask*>(channel_predecessor);
        queue* link = added ? channels.user_mask_link(added) : nullptr;
        if (link == nullptr || link->next == nullptr) break;
        queue* before = link->prev;
        channel_predecessor = before == &c->user_masks ? nullptr : channels.user_mask_from_link(before);
        remqueue(link);
        link->next = link->prev = nullptr;
        removed_channel = added;
        masks.mask_list_reset();
        op = 34;
        break;
    }
    case 34: {
        auto* removed = static_cast<user_mask*>(removed_channel);
        queue* link = removed ? channels.user_mask_link(removed) : nullptr;
        if (link == nullptr || link->next != nullptr) break;
        queue* place = &c->user_masks;
        if (channel_predecessor) {
            place = channels.user_mask_link(static_cast<user_mask*>(channel_predecessor));
            if (place == nullptr || place->next == nullptr) break;
        }
        insqueue(place, link);
        channel_predecessor = removed;
        removed_channel = nullptr;
        masks.mask_list_reset();
        op = 33;
        break;
    }
    case 35: {
        auto* lm = static_cast<layer_mask*>(layer_mask_target);
        void* target_mask = lm ? layer_mask_target : mask_target;
        if (target_mask == nullptr) break;
        if (lm) {
            const bool flag = channels.layer_mask_flag(lm);
            channels.set_layer_mask_flag(lm, saved_mask_flag);
            saved_mask_flag = flag;
        }
        const mask_parameters_to_save kept = saved_mask_parameters;
        const mask_parameters_to_save now = channels.mask_parameters(target_mask);
        saved_mask_parameters = now;
        mask_parameters_to_save given = kept;
        // A channel's mode is its polarity: changing it inverts its values.
        const bool invert = lm == nullptr && kept.mode != now.mode;
        if (!invert) given.mode = now.mode;
        channels.set_mask_parameters(target_mask, given);
        if (invert) {
            picture_database* db = channels.mask_database(target_mask);
            if (db && db->valid() && !tile_store::invert_mask(db->get(), c->height, c->width))
                ++undo_errors_in_operation;
        }
        masks.mask_list_reset();
        break;
    }
    case 36:
        if (layer_ == nullptr) break;
        detached_layer_mask = channels.detach_layer_mask(layer_);
        notify();
        op = 37;
        break;
    case 37:
        if (layer_ == nullptr || detached_layer_mask == nullptr) break;
        channels.attach_layer_mask(layer_, detached_layer_mask);
        detached_layer_mask = nullptr;
        notify();
        op = 36;
        break;
    case 38:
        if (layer_ == nullptr) break;
        // The mask detached by the undo is replaced by a new one made from
        // the layer's transparency; the entry lets go of the old one.
        if (detached_layer_mask) {
            masks.dispose_layer_mask(detached_layer_mask);
            detached_layer_mask = nullptr;
        }
        channels.new_layer_mask_from_trans(layer_);
        notify();
        op = 39;
        break;
    case 39:
        if (layer_ == nullptr) break;
        channels.apply_layer_mask(layer_);
        if (detached_layer_mask) masks.dispose_layer_mask(detached_layer_mask);
        detached_layer_mask = channels.detach_layer_mask(layer_);
        notify();
        op = 38;
        break;
    default:
        break;
    }
}
