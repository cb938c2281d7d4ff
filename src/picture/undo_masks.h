// Undo of channels and layer masks: what the undo code asks of the masks code
// (channel entries, a mask's database and rectangles, the channel list, the
// channel attributes, making and applying layer masks), and the saving of
// every channel's pixels before a whole-canvas change.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "picture/undo_entry.h"
#include "platform/classic/mac_types.h"
#include "utility/queues.h"

struct layer_mask;
struct mask_entry;
struct user_mask;

namespace Zantiq::Orvella::Picture {

// Kinds of mask entry that undo tells apart.
enum : int {
    kMaskEntryChannel = 2,
    kMaskEntryLayerChannel = 3,
    kMaskEntryLayerMask = 4,
};

// Channels and layer masks as undo reaches them. Channels (user_mask) and
// layer masks (layer_mask) belong to the masks code and stay opaque here; a
// "mask" argument is either of them (a layer mask is a kind of channel), as
// an entry's mask pointers hold them. The defaults answer "none" and change
// nothing, except that a layer's mask pointer, which the picture model holds,
// is moved by the defaults themselves.
class IChannels {
public:
    virtual ~IChannels() = default;

    // A channel-list entry: its kind (2 channel, 3 a layer's channel, 4 layer
    // mask), its mask, and for kind 3 the layer it belongs to.
    virtual int mask_entry_kind(mask_entry*) { return 0; }
    virtual void* mask_entry_mask(mask_entry*) { return nullptr; }
    virtual cruiser* mask_entry_layer(mask_entry*) { return nullptr; }

    // The handle of a mask's 8-bit database (four values a word), which undo
    // may exchange with its own; null when the mask has none.
    virtual picture_database* mask_database(void* /*mask*/) { return nullptr; }

    // A layer mask's full rectangle on the canvas (layer_mask::GetFullRect),
    // and its two rectangles (its bounds and its cover rectangle).
    virtual Rect GetFullRect(layer_mask*) { return Rect{0, 0, 0, 0}; }
    virtual Rect* layer_mask_bounds(layer_mask*) { return nullptr; }
    virtual Rect* layer_mask_cover_rect(layer_mask*) { return nullptr; }
    // The layer's cached rendering is out of date (cruiser::SetCacheDirty).
    virtual void SetCacheDirty(cruiser*, bool) {}

    // A channel's place in its picture's user_masks list, and back.
    virtual Zantiq::Orvella::Utility::queue* user_mask_link(user_mask*) { return nullptr; }
    virtual user_mask* user_mask_from_link(Zantiq::Orvella::Utility::queue*) { return nullptr; }
    virtual void dispose_user_mask(user_mask*) {}

    // A mask's attributes: display mode, opacity, colour and name; and a
    // layer mask's own flag.
    virtual mask_parameters_to_save mask_parameters(void* /*mask*/) { return {}; }
    virtual void set_mask_parameters(void* /*mask*/, const mask_parameters_to_save&) {}
    virtual bool layer_mask_flag(layer_mask*) { return false; }
    virtual void set_layer_mask_flag(layer_mask*, bool) {}

    // Makes a layer's layer mask from its transparency, and multiplies the
    // layer's coverage by its layer mask (the mask stays); neither records
    // undo of its own.
    virtual void new_layer_mask_from_trans(cruiser*) {}
    virtual void apply_layer_mask(cruiser*) {}
    // Takes a layer's layer mask off it (the caller then holds it), and gives
    // it one back.
    virtual layer_mask* detach_layer_mask(cruiser* item);
    virtual void attach_layer_mask(cruiser* item, layer_mask* mask);
    // Tells the layers panel about a layer-mask change (a LayerMaskOperation
    // of the type, run through the layers data source; type 2 only reports).
    virtual void LayerMaskOperation(canvas*, cruiser*, int /*type*/) {}
};

// Appends to the newest entry of the canvas one whole-picture record per
// channel of its user_masks list, each keeping the channel's database while
// the channel gets a working copy of it. False when a copy could not be made
// (alert 11 unless only the row buffer was missing): that channel and the
// later ones keep their own database and have no record; the records made
// before it stay.
bool save_user_masks_for_undo(canvas* c);

// Whole-canvas records (canvas size, rotation, flips): a record for a mask
// exchanges the mask's database with the one it keeps; false, nothing done,
// for a record of a picture.
bool swap_mask_record(picture_data_swap* record);
// Resize: the same, and when the record's picture has a layer mask, that
// mask's two rectangles change places with the record's.
bool resize_mask_record(picture_data_swap* record);

} // namespace Zantiq::Orvella::Picture
