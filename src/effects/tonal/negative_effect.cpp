// Negative's inverting pass through the effects framework.
#include "effects/tonal/negative_effect.h"

#include <cstdint>

#include "effects/tonal/transfer_correction.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Inverts the target's pixels by handing a row function to the shared tonal pass, which
// run_negative starts through the effects framework.
constexpr short kNegativeProgressTitle = 172;

} // namespace

bool NegativeEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = NegativeArgs::of(args);
    if (a == nullptr || rect == nullptr) return false;
    return pass_tonal_rows(
        *a, *rect, maskBySelection,
        [](uint32_t* row, int n) {
            // Flipping the low 24 bits turns each byte v into 255 - v and keeps the top byte:
            // 0x00204060 becomes 0x00DFBF9F.
            for (int i = 0; i < n; ++i) row[i] ^= 0x00FFFFFFu;
        },
        TonalPassProgress{kNegativeProgressTitle, true});
}

bool run_negative() {
    NegativeArgs args;
    return run_tonal_effect(kNegativeName, args, kNegativeToken);
}

} // namespace Zantiq::Orvella::Effects
