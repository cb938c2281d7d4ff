// Depth of Field declared: the effect "DepthOfField", its line
// "variable_blur_concentration" (token 257) with the two radii (16.16 in the
// token) and the steering source, and Effects > Focus > Depth Of Field
// opening its dialog beside the document (its controls are its own).
#include <cmath>
#include <cstdint>

#include "commands/menu_commands.h"
#include "effects/effect_declaration.h"
#include "effects/focus/depth_of_field_dialog.h"
#include "effects/focus/depth_of_field_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

using DepthParameter = DeclaredParameter<DepthOfFieldValues>;

// A radius the line gives is held to what 16.16 holds; the effect takes 1 to 100.
constexpr Script::FieldRange kDepthRadiusText{-32768.0, 32767.0};

// The token holds the radii in 16.16 pixels, the record as floats.
int32_t DepthFixed(float v) {
    const double f = std::floor(double(v) * 65536.0 + 0.5);
    return f >= 2147483647.0 ? INT32_MAX : f <= -2147483648.0 ? INT32_MIN : int32_t(f);
}
float DepthReal(int32_t v) { return float(double(v) / 65536.0); }

DepthParameter DepthRadius(const char* name, float DepthOfFieldValues::*member, short label) {
    Script::TokenField<DepthOfFieldValues> f{name, member, kDepthRadiusText, Script::kAnyValue, "%8.3f",
                                             Script::SliderFixed(label, 0x10000, 0x640000, 0, 2)};
    f.fixed_point = true;
    f.real_held = true;
    f.held = Script::HeldAs<float, int32_t, DepthFixed, DepthReal>();
    return DepthParameter(f).takes({kLeastDepthRadius, kMostDepthRadius});
}

Script::TokenDescriptor<DepthOfFieldValues> DepthLine() {
    Script::TokenDescriptor<DepthOfFieldValues> d{kDepthOfFieldToken, "variable_blur_concentration", {}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

// A line gives sources 1 to 8, a stored token any; the effect takes 0 to 10.
const EffectDeclaration<DepthOfFieldArguments> kDepthOfField{{
    .name = kDepthOfFieldName,
    .handler = "proc_depth_of_field",
    .line = DepthLine(),
    .parameters = {DepthRadius("maximum", &DepthOfFieldValues::maximum, 385),
                   DepthRadius("minimum", &DepthOfFieldValues::minimum, 386),
                   DepthParameter("using", &DepthOfFieldValues::usingSource, {1, 8}, "%d",
                                  Script::ShortValue(544, 0, 3))
                       .stored(Script::kAnyValue)
                       .takes({0, kMostDepthUsing})},
    .menu = DialogMenuEntry<DepthOfFieldDialog>("MenuEffects|Focus", "MenuFocus|Depth_Of_Field", "Depth Of Field",
                                                "DepthOfFieldDialog", kDepthOfFieldLayout, EffectDialogForm::semiModal,
                                                true)
                .placed("MenuFocus|Camera_Motion_Blur",
                        {97, &CMDEffectType3Update, Commands::Rule::EffectsType3, "Depth Of Field"}),
    .make = &MakeEffect<DepthOfFieldEffect>,
    .vocabulary = {.subsystem = 40},
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<DepthOfFieldArguments>;
template <> const EffectDeclaration<DepthOfFieldArguments>& declaration<DepthOfFieldArguments>() {
    return kDepthOfField;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kDepthOfFieldRow{&declared<DepthOfFieldArguments>};

} // namespace Zantiq::Orvella::Effects
