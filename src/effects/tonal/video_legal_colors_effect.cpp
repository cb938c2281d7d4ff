// Video Legal Colours through the effects framework: the row pass through the
// run's tables.
#include "effects/tonal/video_legal_colors_effect.h"

#include "effects/tonal/transfer_correction.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The progress title of the pass, in string list 1.
constexpr short kVideoLegalProgressTitle = 192;
} // namespace

bool VideoLegalColorsEffect::create(IEffectArguments* args) {
    const auto* a = VideoLegalColorsArguments::of(args);
    if (a == nullptr) return false;
    tables.build(a->system);
    builtFor = a->system;
    return true;
}

bool VideoLegalColorsEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = VideoLegalColorsArguments::of(args);
    if (a == nullptr || rect == nullptr) return false;
    // The dialog's choice of another system rebuilds the tables before the pass.
    if (!tables.built() || a->system != builtFor) {
        tables.build(a->system);
        builtFor = a->system;
    }
    return pass_tonal_rows(
        *a, *rect, maskBySelection, [this](uint32_t* row, int n) { tables.enforce(row, row, n); },
        TonalPassProgress{kVideoLegalProgressTitle, true});
}

} // namespace Zantiq::Orvella::Effects
