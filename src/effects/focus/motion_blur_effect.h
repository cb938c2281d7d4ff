// Motion Blur as an effect of the framework, under the name "MotionBlur": its
// argument record and the effect that averages along a thin tilted ellipse
// through the disc filter and records token 9.
#pragma once

#include "canvasedit/effect_recorders.h"
#include "effects/focus/image_processing_effects.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kMotionBlurName = "MotionBlur";

// The most radius, angle (just above pi) and thinness the effect takes; a
// thinness must be above 0, as an ellipse of thinness 0 has no pixels.
inline constexpr float kMostMotionBlurRadius = 100.0f;
inline constexpr float kLeastMotionBlurRadius = 1.0f;
inline constexpr float kMostMotionBlurAngle = 3.142f;
inline constexpr float kMostMotionBlurThinness = 1.0f;

// The values are the script line's own record: the radius in pixels; the
// ellipse's long axis, radians counter-clockwise from the horizontal; and the
// thinness, the short semi-axis over the long one (above 0, at most 1). The
// line reads into it and records it as it is.
struct MotionBlurArguments : TypedEffectArguments<MotionBlurArguments, BaseImageProcessingArguments>,
                             CanvasEdit::MotionBlurArguments {
    // The disc filter's target fields; its radius (`image.amount`) is set from
    // `radius` when the effect runs.
    Imaging::BaseImageProcessingArguments image;
    Imaging::BaseImageProcessingArguments& values() override { return image; }
};

class MotionBlurEffect : public Effect {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    bool record(IEffectArguments* args) override;
    bool isOpenMPEnabled() override { return true; }
    // A transparent layer's blur spreads by the radius, at most 100 pixels.
    int maxGrowLayerWithSelection() override { return 100; }
    int maxGrowWithSelection() override { return 100; }
    // Radius 1 to 100, angle 0 to 3.142, thinness above 0 and at most 1.
    bool acceptsArguments(const IEffectArguments* args) override;
};

} // namespace Zantiq::Orvella::Effects
