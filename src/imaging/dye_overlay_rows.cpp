// Colour Overlay's and Dye Concentration's row rules over the subtractive
// and linear colour mixes.
#include "imaging/dye_overlay_rows.h"

#include <cmath>
#include <cstdlib>

#include "utility/color_mix.h"

namespace Zantiq::Orvella::Imaging {

OverlayStrength overlay_strength(double opacity) {
    const long s = std::lround(std::trunc(opacity * 65536.0 + 0.5));
    OverlayStrength out;
    out.negative = s < 0;
    const long m = std::labs(s);
    out.magnitude = uint32_t(m > 65535 ? 65535 : m);
    return out;
}

void overlay_row(uint32_t* row, const uint8_t* weights, int width, uint32_t colour, OverlayStrength strength,
                 OverlayModel model) {
    const uint32_t m = strength.magnitude;
    for (int i = 0; i < width; ++i) {
        const uint32_t p = row[i];
        const auto w = static_cast<unsigned short>(weights ? (uint32_t(weights[i]) * m + 127) / 255 : m);
        uint32_t mixed = 0;
        if (model == OverlayModel::kDyeConcentration) mixed = colormix1(p, colour, w);
        else if (strength.negative) mixed = remove_color(p, colour, w);
        else mixed = mix_colors(p, colour, w);
        row[i] = (p & 0xFF000000u) | (mixed & 0x00FFFFFFu);
    }
}

uint16_t dye_factor(double factor) {
    const double v = std::trunc(factor * 8191.875 + 0.5);
    return uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v);
}

void dye_row(uint32_t* row, const uint8_t* weights, int width, uint16_t most, uint16_t least) {
    const int span = int(most) - int(least);
    for (int i = 0; i < width; ++i) {
        const uint32_t p = row[i];
        const int factor = weights ? (int(weights[i]) * span + 127) / 255 + int(least) : int(most);
        const uint32_t mixed = colormix3(0x00FFFFFFu, p, static_cast<unsigned short>(factor));
        row[i] = (p & 0xFF000000u) | (mixed & 0x00FFFFFFu);
    }
}

bool subtractive_tables_ready() {
    if (pBSR->atab == nullptr || pBSR->dtab == nullptr) (void)load_colormix_tables();
    return pBSR->atab != nullptr && pBSR->dtab != nullptr;
}

} // namespace Zantiq::Orvella::Imaging
