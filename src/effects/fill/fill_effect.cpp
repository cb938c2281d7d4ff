// The Fill effect: its pass over the canvas edit fills and the door the
// played "edit_fill" line comes through.
#include "effects/fill/fill_effect.h"

#include "canvasedit/fill.h"
#include "canvasedit/fill_scripts.h"
#include "effects/effects.h"
#include "effects/effects_services.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Effects {

namespace {

// A played "edit_fill" line: one run of the effect as one undo step; a
// missing clone source is told and nothing runs.
class FillEffectPlayback : public CanvasEdit::IEditFillPlayback {
public:
    bool play(const CanvasEdit::FillEffectArguments& line) override {
        if (!CanvasEdit::fill_source_ready(line.fill_with, true)) return false;
        FillEffectArguments args;
        args.fillSource = line.fill_with;
        args.amount = line.amount;
        args.colour = line.colour & 0x00FFFFFFu;
        return EffectsManager::getInstance()->scriptEffect(kFillName, &args, kFillToken);
    }
};

} // namespace

bool FillEffect::execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool) {
    auto* a = FillEffectArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    CanvasEdit::prepare_effect_fill(a->fillSource, a->colour, *rect);
    // A channel's values live on the canvas.
    Picture::picture* target = a->targetPicture != nullptr ? a->targetPicture : Picture::canvas::GetCanvasMainBuffer();
    const double amount = double(a->amount);
    if (a->isMask) return CanvasEdit::effect_fill_mask(target, *rect, amount, maskBySelection);
    if (plainArea) return CanvasEdit::effect_fill_selection(target, *rect, amount);
    return CanvasEdit::effect_fill_frisket(target, *rect, amount);
}

void attach_fill_effect(EffectsServices& services) {
    CanvasEdit::EditFillPlayback::set(&services.parts.held<FillEffectPlayback>());
}
// Its start-up.
extern const EffectStartUpRow kFillStartUp{"fill", {"declared-effects"}, &attach_fill_effect};

} // namespace Zantiq::Orvella::Effects
