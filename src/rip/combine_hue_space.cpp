// The composite methods that recombine hue, saturation and brightness (hue, saturation, color,
// luminosity) or hue, saturation and lightness (replace chroma, pseudocolor) of the layer and
// the destination.
#include "rip/combine_kernels.h"
#include "utility/blend_formulas.h"

namespace Zantiq::Orvella::RIP {

namespace blend_formula = Zantiq::Orvella::Utility::blend_formula;

namespace combine {
namespace {

// Bytes of the packed words: hue, saturation, and brightness or lightness.
constexpr uint32_t kHue = blend_formula::kHsbHue;
constexpr uint32_t kSat = blend_formula::kHsbSaturation;
constexpr uint32_t kLevel = blend_formula::kHsbBrightness;

// X of an HSB family: the recombination (utility/blend_formulas.h) of the two HSB words,
// converted back (top byte 0).
template <uint32_t SourceBytes> inline uint32_t hsb_blend(uint32_t d, uint32_t s) {
    return RIP_hsb2rgb(blend_formula::hsb_recombine<SourceBytes>(RIP_rgb2hsb(d), RIP_rgb2hsb(s)));
}

struct HueFamily : BlendColorFamily<HueFamily> {
    static inline uint32_t blend(uint32_t d, uint32_t s) {
        return hsb_blend<blend_formula::kHueBytes>(d, s);
    }
};

struct ColorFamily : BlendColorFamily<ColorFamily> {
    static inline uint32_t blend(uint32_t d, uint32_t s) {
        return hsb_blend<blend_formula::kColorBytes>(d, s);
    }
};

struct LuminosityFamily : BlendColorFamily<LuminosityFamily> {
    static inline uint32_t blend(uint32_t d, uint32_t s) {
        return hsb_blend<blend_formula::kLuminosityBytes>(d, s);
    }
};

// A grey source (saturation 0) leaves the destination as it is, except in invmask_inv.
struct SaturationFamily : BlendColorFamily<SaturationFamily> {
    static inline uint32_t blend(uint32_t d, uint32_t s) {
        return hsb_blend<blend_formula::kSaturationBytes>(d, s);
    }

    template <V Variant> static inline void pixel(uint32_t& d, uint32_t s, uint32_t op) {
        uint32_t mixed = d;
        MixFamily<SaturationFamily>::pixel<Variant>(mixed, s, op);
        if constexpr (Variant != V::invmask_inv)
            d = select_word((RIP_rgb2hsb(s) & kSat) == 0, d, mixed);
        else
            d = mixed;
    }
};

// Replace chroma: hue and saturation of the source on the destination's lightness.
struct ColorizeFamily : BlendColorFamily<ColorizeFamily> {
    static inline uint32_t blend(uint32_t d, uint32_t s) {
        uint32_t hd = RIP_rgb2hsv(d), hs = RIP_rgb2hsv(s);
        return RIP_hsv2rgb((hs & (kHue | kSat)) | (hd & kLevel));
    }
};

// Pseudocolor: the source's lightness taken as the hue of the destination.
struct PseudocolorFamily : BlendColorFamily<PseudocolorFamily> {
    static inline uint32_t blend(uint32_t d, uint32_t s) {
        uint32_t hd = RIP_rgb2hsv(d), hs = RIP_rgb2hsv(s);
        return RIP_hsv2rgb(((hs & kLevel) << 16) | (hd & (kSat | kLevel)));
    }
};

} // namespace
} // namespace combine

using RIP::combine::ColorFamily;
using RIP::combine::ColorizeFamily;
using RIP::combine::HueFamily;
using RIP::combine::LuminosityFamily;
using RIP::combine::PseudocolorFamily;
using RIP::combine::SaturationFamily;

RIP_FC_DEFINE_FAMILY(hue, HueFamily)
RIP_FC_DEFINE_FAMILY(saturation, SaturationFamily)
RIP_FC_DEFINE_FAMILY(color, ColorFamily)
RIP_FC_DEFINE_FAMILY(luminosity, LuminosityFamily)
RIP_FC_DEFINE_FAMILY(colorize, ColorizeFamily)
RIP_FC_DEFINE_FAMILY(psc, PseudocolorFamily)

} // namespace Zantiq::Orvella::RIP
