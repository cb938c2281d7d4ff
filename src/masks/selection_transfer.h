// Moving values between a canvas's selection and its channels: saving the
// selection into a new or existing channel, and loading a channel, the
// current layer's layer mask or a layer's transparency back as the selection,
// by one of four combinations (replace, add, subtract, intersect). A channel
// of a layer exchanges values with that layer's transparency instead.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/strings/kvo_string.h"

struct mask_entry;
struct user_mask;

namespace Zantiq::Orvella::Masks {

// How old and new values combine.
enum mask_operation : int16_t { op_replace = 0, op_add = 1, op_subtract = 2, op_intersect = 3 };

// One piece of a transfer: `pixels` points at the first 32-bit pixel word
// (the selection is its top byte), `values` at the first channel value; both
// advance a tile row (240 words, 960 values) per row. `size` gives only the
// piece's width and height. `represents` is the channel's flag.
using transfer_proc = void (*)(uint32_t* pixels, uint8_t* values, const Rect* size, bool represents);

// The save procedures (the channel takes the new values) and the load
// procedures (the selection bytes take them; the colours stay).
void save_tile_replace(uint32_t* pixels, uint8_t* values, const Rect* size, bool represents);
void save_tile_add(uint32_t* pixels, uint8_t* values, const Rect* size, bool represents);
void save_tile_subtract(uint32_t* pixels, uint8_t* values, const Rect* size, bool represents);
void save_tile_intersect(uint32_t* pixels, uint8_t* values, const Rect* size, bool represents);
void load_tile_replace(uint32_t* pixels, uint8_t* values, const Rect* size, bool represents);
void load_tile_add(uint32_t* pixels, uint8_t* values, const Rect* size, bool represents);
void load_tile_subtract(uint32_t* pixels, uint8_t* values, const Rect* size, bool represents);
void load_tile_intersect(uint32_t* pixels, uint8_t* values, const Rect* size, bool represents);

// One value of each: the new channel value from the old one `d` and the
// selection byte `s`, and the new selection byte from the old one and the
// channel value `m`.
uint8_t save_value(mask_operation op, uint8_t d, uint8_t s, bool represents);
uint8_t load_value(mask_operation op, uint8_t s, uint8_t m, bool represents);

// The procedures of the running transfer, chosen from the operation at its
// start (null until a transfer chose one).
struct transfer_procs {
    transfer_proc save = nullptr; // gSaveProc
    transfer_proc load = nullptr; // gLoadProc
};
transfer_procs& transfer_state();
// Chooses the save or load procedure of an operation; false, nothing chosen,
// for a code outside 0 to 3.
bool choose_save_proc(short op);
bool choose_load_proc(short op);

// Runs the chosen save procedure over a region of the picture's pixels into
// the channel, tile by tile; false when a tile could not be had (the walk
// stops there; the pieces after it keep their values).
bool store_user_mask(Picture::picture* pic, user_mask* channel, const Rect* region);
// The other way: the chosen load procedure over a region of the channel into
// the picture's pixels (their selection or transparency byte).
bool load_user_mask(Picture::picture* pic, user_mask* channel, const Rect* region);

// Loads what the entry stands for (a canvas channel, the current layer's
// layer mask or a channel of the current layer) into the selection, with
// undo, and records it when the entry is in the main canvas's channel list.
// False when nothing was loaded (a null entry, another kind, an operation
// outside 0 to 3, no suitable layer, undo that could not be opened).
bool load_mask_to_selection(Picture::canvas* c, mask_entry* entry, short op);
// The main canvas's current layer's layer mask as the selection, replacing
// it; false when there is none.
bool layer_mask_to_selection();

// Saves the selection into the entry's channel (a channel of a layer takes
// the layer's transparency), or into a new canvas channel named `name`
// (empty: the default name) when the entry is null; with undo, recorded.
// False when nothing was saved.
bool save_mask_from_selection(Picture::canvas* c, mask_entry* entry, short op, const TKvoStringUTF8& name);

// A new default-named canvas channel holding the selection; no undo, panel
// refresh or record. Null when it could not be made.
user_mask* create_alpha_from_selection(Picture::canvas* c);

// A layer's transparency as the selection (outside the layer nothing is
// covered), with undo, recorded; false, nothing changed, for a null canvas or
// layer, a layer wholly outside the canvas or an operation outside 0 to 3.
// select_layer_transparency refreshes the menus afterwards.
bool select_layer_transparency(Picture::canvas* c, Picture::picture* layer, short op);
bool load_layer_to_selection(Picture::canvas* c, Picture::picture* layer, short op);

// Where a layer mask's database lies on the canvas: its full rectangle,
// whose corner holds the mask's value (0, 0). Saving and loading both use
// this placement, so a round trip lines up wherever the mask starts.
Rect layer_mask_placement(const Picture::canvas* c, const user_mask* mask);

// The entry's position among the entries of its kind in the main canvas's
// channel list, counted from 1; 0 when it is not in that list.
int script_index_of(const mask_entry* entry);

} // namespace Zantiq::Orvella::Masks
