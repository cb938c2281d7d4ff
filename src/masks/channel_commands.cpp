// New, Delete and Duplicate Channel with their undo entries and their script
// tokens "new_mask", "delete_mask" and "copy_mask": recorded, parsed from
// text, written back as text, listed and played back.
#include "masks/channel_commands.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "commands/control_procs.h"
#include "commands/menu_refresh.h"
#include "masks/channel_attributes.h"
#include "masks/channel_command_seams.h"
#include "masks/channel_list.h"
#include "masks/channel_view.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/picture_fill.h"
#include "picture/undo.h"
#include "picture/undo_masks.h"
#include "platform/core/registered.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Masks = Zantiq::Orvella::Masks;

// Null can come back in two ways: init_other_undo fails, which shows the alert, or it succeeds and
// no newest entry is found, which shows none. The callers here treat both alike and give the
// command up, so call this before a change that only the undo entry could take back.
Picture::undo_stack_entry* OpenChannelUndoEntry(Picture::canvas* c, Picture::undo_op kind,
                                                short token, short alert) {
    if (!Picture::init_other_undo(c, kind, token, false)) {
        stop_alert(alert);
        return nullptr;
    }
    Picture::undo_stack_entry* e = Picture::newest_undo_entry(c);
    if (e != nullptr) e->canvas_ = c;
    return e;
}

namespace {

constexpr short kNoUndoAlert = 249;
// Upper end of the index fields in the token descriptors below. Places count from 1, so 0 is free
// to mean that no existing channel is named.
constexpr int kMostScriptIndex = 32;

// Gives null when there is no main canvas, so the commands test the result before using it.
Picture::canvas* MainCanvas() {
    return Picture::canvas::GetCanvasMainBuffer();
}

// Rect runs top, left, bottom, right: a canvas 800 wide and 600 high gives {0, 0, 600, 800}.
// Swapping height and width would leave part of a canvas that is not square out of the redraw.
void WholeCanvasChanged(Picture::canvas* c) {
    c->Invalidate();
    Rect whole{0, 0, c->height, c->width};
    Picture::inval_picture_rect(c, &whole);
}

// Takes a channel made for a command out again: its entry, then the channel.
void RemoveMadeChannel(Picture::canvas* c, user_mask* made, mask_entry* entry) {
    // The entry may be null here, when new_mask failed and there is just the channel to take back.
    // The entry goes first because it refers to the channel.
    delete_mask(c, entry);
    delete_user_mask(c, made);
}

// ---- the area a channel's values cover

// The rectangle of a channel's own values: the canvas for a canvas channel,
// the layer for a layer channel, the layer mask's full rectangle (at 0, 0)
// for a layer mask.
Rect ExtentOf(const mask_entry* e, const Picture::canvas* c) {
    // A layer channel without an owner falls through to the canvas rectangle at the end.
    if (e->type == mask_layer_channel && e->owner != nullptr)
        return Rect{0, 0, e->owner->height, e->owner->width};
    if (e->type == mask_layer_mask && e->mask != nullptr) {
        // The type test above is what makes this cast valid. Moving the rectangle to the origin
        // keeps its size: top 10, left 20, bottom 110, right 220 becomes {0, 0, 100, 200}.
        const Rect full = static_cast<const layer_mask*>(e->mask)->GetFullRect();
        return Rect{0, 0, int16_t(full.bottom - full.top), int16_t(full.right - full.left)};
    }
    return Rect{0, 0, c->height, c->width};
}

// ---- undo entries

// Opens the "channel added" entry of a channel just made; false (after
// alert 249) when it cannot be had.
bool OpenChannelAdded(Picture::canvas* c, user_mask* made, short token) {
    // The channel already exists when this runs, so on false the caller has to take it out again
    // with RemoveMadeChannel.
    Picture::undo_stack_entry* e =
        OpenChannelUndoEntry(c, Picture::undo_op::channel_added, token, kNoUndoAlert);
    if (e == nullptr) return false;
    e->target = c;
    // The added channel; undoing takes it out after its predecessor.
    e->channel_predecessor = made;
    return true;
}

// ---- tokens

template <class Put> void PutShorts(Put put, short token, const int16_t* values, int count) {
    // The length covers the 8 header bytes and two for each value: 12 for a kind and an index, 16
    // for the four fields of a copy. Script::LengthCheck::kAtLeast in the descriptors relies on it
    // when the token is read back.
    const token_header h{uint16_t(token), 0, uint32_t(8 + 2 * count)};
    put(reinterpret_cast<const char*>(&h), 8, 6);
    for (int i = 0; i < count; ++i)
        put(reinterpret_cast<const char*>(&values[i]), 2, 1);
}

namespace Script = Zantiq::Orvella::Script;

// The values of "new_mask" and "delete_mask". The descriptor lists the fields in the order in
// which the commands record them, kind and then index, and the two must stay in step.
struct MaskLine {
    int16_t mask_type = 0, index = 0;
};
// Source pair first, then destination pair, as do_duplicate_mask records them. A dest_index of 0
// asks for a new channel.
struct CopyMaskLine {
    int16_t src_mask_type = 0, src_index = 0, dest_mask_type = 0, dest_index = 0;
};

// The same low and high go to the field's range and to its label in the script list, so what is
// accepted and what is listed cannot drift apart.
template <class Record>
Script::TokenField<Record> MaskField(const char* name, int16_t Record::*member, short low, short high, short label) {
    return {name, member, {double(low), double(high)}, Script::kAnyValue, "%d", Script::ShortValue(label, low, high)};
}

// A token too short to hold its values is refused.
template <class Record>
Script::TokenDescriptor<Record> MaskDescriptor(short token, const char* keyword,
                                               std::vector<Script::TokenField<Record>> fields) {
    return {token, keyword, std::move(fields), false, nullptr, Script::LengthCheck::kAtLeast};
}

// An index of 0 passes the range check but names no entry, since get_scripted_mask returns null
// for it; the handlers decide what that means.
Script::TokenDescriptor<MaskLine> MaskTypeAndIndex(short token, const char* keyword) {
    return MaskDescriptor<MaskLine>(token, keyword,
                                    {MaskField("mask_type", &MaskLine::mask_type, 2, 3, kMaskKindLabel),
                                     MaskField("index", &MaskLine::index, 0, kMostScriptIndex, kMaskIndexLabel)});
}

const Script::TokenDescriptor<MaskLine> kNewMaskLine = MaskTypeAndIndex(kNewMaskToken, "new_mask"),
                                        kDeleteMaskLine = MaskTypeAndIndex(kDeleteMaskToken, "delete_mask");
// Two fields share the name "index", so it is their position that tells source from destination.
// Reordering them would make recorded copies play back with the wrong channels.
const Script::TokenDescriptor<CopyMaskLine> kCopyMaskLine = MaskDescriptor<CopyMaskLine>(
    kCopyMaskToken, "copy_mask",
    {MaskField("src_mask_type", &CopyMaskLine::src_mask_type, 1, mask_layer_mask, kMaskKindLabel),
     MaskField("index", &CopyMaskLine::src_index, 0, kMostScriptIndex, kMaskIndexLabel),
     MaskField("dest_mask_type", &CopyMaskLine::dest_mask_type, 1, mask_layer_mask, kMaskKindLabel),
     MaskField("index", &CopyMaskLine::dest_index, 0, kMostScriptIndex, kMaskIndexLabel)});

// A line that cannot do what it did when it was recorded stops the script,
// which then reports that it ended early.
bool StopScript() {
    aborted = true;
    return false;
}

// Makes an entry current, as a click on its row does without showing it.
void MakeCurrent(Picture::canvas* c, mask_entry* e) {
    // select_mask is skipped for an entry that is already selected, so playing a line on the
    // current channel does not select it a second time.
    if (!e->selected) select_mask(c, e, false);
}

} // namespace

namespace Zantiq::Orvella::Masks {

// Hands token_put to PutShorts as the writer; the header goes out first, then the values one at a
// time. `values` must hold at least `count` numbers.
void record_short_token(short token, const int16_t* values, int count) {
    PutShorts([](const char* d, short n, short k) { token_put(d, n, k); }, token, values, count);
}

} // namespace Zantiq::Orvella::Masks

// ---------------------------------------------------------------- script names

short get_mask_script_index(mask_entry* entry) {
    // Counts entries of the same kind up to and including this one. In a list of canvas channel,
    // layer channel, canvas channel, the last has index 2. The entry must still be in the list, so
    // a command that removes it has to ask first.
    Picture::canvas* c = MainCanvas();
    if (c == nullptr || entry == nullptr) return -1;
    short count = 0;
    for (Utility::queue* q = c->channels.next; q != &c->channels; q = q->next) {
        mask_entry* e = mask_entry::FromLink(q);
        if (e->type == entry->type) ++count;
        if (e == entry) return count;
    }
    return -1;
}

mask_entry* get_scripted_mask(short kind, short index) {
    Picture::canvas* c = MainCanvas();
    if (c == nullptr) return nullptr;
    // The inverse of get_mask_script_index: `left` drops only on entries of the wanted kind and
    // the entry that brings it to 0 is the answer. For index 2 the first match leaves 1 and the
    // second is returned. With 0 or less the loop never starts.
    int left = index;
    for (Utility::queue* q = c->channels.next; q != &c->channels && left > 0; q = q->next) {
        mask_entry* e = mask_entry::FromLink(q);
        if (e->type == kind && --left == 0) return e;
    }
    return nullptr;
}

// ---------------------------------------------------------------- commands

void do_new_mask() {
    Picture::canvas* c = MainCanvas();
    if (c == nullptr) return;
    // The channel, its list entry and the undo entry are made in this order, and a failure at
    // either later step removes what was made before it. Nothing is recorded, selected or redrawn
    // until all three exist.
    user_mask* made = new_user_mask(c, c, TKvoStringUTF8());
    if (made == nullptr) return; // the 32-channel alert was shown
    TKvoStringUTF8 name = made->name;
    mask_entry* e = new_mask(c, c, mask_channel, name, made);
    if (e == nullptr || !OpenChannelAdded(c, made, kNewMaskToken)) {
        RemoveMadeChannel(c, made, e);
        return;
    }
    // Asked once the entry is in the list, so the place counts the new channel itself: behind two
    // others of its kind it is 3. proc_new_mask compares this number on playback.
    const short index = get_mask_script_index(e);
    if (index != -1) {
        const int16_t fields[] = {mask_channel, index};
        Masks::record_short_token(kNewMaskToken, fields, 2);
    }
    WholeCanvasChanged(c);
    // Selecting with false does not show the channel, so the next call does. proc_new_mask relies
    // on the new entry being the current one when this command returns.
    select_mask(c, e, false);
    Masks::set_mask_visibility(c, e, true);
    mask_list_reset();
    c->changes = true;
    Picture::done_with_undo();
    menu_update();
}

void do_delete_mask() {
    Picture::canvas* c = MainCanvas();
    if (c != nullptr) do_delete_this_mask(c->current_mask);
}

void do_delete_this_mask(mask_entry* entry) {
    Picture::canvas* c = MainCanvas();
    if (c == nullptr || entry == nullptr) return;
    if (entry->type == mask_layer_mask) {
        // For a layer mask the entry just picks this branch: what is deleted is the mask of the
        // canvas's selected layer. The undo entry and the token are left to delete_layer_mask, so
        // none is made here.
        Picture::cruiser* l = c->selected_cruiser;
        if (l != nullptr && l->mask != nullptr && ChannelLayerMasks::get().delete_layer_mask(c, l))
            menu_update();
        return;
    }
    if (entry->type != mask_channel && entry->type != mask_layer_channel) return;
    // The picture whose list holds the channel: the layer for a layer channel, otherwise the
    // canvas. Unlinking, undo and redraw below all depend on it.
    Picture::picture* owner = entry->type == mask_layer_channel ? entry->owner : c;
    user_mask* channel = entry->mask;
    // Only a channel that its owner holds can be taken out of it.
    if (owner == nullptr || channel == nullptr || channel->link.next == nullptr) return;
    Picture::undo_stack_entry* e =
        OpenChannelUndoEntry(c, Picture::undo_op::channel_deleted, kDeleteMaskToken, kNoUndoAlert);
    if (e == nullptr) return;
    // Read before remqueue, which takes the channel out of its neighbours. Null stands for the
    // head of the list: with A, B, C, deleting B keeps A as predecessor and deleting A keeps null.
    Utility::queue* before = channel->link.prev;
    e->target = owner;
    e->channel_predecessor = before == &owner->user_masks ? nullptr : user_mask::FromLink(before);
    Utility::remqueue(&channel->link);
    // Null links mark a channel that no owner holds; the test on link.next near the top turns such
    // a channel away.
    channel->link.next = channel->link.prev = nullptr;
    e->removed_channel = channel; // the entry owns it from now on
    // Has to come before delete_mask, because the index is found by walking the list for this
    // entry and the token also needs its type.
    const short index = get_mask_script_index(entry);
    if (index != -1) {
        const int16_t fields[] = {int16_t(entry->type), index};
        Masks::record_short_token(kDeleteMaskToken, fields, 2);
    }
    // Removes the list entry alone; the channel itself lives on in the undo entry, which now owns
    // it.
    delete_mask(c, entry);
    if (owner == c) {
        WholeCanvasChanged(c);
    } else {
        Rect r{0, 0, c->height, c->width};
        Picture::inval_picture_rect(c, &r);
    }
    // Runs after the channel has left its owner's list, so the view flags follow the channels that
    // remain.
    Masks::update_canvas_view_mask();
    mask_list_reset();
    c->changes = true;
    Picture::done_with_undo();
    menu_update();
}

void do_duplicate_mask(bool new_channel, mask_entry* destination) {
    // The source is the main canvas's current entry, not a parameter, so a caller that wants
    // another source makes it current first, as proc_copy_mask does.
    Picture::canvas* c = MainCanvas();
    if (c == nullptr) return;
    mask_entry* source = c->current_mask;
    if (source == nullptr || source->type == mask_composite || source->mask == nullptr) return;
    // Sources other than canvas channels need an owner, since its bounds are read further down to
    // place the values on the canvas.
    if (source->type != mask_channel && source->owner == nullptr) return;
    // A copy over a channel needs one that is not the source.
    if (!new_channel &&
        (destination == nullptr || destination == source || destination->mask == nullptr ||
         destination->type < mask_channel || destination->type > mask_layer_mask))
        return;
    const int W = c->width, H = c->height;
    // One row of values, reused for each line copied. It is allocated before a channel or an undo
    // entry exists, so running out of memory here leaves nothing to take back. A copied span is
    // never wider than W.
    std::vector<uint32_t> row;
    try {
        row.resize(size_t(std::max(W, 1)));
    } catch (const std::bad_alloc&) {
        stop_alert(kOutOfMemoryAlert);
        return;
    }

    user_mask* to = nullptr;
    mask_entry* to_entry = nullptr;
    // True once an undo group is open. From then on each way out must call finalizeMetaUndo: false
    // drops the group, true keeps it.
    bool grouped = false;
    if (new_channel) {
        // Same steps and same clean-up as New Channel, under the copy's token. A single undo entry
        // is enough here, because undoing takes out the whole channel.
        user_mask* made = new_user_mask(c, c, TKvoStringUTF8());
        if (made == nullptr) return;
        TKvoStringUTF8 name = made->name;
        to_entry = new_mask(c, c, mask_channel, name, made);
        if (to_entry == nullptr || !OpenChannelAdded(c, made, kCopyMaskToken)) {
            RemoveMadeChannel(c, made, to_entry);
            return;
        }
        to = made;
    } else {
        to = destination->mask;
        to_entry = destination;
        // The values and the display settings the copy gives the destination
        // go back together: one undo step of two entries.
        c->clean_redo_stack();
        c->startMetaUndo(kCopyMaskToken, 0);
        grouped = true;
        bool saved = false;
        // Null when the owner is not a layer. `saved` then stays false for a layer channel and the
        // copy is given up before anything changes.
        auto* owner = dynamic_cast<Picture::layer*>(destination->owner);
        if (destination->type == mask_layer_channel && owner != nullptr) {
            saved = init_floating_undo(c, owner, true, kCopyMaskToken, destination, false) &&
                    save_pixels_for_undo(c, owner, nullptr, true);
        } else if (destination->type != mask_layer_channel) {
            Rect all{0, 0, int16_t(H), int16_t(W)};
            // Canvas channels and layer masks save the area of the whole canvas; layer channels
            // save the pixels of their layer instead.
            saved = init_undo(c, true, kCopyMaskToken, destination) &&
                    background_undo_save(c, &all, true);
        }
        // The second entry of the group, for the display settings. It is opened last so that
        // newest_undo_entry below finds this one and not the entry with the values.
        if (saved) saved = init_other_undo(c, Picture::undo_op::channel_attributes, kCopyMaskToken, false);
        if (!saved) {
            // Nothing was changed: the group and what it holds go.
            c->finalizeMetaUndo(false);
            return;
        }
        Picture::undo_stack_entry* e = newest_undo_entry(c);
        e->canvas_ = c;
        // The old settings must be stored now, because the copy overwrites them further down. A
        // layer mask also has a flag to keep and goes in a target field of its own.
        if (destination->type == mask_layer_mask) {
            e->layer_mask_target = to;
            e->saved_mask_flag =
                Registered<Picture::IChannels>::get().layer_mask_flag(static_cast<layer_mask*>(to));
        } else {
            e->mask_target = to;
        }
        e->saved_mask_parameters = Registered<Picture::IChannels>::get().mask_parameters(to);
    }

    // Where the values come from and go to: equal rectangles, the
    // destination's in its own coordinates and inside it, the source's inside
    // the source.
    Rect to_rect{0, 0, int16_t(H), int16_t(W)};
    int dx = 0, dy = 0; // source = destination + (dx, dy)
    bool inside = true;
    if (source->type != mask_channel) {
        const Picture::picture* l = source->owner;
        const Rect b = l->bounds;
        // Bounds that merely touch the canvas edge count as outside: on a canvas 800 wide, a left
        // of 800 shares no column with it, while a right of 1 still gives column 0.
        inside = !(b.left >= W || b.right <= 0 || b.top >= H || b.bottom <= 0);
        if (!inside && grouped) {
            // A layer wholly outside the canvas gives nothing to copy: the
            // destination stays as it was, with no undo step.
            c->finalizeMetaUndo(false);
            return;
        }
        if (inside) {
            Rect whole{0, 0, int16_t(H), int16_t(W)};
            // The layer may cover just part of the canvas, and the copy writes nothing outside it.
            // Clearing first keeps old values of the destination from surviving around the copied
            // area. A canvas channel as source skips this step.
            if (!clear_user_mask_rect(to, &whole)) stop_alert(kOutOfMemoryAlert);
            to_rect = Rect{int16_t(std::max<int>(b.top, 0)), int16_t(std::max<int>(b.left, 0)),
                           int16_t(std::min<int>(b.bottom, H)), int16_t(std::min<int>(b.right, W))};
            if (source->type == mask_layer_mask) {
                const Rect full = static_cast<layer_mask*>(source->mask)->GetFullRect();
                // A full rectangle starting at left 30 gives dx = -30, so destination column 30
                // reads column 0 of the mask.
                dx = -full.left, dy = -full.top;
            } else {
                dx = -l->h, dy = -l->v;
            }
        }
    }
    // A new channel from a layer wholly outside the canvas stays as made
    // (all 0, its own settings), with its undo entry and its token.
    if (inside) {
        // The copied area is the overlap of three rectangles in destination coordinates;
        // subtracting dx and dy brings the source's there. With dx = -30, a source 50 wide covers
        // columns 30 to 79. If the destination is 60 wide, columns 30 to 59 are copied.
        const Rect to_extent = ExtentOf(to_entry, c), from_extent = ExtentOf(source, c);
        const int top = std::max({int(to_rect.top), int(to_extent.top), from_extent.top - dy});
        const int left = std::max({int(to_rect.left), int(to_extent.left), from_extent.left - dx});
        const int bottom =
            std::min({int(to_rect.bottom), int(to_extent.bottom), from_extent.bottom - dy});
        const int right =
            std::min({int(to_rect.right), int(to_extent.right), from_extent.right - dx});
        bool copied = true;
        // The test left < right keeps an empty overlap from asking for a span of zero or negative
        // width. The first row that cannot be read or written ends the loop, and the alert is
        // shown once.
        for (int y = top; copied && y < bottom && left < right; ++y)
            copied = get_mask_span(source->mask, short(y + dy), short(left + dx),
                                   short(right - left), row.data(), 3) &&
                     put_mask_span(to, short(y), short(left), short(right - left), row.data(), 3);
        if (!copied) stop_alert(kOutOfMemoryAlert);
        // Replaces the settings a new channel was made with as well, so a copy of a hidden channel
        // is hidden too.
        to->represents = source->mask->represents;
        to->visible = source->mask->visible;
        to->opacity = source->mask->opacity;
        to->color = source->mask->color;
    }

    const short from_index = get_mask_script_index(source);
    // 0 tells playback to make a new channel. Copying the second canvas channel records
    // mask_channel, 2, mask_channel, 0 for a new one, and ends in 3 when it goes over the third.
    // If either entry is not in the list, nothing is recorded.
    const short to_index = new_channel ? 0 : get_mask_script_index(to_entry);
    if (from_index != -1 && to_index != -1) {
        const int16_t fields[] = {int16_t(source->type), from_index,
                                  int16_t(new_channel ? mask_channel : to_entry->type), to_index};
        Masks::record_short_token(kCopyMaskToken, fields, 4);
    }
    // Closes the group after the values and settings are in place, so one undo step brings both
    // back.
    if (grouped) c->finalizeMetaUndo(true);
    Picture::done_with_undo();
    WholeCanvasChanged(c);
    mask_list_reset();
    c->changes = true;
    menu_update();
}

// ---------------------------------------------------------------- script handlers

bool proc_new_mask(short request, session_channel* channel, token_header* header, char** text,
                   bool) {
    return Script::HandleToken(
        kNewMaskLine,
        [](const MaskLine& l) {
            // do_new_mask returns nothing, so its outcome is read from the current entry. If the
            // recorded index is 3 and the new channel now gets place 2, the script stops, as later
            // lines would name the wrong channels.
            do_new_mask();
            Picture::canvas* c = MainCanvas();
            mask_entry* now = c != nullptr ? c->current_mask : nullptr;
            // The new channel must be the one the script made when it was recorded.
            if (now == nullptr || now->type != l.mask_type || get_mask_script_index(now) != l.index)
                return StopScript();
            return true;
        },
        request, channel, header, text);
}

bool proc_delete_mask(short request, session_channel* channel, token_header* header, char** text,
                      bool) {
    return Script::HandleToken(
        kDeleteMaskLine,
        [](const MaskLine& l) {
            Picture::canvas* c = MainCanvas();
            mask_entry* e = get_scripted_mask(l.mask_type, l.index);
            // A channel that is not there leaves nothing to delete, so the script goes on; a copy
            // with a missing channel stops it.
            if (c == nullptr || e == nullptr) return true;
            MakeCurrent(c, e);
            do_delete_this_mask(c->current_mask);
            return true;
        },
        request, channel, header, text);
}

bool proc_copy_mask(short request, session_channel* channel, token_header* header, char** text,
                    bool) {
    return Script::HandleToken(
        kCopyMaskLine,
        [](const CopyMaskLine& l) {
            Picture::canvas* c = MainCanvas();
            mask_entry* from = get_scripted_mask(l.src_mask_type, l.src_index);
            // A token naming a channel the document does not have fails its line.
            if (c == nullptr || from == nullptr) return StopScript();
            // do_duplicate_mask takes its source from the current entry, so the named channel has
            // to be current before either form of the copy.
            MakeCurrent(c, from);
            if (l.dest_index == 0) {
                do_duplicate_mask(true, nullptr);
                return true;
            }
            mask_entry* to = get_scripted_mask(l.dest_mask_type, l.dest_index);
            if (to == nullptr) return StopScript();
            do_duplicate_mask(false, to);
            return true;
        },
        request, channel, header, text);
}

namespace Zantiq::Orvella::Masks {

// Passing null detaches a handler. The names must match those in the script line rows, and the
// last two handlers belong to the channel list and its attributes. The scroll metrics procedure is
// added and removed along with them under one name.
void attach_channel_scripts(bool attach) {
    attach_script_handler("proc_new_mask", attach ? proc_new_mask : nullptr);
    attach_script_handler("proc_delete_mask", attach ? proc_delete_mask : nullptr);
    attach_script_handler("proc_copy_mask", attach ? proc_copy_mask : nullptr);
    attach_script_handler("proc_select_mask", attach ? proc_select_mask : nullptr);
    attach_script_handler("proc_mask_attributes", attach ? proc_mask_attributes : nullptr);
    auto& procedures = Zantiq::Orvella::Commands::ControlProcedures::instance();
    if (attach)
        procedures.add<Zantiq::Orvella::Commands::ScrollMetricsProc>("mask_scroll_metrics",
                                                                     &mask_scroll_metrics);
    else
        procedures.remove("mask_scroll_metrics");
}

} // namespace Zantiq::Orvella::Masks
