// Channels (8-bit masks that a canvas or a layer keeps under names) and the
// canvas's channel list: its entries and their order, creating and deleting
// channels and entries, rebuilding the list, lookups, span access to channel
// values, clearing a rectangle and disposal.
#pragma once

#include <cstdint>

#include "picture/cruiser.h"
#include "picture/database_handle.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "rip/rip_forward.h"
#include "utility/queues.h"

// The kind of a channel-list entry.
enum mask_type : int8_t {
    mask_composite = 0,     // the composite colour image; always the first entry
    mask_transparency = 1,  // reserved; never made
    mask_channel = 2,       // a channel of the canvas
    mask_layer_channel = 3, // a channel of the current layer
    mask_layer_mask = 4,    // the current layer's layer mask
};

// A channel: one 8-bit value per pixel of its owner, kept in a packed mask
// database (four values a store pixel, 960 values by 240 rows a tile).
struct user_mask : Zantiq::Orvella::Picture::base_cruiser {
    user_mask() = default;
    // Drops the handle's reference to the database.
    ~user_mask() override = default;

    static user_mask* FromLink(Zantiq::Orvella::Utility::queue* q) {
        return static_cast<user_mask*>(Zantiq::Orvella::Picture::base_cruiser::FromLink(q));
    }

    // Clear: values are selection amounts (255 fully selected). Set: masking
    // amounts (255 fully masked).
    bool represents = false;
    bool visible = false;
    uint16_t opacity = 0x8000;
    TKvoStringUTF8 name;
    uint32_t color = 0xFFFF0000u; // overlay colour, RGB in the low 24 bits
    Zantiq::Orvella::Picture::picture_database database;
};

// A layer's mask: a channel placed on the canvas (layer_mask.h has its
// operations).
struct layer_mask : user_mask {
    layer_mask() = default;
    // Releases the database handle; the apply buffers go with
    // dispose_layer_mask.
    ~layer_mask() override = default;

    uint8_t position_flag = 0;      // 1 for every mask made here; kept for foreign formats
    bool enabled = false;           // clear: drawn and sampled as if there were no mask
    uint8_t outside_value = 0;      // the value outside the database's area
    Rect layer_rect = {0, 0, 0, 0}; // the layer's bounds when the mask was made
    Rect extent = {0, 0, 0, 0};     // the database's area relative to layer_rect's corner
    int32_t apxApplyCacheCount = 0;
    uint8_t** apxApplyCache = nullptr; // one apply tile a thread

    // The canvas rectangle the database covers.
    Rect GetFullRect() const;
    // The layer's rectangle in database coordinates.
    Rect GetUpdateRect() const;
    // The calling thread's apply tile filled for the window whose top-left
    // canvas corner is (top, left): 240 rows of 960 values. The values come
    // from `source`'s mask when it has one. Null when no buffer can be had.
    uint8_t* GetApplyTile(short top, short left, Zantiq::Orvella::Picture::cruiser* source);
    // The calling thread's buffer, unfilled; null when it has none.
    uint8_t* get_apxApplyCache();
    // One buffer per thread the program may run; false when memory is short.
    bool initialize_apxApplyCache();
    void dispose_apxApplyCache();
    Zantiq::Orvella::Picture::picture* getOwnerPicture() const { return database.owner; }
    // Whether the canvas's current channel entry is this layer's mask.
    static bool IsLayerMaskSelected(Zantiq::Orvella::Picture::cruiser* layer, Zantiq::Orvella::Picture::canvas* c);
    static void layer_mask_trans_rect(Rect& r, short dv, short dh, bool add);

    // Mirrors about canvas column `axis` (column c goes to 2 axis - 1 - c);
    // the part of the new extent the mirror image does not reach holds 255.
    // False, the mask unchanged, when the new database cannot be made.
    bool FlipHorizontal(short axis);
    // Mirrors about canvas row `axis`; rows the mirror image does not reach
    // hold the database's fill value.
    bool FlipVertical(short axis);
    // Resamples the values by the factors, then scales the rectangles.
    bool Resample(float sx, float sy);
    // Scales the rectangles only.
    void scale(float sx, float sy);
};

// An entry of a canvas's channel list. It owns neither its layer nor its
// mask: deleting the entry leaves the channel where it is.
struct mask_entry : Zantiq::Orvella::Picture::base_cruiser {
    static mask_entry* FromLink(Zantiq::Orvella::Utility::queue* q) {
        return static_cast<mask_entry*>(Zantiq::Orvella::Picture::base_cruiser::FromLink(q));
    }

    mask_type type = mask_composite;
    bool selected = false; // set on the canvas's current entry only
    TKvoStringUTF8 name;
    Zantiq::Orvella::Picture::picture* owner = nullptr;  // the layer of a kind 3 or 4 entry
    user_mask* mask = nullptr; // the channel or layer mask; null for the composite
};

// The most channels one picture holds.
inline constexpr int kMaxUserMasks = 32;

// The channels panel as the channel list sees it. Headless: nothing is shown.
class IChannelsPanel {
public:
    virtual ~IChannelsPanel() = default;
    // The panel rebuilds its rows from the canvas's list (null: none).
    virtual void reload(Zantiq::Orvella::Picture::canvas*) {}
    // The panel recomputes which row is selected.
    virtual void reset_selection() {}
    // The entry is about to be destroyed: nothing may reach it afterwards.
    virtual void entry_removed(const mask_entry*) {}
    // The channel list's thumbnail size in pixels.
    virtual short thumbnail_size() { return 32; }
};
using ChannelsPanel = Registered<IChannelsPanel>;

// What the channel list tells the program around it: the channels panel, the
// controls that follow the list, the colour squares and the layers panel, the
// thumbnail size, and the view flags of channels shown on the canvas (made
// with the channel view commands). Headless: nothing is shown.
class IChannelListViews {
public:
    virtual ~IChannelListViews() = default;
    // Update category 223 ("Mask List") with no value.
    virtual void mask_list_changed() {}
    // The channels panel reloads from the canvas (null: none), or forgets its
    // list selection.
    virtual void reload_panel(Zantiq::Orvella::Picture::canvas* c) { ChannelsPanel::get().reload(c); }
    virtual void reset_panel_selection() { ChannelsPanel::get().reset_selection(); }
    virtual short mask_thumbnail_size() { return ChannelsPanel::get().thumbnail_size(); }
    // The colour squares, and the current colour's grayscale mode (on while
    // a channel or a layer mask is current).
    virtual void color_squares_update() {}
    virtual void validate_grayscale_color_mode(bool /*on*/) {}
    // The layers panel redraws the layer's mask indicator (a layer-mask
    // operation that only reports).
    virtual void layer_mask_editing_changed(Zantiq::Orvella::Picture::canvas*, Zantiq::Orvella::Picture::cruiser*) {}
    // The view flags of the layer and then of the canvas follow the rebuilt list.
    virtual void apply_layer_view_flags(Zantiq::Orvella::Picture::canvas*, Zantiq::Orvella::Picture::cruiser*) {}
    virtual void update_canvas_view_mask() {}
};
using ChannelListViews = Registered<IChannelListViews>;

// The module's settings: while `dont_reset` is set the rebuild does nothing
// (the stroke code sets it around temporary layer changes); `list_height` is
// the height of the panel's list in pixels (0 unless a panel sets it).
struct channel_list_settings {
    bool dont_reset = false;
    int16_t list_height = 0;
};
channel_list_settings& channel_list_state();

// ---- creation and deletion
// A new, all-0 channel of the owner's size appended to its channels; null
// after note alert 569 when the owner already has 32. An empty name gives
// the default name with the canvas's channel counter.
user_mask* new_user_mask(Zantiq::Orvella::Picture::canvas* c, Zantiq::Orvella::Picture::picture* owner, const TKvoStringUTF8& name);
// A list entry of the kind, inserted at the kind's place; null for kinds 1
// and above 4. Kind 4 takes the owner's layer mask and names itself after
// the owner (overwriting `name`).
mask_entry* new_mask(Zantiq::Orvella::Picture::canvas* c, Zantiq::Orvella::Picture::picture* owner, mask_type kind, TKvoStringUTF8& name, void* mask);
// Unlinks and destroys an entry (not its channel); a current entry hands
// that role to its neighbour first.
void delete_mask(Zantiq::Orvella::Picture::canvas* c, mask_entry* entry);
// Rebuilds the main canvas's list from its current layer and its channels
// and refreshes the panel.
void mask_list_reset();
// Rebuilds only the parts of the main canvas's list that no longer match.
void synchronize_mask_list_items();

// ---- lookups
short num_masks(Zantiq::Orvella::Picture::canvas* c);
mask_entry* get_nth_mask(Zantiq::Orvella::Picture::canvas* c, int n);
// On the main canvas: the index-th entry (1-based) after the composite.
mask_entry* get_indexed_mask(int index, bool skip_layer_entries);
mask_entry* find_mask_entry_from_user_mask(user_mask* channel);

// ---- values
// Sets the values of a canvas rectangle to 255, tile by tile; stops at the
// first tile that cannot be had (false).
bool clear_user_mask_rect(user_mask* channel, const Rect* r);
bool clear_mask_rect(mask_entry* entry, const Rect* r);
// Runs of channel values: into or out of byte `lane` of 32-bit words, or one
// byte a value. Each reports whether the store served the run.
bool get_mask_span(Zantiq::Orvella::RIP::IPictureDatabase* db, short row, short column, short count, uint32_t* out, short lane);
bool get_mask_span(user_mask* channel, short row, short column, short count, uint32_t* out, short lane);
bool get_mask_span_packed(user_mask* channel, short row, short column, short count, uint8_t* out);
bool put_mask_span(Zantiq::Orvella::RIP::IPictureDatabase* db, short row, short column, short count, const uint32_t* in, short lane);
bool put_mask_span(user_mask* channel, short row, short column, short count, const uint32_t* in, short lane);

// ---- disposal
void dispose_user_mask(user_mask* channel);
void delete_user_mask(Zantiq::Orvella::Picture::picture* owner, user_mask* channel);
// Every entry of a canvas's list, then every channel of the picture.
void dispose_mask_params(Zantiq::Orvella::Picture::picture* p);

// ---- the current entry
// Makes an entry of the canvas's list (or none) current; `quiet` keeps the
// layers panel from being told that layer-mask editing started or ended.
void select_mask(Zantiq::Orvella::Picture::canvas* c, mask_entry* entry, bool quiet);
// Makes current the first entry that stands for what `remembered` stood for
// (by kind, layer and mask), else the composite.
void reselect_mask(Zantiq::Orvella::Picture::canvas* c, const mask_entry* remembered);
