// Change records of shapes, reference layers, plug-in layers and text layers,
// the shape data and shape attribute records, the requests the plug-in host
// hands to the record adders, and what undo asks of the shapes, reference
// layers, plug-in host and text layers when it replays those records.
#pragma once

#include <cstdint>
#include <new>

#include "picture/picture.h"
#include "picture/undo_entry.h"

namespace Zantiq::Orvella::Picture {

// shape_translated: a shape moved by a 16.16 offset.
struct undo_change_fixed : undo_change {
    int32_t fixed_dh = 0, fixed_dv = 0;
};

// reference_transform: the reference state of a reference layer on the other side.
struct undo_change_reference : undo_change {
    ref_trans transform;
    bool option = false;
    uint8_t zero = 0;
    int16_t mode = 0;
    int16_t aux = 0;
};

// plugin_pictures: planes of a plug-in layer saved by the plug-in host, whole (when
// `resized`, with the layer's geometry) or tile by tile.
struct undo_change_plugin_pictures : undo_change {
    picture_database pixels_db;
    picture_database depth_db;
    picture_database wet_db;
    bool has_pixels = false, has_wet = false, has_depth = false, resized = false;
    bool aliased = false; // the saved tiles alias the layer's until the entry is closed
    int16_t saved_height = 0, saved_width = 0;
    int16_t saved_offset_h = 0, saved_offset_v = 0;
    int16_t saved_origin_h = 0, saved_origin_v = 0;
    Rect saved_bounds = {0, 0, 0, 0};
};

// plugin_state: a plug-in layer's state. The record itself is handed to the
// plug-in host on replay; the host reads `object`, whether `swap_data` is
// set, the address of `private_data` and `user_value`.
struct plugin_undo_operation : undo_change {
    Handle swap_data = nullptr;
    Handle private_data = nullptr;
    intptr_t user_value = 0;
    bool rerender = false;
};

// Types 9 and 10: text put into (9) or taken out of (10) a text layer at
// `position`; `end` is -1 while the text is in the layer.
struct undo_change_text : undo_change {
    int16_t position = 0;
    int16_t end = -1;
    TKvoStringUTF8* text = nullptr;
};

// Types 11 and 12: a text layer's parameters or text-on-curve parameters,
// held in a record that the text code makes, exchanges and frees.
struct undo_change_text_parameters : undo_change {
    void* saved = nullptr;
};

// A shape's outline on the other side of an exchange.
struct shape_data_swap {
    Zantiq::Orvella::Utility::queue link;
    shape* shape_ = nullptr;
    uint32_t flags = 0;
    int16_t point_count = 0;
    Handle points = nullptr; // (point_count + 1) x 40 bytes
    Rect bounds = {0, 0, 0, 0};
    int32_t params[4] = {};
};

// A shape's attributes on the other side of an exchange.
struct shape_attr_swap {
    Zantiq::Orvella::Utility::queue link;
    shape* shape_ = nullptr;
    uint32_t flags = 0;
    TKvoStringUTF8 name;
    bool shape_flag1 = false, shape_flag2 = false;
    uint32_t fill_color = 0, stroke_color = 0;
    int32_t stroke_width = 0, shape_value = 0;
    int16_t shape_short = 0, fill_opacity = 0, stroke_opacity = 0;
    // The line cap and join: without them an undone cap or join change
    // would stay on the shape.
    uint8_t cap_join = 0;
};

// What the plug-in host asks to save of a plug-in layer's planes.
struct plugin_picture_request {
    void* reserved = nullptr;
    picture* layer = nullptr;
    Rect area = {0, 0, 0, 0};
    uint8_t reserved2 = 0;
    bool copy_now = false; // save the area's present tiles at once
    bool resized = false;  // the step changes the layer's size
    bool save_pixels = false;
    uint8_t reserved3[2] = {};
    bool save_wet = false;
    bool save_depth = false;
};

// A plug-in layer's state as the plug-in host hands it over.
struct plugin_state_request {
    cruiser* layer = nullptr;
    Handle private_data = nullptr;
    Handle swap_data = nullptr;
    intptr_t user_value = 0;
    void* reserved = nullptr;
    bool rerender = false;
};

// Shapes: moving one by a 16.16 offset, and its bounds recomputed.
class IShapes {
public:
    virtual ~IShapes() = default;
    virtual void shape_trans_fixed(shape*, int /*dh*/, int /*dv*/) {}
    virtual void shape_bounds(shape*) {}
    // The 16.16 box a shape aligns by (left, top, right, bottom): its exact
    // bounds joined with its points and wings; false when it has none.
    virtual bool align_bounds(shape*, int32_t (& /*box*/)[4]) { return false; }
};

// Reference layers: rebuilding the pixels after the transform changed (the
// layer operations register it). False, with the memory alert shown and the
// layer's pixels as they were, when the new ones could not be rendered.
class IReferenceLayers {
public:
    virtual ~IReferenceLayers() = default;
    virtual bool redo_reference(layer*) { return true; }
};

// The plug-in host (registered by plug-in hosting at start-up): the plug-in
// undoes or redoes its own state.
class IPluginHost {
public:
    virtual ~IPluginHost() = default;
    virtual void pf_private_undo(plugin_undo_operation*, bool /*redo*/) {}
    // Renders a plug-in layer again over an area in its own coordinates.
    virtual void pf_render(cruiser_plugin*, Rect*) {}
    // A stroke on a plug-in layer: its plug-in stays loaded and knows the
    // layer is being painted between the two.
    virtual void pf_lock(cruiser_plugin*) {}
    virtual void pf_unlock(cruiser_plugin*) {}
    // A plug-in layer changed size: what was added (negative: cut) on each
    // side; all zero after a resample.
    virtual void pf_resize(cruiser_plugin*, short /*top*/, short /*left*/, short /*bottom*/, short /*right*/) {}
    // The offset of a layer drag in progress; zero when it ends.
    virtual void set_drag_delta(short /*dh*/, short /*dv*/) {}
    // A layer (a group with what is inside it) now belongs to `document`.
    virtual void assign_parent_pic(canvas* /*document*/, cruiser* /*layer*/) {}
};

// Text layers: their editor, their name, and their parameter records.
class ITextLayers {
public:
    virtual ~ITextLayers() = default;
    virtual void SetSelection(text_cruiser*, short /*first*/, short /*last*/) {}
    virtual void DeleteSelection(text_cruiser*) {}
    virtual void SetCaretPos(text_cruiser*, short /*position*/) {}
    virtual void InsertCharacter(text_cruiser*, unsigned short /*character*/, bool /*record*/) {}
    virtual void TotalUpdate(text_cruiser*) {}
    virtual void update_text_layer_name(text_cruiser*) {}
    // A record of the layer's parameters (curve parameters), owned by the
    // caller until it hands it back to free; null when none can be made.
    virtual void* save_text_parameters(text_cruiser*) { return nullptr; }
    virtual void swap_text_parameters(text_cruiser*, void* /*record*/) {}
    virtual void free_text_parameters(void*) {}
    virtual void* save_text_curve_parameters(text_cruiser*) { return nullptr; }
    virtual void swap_text_curve_parameters(text_cruiser*, void* /*record*/) {}
    virtual void free_text_curve_parameters(void*) {}
    // Called before an entry is undone (redone): a text layer being edited
    // ends its typing so that the step sees the finished text.
    virtual void text_undo_hook(undo_stack_entry*, bool /*redo*/) {}
};

// Record adders; each works on the newest entry of the active canvas and
// records nothing without one or when memory runs out.
void add_undo_trans_fixed(cruiser* shape_item, int dh, int dv);
void add_ref_trans_swap(cruiser* layer_item);
void add_undo_text_insert(cruiser* text_layer, short position, const TKvoStringUTF8& text);
void add_undo_text_delete(cruiser* text_layer, short position, short end,
                          const TKvoStringUTF8& text);
void add_undo_text_parameters(cruiser* text_layer);
void add_undo_text_curve_parameters(cruiser* text_layer);
// `request` is a plugin_picture_request (plugin_state_request): 1 done, or
// an area outside the layer that needs nothing; 0 when the record cannot be
// made.
int add_undo_plugin_floater_picture(void* request);
int add_undo_plugin_floater(void* request);
// A shape's outline goes at the front of the shape data records, its
// attributes at the back of the attribute records.
void add_shape_data_swap(shape* s);
void add_shape_attr_swap(shape* s);
// The attribute records of an entry change places with their shapes', the
// newest first when undoing (a shape recorded twice gets its oldest state
// back).
void exchange_shape_attribute_records(undo_stack_entry& e, bool undoing);

// Frees a change record by its present type, with what it holds (through
// the type's handler; a type without one is freed as a bare record).
void free_undo_change(undo_change* record);

// The entry that record adders record into: the newest entry of `c`, or of
// the active canvas for null; null when there is none.
undo_stack_entry* undo_records_entry(canvas* c);
// Links a record at the back of an entry's change records with its type and object.
void append_undo_change(undo_stack_entry* entry, undo_change* record, undo_change_type type,
                        cruiser* object);
// A new record of type T appended to undo_records_entry(c); null, nothing
// recorded, without an entry or memory.
template <class T>
T* append_new_undo_change(undo_change_type type, cruiser* object, canvas* c = nullptr) {
    undo_stack_entry* entry = undo_records_entry(c);
    if (entry == nullptr) return nullptr;
    auto* record = new (std::nothrow) T{};
    if (record) append_undo_change(entry, record, type, object);
    return record;
}

// The top-level element of `root`'s list that holds `object` at any depth;
// null when `object` is itself in that list or is not found.
cruiser* undo_outermost_enclosing_group(cruiser_group* root, cruiser* object);

} // namespace Zantiq::Orvella::Picture
