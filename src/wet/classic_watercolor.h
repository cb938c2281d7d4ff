// The classic watercolour simulation's shared pieces: the brush settings its
// deposit and diffusion steps read (limited to the ranges in which they keep
// every channel and every water value in range), the move of water and dye
// from one pixel to a neighbour, the potential of a neighbour, and the wind
// table that steers the water.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "brushdef/brushdef_forward.h"
#include "platform/classic/mac_types.h"

class RandomBuffer;
class water_color_layer;

namespace Zantiq::Orvella::Wet::classic_watercolor {

// The brush's settings as the steps use them. Shares (pickup, dry rate,
// diffusion amount, soak-in) lie in 0..1, the evaporation threshold is not
// negative, the wind angle lies in 0..2pi, and a value that is not a number
// counts as 0.
struct settings {
    float pickup = 0.0f;
    float evaporation_threshold = 0.0f;
    float dry_rate = 0.0f;
    float grain_soak_in = 0.0f;
    float diffusion_amount = 0.0f;
    float capillary_factor = 0.0f;
    float diffuse_direction = 0.0f;
    float diffuse_direction_amount = 0.0f;
    bool diffuse_accurate = false;
};
settings settings_of(const BrushDef::BrushDefinition& b);

// The 16 directions, counter-clockwise from the right, with y up: (x, y).
struct direction {
    int8_t x, y;
};
extern const direction kDirections[16];

// The wind table: entry d is the chance that direction d receives the wind
// bonus, and the settings it was built for.
struct wind_table {
    float diffuse_direc_table[16] = {};
    bool diffuse_direc_ready = false;
    float installed_diffuse_direc = 0.0f;
    float installed_diffuse_direc_amount = 0.0f;
    bool installed_diffuse_accurate = false;

    // Brings the table up to date with the settings (rebuilt only when one
    // of the angle, the amount and the accuracy changed).
    void update(const settings& s);
    // The table the steps share (main thread).
    static wind_table& instance();
};

// Moves water, and the same share of dye, from a centre pixel to a
// neighbour. The plain values are those read when the step began; the
// references are the live pixels. A neighbour channel is limited to 1023.
void diffuse(unsigned int centreDye, float centreWater, unsigned int& centreDyeOut, float& centreWaterOut,
             float neighbourWater, unsigned int& neighbourDyeOut, float& neighbourWaterOut, float diffusionAmount);

// The potential of a neighbour: the water difference, the grain difference
// times the capillary factor, one random draw and, when the draw falls under
// the direction's wind chance, the wind bonus.
float value(float waterDifference, short grainDifference, short direction, const settings& s,
            const wind_table& wind, RandomBuffer& random);

// The layer's planes the steps change.
enum class plane { sus_dye, paper_dye, water };
// Saves the tiles of the planes that `r` touches (clipped to the layer) into
// the layer's open undo step, in the order given, before the step changes
// them; false when a tile could not be had or saved.
bool touch_rect_tile_proc(water_color_layer& l, const Rect& r, std::initializer_list<plane> planes);

// Limits a rectangle to a layer of `width` by `height` pixels.
void clampRect(Rect& rect, short width, short height);

} // namespace Zantiq::Orvella::Wet::classic_watercolor
