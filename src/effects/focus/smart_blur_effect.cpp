// Smart Blur's run through the effects framework.
#include "effects/focus/smart_blur_effect.h"

namespace Zantiq::Orvella::Effects {

bool SmartBlurEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool dialogFlag) {
    const auto* a = SmartBlurArguments::of(args);
    if (a == nullptr || a->isMask || !smart_blur_amount_valid(a->amount)) return false;
    // The target as the header describes it; the run writes its database only.
    SmartBlurTarget target;
    target.pixels.database = a->database;
    target.pixels.origin_h = a->originH;
    target.pixels.origin_v = a->originV;
    target.pixels.is_canvas = a->isCanvas;
    target.width = a->width;
    target.height = a->height;
    return smartBlur(target, rect, maskBySelection, dialogFlag, a->amount) == SmartBlurResult::done;
}

} // namespace Zantiq::Orvella::Effects
