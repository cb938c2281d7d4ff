// The table of composite methods: text forms, the family each method number selects, and the
// lookup of a family's procedures and kernels by variant.
#include "rip/combine_methods.h"

#include "rip/combine_kernels.h"

#include <cstring>

namespace Zantiq::Orvella::RIP {
namespace {

// A method number reaches its span procedure in two steps: kMethods gives the family, then that
// family's table is indexed by variant for the procedure or its kernel. IsLayerCombine guards the
// first step, while the lookups by family and variant index directly and so require valid enum
// values. The tables are constant, so the lookups share no changing state. Rows are matched by
// position alone: a new method, family or variant must take the same place in its enum, its table
// and its list of names.
struct MethodEntry {
    const char* text; // null: the number names no method
    int family;       // CombineFamily, or -1
};

// A scoped enum does not convert to int by itself; the cast lets the family column hold -1 as
// well.
constexpr int F(CombineFamily f) {
    return int(f);
}

// Indexed by method number 0 to 25; normal (0 and 8) is listed as `opacity` and becomes `max`
// at full opacity.
constexpr MethodEntry kMethods[Umbral::MergeModes::kLastLayerCombine + 1] = {
    {"alg_opacity", F(CombineFamily::opacity)},
    {"alg_dye_absorption", F(CombineFamily::dye)},
    {"alg_replace_chroma", F(CombineFamily::colorize)},
    {"alg_reverse_out", F(CombineFamily::rev)},
    {"alg_multiply_down", F(CombineFamily::mul)},
    {"alg_z_buffer", F(CombineFamily::zb)},
    {"alg_pseudocolor", F(CombineFamily::psc)},
    {nullptr, -1},
    {"alg_normal", F(CombineFamily::opacity)},
    {"alg_dissolve", F(CombineFamily::dissolve)},
    {nullptr, -1},
    {"alg_multiply", F(CombineFamily::mul)},
    {"alg_screen", F(CombineFamily::screen)},
    {"alg_overlay", F(CombineFamily::overlay)},
    {"alg_soft_light", F(CombineFamily::soft_light)},
    {"alg_hard_light", F(CombineFamily::hard_light)},
    {nullptr, -1},
    {"alg_darken", F(CombineFamily::darken)},
    {"alg_lighten", F(CombineFamily::lighten)},
    {"alg_difference", F(CombineFamily::difference)},
    {nullptr, -1},
    {"alg_hue", F(CombineFamily::hue)},
    {"alg_saturation", F(CombineFamily::saturation)},
    {"alg_color", F(CombineFamily::color)},
    {"alg_luminosity", F(CombineFamily::luminosity)},
    {"alg_gelcover", F(CombineFamily::gelcover)},
};

// Family tables in the order of CombineFamily.
const RIP::combine::CombineFamilyTable* const kFamilies[kCombineFamilyCount] = {
    &RIP::combine::combine_family_opacity,    &RIP::combine::combine_family_max,
    &RIP::combine::combine_family_dissolve,   &RIP::combine::combine_family_darken,
    &RIP::combine::combine_family_lighten,    &RIP::combine::combine_family_hue,
    &RIP::combine::combine_family_saturation, &RIP::combine::combine_family_color,
    &RIP::combine::combine_family_luminosity, &RIP::combine::combine_family_colorize,
    &RIP::combine::combine_family_psc,        &RIP::combine::combine_family_dye,
    &RIP::combine::combine_family_rev,        &RIP::combine::combine_family_mul,
    &RIP::combine::combine_family_zb,         &RIP::combine::combine_family_screen,
    &RIP::combine::combine_family_overlay,    &RIP::combine::combine_family_soft_light,
    &RIP::combine::combine_family_hard_light, &RIP::combine::combine_family_difference,
    &RIP::combine::combine_family_gelcover,
};

// Indexed by the value of CombineFamily: soft_light is 17 and must stay the eighteenth name. A
// name left out would still compile, shifting those after it and leaving the last one null.
constexpr const char* kFamilyNames[kCombineFamilyCount] = {
    "opacity", "max",        "dissolve", "darken",     "lighten",    "hue",        "saturation",
    "color",   "luminosity", "colorize", "psc",        "dye",        "rev",        "mul",
    "zb",      "screen",     "overlay",  "soft_light", "hard_light", "difference", "gelcover",
};

// In the order of CombineVariant, which is also the column order of each family's procs and
// kernels.
constexpr const char* kVariantNames[kCombineVariantCount] = {
    "mask_flat",    "mask_flat_alpha", "mask_norm",   "mask_inv",    "invmask_flat",
    "invmask_norm", "invmask_inv",     "unmask_flat", "unmask_norm", "unmask_inv",
};

} // namespace
} // namespace Zantiq::Orvella::RIP

namespace Umbral::MergeModes {

namespace RIP = Zantiq::Orvella::RIP;

bool IsLayerCombine(short method) {
    // The range tests come first, so a negative number or one above 25 never indexes the table.
    // Number 16 passes them and is refused by its null text.
    return method >= 0 && method <= kLastLayerCombine && RIP::kMethods[method].text != nullptr;
}

const char* LayerCombineText(short method) {
    return IsLayerCombine(method) ? RIP::kMethods[method].text : nullptr;
}

// Exact, case-sensitive comparison. Methods that share a family keep their own numbers:
// "alg_multiply_down" gives 4 and "alg_multiply" gives 11, though both select `mul`.
bool LayerCombineFromText(const char* text, LayerCombine& method) {
    if (text == nullptr) return false;
    for (int i = 0; i <= kLastLayerCombine; ++i) {
        // The unused numbers have a null text, which strcmp must not be given.
        if (RIP::kMethods[i].text != nullptr && std::strcmp(RIP::kMethods[i].text, text) == 0) {
            method = LayerCombine(i);
            return true;
        }
    }
    return false;
}

} // namespace Umbral::MergeModes

namespace Zantiq::Orvella::RIP {

// On false, `family` is left as the caller had it.
bool CombineFamilyOfMethod(short method, unsigned short opacity, CombineFamily& family) {
    if (!Umbral::MergeModes::IsLayerCombine(method)) return false;
    // The -1 of an unused number never gets here, because IsLayerCombine has already refused it.
    family = CombineFamily(kMethods[method].family);
    // Only exactly 0xFFFF switches, for both 0 and 8; at 0xFFFE the method stays with `opacity`,
    // whose weights include the opacity.
    if (family == CombineFamily::opacity && opacity == 0xFFFF) family = CombineFamily::max;
    return true;
}

RIPCombineProc CombineProcedure(CombineFamily family, CombineVariant variant) {
    return kFamilies[int(family)]->procs[int(variant)];
}

RIPCombineKernel CombineKernel(CombineFamily family, CombineVariant variant) {
    return kFamilies[int(family)]->kernels[int(variant)];
}

// Searches the rows in family order and leaves both outputs untouched when nothing matches.
bool CombineProcedureName(RIPCombineProc proc, CombineFamily& family, CombineVariant& variant) {
    for (int f = 0; f < kCombineFamilyCount; ++f) {
        for (int v = 0; v < kCombineVariantCount; ++v) {
            // The `max` row borrows the opacity family's floating-point procedure.
            if (f == int(CombineFamily::max) && v == int(CombineVariant::mask_flat_alpha)) continue;
            if (kFamilies[f]->procs[v] == proc) {
                family = CombineFamily(f);
                variant = CombineVariant(v);
                return true;
            }
        }
    }
    return false;
}

const char* CombineFamilyName(CombineFamily family) {
    return kFamilyNames[int(family)];
}

const char* CombineVariantName(CombineVariant variant) {
    return kVariantNames[int(variant)];
}

} // namespace Zantiq::Orvella::RIP
