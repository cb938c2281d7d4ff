// The channels of a canvas and its layers, and the canvas's channel list:
// entries kept in the order composite, layer mask, layer channels, canvas
// channels, rebuilt from the current layer and the canvas after every change.
#include "masks/channel_list.h"
#include "masks/channel_attributes.h"
#include "masks/channel_view.h"

#include <algorithm>
#include <string>

#include "picture/canvas.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/registered.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "rip/picture_database.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace {

// The next three numbers are indexes into this string list; the last one is an alert number.
constexpr short kChannelStrings = 400;
constexpr short kDefaultChannelName = 14;
constexpr short kLayerChannelWord = 23;
constexpr short kLayerMaskSuffix = 208;
constexpr short kTooManyChannelsAlert = 569;

TKvoStringUTF8 ChannelListString(short index) {
    TKvoStringUTF8 text;
    GetIndexString(text, kChannelStrings, index);
    return text;
}

// `base`, a blank and the canvas's channel counter, which moves on.
TKvoStringUTF8 NumberedName(Picture::canvas* c, TKvoStringUTF8 base) {
    // With the counter at 3, the base "Mask" becomes "Mask 3" and the counter moves to 4. Without
    // a canvas the number is 0 and nothing is counted. The base is a copy, so the caller's text
    // stays as it was.
    base += ' ';
    base += TKvoStringUTF8(std::to_string(c != nullptr ? c->channel_counter : 0));
    if (c != nullptr) ++c->channel_counter;
    return base;
}

bool IsCanvas(const Picture::picture* p) { return dynamic_cast<const Picture::canvas*>(p) != nullptr; }

// The entries of a list, front to back, while `visit` answers true; the
// next entry is read before the visit, which may delete the one it gets.
template <class Visit>
void ForEachEntry(Picture::canvas* c, Visit visit) {
    Utility::queue* head = &c->channels;
    for (Utility::queue* q = head->next; q != head;) {
        // Only the visited entry may be deleted during a visit; removing the following one would
        // leave this saved link dangling.
        Utility::queue* next = q->next;
        if (!visit(mask_entry::FromLink(q))) return;
        q = next;
    }
}

// Deleting the current entry makes delete_mask select a neighbour, so the current role can wander
// during this loop. Callers save a KeptEntry beforehand and reselect from it afterwards.
void DeleteEntriesOfKinds(Picture::canvas* c, bool (*wanted)(mask_type)) {
    ForEachEntry(c, [&](mask_entry* e) {
        if (wanted(e->type)) delete_mask(c, e);
        return true;
    });
}

bool IsLayerEntry(mask_type t) {
    return t == mask_transparency || t == mask_layer_channel || t == mask_layer_mask;
}
bool IsCanvasChannelEntry(mask_type t) { return t == mask_channel; }

// Only image and watercolour layers carry channels.
bool CarriesChannels(const Picture::cruiser* l) {
    return l != nullptr && (l->kind == Picture::kCruiserImage || l->kind == Picture::kCruiserWaterColor);
}

void AddLayerEntries(Picture::canvas* c, Picture::picture* l) {
    if (l == nullptr) return;
    TKvoStringUTF8 none;
    // The layer mask is listed for a layer of any kind, while channels are listed only for the
    // kinds that carry them.
    if (l->mask != nullptr) new_mask(c, l, mask_layer_mask, none, nullptr);
    if (!CarriesChannels(l)) return;
    for (Utility::queue* q = l->user_masks.next; q != &l->user_masks; q = q->next) {
        user_mask* channel = user_mask::FromLink(q);
        // new_mask takes the name by non-const reference and may overwrite it, so it gets a copy
        // rather than the channel's own name.
        TKvoStringUTF8 name = channel->name;
        new_mask(c, l, mask_layer_channel, name, channel);
    }
}

// Each entry goes to the end of the list, so the entries keep the order of the canvas's channels.
// Their owner stays null, since new_mask sets it only for layer kinds.
void AddCanvasEntries(Picture::canvas* c) {
    for (Utility::queue* q = c->user_masks.next; q != &c->user_masks; q = q->next) {
        user_mask* channel = user_mask::FromLink(q);
        TKvoStringUTF8 name = channel->name;
        new_mask(c, c, mask_channel, name, channel);
    }
}

// The current entry's kind, layer and mask, kept across a rebuild.
struct KeptEntry {
    mask_entry copy;
    // A copy is needed because the rebuild destroys the entry itself. A null entry leaves the
    // default kind, the composite, so reselect_mask then falls to the composite.
    explicit KeptEntry(const mask_entry* e) {
        if (e == nullptr) return;
        copy.type = e->type;
        copy.owner = e->owner;
        copy.mask = e->mask;
        copy.name = e->name;
    }
};

Picture::picture* CurrentLayer(Picture::canvas* c) { return dynamic_cast<Picture::picture*>(c->selected_cruiser); }

// Walks entries of one kind beside a list of channels from `first`; true
// when both end together with each entry standing for the channel beside it.
bool EntriesMatch(Picture::canvas* c, Utility::queue* first, mask_type kind, Utility::queue* channels) {
    // `first` may be the list head itself, which counts as no entries. With entries A, B beside
    // the single channel A, the first round agrees and the second finds only the channels ended,
    // so the answer is false.
    Utility::queue* e = first;
    Utility::queue* m = channels->next;
    for (;;) {
        const bool entries_end = e == &c->channels || mask_entry::FromLink(e)->type != kind;
        const bool channels_end = m == channels;
        if (entries_end || channels_end) return entries_end && channels_end;
        if (mask_entry::FromLink(e)->mask != user_mask::FromLink(m)) return false;
        e = e->next;
        m = m->next;
    }
}

} // namespace

// The extent is relative to the layer's corner at the time the mask was made. With extent.left -5
// and layer_rect.left 100, the result starts at column 95.
Rect layer_mask::GetFullRect() const {
    Rect r = extent;
    OffsetRect(&r, layer_rect.left, layer_rect.top);
    return r;
}

channel_list_settings& channel_list_state() {
    static channel_list_settings settings;
    return settings;
}

// ---------------------------------------------------------------- creation

user_mask* new_user_mask(Picture::canvas* c, Picture::picture* owner, const TKvoStringUTF8& name) {
    if (owner == nullptr) return nullptr;
    // The count is taken before the new channel is made, so the 32nd succeeds and the next one is
    // refused.
    if (countqueue(&owner->user_masks) >= kMaxUserMasks) {
        note_alert(1, kTooManyChannelsAlert, TKvoStringUTF8(), 0);
        return nullptr;
    }
    auto* channel = new user_mask;
    // A store pixel holds four values, so the width is rounded up: 10 values need (10 + 3) / 4 = 3
    // columns. The minimum of 1 below keeps an owner of zero size from asking for an empty
    // database.
    const short columns = short((owner->width + 3) / 4);
    Picture::picture_database::new_database(channel->database, owner, std::max<short>(columns, 1),
                                   std::max<short>(owner->height, 1), 0u, RIP::tile_data_pixels, false, 0.0, 0.0);
    // The channel is not linked to the owner yet, so on failure deleting it is all the cleanup
    // there is, and the name counter has not moved.
    if (!channel->database.valid()) {
        delete channel;
        stop_alert(11);
        return nullptr;
    }
    if (!name.IsEmpty()) {
        channel->name = name;
    } else if (IsCanvas(owner)) {
        channel->name = NumberedName(c, ChannelListString(kDefaultChannelName));
    } else {
        TKvoStringUTF8 base = owner->name;
        base += ChannelListString(kLayerChannelWord);
        // The number comes from the canvas's counter even for a layer's channel, so canvas and
        // layer channels share one numbering.
        channel->name = NumberedName(c, base);
    }
    // The head's prev is the last element, so inserting after it appends.
    insqueue(owner->user_masks.prev, &channel->link);
    return channel;
}

mask_entry* new_mask(Picture::canvas* c, Picture::picture* owner, mask_type kind, TKvoStringUTF8& name, void* mask) {
    if (c == nullptr) return nullptr;
    // Transparency is refused although the lookups and the deletion code still allow for such
    // entries.
    if (kind == mask_transparency || kind < mask_composite || kind > mask_layer_mask) return nullptr;
    auto* entry = new mask_entry;
    entry->type = kind;
    // Canvas channels use this place, and so do layer channels when the list has no canvas channel
    // to stand before.
    Utility::queue* after = c->channels.prev; // the end
    switch (kind) {
    case mask_composite: after = &c->channels; break;
    case mask_channel: entry->mask = static_cast<user_mask*>(mask); break;
    case mask_layer_channel:
        entry->owner = owner;
        entry->mask = static_cast<user_mask*>(mask);
        // The entry goes just before the first canvas channel, thus behind the layer channels
        // already there. With composite, L1, C1 in the list, a new L2 lands between L1 and C1, so
        // repeated calls keep the layer's order.
        ForEachEntry(c, [&](mask_entry* e) {
            if (e->type != mask_channel) return true;
            after = e->link.prev;
            return false;
        });
        break;
    case mask_layer_mask:
        entry->owner = owner;
        // The `mask` argument is ignored for this kind; the owner's present mask is what counts.
        entry->mask = owner != nullptr ? owner->mask : nullptr;
        // The place is directly behind the front entry, which has to be the composite for the
        // list's order to hold.
        after = emptyqueue(&c->channels) ? &c->channels : c->channels.next;
        if (owner != nullptr) {
            name = owner->name;
            name += ChannelListString(kLayerMaskSuffix);
        }
        break;
    default: break;
    }
    if (!name.IsEmpty()) {
        entry->name = name;
    } else if (kind == mask_layer_channel && owner != nullptr) {
        TKvoStringUTF8 base = owner->name;
        base += ChannelListString(kLayerChannelWord);
        // Reached only for an empty name. Entries built from existing channels normally bring
        // their name and do not use up a number.
        entry->name = NumberedName(c, base);
    } else {
        entry->name = NumberedName(c, ChannelListString(kDefaultChannelName));
    }
    insqueue(after, &entry->link);
    return entry;
}

void delete_mask(Picture::canvas* c, mask_entry* entry) {
    if (c == nullptr || entry == nullptr) return;
    // The role is handed on while the entry is still linked and alive, because its neighbours are
    // read from its links and select_mask reads the previous current entry.
    if (c->current_mask == entry) {
        // The following entry is preferred and the preceding one serves when this is the last. If
        // both are the head, this was the only entry and nothing stays current.
        Utility::queue* other =
            entry->link.next != &c->channels ? entry->link.next : entry->link.prev;
        if (other != &c->channels)
            select_mask(c, mask_entry::FromLink(other), false);
        else
            c->current_mask = nullptr;
    }
    Utility::remqueue(&entry->link);
    // The panel is told before the memory goes, so that it can drop what it holds of the entry.
    ChannelsPanel::get().entry_removed(entry);
    delete entry;
}

void mask_list_reset() {
    channel_list_settings& state = channel_list_state();
    // Nothing happens at all in this state, not even the notifications at the end.
    if (state.dont_reset) return;
    IChannelListViews& views = ChannelListViews::get();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c != nullptr) {
        // This has to come before the deletions, which destroy the current entry or move the role
        // to another one.
        KeptEntry kept(c->current_mask);
        DeleteEntriesOfKinds(c, &IsLayerEntry);
        Picture::picture* l = CurrentLayer(c);
        AddLayerEntries(c, l);
        // Only the composite and the fresh layer entries remain after this step, so the canvas
        // channels appended next end up last.
        DeleteEntriesOfKinds(c, &IsCanvasChannelEntry);
        AddCanvasEntries(c);
        const int n = num_masks(c);
        // Until a panel gives the list's height, every entry counts as shown.
        const int rows = mask_list_rows(n);
        // The scroll position is pulled back when fewer entries than rows would follow it. With 10
        // entries, 4 rows and a top of 8, only 2 remain, so the top becomes 6; with 3 entries it
        // becomes 0.
        if (n - c->mask_list_top < rows) c->mask_list_top = int16_t(std::max(0, n - rows));
        if (l != nullptr) Zantiq::Orvella::Masks::set_floater_mask_visibility(l);
        Zantiq::Orvella::Masks::update_canvas_view_mask();
        // Selection comes last because the remembered entry can be looked for only once all new
        // entries are in place.
        reselect_mask(c, &kept.copy);
    }
    // Sent without a canvas too, so that the panel gets null and empties itself.
    views.mask_list_changed();
    views.reload_panel(c);
}

void synchronize_mask_list_items() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // A list with no more than the composite has no parts to compare.
    if (c == nullptr || countqueue(&c->channels) <= 1) return;
    Picture::picture* l = CurrentLayer(c);
    if (l != nullptr && CarriesChannels(l)) {
        Utility::queue* third = c->channels.next->next->next;
        if (c->channels.next->next == &c->channels) third = &c->channels;
        if (!EntriesMatch(c, third, mask_layer_channel, &l->user_masks)) {
            KeptEntry kept(c->current_mask);
            DeleteEntriesOfKinds(c, &IsLayerEntry);
            AddLayerEntries(c, l);
            reselect_mask(c, &kept.copy);
        }
    }
    Utility::queue* first_channel = nullptr;
    ForEachEntry(c, [&](mask_entry* e) {
        if (e->type != mask_channel) return true;
        first_channel = &e->link;
        return false;
    });
    if (first_channel == nullptr) return;
    if (!EntriesMatch(c, first_channel, mask_channel, &c->user_masks)) {
        // The current entry is saved afresh, since the layer part above may have just replaced it.
        KeptEntry kept(c->current_mask);
        DeleteEntriesOfKinds(c, &IsCanvasChannelEntry);
        AddCanvasEntries(c);
        reselect_mask(c, &kept.copy);
    }
}

// ---------------------------------------------------------------- lookups

short num_masks(Picture::canvas* c) {
    // A null canvas stands for the main one; when that is missing too, the count is 0.
    if (c == nullptr) c = Picture::canvas::GetCanvasMainBuffer();
    return c != nullptr ? short(countqueue(&c->channels)) : 0;
}

// The index is 0-based and includes the composite, unlike that of get_indexed_mask: n = 1 here is
// index 1 there, when nothing is skipped. An index past the end gives null.
mask_entry* get_nth_mask(Picture::canvas* c, int n) {
    if (c == nullptr) c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || n < 0) return nullptr;
    mask_entry* found = nullptr;
    int at = 0;
    ForEachEntry(c, [&](mask_entry* e) {
        if (at++ != n) return true;
        found = e;
        return false;
    });
    return found;
}

mask_entry* get_indexed_mask(int index, bool skip_layer_entries) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || index <= 0 || emptyqueue(&c->channels)) return nullptr;
    Utility::queue* q = c->channels.next->next;
    // Only the transparency and layer-mask entries are skipped; layer channels still count. In the
    // list composite, layer mask, L1, index 1 gives L1 with skipping and the layer mask without.
    if (skip_layer_entries) {
        if (q != &c->channels && mask_entry::FromLink(q)->type == mask_transparency) q = q->next;
        if (q != &c->channels && mask_entry::FromLink(q)->type == mask_layer_mask) q = q->next;
    }
    for (int i = 1; q != &c->channels; q = q->next, ++i)
        if (i == index) return mask_entry::FromLink(q);
    return nullptr;
}

// A layer mask is a user_mask as well, so its entry can be found this way. A null channel is
// refused first because it would match the composite's null mask.
mask_entry* find_mask_entry_from_user_mask(user_mask* channel) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || channel == nullptr) return nullptr;
    mask_entry* found = nullptr;
    ForEachEntry(c, [&](mask_entry* e) {
        if (e->mask != channel) return true;
        found = e;
        return false;
    });
    return found;
}

// ---------------------------------------------------------------- values

bool clear_user_mask_rect(user_mask* channel, const Rect* r) {
    if (channel == nullptr || r == nullptr) return false;
    RIP::IPictureDatabase* db = channel->database.get();
    if (db == nullptr || !channel->database.valid()) return false;
    Rect area = *r;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // The database of a layer mask need not start at the layer's corner, so the rectangle is
    // shifted by the difference. With h 30 and full.left 20, column 0 becomes database column 10.
    // The cast holds because the channel is the layer's own mask.
    if (c != nullptr && c->selected_cruiser != nullptr && c->selected_cruiser->mask == channel) {
        const Picture::cruiser* l = c->selected_cruiser;
        const Rect full = static_cast<layer_mask*>(channel)->GetFullRect();
        OffsetRect(&area, int16_t(l->h - full.left), int16_t(l->v - full.top));
    }
    // Only the database's own area can be cleared.
    const Rect grid{0, 0, int16_t(std::min(db->TilesDown() * RIP::kTileSize, 32767)),
                    int16_t(std::min(db->TilesAcross() * RIP::kMaskTileSpan, 32767))};
    // A rectangle wholly outside the database counts as done, not as a failure.
    if (!SectRect(&area, &grid, &area)) return true;
    // Right and bottom are exclusive, hence the - 1. With tiles of 240 rows, a bottom of 240 gives
    // 239 / 240 = 0 and stays in tile row 0, where 240 / 240 would touch the next one.
    for (int j = area.top / RIP::kTileSize; j <= (area.bottom - 1) / RIP::kTileSize; ++j)
        for (int i = area.left / RIP::kMaskTileSpan; i <= (area.right - 1) / RIP::kMaskTileSpan; ++i) {
            const Rect tile{int16_t(j * RIP::kTileSize), int16_t(i * RIP::kMaskTileSpan),
                            int16_t(j * RIP::kTileSize + RIP::kTileSize), int16_t(i * RIP::kMaskTileSpan + RIP::kMaskTileSpan)};
            Rect part;
            if (!SectRect(&area, &tile, &part)) continue;
            // The last argument is true when the part covers the whole tile, meaning that every
            // value in it will be overwritten.
            RIP::TilePin pin = db->RunTile(i, j, true, EqualRect(&part, &tile));
            // Tiles filled before the failure keep their new values; nothing is rolled back.
            if (!pin) return false;
            auto* bytes = reinterpret_cast<uint8_t*>(pin->Data());
            // Offsets count from the tile's corner, one byte a value. In a tile that starts at row
            // 240, row 250 begins at 10 times the tile span.
            for (int y = part.top; y < part.bottom; ++y)
                std::fill_n(bytes + size_t(y - tile.top) * RIP::kMaskTileSpan + size_t(part.left - tile.left),
                            part.right - part.left, uint8_t(255));
        }
    return true;
}

bool clear_mask_rect(mask_entry* entry, const Rect* r) {
    // The order of the kinds matters here: the composite and transparency lie below mask_channel
    // and have no values to clear.
    if (entry == nullptr || entry->type < mask_channel || entry->mask == nullptr) return false;
    return clear_user_mask_rect(entry->mask, r);
}

bool get_mask_span(RIP::IPictureDatabase* db, short row, short column, short count, uint32_t* out, short lane) {
    if (db == nullptr) return false;
    // Only `done` counts as success, so any other status reaches the caller as false.
    return db->pb_get_mask(row, column, count, out, lane, false) == RIP::PixelStatus::done;
}

bool get_mask_span(user_mask* channel, short row, short column, short count, uint32_t* out, short lane) {
    // The null test comes first and guards the access to the database handle; a missing database
    // is then caught by the overload above.
    return channel != nullptr && get_mask_span(channel->database.get(), row, column, count, out, lane);
}

bool get_mask_span_packed(user_mask* channel, short row, short column, short count, uint8_t* out) {
    RIP::IPictureDatabase* db = channel != nullptr ? channel->database.get() : nullptr;
    return db != nullptr && db->pb_get_mask_packed(row, column, count, out, false) == RIP::PixelStatus::done;
}

bool put_mask_span(RIP::IPictureDatabase* db, short row, short column, short count, const uint32_t* in, short lane) {
    if (db == nullptr) return false;
    return db->pb_put_mask(row, column, count, in, lane, false) == RIP::PixelStatus::done;
}

bool put_mask_span(user_mask* channel, short row, short column, short count, const uint32_t* in, short lane) {
    return channel != nullptr && put_mask_span(channel->database.get(), row, column, count, in, lane);
}

// ---------------------------------------------------------------- disposal

void dispose_user_mask(user_mask* channel) {
    if (channel == nullptr) return;
    // The database is disposed of through its handle before the channel that holds the handle is
    // deleted.
    if (channel->database.valid()) channel->database.dispose();
    delete channel;
}

// The channel list is not touched, so an entry that stands for this channel must be removed or
// rebuilt before anything follows its mask pointer.
void delete_user_mask(Picture::picture* owner, user_mask* channel) {
    if (channel == nullptr) return;
    // The magic wand keeps no block that refers to a channel yet; the owner
    // is where the channel is unlinked from.
    (void)owner;
    // A null link means the channel was never put in a queue, and then there is nothing to unlink.
    if (channel->link.next != nullptr) Utility::remqueue(&channel->link);
    dispose_user_mask(channel);
}

void dispose_mask_params(Picture::picture* p) {
    if (p == nullptr) return;
    if (auto* c = dynamic_cast<Picture::canvas*>(p)) {
        // Entries go before the channels because they point at them. They are removed directly
        // rather than with delete_mask, which would select a neighbour and notify the views for an
        // entry about to vanish as well.
        while (!emptyqueue(&c->channels)) {
            mask_entry* last = mask_entry::FromLink(c->channels.prev);
            Utility::remqueue(&last->link);
            ChannelsPanel::get().entry_removed(last);
            delete last;
        }
        initqueue(&c->channels);
        // The loop does not maintain the current entry, so the pointer to a destroyed one is
        // cleared here.
        c->current_mask = nullptr;
    }
    while (!emptyqueue(&p->user_masks)) delete_user_mask(p, user_mask::FromLink(p->user_masks.prev));
}
