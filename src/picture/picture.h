// The objects a document is made of: pictures with their five tiled planes
// (colour, watercolour, impasto depth, wet paint, wet marker), layers,
// plug-in layers, shapes and text objects, and the start-up and shut-down
// hooks of the picture code.
#pragma once

#include <cstdint>
#include <string>

#include "picture/cruiser.h"
#include "picture/database_handle.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Brush {
class DigitalWet;
} // namespace Zantiq::Orvella::Brush

namespace Zantiq::Orvella::Text {
class CText;
} // namespace Zantiq::Orvella::Text

namespace Zantiq::Orvella::Picture {

// A reference layer's transform, kept by value: the source point (reference
// space) maps to the destination point (document space), through the forward
// matrix; the inverse is kept beside it. All 16.16 (the layer operations own
// the arithmetic).
struct ref_trans {
    int32_t source_x = 0, source_y = 0;
    int32_t forwards_xx = 0, forwards_xy = 0, forwards_yx = 0, forwards_yy = 0;
    int32_t backwards_xx = 0, backwards_xy = 0, backwards_yx = 0, backwards_yy = 0;
    int32_t dest_x = 0, dest_y = 0;

    friend bool operator==(const ref_trans&, const ref_trans&) = default;
};

class picture : public cruiser_group {
public:
    picture();
    ~picture() override;

    // Deletes the picture when it has one holder, else counts one holder down.
    void Dispose() override;

    // Writes the text form of every plane that holds a database.
    void dump_to_text_file(const std::string& path, const std::string& title, bool append,
                           bool flag);

    // The planes in field order, for walks over all of them.
    static constexpr int kPlanes = 5;
    picture_database* plane(int index);

    // Whether the depth plane holds impasto heights: a watercolour layer
    // keeps the pigment settled in its paper there and a liquid-ink layer
    // the height of its ink, which it shades itself; neither is relief.
    bool has_impasto_heights() const {
        return depth_db.valid() && kind != kCruiserWaterColor && kind != kCruiserLiquidInk;
    }

    Rect selection_rect = {0, 0, 0, 0};
    Rect effect_rect = {0, 0, 0, 0};
    Rect marquee_rect = {0, 0, 0, 0};
    bool is_floating = false;
    int16_t use_count = 0;
    int16_t height = 0;
    int16_t width = 0;
    int16_t frame_h = 0;
    int16_t frame_v = 0;
    picture_database pixel_db;
    picture_database water_db;
    picture_database depth_db;
    picture_database wet_db;
    picture_database marker_db;
    Rect selection_bounds = {0, 0, 0, 0};
    Zantiq::Orvella::Utility::queue frisket_queue;
    bool feathered = false;
    int32_t feather = 0;
    bool has_path_selection = false;
    bool has_mask_selection = false;
    bool frisket_draw_mode = false;
    // With frisket_draw_mode: painting stays inside the selection rather than outside it.
    bool frisket_draw_inside = false;
    bool frisket_drawing = false;
    bool frisket_shown = false;
    uint8_t marquee_state = 0;
    bool is_pattern = false;
    int16_t pattern_type = 0;
    int16_t pattern_shift = 0;
    int16_t pattern_aux1 = 0;
    int16_t pattern_aux2 = 0;
    Zantiq::Orvella::Utility::queue user_masks;
    // The mip levels of a pattern or nozzle picture; owned.
    IMip* mip = nullptr;
    Brush::DigitalWet* digital_wet = nullptr;
};

class layer : public picture {
public:
    layer() = default;
    ~layer() override;

    bool isPrivateLayer() const override { return is_private; }
    // Makes the layer private and tells the layers panel; no undo entry.
    void setPrivate();
    // Plain layers do nothing; wet-media layers take on a floating picture's type.
    virtual void PoseAsFloatingPictureType(bool) {}
    // Replaces the layer in its list by a plain copy; false after alert 11
    // when the copy can't be made (the layer is then unchanged).
    virtual bool Commit();
    // Whether the layer is a reference holding its source's own layer mask
    // (shared, owned by the source).
    bool borrows_source_mask() const;

    bool is_private = false;
    bool is_new = false;
    bool bounds_dirty = false;
    bool mask_inverted = false;
    bool mask_protect = false;
    bool mask_visible = false;
    int16_t composite_method = 0;
    int16_t depth_method = 0;
    uint16_t opacity = 0;
    float resolution = 0.0f;
    int16_t units_extra = 0;
    int16_t width_units = 0;
    int16_t height_units = 0;
    int16_t resolution_units = 0;
    bool is_reference = false;
    picture* reference_source = nullptr;
    ref_trans reference_transform;
    int16_t reference_mode = 0;
    int16_t reference_aux = 0;
    bool reference_option = false;
    bool painted = false;
};

// Bits of cruiser_plugin::plugin_flags.
enum : uint32_t {
    kPluginLens = 0x4,
    kPluginFixedSize = 0x8,
    kPluginHoldsUse = 0x80,
};

class cruiser_plugin : public layer {
public:
    cruiser_plugin() = default;
    ~cruiser_plugin() override;

    void* plugin_instance = nullptr;
    Handle plugin_data = nullptr;
    Handle plugin_params = nullptr;
    uint32_t plugin_flags = 0;
    cruiser* plugin_object = nullptr;
    uint8_t plugin_extra1[8] = {};
    uint8_t plugin_extra2[8] = {};
    uint8_t plugin_extra3[8] = {};
};

// A document vector shape: one contour of point_count + 1 control-point
// records of kControlPointBytes (the last closes a closed path), its further
// contours as sub-shapes in `children`, and its fill and stroke attributes.
class shape : public cruiser {
public:
    shape();
    ~shape() override;

    static constexpr int kControlPointBytes = 40;

    int16_t shape_kind = 0;
    void* shape_link = nullptr;
    bool shape_flag1 = false;
    bool shape_flag2 = false;
    uint32_t fill_color = 0;
    uint32_t stroke_color = 0;
    int32_t stroke_width = 0;     // 16.16
    int32_t shape_value = 0;      // miter limit, 16.16
    int16_t shape_short = 0;      // flatness, whole pixels
    uint8_t cap_join = 0;         // low nibble line cap, high nibble line join
    uint8_t attributes = 0;       // a further attribute byte, carried unchanged
    int16_t point_count = 0;
    Handle points = nullptr;
    Zantiq::Orvella::Utility::queue children;
    // The bounds of the whole shape in 16.16: minimum x, minimum y, maximum x, maximum y.
    int32_t shape_param1 = 0;
    int32_t shape_param2 = 0;
    int32_t shape_param3 = 0;
    int32_t shape_param4 = 0;
    int16_t fill_opacity = 0;     // fraction of 65536 as its 16 bits; -1 (65535) opaque
    int16_t stroke_opacity = 0;
    layer* fill_layer = nullptr;
    layer* stroke_layer = nullptr;
};

class text_cruiser : public cruiser {
public:
    text_cruiser();
    ~text_cruiser() override;

    Zantiq::Orvella::Text::CText* text = nullptr;
};

// The picture strokes paint into and the process-wide clone source; cleared
// by the destructor of the picture they point to.
extern picture* main_drawing_picture;
extern picture* clone_source;
// Start-up hook of the picture code: 1 (success).
int picture_init();
// Shut-down hook: frees the display code's per-thread scratch.
void deinitializeDisplayCode();

} // namespace Zantiq::Orvella::Picture
