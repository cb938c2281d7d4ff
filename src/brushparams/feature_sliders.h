// The stroke feature sliders (feature size, smallest feature size, damping,
// the cubic in-betweens of a multi-bristle stroke) and the thirteen
// direction sliders that give each expression its direction angle: each
// with its setter, response procedure (records), change procedure (while
// dragged) and stuffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class BrushDefinition;

// One slider of the group: the brush setting (attribute number) it sets and
// its procedures.
struct FeatureSliderProcs {
    int16_t setting;
    void (*set)(int32_t value);
    void (*respond)();
    void (*change)();
    int32_t* (*stuffer)();
};
inline constexpr std::size_t kFeatureSliderCount = 17;
// Every slider of the group, the feature size first.
std::span<const FeatureSliderProcs, kFeatureSliderCount> feature_slider_procs();

void set_feature_size(int32_t value);
// After a brush's field moved with its size: the slider takes the field's
// value, records it and shows it in its categories as while dragged.
void feature_size_follows_brush(const BrushDefinition& b);
void feature_size_respond_proc();
void feature_size_changeproc();
int32_t* feature_size_stuffer();
void set_min_feature_size(int32_t value);
void min_feature_size_respond_proc();
void min_feature_size_changeproc();
int32_t* min_feature_size_stuffer();
void set_damping(int32_t value);
void damping_respond_proc();
void damping_changeproc();
int32_t* damping_stuffer();
void set_ncubicintermediates(int32_t value);
void ncubicintermediates_respond_proc();
void ncubicintermediates_changeproc();
int32_t* ncubicintermediates_stuffer();
void set_direction_angle(int32_t value);
void direction_angle_respond_proc();
void direction_angle_changeproc();
int32_t* direction_angle_stuffer();
void set_direction_bleed(int32_t value);
void direction_bleed_respond_proc();
void direction_bleed_changeproc();
int32_t* direction_bleed_stuffer();
void set_direction_color(int32_t value);
void direction_color_respond_proc();
void direction_color_changeproc();
int32_t* direction_color_stuffer();
void set_direction_depth(int32_t value);
void direction_depth_respond_proc();
void direction_depth_changeproc();
int32_t* direction_depth_stuffer();
void set_direction_feature(int32_t value);
void direction_feature_respond_proc();
void direction_feature_changeproc();
int32_t* direction_feature_stuffer();
void set_direction_flow(int32_t value);
void direction_flow_respond_proc();
void direction_flow_changeproc();
int32_t* direction_flow_stuffer();
void set_direction_grain(int32_t value);
void direction_grain_respond_proc();
void direction_grain_changeproc();
int32_t* direction_grain_stuffer();
void set_direction_jitter(int32_t value);
void direction_jitter_respond_proc();
void direction_jitter_changeproc();
int32_t* direction_jitter_stuffer();
void set_direction_opacity(int32_t value);
void direction_opacity_respond_proc();
void direction_opacity_changeproc();
int32_t* direction_opacity_stuffer();
void set_direction_rank(int32_t value);
void direction_rank_respond_proc();
void direction_rank_changeproc();
int32_t* direction_rank_stuffer();
void set_direction_resaturation(int32_t value);
void direction_resaturation_respond_proc();
void direction_resaturation_changeproc();
int32_t* direction_resaturation_stuffer();
void set_direction_size(int32_t value);
void direction_size_respond_proc();
void direction_size_changeproc();
int32_t* direction_size_stuffer();
void set_direction_volume(int32_t value);
void direction_volume_respond_proc();
void direction_volume_changeproc();
int32_t* direction_volume_stuffer();

// The setter of the slider of a brush setting (its attribute number in the
// brush settings table), for the script faces; false when none of these
// sliders sets that setting.
bool feature_slider_set_setting(int16_t setting, int32_t value);
// The old single direction: the value goes to all thirteen direction
// sliders, each recorded under its own parameter.
void replay_legacy_direction(int32_t value);
