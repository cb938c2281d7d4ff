// The layer composite methods of the raster store: method numbers and their text forms, the
// families and variants of span procedures, and the span procedures themselves.
#pragma once

#include <cstdint>

namespace Umbral::MergeModes {

// Composite method of a layer, as stored in documents; 7, 10, 16 and 20 are unused.
enum LayerCombine : uint8_t {
    alg_opacity = 0,
    alg_dye_absorption = 1,
    alg_replace_chroma = 2,
    alg_reverse_out = 3,
    alg_multiply_down = 4,
    alg_z_buffer = 5,
    alg_pseudocolor = 6,
    alg_normal = 8,
    alg_dissolve = 9,
    alg_multiply = 11,
    alg_screen = 12,
    alg_overlay = 13,
    alg_soft_light = 14,
    alg_hard_light = 15,
    alg_darken = 17,
    alg_lighten = 18,
    alg_difference = 19,
    alg_hue = 21,
    alg_saturation = 22,
    alg_color = 23,
    alg_luminosity = 24,
    alg_gelcover = 25,
};

// Largest method number.
constexpr short kLastLayerCombine = 25;

// Whether a number (for instance read from a document) names a composite method.
bool IsLayerCombine(short method);
// Text form of a method ("alg_normal"...); null for a number that names none.
const char* LayerCombineText(short method);
// Method of a text form; false (method untouched) for a text that names none.
bool LayerCombineFromText(const char* text, LayerCombine& method);

} // namespace Umbral::MergeModes

namespace Zantiq::Orvella::RIP {

// Span procedure: lays src[0..count-1] (the layer) onto dst[0..count-1] (the pixels beneath),
// in place; a count of 0 or less does nothing. Opacity comes from the calling thread's slot.
typedef void (*RIPCombineProc)(unsigned int* dst, unsigned int* src, short count);

// The same span with the opacity passed in: the pure form every procedure is built on.
typedef void (*RIPCombineKernel)(unsigned int* dst, const unsigned int* src, int count,
                                 unsigned short opacity);

// Families of span procedures; each composite method selects one (normal selects `max` at
// full opacity).
enum class CombineFamily : uint8_t {
    opacity,
    max,
    dissolve,
    darken,
    lighten,
    hue,
    saturation,
    color,
    luminosity,
    colorize,
    psc,
    dye,
    rev,
    mul,
    zb,
    screen,
    overlay,
    soft_light,
    hard_light,
    difference,
    gelcover,
};
constexpr int kCombineFamilyCount = 21;

// How the source's top byte s (mask, invmask, unmask) and the destination's top byte d (flat,
// norm, inv) weight a pixel; mask_flat_alpha is the premultiplied floating-point form.
enum class CombineVariant : uint8_t {
    mask_flat,
    mask_flat_alpha,
    mask_norm,
    mask_inv,
    invmask_flat,
    invmask_norm,
    invmask_inv,
    unmask_flat,
    unmask_norm,
    unmask_inv,
};
constexpr int kCombineVariantCount = 10;

// Family of a method number at an opacity; false for a number that names no method.
bool CombineFamilyOfMethod(short method, unsigned short opacity, CombineFamily& family);
// Procedure RIP_fc_<family>_<variant>; `max` has no mask_flat_alpha and answers with
// RIP_fc_opacity_mask_flat_alpha.
RIPCombineProc CombineProcedure(CombineFamily family, CombineVariant variant);
// Pure kernel of the same procedure, taking the opacity as an argument.
RIPCombineKernel CombineKernel(CombineFamily family, CombineVariant variant);
// Family and variant of a procedure of the table; false for any other procedure.
bool CombineProcedureName(RIPCombineProc proc, CombineFamily& family, CombineVariant& variant);
// Names of families and variants as they appear in the procedure names ("soft_light").
const char* CombineFamilyName(CombineFamily family);
const char* CombineVariantName(CombineVariant variant);

// The procedures outside the families: opacity 0 (changes nothing) and the view of the
// source's top byte as grey (mixed by the opacity, or outright at full opacity).
void RIP_fc_zero_opacity(unsigned int* dst, unsigned int* src, short count);
void RIP_fc_viewmask_flat(unsigned int* dst, unsigned int* src, short count);
void RIP_fc_max_viewmask_flat(unsigned int* dst, unsigned int* src, short count);

// Every family's procedures RIP_fc_<family>_<variant>, e.g. RIP_fc_soft_light_invmask_norm:
// ten per family, nine for `max` (no mask_flat_alpha).
#define RIP_FC_INTEGER_VARIANTS(X, family)                                                         \
    X(family, mask_flat)                                                                           \
    X(family, mask_norm)                                                                           \
    X(family, mask_inv) X(family, invmask_flat) X(family, invmask_norm) X(family, invmask_inv)     \
        X(family, unmask_flat) X(family, unmask_norm) X(family, unmask_inv)
#define RIP_FC_DECLARE(family, variant)                                                            \
    void RIP_fc_##family##_##variant(unsigned int* dst, unsigned int* src, short count);
#define RIP_FC_DECLARE_FAMILY(family)                                                              \
    RIP_FC_INTEGER_VARIANTS(RIP_FC_DECLARE, family) RIP_FC_DECLARE(family, mask_flat_alpha)

RIP_FC_DECLARE_FAMILY(opacity)
RIP_FC_INTEGER_VARIANTS(RIP_FC_DECLARE, max)
RIP_FC_DECLARE_FAMILY(dissolve)
RIP_FC_DECLARE_FAMILY(darken)
RIP_FC_DECLARE_FAMILY(lighten)
RIP_FC_DECLARE_FAMILY(hue)
RIP_FC_DECLARE_FAMILY(saturation)
RIP_FC_DECLARE_FAMILY(color)
RIP_FC_DECLARE_FAMILY(luminosity)
RIP_FC_DECLARE_FAMILY(colorize)
RIP_FC_DECLARE_FAMILY(psc)
RIP_FC_DECLARE_FAMILY(dye)
RIP_FC_DECLARE_FAMILY(rev)
RIP_FC_DECLARE_FAMILY(mul)
RIP_FC_DECLARE_FAMILY(zb)
RIP_FC_DECLARE_FAMILY(screen)
RIP_FC_DECLARE_FAMILY(overlay)
RIP_FC_DECLARE_FAMILY(soft_light)
RIP_FC_DECLARE_FAMILY(hard_light)
RIP_FC_DECLARE_FAMILY(difference)
RIP_FC_DECLARE_FAMILY(gelcover)

#undef RIP_FC_DECLARE_FAMILY
#undef RIP_FC_DECLARE

} // namespace Zantiq::Orvella::RIP
