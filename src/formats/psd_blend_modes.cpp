// The one table between the layer composite methods and the PSD blend mode keys.
#include "formats/psd_blend_modes.h"

#include "rip/combine_methods.h"

namespace Zantiq::Orvella::Formats {

namespace {

namespace MM = Umbral::MergeModes;

struct MethodMode {
    short method;
    const char* key;
    bool exact;
};

// Every method of the Layers panel, in the panel's order. Default and Normal are the same
// method; Shadow Map draws as Multiply and Magic Combine (the brighter pixel by its weighted
// brightness in front) as Lighter Color. The nearest modes: Gel (dye absorption, a
// subtractive mix) as Multiply; Colorize (the layer's hue and saturation) as Color;
// Reverse-Out (the complement of what lies beneath) as Difference, which is that under a
// white layer; Pseudocolor (the layer's lightness as the hue beneath) as Hue; GelCover, which
// covers at full opacity, as Normal.
constexpr MethodMode kMethodModes[] = {
    {MM::alg_opacity, "norm", true},        {MM::alg_normal, "norm", true},
    {MM::alg_dye_absorption, "mul ", false}, {MM::alg_replace_chroma, "colr", false},
    {MM::alg_reverse_out, "diff", false},   {MM::alg_multiply_down, "mul ", true},
    {MM::alg_z_buffer, "lgCl", true},       {MM::alg_pseudocolor, "hue ", false},
    {MM::alg_dissolve, "diss", true},       {MM::alg_multiply, "mul ", true},
    {MM::alg_screen, "scrn", true},         {MM::alg_overlay, "over", true},
    {MM::alg_soft_light, "sLit", true},     {MM::alg_hard_light, "hLit", true},
    {MM::alg_darken, "dark", true},         {MM::alg_lighten, "lite", true},
    {MM::alg_difference, "diff", true},     {MM::alg_hue, "hue ", true},
    {MM::alg_saturation, "sat ", true},     {MM::alg_color, "colr", true},
    {MM::alg_luminosity, "lum ", true},     {MM::alg_gelcover, "norm", false},
};

struct KeyMethod {
    const char* key;
    short method;
    bool exact;
    // The mode's name as PSD writers show it.
    const char* name;
};

// Every PSD mode key: the method it is read as, and whether that method is the mode itself.
// The modes with no method open as the nearest one: the burns as Multiply, the dodges and
// Divide as Screen, the contrast lights as Hard Light, Exclusion and Subtract as Difference.
constexpr KeyMethod kKeyMethods[] = {
    {"norm", MM::alg_normal, true, "Normal"},          {"diss", MM::alg_dissolve, true, "Dissolve"},
    {"mul ", MM::alg_multiply, true, "Multiply"},      {"scrn", MM::alg_screen, true, "Screen"},
    {"over", MM::alg_overlay, true, "Overlay"},        {"sLit", MM::alg_soft_light, true, "Soft Light"},
    {"hLit", MM::alg_hard_light, true, "Hard Light"},  {"dark", MM::alg_darken, true, "Darken"},
    {"lite", MM::alg_lighten, true, "Lighten"},        {"diff", MM::alg_difference, true, "Difference"},
    {"hue ", MM::alg_hue, true, "Hue"},                {"sat ", MM::alg_saturation, true, "Saturation"},
    {"colr", MM::alg_color, true, "Color"},            {"lum ", MM::alg_luminosity, true, "Luminosity"},
    {"lgCl", MM::alg_z_buffer, true, "Lighter Color"},
    // Pass through (a group's own mode), burns, dodges and the other light and arithmetic modes.
    {"pass", MM::alg_normal, false, "Pass Through"},   {"idiv", MM::alg_multiply, false, "Color Burn"},
    {"lbrn", MM::alg_multiply, false, "Linear Burn"},  {"dkCl", MM::alg_darken, false, "Darker Color"},
    {"div ", MM::alg_screen, false, "Color Dodge"},    {"lddg", MM::alg_screen, false, "Linear Dodge"},
    {"vLit", MM::alg_hard_light, false, "Vivid Light"}, {"lLit", MM::alg_hard_light, false, "Linear Light"},
    {"pLit", MM::alg_hard_light, false, "Pin Light"},  {"hMix", MM::alg_hard_light, false, "Hard Mix"},
    {"smud", MM::alg_difference, false, "Exclusion"},  {"fsub", MM::alg_difference, false, "Subtract"},
    {"fdiv", MM::alg_screen, false, "Divide"},
};

uint32_t keyOf(const char* text) {
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
           uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

} // namespace

std::string PsdKeyText(uint32_t key) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((key >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

PsdModeOfMethod PsdBlendModeOfMethod(short method) {
    for (const MethodMode& m : kMethodModes)
        if (m.method == method) return {keyOf(m.key), m.exact};
    return {PsdKey("norm"), false};
}

PsdMethodOfKey PsdMethodOfBlendKey(uint32_t key) {
    for (const KeyMethod& k : kKeyMethods)
        if (keyOf(k.key) == key) return {k.method, k.exact, true};
    return {MM::alg_normal, false, false};
}

std::string PsdBlendModeName(uint32_t key) {
    for (const KeyMethod& k : kKeyMethods)
        if (keyOf(k.key) == key) return k.name;
    return {};
}

std::vector<short> PsdMethodsWithoutMode() {
    std::vector<short> methods;
    for (const MethodMode& m : kMethodModes)
        if (!m.exact) methods.push_back(m.method);
    return methods;
}

} // namespace Zantiq::Orvella::Formats
