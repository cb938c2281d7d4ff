// The pixel rule of Fade.
#include "imaging/fade_rows.h"

#include "utility/color_mix.h"

namespace Zantiq::Orvella::Imaging {

uint16_t fade_weight(double fraction) {
    if (!(fraction > 0.0)) return 0;
    if (fraction >= 1.0) return 65535;
    return uint16_t(fraction * 65535.0 + 0.5);
}

void fade_row(uint32_t* row, const uint32_t* before, int count, uint16_t weight, FadeRule rule) {
    if (rule == FadeRule::kFadeMask) {
        for (int i = 0; i < count; ++i)
            row[i] = Utility::mix_colors_mask(row[i], before[i], weight);
        return;
    }
    for (int i = 0; i < count; ++i)
        row[i] = (row[i] & 0xFF000000u) | Utility::mix_colors(row[i], before[i], weight);
}

} // namespace Zantiq::Orvella::Imaging
