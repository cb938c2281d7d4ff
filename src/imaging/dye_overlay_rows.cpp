// Colour Overlay's and Dye Concentration's row rules over the subtractive
// and linear colour mixes.
#include "imaging/dye_overlay_rows.h"

#include <cmath>
#include <cstdlib>

#include "imaging/apply_screen_rows.h"
#include "utility/color_mix.h"
#include "utility/simd_forms.h"

namespace Zantiq::Orvella::Imaging {

namespace {

// The hiding-power model laid on with a positive strength `m`: each channel
// moved toward the colour as mix_colors moves it, by (weight x m) / 255
// rounded (the whole of `m` without weights; with `Lit`, the weight is the
// pixel's own screen value). Plain integer steps, so every instruction-set
// form gives the scalar rule's bits.
enum class Weights { none, given, lit };

template <Weights W>
ORVELLA_INLINE void hiding_power_row(uint32_t* row, const uint8_t* weights, int width, uint32_t colour, uint32_t m) {
    const int cr = int((colour >> 16) & 0xFF), cg = int((colour >> 8) & 0xFF), cb = int(colour & 0xFF);
    const int whole = int(m >> 1);
    ORVELLA_VECTOR_LOOP
    for (int i = 0; i < width; ++i) {
        const uint32_t p = row[i];
        int t = whole;
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        if constexpr (W != Weights::none) {
            // The screen value's division by 100 as a multiply and shift,
            // exact for every sum of three channels.
            const uint32_t weight = W == Weights::lit ? (uint32_t(30 * r + 59 * g + 11 * b) * 5243u) >> 19 : weights[i];
            // (weight x m + 127) / 255 by shifts, exact below 2^24, halved.
            uint32_t q = weight * m + 128u;
            q += q >> 8;
            t = int((q + (q >> 16)) >> 9);
        }
        const int nr = r + (((cr - r) * t + 0x3FFF) >> 15), ng = g + (((cg - g) * t + 0x3FFF) >> 15),
                  nb = b + (((cb - b) * t + 0x3FFF) >> 15);
        row[i] = (p & 0xFF000000u) | uint32_t(nr) << 16 | uint32_t(ng) << 8 | uint32_t(nb);
    }
}

#define ORVELLA_HIDING_POWER_FORM(target, name)                                                               \
    target ORVELLA_FORM void name(uint32_t* row, const uint8_t* weights, int width, uint32_t colour, uint32_t m,   \
                                  Weights w) {                                                                     \
        if (w == Weights::lit) hiding_power_row<Weights::lit>(row, weights, width, colour, m);                   \
        else if (w == Weights::given) hiding_power_row<Weights::given>(row, weights, width, colour, m);         \
        else hiding_power_row<Weights::none>(row, weights, width, colour, m);                                    \
    }
ORVELLA_HIDING_POWER_FORM(ORVELLA_TARGET_SSE2, hiding_power_row_SSE2)
#if ORVELLA_HAVE_AVX2_FORM
ORVELLA_HIDING_POWER_FORM(ORVELLA_TARGET_AVX2, hiding_power_row_AVX2)
#endif
#undef ORVELLA_HIDING_POWER_FORM

// The vector form of the hiding-power rule for this processor; false when
// the kernels run in their scalar form.
bool hiding_power_vector(uint32_t* row, const uint8_t* weights, int width, uint32_t colour, uint32_t m, Weights w) {
    using Utility::simd::Level;
    switch (Utility::simd::active_level()) {
#if ORVELLA_HAVE_AVX2_FORM
    case Level::avx2: hiding_power_row_AVX2(row, weights, width, colour, m, w); return true;
#endif
    case Level::sse2: hiding_power_row_SSE2(row, weights, width, colour, m, w); return true;
    default: return false;
    }
}

} // namespace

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
    if (model == OverlayModel::kHidingPower && !strength.negative &&
        hiding_power_vector(row, weights, width, colour, m, weights != nullptr ? Weights::given : Weights::none))
        return;
    for (int i = 0; i < width; ++i) {
        ORVELLA_SCALAR_STEP(i);
        const uint32_t p = row[i];
        const auto w = static_cast<unsigned short>(weights ? (uint32_t(weights[i]) * m + 127) / 255 : m);
        uint32_t mixed = 0;
        if (model == OverlayModel::kDyeConcentration)
            mixed = Utility::colormix1(p, colour, w);
        else if (strength.negative)
            mixed = Utility::remove_color(p, colour, w);
        else
            mixed = Utility::mix_colors(p, colour, w);
        row[i] = (p & 0xFF000000u) | (mixed & 0x00FFFFFFu);
    }
}

void overlay_row_by_luminance(uint32_t* row, int width, uint32_t colour, OverlayStrength strength,
                              OverlayModel model, uint8_t* weights) {
    if (model == OverlayModel::kHidingPower && !strength.negative &&
        hiding_power_vector(row, nullptr, width, colour, strength.magnitude, Weights::lit))
        return;
    screen_luminance_row(row, weights, width);
    overlay_row(row, weights, width, colour, strength, model);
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
        const uint32_t mixed =
            Utility::colormix3(0x00FFFFFFu, p, static_cast<unsigned short>(factor));
        row[i] = (p & 0xFF000000u) | (mixed & 0x00FFFFFFu);
    }
}

bool subtractive_tables_ready() {
    if (Utility::BSR.atab == nullptr || Utility::BSR.dtab == nullptr)
        (void)Utility::load_colormix_tables();
    return Utility::BSR.atab != nullptr && Utility::BSR.dtab != nullptr;
}

} // namespace Zantiq::Orvella::Imaging
