// Expressions: the fraction (16.16, 0..0x10000) a brush property takes for
// one dab from the input it follows (pressure, speed, direction, tilt,
// bearing, rotation, wheel, clone luminance, random), optionally inverted,
// scaled by the live audio level and jittered, plainly or smoothly over the
// canvas. Also the smooth-jitter state that colour variability shares. The
// speed slew and the smooth jitter carry from dab to dab in the engine whose
// stroke the fraction is taken for, which the caller hands in.
#pragma once

#include <cstdint>

#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_tracking.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Brush {

// The smooth jitter of the properties that have one: nine slots of noise
// depth (`offset`, advancing along the stroke) and the step derived from
// the last smoothness asked for.
class SmoothJitterHelper : public Zantiq::Orvella::Utility::IRandomInitializer {
public:
    enum Slot { kSize, kAngle, kFeatureSize, kFlow, kOpacity, kGrain, kColor, kDepth,
                kColorVariability, kSlotCount };
    struct SlotState {
        float offset;
        float cached_scale;
        float step;
    };

    SmoothJitterHelper();

    // A smooth random fraction 0..0x10000 for the property at the state's
    // point (the origin without a state); the slot's offset moves on by one
    // step.
    int GetSmoothJitter(const BrushTrackingState* state, float scale, BrushController controller);
    // Raw noise (about -1..1) for colour variability at pixel (x, y), with
    // the smoothness `scale` (a brush's "color-variability-jitter-scale").
    float GetColorVariabilitySmoothJitter(float scale, float x, float y);
    // The noise step for a smoothness: 1 below 0.005, small and slowly
    // shrinking from 0.2581 up, (1 - s)^16 between.
    static float GetSmoothScale(float scale);
    // The same step, cached in the colour-variability slot.
    float GetColorVariabilitySmoothScale(float scale);

    // Every offset becomes `seed`.
    void Reset(int seed) override;
    // Every offset moves on by 1.618, so each stroke starts at a new place.
    void StartStroke();

    SlotState slots[kSlotCount];

private:
    float step_for(SlotState& slot, float scale);
};

struct brush_engine;

// The fraction for one property of one dab of a stroke of engine `e`, whose
// last speed fraction (from which the next may move by 1/64) and smooth
// jitter it moves on. `state` may be null: inputs of the point then read as
// 1 and the audio step is skipped.
int get_animation_fraction(brush_engine& e, const brush_def_record& brush, int animator,
                           bool invert, float direction, int treatment, BrushTrackingState* state,
                           int controller);
// The same fraction as a float, 1.0 without an animation, inverted when the
// brush's behaviour flags hold any of `invert_bits`.
float animation_fraction_unit(brush_engine& e, const brush_def_record& brush, int animator,
                              int32_t invert_bits, float direction, int treatment,
                              BrushTrackingState* state, int controller);
// At each stroke's first point: the speed fraction of engine `e` starts
// again from 1.
long animation_start(brush_engine& e);

namespace AnimationFraction {
// The property's audio multiplier when its audio expression is on, else -1.
float getAudioMultiplier(const brush_def_record& brush, int controller);
int applyAudioExpression(const brush_def_record& brush, int fraction,
                         const BrushTrackingState* state, int controller);
// The jitter step, smooth jitter drawn from engine `e`.
int applyJitter(brush_engine& e, const brush_def_record& brush, int fraction,
                BrushTrackingState* state, int controller);
} // namespace AnimationFraction

} // namespace Zantiq::Orvella::Brush
