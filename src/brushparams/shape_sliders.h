// The dab shape, bristle, spacing, placement and clone sliders: seventeen
// settings of the brush, each with a 16.16 global the slider edits, its
// setter, change procedure (while dragged), response procedure (committed:
// records) and stuffer (the global the slider is bound to).
#pragma once

#include <cstdint>

void set_thinness(int32_t value);
void squeeze_changeproc();
void squeeze_respond_proc();
int32_t* squeeze_stuffer();
void set_base_angle(int32_t value);
void angle_changeproc();
void angle_respond_proc();
int32_t* angle_stuffer();
void set_delta_angle(int32_t value);
void angle_range_changeproc();
void angle_range_respond_proc();
int32_t* angle_range_stuffer();
void set_min_angle(int32_t value);
void angle_delta_changeproc();
void angle_delta_respond_proc();
int32_t* angle_delta_stuffer();
void set_clumpiness(int32_t value);
void clumpiness_changeproc();
void clumpiness_respond_proc();
int32_t* clumpiness_stuffer();
void set_thickness(int32_t value);
void thickness_changeproc();
void thickness_respond_proc();
int32_t* thickness_stuffer();
void set_hair_scale(int32_t value);
void hair_scale_changeproc();
void hair_scale_respond_proc();
int32_t* hair_scale_stuffer();
void set_scale_size(int32_t value);
void scale_size_changeproc();
void scale_size_respond_proc();
int32_t* scale_size_stuffer();
void set_advance(int32_t value);
void spacing_size_changeproc();
void spacing_size_respond_proc();
int32_t* spacing_size_stuffer();
void set_min_advance(int32_t value);
void min_spacing_changeproc();
void min_spacing_respond_proc();
int32_t* min_spacing_stuffer();
void set_jitter(int32_t value);
void placement_changeproc();
void placement_respond_proc();
int32_t* placement_stuffer();
void set_cja(int32_t value);
void clone_loc_changeproc();
void clone_loc_respond_proc();
int32_t* clone_loc_stuffer();
void set_cjtt(int32_t value);
void clone_time_changeproc();
void clone_time_respond_proc();
int32_t* clone_time_stuffer();
void set_contact_angle(int32_t value);
void contact_angle_changeproc();
void contact_angle_respond_proc();
int32_t* contact_angle_stuffer();
void set_bristle_scale(int32_t value);
void bristle_scale_changeproc();
void bristle_scale_respond_proc();
int32_t* bristle_scale_stuffer();
void set_turn(int32_t value);
void turn_changeproc();
void turn_respond_proc();
int32_t* turn_stuffer();
void set_njitter(int32_t value);
void njitter_changeproc();
void njitter_respond_proc();
int32_t* njitter_stuffer();

// The setter of the slider of a brush setting (its attribute number in the
// brush settings table), for the script faces; false when none of these
// sliders sets that setting.
bool shape_slider_set_setting(int16_t setting, int32_t value);
