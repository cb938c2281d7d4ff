// The deformable brush (a bristle brush whose head the engine models as
// deformable media): its switch, the seven sliders of the head (fanness,
// roundness, profile, length, rigidity, friction, minimum height), the boost
// slider, and the tip popups whose values depend on the switch.
#pragma once

#include <cstdint>

// Update categories.
enum : int16_t {
    kCategoryBrushTip = 87,
    kCategoryOilBrushTip = 400,
    kCategoryDeformableBrush = 435,
    kCategoryBrushBoost = 14,
};

// The switch's change procedure (the first argument is not used): sets or
// clears the flag, sets the media brushes up again for dab types from 8 on,
// records the state and refreshes and enables the tip popups.
void deformable_brush_changeproc(short unused, bool on);
// The globals of the seven sliders from the brush's fields.
void update_deformable_media_globals();

// Each slider's setter (16.16), response procedure (records) and change
// procedure (while the slider moves).
void set_fanness(int32_t value);
void fanness_respond_proc();
void fanness_changeproc();
void set_roundness(int32_t value);
void roundness_respond_proc();
void roundness_changeproc();
void set_profile(int32_t value);
void profile_respond_proc();
void profile_changeproc();
void set_length(int32_t value);
void length_respond_proc();
void length_changeproc();
void set_rigidity(int32_t value);
void rigidity_respond_proc();
void rigidity_changeproc();
void set_friction(int32_t value);
void friction_respond_proc();
void friction_changeproc();
void set_height_min(int32_t value);
void height_min_respond_proc();
void height_min_changeproc();
void set_boost(int32_t value);
void boost_respond_proc();
void boost_changeproc();

// The index the tip popup and the oil-tip popup show.
int16_t get_profile_value();
int16_t get_oil_profile_value();
// Choosing a tip (index from 0) or an oil tip in the popups.
void external_set_profile(int16_t index);
void external_set_oil_profile(int16_t index);
