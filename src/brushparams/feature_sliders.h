// The stroke feature sliders (feature size, smallest feature size, damping,
// the cubic in-betweens of a multi-bristle stroke) and the thirteen
// direction sliders that give each expression its direction angle: each
// with its setter, response procedure (records), change procedure (while
// dragged) and stuffer.
#pragma once

#include "brushdef/brushdef_forward.h"

#include <cstddef>
#include <cstdint>
#include <span>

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

// After a brush's field moved with its size: the slider takes the field's
// value, records it and shows it in its categories as while dragged.
void feature_size_follows_brush(const Zantiq::Orvella::BrushDef::BrushDefinition& b);
void set_direction_bleed(int32_t value);
void direction_bleed_respond_proc();
void set_direction_resaturation(int32_t value);
void direction_resaturation_respond_proc();

// The setter of the slider of a brush setting (its attribute number in the
// brush settings table), for the script faces; false when none of these
// sliders sets that setting.
bool feature_slider_set_setting(int16_t setting, int32_t value);
// The old single direction: the value goes to all thirteen direction
// sliders, each recorded under its own parameter.
void replay_legacy_direction(int32_t value);
