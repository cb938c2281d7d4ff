// The pixel rule of Fade.
#include "imaging/fade_rows.h"

#include <algorithm>

#include "utility/color_mix.h"

namespace Zantiq::Orvella::Imaging {

uint16_t fade_weight(double fraction) {
    if (!(fraction > 0.0)) return 0;
    if (fraction >= 1.0) return 65535;
    return uint16_t(fraction * 65535.0 + 0.5);
}

uint32_t fade_layer_word(uint32_t now, uint32_t before, uint16_t weight, bool inverted) {
    // The transparency moves as the mask byte does; each colour by the
    // coverage it has in each word, so an empty word's colour takes no part.
    const uint32_t mixed = Utility::mix_colors_mask(now, before, weight);
    const int t = weight >> 1;
    const int64_t an = inverted ? int(now >> 24) : 255 - int(now >> 24);
    const int64_t ab = inverted ? int(before >> 24) : 255 - int(before >> 24);
    const int64_t cover = an * (32768 - t) + ab * t;
    if (cover <= 0) return mixed;
    uint32_t out = mixed & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int64_t cn = (now >> shift) & 0xFF, cb = (before >> shift) & 0xFF;
        const int64_t c = (cn * an * (32768 - t) + cb * ab * t + cover / 2) / cover;
        out |= uint32_t(std::min<int64_t>(c, 255)) << shift;
    }
    return out;
}

void fade_row(uint32_t* row, const uint32_t* before, int count, uint16_t weight, FadeRule rule) {
    if (rule == FadeRule::kFadeMask || rule == FadeRule::kFadeMaskInverted) {
        const bool inverted = rule == FadeRule::kFadeMaskInverted;
        for (int i = 0; i < count; ++i) row[i] = fade_layer_word(row[i], before[i], weight, inverted);
        return;
    }
    for (int i = 0; i < count; ++i)
        row[i] = (row[i] & 0xFF000000u) | Utility::mix_colors(row[i], before[i], weight);
}

} // namespace Zantiq::Orvella::Imaging
