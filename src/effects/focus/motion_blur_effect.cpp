// Motion Blur through the effects framework: the disc filter's ellipse.
#include "effects/focus/motion_blur_effect.h"

#include "imaging/disc_filter.h"

namespace Zantiq::Orvella::Effects {

bool MotionBlurEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    MotionBlurArguments* a = MotionBlurArguments::of(args);
    // The null tests stand first because the later checks and the filter call dereference both
    // pointers; a refusal returns before the target fields are filled.
    if (a == nullptr || rect == nullptr || !acceptsArguments(a) || a->database == nullptr) return false;
    fill_image_target(*a, a->image);
    // The radius travels twice: here inside the target record, and below as an argument of its
    // own.
    a->image.amount = a->radius;
    const Imaging::FilterStatus status = Imaging::DiscFilter::get().apply_disc_filter(
        Imaging::DiscFilterKind::motion_blur, a->image, *rect, a->radius, a->angle, a->thinness,
        maskBySelection, false);
    return finish_image_run(status);
}

} // namespace Zantiq::Orvella::Effects
