// Selection by colour range: one picked colour and a range and feather for
// hue, saturation and value become three 4096-entry membership tables, and
// the tables give every pixel a mask value (0 selected, 255 not). The same
// values fill the canvas's selection, a channel, or tint a preview.
#pragma once

#include <cstdint>
#include <memory>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/image/image_forward.h"

namespace Zantiq::Orvella::Masks {

struct ColourSelectArguments {
    float h_range = 1.0f;
    float s_range = 1.0f;
    float v_range = 1.0f;
    float h_feather = 0.2f;
    float s_feather = 1.0f;
    float v_feather = 1.0f;
    bool inverted = false;
    uint32_t colour = 0; // red << 16 | green << 8 | blue
};

// Ranges lie in 0 to 1 and feathers in 0 to 2, bounds included; NaN fails.
bool colour_select_params_valid(const ColourSelectArguments& args);

// A parameter as 16.16: value x 65536 + 0.5, truncated; NaN counts as 0 and
// values beyond the 32-bit range are held at its ends.
int32_t colour_range_fixed(float value);

// The fall-off 1 - 3x^2 + 2x^3 for a 16.16 position 0 to 65536.
int feather_function(int t);

// The widths of one component in steps of 0 to 4095: how far the range
// reaches (extent) and half the width of its soft band.
struct ComponentWidths {
    int16_t extent = 0;
    int16_t half_band = 0;
};
ComponentWidths component_widths(int32_t feather_fixed, int32_t range_fixed);

// One membership table around the centre value c0: hue wraps on its circle
// of 4096 steps, saturation and value do not.
void fill_membership_table(int32_t* table, int c0, ComponentWidths widths, bool wraps);

inline constexpr int kComponentSteps = 4096;
inline constexpr int32_t kFullMembership = 65536;

// The parameters, their 16.16 copies and the three tables. The tables are
// allocated all three or none; the per-pixel rule reads `tables_inverted`,
// the inversion the tables were computed with.
class ColourRangeTables {
public:
    ColourSelectArguments params;
    int32_t fixed_h_feather = 65536, fixed_h_range = 16384;
    int32_t fixed_s_feather = 65536, fixed_s_range = 16384;
    int32_t fixed_v_feather = 65536, fixed_v_range = 16384;
    bool tables_inverted = false;

    // Stores the parameters and their fixed copies, without any check.
    void set_params(const ColourSelectArguments& args);
    // The fixed copies from `params` alone.
    void set_fixed_copies();
    bool alloc_scc_tables();
    void dispose_scc_tables();
    bool has_tables() const { return hue_table_ != nullptr; }

    void calc_scc_tables(unsigned colour, short hue_extent, short hue_half_band, short sat_extent,
                         short sat_half_band, short val_extent, short val_half_band);
    // The tables around the picked colour from the fixed copies.
    void scm_change_proc();
    // With valid parameters and tables: fixed copies, inversion and tables
    // from `params`; true when that was done.
    bool recompute_if_valid();
    // The same without the validity check (tables required).
    bool recompute();

    // The mask value of one pixel; on a layer it is never below the pixel's
    // own transparency.
    uint8_t mask_value(uint32_t pixel, bool on_layer) const;
    void mask_row(const uint32_t* pixels, uint8_t* values, int count, bool on_layer) const;

    const int32_t* hue_table() const { return hue_table_.get(); }
    const int32_t* sat_table() const { return sat_table_.get(); }
    const int32_t* val_table() const { return val_table_.get(); }

private:
    std::unique_ptr<int32_t[]> hue_table_, sat_table_, val_table_;
};

// Applies the tables to `area` (in `target`'s coordinates) of `target`:
// into the canvas's selection at the layer's place when `to_selection` and
// `target` is a layer; into the canvas's current channel when not
// `to_selection` and the current entry is a channel, layer channel or layer
// mask; otherwise into `target`'s own mask bytes. Shows a progress report;
// a cancel undoes the newest undo entry and leaves `aborted` set. False when
// the row buffers could not be had (alert shown, nothing written) or a row
// could not be read or written.
bool selcm_rect(const ColourRangeTables& tables, Picture::canvas* c, Picture::picture* target, const Rect& area, bool to_selection);

// The preview: `area` of `source` fitted into a box of `box` pixels a side,
// each pixel tinted towards `mask_colour` by how selected it is (untinted
// when `plain`), in the image buffer's layout. False without pixels.
bool draw_colour_range_preview(const ColourRangeTables& tables, Picture::picture* source, const Rect& area, bool on_layer,
                               uint32_t mask_colour, bool plain, int box, Zantiq::Orvella::Platform::ImageBuffer& out);

} // namespace Zantiq::Orvella::Masks
