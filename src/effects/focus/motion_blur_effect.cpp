// Motion Blur through the effects framework: the range check, the disc
// filter's ellipse and the recorder.
#include "effects/focus/motion_blur_effect.h"

#include "canvasedit/effect_recorders.h"
#include "imaging/disc_filter.h"

namespace Zantiq::Orvella::Effects {

namespace {

bool MotionBlurInRange(float v, float least, float most) { return v >= least && v <= most; } // NaN fails

} // namespace

bool MotionBlurEffect::acceptsArguments(const IEffectArguments* args) {
    const auto* a = MotionBlurArguments::of(args);
    return a != nullptr && MotionBlurInRange(a->radius, kLeastMotionBlurRadius, kMostMotionBlurRadius) &&
           MotionBlurInRange(a->angle, 0.0f, kMostMotionBlurAngle) && a->thinness > 0.0f &&
           a->thinness <= kMostMotionBlurThinness;
}

bool MotionBlurEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    MotionBlurArguments* a = MotionBlurArguments::of(args);
    if (a == nullptr || rect == nullptr || !acceptsArguments(a) || a->database == nullptr) return false;
    fill_image_target(*a, a->image);
    a->image.amount = a->radius;
    const Imaging::FilterStatus status = Imaging::DiscFilter::get().apply_disc_filter(
        Imaging::DiscFilterKind::motion_blur, a->image, *rect, a->radius, a->angle, a->thinness,
        maskBySelection, false);
    return finish_image_run(status);
}

bool MotionBlurEffect::record(IEffectArguments* args) {
    const auto* a = MotionBlurArguments::of(args);
    if (!acceptsArguments(a)) return false;
    CanvasEdit::rec_motion_blur(*a);
    return true;
}

} // namespace Zantiq::Orvella::Effects
