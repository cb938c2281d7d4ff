// Undo of channels, layer masks and path selections, reached through
// IChannels and IMasks until the masks area is built: mask-mode entries that
// save a channel's or a layer mask's database instead of the target's planes,
// their saving and exchange, the whole-canvas records of masks, the channel
// copies kept before a flip, and the kinds of channels and of layer masks.
// The selection area registers the kind `selection`.
#include "picture/undo_masks.h"

#include <algorithm>
#include <utility>
#include <new>
#include <vector>

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/tile_store.h"
#include "picture/picture_fill.h"
#include "picture/undo.h"
#include "picture/undo_kinds.h"
#include "resources/alerts.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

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

IChannels& ChannelsNeighbour() {
    return Registered<IChannels>::get();
}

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
    return tile_store::save_range(db->get(), temp_file_open, undo_db.get(), top / RIP::kTileSize,
                                  left / RIP::kMaskTileSpan, (bottom - 1) / RIP::kTileSize,
                                  (right - 1) / RIP::kMaskTileSpan);
}

void undo_stack_entry::SwapMaskTiles(bool mask_flag) {
    picture_database* db = ChannelsNeighbour().mask_database(mask_owner);
    if (db == nullptr || !db->valid() || !undo_db.valid()) return;
    tile_store::exchange_saved_cells(db->get(), undo_db.get(), mask_flag, undo_redraw);
}

namespace {

// The most tiles a database painted may hold for its cells to be looked at:
// a layer or mask of more is no small one.
constexpr int kMostTilesLookedAt = 4;

void KeepSmallCells(RIP::IPictureDatabase* db) {
    if (db == nullptr || !tile_store::live(db)) return;
    int tiles = 0;
    for (int i = 0, n = int(db->TilesAcross()) * db->TilesDown(); i < n; ++i)
        if (db->Cell(i).Tile() != nullptr && ++tiles > kMostTilesLookedAt) return;
    if (tiles > 0) db->KeepSmallCellsAsPatches();
}

// Whether `item` is still a layer under `list`, members of groups included.
bool holds_layer(const Utility::queue* list, const picture* item) {
    for (const Utility::queue* q = list->next; q != nullptr && q != list; q = q->next) {
        cruiser* layer = cruiser::FromLink(const_cast<Utility::queue*>(q));
        if (layer == item) return true;
        if (auto* group = dynamic_cast<cruiser_group*>(layer); group != nullptr && holds_layer(&group->children, item))
            return true;
    }
    return false;
}

} // namespace

void undo_stack_entry::KeepSmallPaintedCells() {
    if (op != undo_op::pixels) return;
    if (mask_mode) {
        if (picture_database* db = mask_owner ? ChannelsNeighbour().mask_database(mask_owner) : nullptr;
            db != nullptr && db->valid())
            KeepSmallCells(db->get());
        return;
    }
    // The operation may have removed its layer (a drop): only a layer the
    // document still holds is looked at, the current one first.
    if (target == nullptr || canvas_ == nullptr || target == canvas_) return;
    if (target != canvas_->selected_cruiser && !holds_layer(&canvas_->children, target)) return;
    if (target->kind != kCruiserImage || !target->pixel_db.valid()) return;
    KeepSmallCells(target->pixel_db.get());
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
    for (Utility::queue* q = c->user_masks.next; q != &c->user_masks; q = q->next) {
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
                                       tile_store::fill_value(db->get()), RIP::tile_data_pixels, false,
                                       0.0, 0.0);
        entry->creating = false;
        // A copy that could not be made in full is not given to the channel:
        // it keeps its own database and gets no record.
        bool copied = record->pixels_db.valid();
        const int count = std::min(words, tile_store::tiles_across(db->get()) * RIP::kTileSize);
        const int rows = std::min<int>(c->height, tile_store::tiles_down(db->get()) * RIP::kTileSize);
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

// ---------------------------------------------------------------- kinds

namespace {

// The picture whose channels an added or deleted channel belongs to: the
// entry's target (a layer for a layer's channel), else its canvas.
picture* ChannelOwner(const undo_stack_entry& e) { return e.target != nullptr ? e.target : e.canvas_; }

// Channel added: the added channel leaves the list; the entry holds it.
void TakeAddedChannelOut(undo_stack_entry& e, const undo_step&) {
    IChannels& channels = ChannelsNeighbour();
    auto* added = static_cast<user_mask*>(e.channel_predecessor);
    Utility::queue* link = added ? channels.user_mask_link(added) : nullptr;
    if (link == nullptr || link->next == nullptr) return;
    Utility::queue* before = link->prev;
    e.channel_predecessor = before == &ChannelOwner(e)->user_masks ? nullptr : channels.user_mask_from_link(before);
    remqueue(link);
    link->next = link->prev = nullptr;
    e.removed_channel = added;
    // A shown channel that goes changes what the canvas shows.
    e.canvas_->Invalidate();
    Registered<IMasks>::get().mask_list_reset();
    e.op = undo_op::channel_deleted;
}

// Channel deleted: the removed channel goes back after its predecessor.
void PutChannelBack(undo_stack_entry& e, const undo_step&) {
    IChannels& channels = ChannelsNeighbour();
    auto* removed = static_cast<user_mask*>(e.removed_channel);
    Utility::queue* link = removed ? channels.user_mask_link(removed) : nullptr;
    if (link == nullptr || link->next != nullptr) return;
    Utility::queue* place = &ChannelOwner(e)->user_masks;
    if (e.channel_predecessor) {
        place = channels.user_mask_link(static_cast<user_mask*>(e.channel_predecessor));
        if (place == nullptr || place->next == nullptr) return;
    }
    insqueue(place, link);
    e.channel_predecessor = removed;
    e.removed_channel = nullptr;
    e.canvas_->Invalidate();
    Registered<IMasks>::get().mask_list_reset();
    e.op = undo_op::channel_added;
}

// Channel attributes: a channel's (or layer mask's) attributes.
void ExchangeChannelAttributes(undo_stack_entry& e, const undo_step&) {
    IChannels& channels = ChannelsNeighbour();
    auto* lm = static_cast<layer_mask*>(e.layer_mask_target);
    void* target_mask = lm ? e.layer_mask_target : e.mask_target;
    if (target_mask == nullptr) return;
    if (lm) {
        const bool flag = channels.layer_mask_flag(lm);
        channels.set_layer_mask_flag(lm, e.saved_mask_flag);
        e.saved_mask_flag = flag;
    }
    const mask_parameters_to_save kept = e.saved_mask_parameters;
    const mask_parameters_to_save now = channels.mask_parameters(target_mask);
    e.saved_mask_parameters = now;
    mask_parameters_to_save given = kept;
    // A channel's mode is its polarity: changing it inverts its values.
    const bool invert = lm == nullptr && kept.mode != now.mode;
    if (!invert) given.mode = now.mode;
    channels.set_mask_parameters(target_mask, given);
    if (invert) {
        picture_database* db = channels.mask_database(target_mask);
        canvas* c = e.canvas_;
        if (db && db->valid() && !tile_store::invert_mask(db->get(), c->height, c->width))
            ++undo_errors_in_operation;
    }
    Registered<IMasks>::get().mask_list_reset();
}

// After a layer-mask kind: the layers panel is told, the lists refreshed.
void NotifyLayerMask(undo_stack_entry& e) {
    ChannelsNeighbour().LayerMaskOperation(e.canvas_, e.layer_, 2);
    Registered<IMasks>::get().mask_list_reset();
    Registered<ILayersModel>::get().flo_reset(true);
}

// Layer masks added, deleted, made from the layer's transparency and that
// undone: each step takes the other code of its pair.
void ExchangeLayerMask(undo_stack_entry& e, const undo_step&) {
    IChannels& channels = ChannelsNeighbour();
    if (e.layer_ == nullptr) return;
    undo_op paired = e.op;
    switch (e.op) {
    case undo_op::layer_mask_added:
        e.detached_layer_mask = channels.detach_layer_mask(e.layer_);
        paired = undo_op::layer_mask_deleted;
        break;
    case undo_op::layer_mask_deleted:
        if (e.detached_layer_mask == nullptr) return;
        channels.attach_layer_mask(e.layer_, e.detached_layer_mask);
        e.detached_layer_mask = nullptr;
        paired = undo_op::layer_mask_added;
        break;
    case undo_op::layer_mask_from_transparency_undone:
        // The mask detached by the undo is replaced by a new one made from
        // the layer's transparency; the entry lets go of the old one.
        if (e.detached_layer_mask) {
            Registered<IMasks>::get().dispose_layer_mask(e.detached_layer_mask);
            e.detached_layer_mask = nullptr;
        }
        channels.new_layer_mask_from_trans(e.layer_);
        paired = undo_op::layer_mask_from_transparency;
        break;
    case undo_op::layer_mask_from_transparency:
        channels.apply_layer_mask(e.layer_);
        if (e.detached_layer_mask)
            Registered<IMasks>::get().dispose_layer_mask(e.detached_layer_mask);
        e.detached_layer_mask = channels.detach_layer_mask(e.layer_);
        paired = undo_op::layer_mask_from_transparency_undone;
        break;
    default:
        return;
    }
    NotifyLayerMask(e);
    e.op = paired;
}

// Layer mask applied: the layer's mask pointer changes places with the detached mask,
// and its pixels row by row with the copy from before the mask was applied.
void ExchangeAppliedLayerMask(undo_stack_entry& e, const undo_step&) {
    auto* l = dynamic_cast<layer*>(e.layer_);
    if (l == nullptr) return;
    canvas* c = e.canvas_;
    std::swap(l->mask, e.detached_layer_mask);
    RIP::IPictureDatabase* live = l->pixel_db.get();
    RIP::IPictureDatabase* saved = e.saved_layer_mask_db.get();
    if (tile_store::live(live) && tile_store::live(saved)) {
        const int rows = std::max(tile_store::tiles_down(live), tile_store::tiles_down(saved)) * RIP::kTileSize;
        const int width = std::max(tile_store::tiles_across(live), tile_store::tiles_across(saved)) * RIP::kTileSize;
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
            const int live_width = tile_store::tiles_across(live) * RIP::kTileSize;
            const int saved_width = tile_store::tiles_across(saved) * RIP::kTileSize;
            // A row the store refuses is counted as a failed save.
            if (y < tile_store::tiles_down(live) * RIP::kTileSize &&
                !tile_store::put_row(live, y, 0, live_width, b.data()))
                ++undo_errors_in_operation;
            if (y < tile_store::tiles_down(saved) * RIP::kTileSize &&
                !tile_store::put_row(saved, y, 0, saved_width, a.data()))
                ++undo_errors_in_operation;
        }
    }
    Rect r = l->bounds;
    inval_picture_rect(c, &r);
    c->changes = true;
    Registered<IMasks>::get().mask_list_reset();
    Registered<ILayersModel>::get().flo_reset(true);
}

// A removed channel belongs to the entry while it is out of the list.
void DisposeRemovedChannel(undo_stack_entry& e) {
    if (e.removed_channel == nullptr) return;
    ChannelsNeighbour().dispose_user_mask(static_cast<user_mask*>(e.removed_channel));
    e.removed_channel = nullptr;
}

void DisposeLayerPixelsCopy(undo_stack_entry& e) { e.saved_layer_mask_db.dispose(); }

} // namespace

void register_mask_undo_kinds(undo_kind_table& kinds) {
    const undo_refresh none = undo_refresh::none, layers = undo_refresh::layers;
    kinds.set(undo_op::channel_added, {"channel added", none, TakeAddedChannelOut});
    kinds.set(undo_op::channel_deleted,
              {"channel deleted", none, PutChannelBack, DisposeRemovedChannel, true});
    kinds.set(undo_op::channel_attributes, {"channel attributes", none, ExchangeChannelAttributes});
    kinds.set(undo_op::layer_mask_added, {"layer mask added", layers, ExchangeLayerMask});
    kinds.set(undo_op::layer_mask_deleted, {"layer mask deleted", layers, ExchangeLayerMask});
    kinds.set(undo_op::layer_mask_from_transparency_undone,
              {"layer mask from transparency, undone", layers, ExchangeLayerMask});
    kinds.set(undo_op::layer_mask_from_transparency,
              {"layer mask from transparency", layers, ExchangeLayerMask});
    kinds.set(undo_op::layer_mask_applied,
              {"layer mask applied", layers, ExchangeAppliedLayerMask, DisposeLayerPixelsCopy});
}

} // namespace Zantiq::Orvella::Picture
