// The operation kinds of undo entries and the types of their change records,
// by name. The values are the codes entries and records carry and index the
// handler tables by, so they never change.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Picture {

// What an entry's operation did (its `op`). An entry opens with one code
// and, where it has a pair, takes the other when undone; redo turns it back.
// Codes 11, 14, 15, 23, 29, 43, 44 and 46 and above name no operation.
enum class undo_op : int16_t {
    none = 0, // a fresh entry
    pixels = 1,
    selection = 2,
    layer_added = 3,   // undone: layer_removed
    layer_removed = 4, // owns the layer held out
    layer_order = 5,
    selection_floated = 6,         // undone: floated_selection_removed
    floated_selection_removed = 7, // owns the layer held out
    layer_replaced = 8,            // owns the layer out of the document
    layers_dropped_undone = 9,
    layers_dropped = 10, // undone: layers_dropped_undone
    layers_ungrouped = 12,
    layers_grouped = 13, // undone: layers_ungrouped
    layer_options = 16,
    item_mask = 17,
    layer_opacity = 18,
    layer_feather = 19,
    composite_methods = 20,
    canvas_size = 21,
    resample = 22,
    mosaic_tiles_laid = 24, // undone: mosaic_tiles_erased
    mosaic_tiles_erased = 25,
    mosaic_tiles_coloured = 26,
    mosaic_initialised = 27,
    mosaic_grout_colour = 28,
    layer_structure = 30, // undone: layer_structure_undone
    layer_structure_undone = 31,
    shape_attributes = 32,
    channel_added = 33,   // undone: channel_deleted
    channel_deleted = 34, // owns the channel held out
    channel_attributes = 35,
    layer_mask_added = 36, // undone: layer_mask_deleted
    layer_mask_deleted = 37,
    layer_mask_from_transparency_undone = 38,
    layer_mask_from_transparency = 39, // undone: layer_mask_from_transparency_undone
    layer_mask_applied = 40,
    rotation = 41,
    flip = 42,
    liquid_ink_options = 45, // layer_options with a liquid-ink layer's ink settings
};

// The code an operation kind has as a number (for tables and messages).
constexpr int undo_op_code(undo_op op) {
    return static_cast<int>(op);
}

// What one change record of an entry's `changes` list records (its `type`).
// Records of layer_inserted and layer_deleted, and of text_inserted and
// text_deleted, take the other type of their pair whenever they are replayed.
enum class undo_change_type : int16_t {
    layer_inserted = 0,
    layer_deleted = 1, // owns the layer while it is out of the document
    layer_moved = 2,
    layer_translated = 3,
    shape_translated = 4, // by a 16.16 offset
    reference_transform = 5,
    group_bounds = 6,
    plugin_pictures = 7,
    plugin_state = 8,
    text_inserted = 9,
    text_deleted = 10,
    text_parameters = 11,
    text_curve_parameters = 12,
    selection_kept = 13, // the whole selection state of the canvas (the selection area's handler)
    layer_opacity = 24, // one layer's opacity before an opacity change, in `dh`
};

constexpr int undo_change_code(undo_change_type type) {
    return static_cast<int>(type);
}

} // namespace Zantiq::Orvella::Picture
