// Super Soften declared: the effect "SuperSoften", its line "super_soften"
// (token 127) with the wrap switch and the 16.16 radius, played only on a
// document it applies to, Effects > Focus > Super Soften opening its dialog
// modally, and the dialog's wrap check box and pixel slider.
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/focus/super_soften_effect.h"
#include "effects/declared_effect_dialog.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Effects {

namespace {

using SuperSoftenValues = CanvasEdit::SuperSoftenArguments;
using SuperSoftenParameter = DeclaredParameter<SuperSoftenValues>;

constexpr short kSuperSoftenRadiusLabel = 104, kSuperSoftenWrapsLabel = 105;
constexpr double kMostSuperSoftenScriptPixels = 10000.0;
constexpr int32_t kMostSuperSoftenListRadius = 0x7f0000;

// The line writes the radius before the switch; the token holds the switch first.
Script::TokenDescriptor<SuperSoftenValues> SuperSoftenLine() {
    Script::TokenDescriptor<SuperSoftenValues> d{kSuperSoftenToken, "super_soften", {}};
    d.text_order = {1, 0};
    return d;
}

// A line's radius is in pixels, held to 0 to 10000; the token holds it 16.16.
// The dialog's slider gives pixels, rounded to the nearest 16.16 step. A kept
// radius is not checked: the effect refuses one it cannot run.
SuperSoftenParameter SuperSoftenRadius() {
    Script::TokenField<SuperSoftenValues> radius{
        "radius",
        &SuperSoftenValues::radius,
        {0, kMostSuperSoftenScriptPixels},
        {0, double(kMostSuperSoftenRadius)},
        "%8.3f",
        Script::SliderFixed(kSuperSoftenRadiusLabel, 0, kMostSuperSoftenListRadius, 0x1999, 2)};
    radius.fixed_point = radius.real_held = true;
    return SuperSoftenParameter(radius)
        .takes({0, double(kMostSuperSoftenRadius)})
        .slider(kSuperSoftenPixelsName, 3.0f)
        .convertedBy([](float pixels) { return double(super_soften_radius_of(pixels)); })
        .shown("Radius", "Radius (pixels):", 0, 127, 10, 2);
}

// A played line on a document it does not apply to changes nothing, and the
// playback goes on.
ScriptedEffectRun SuperSoftenDoor(const SuperSoftenValues& played) {
    if (!CanvasEdit::super_soften_applies(Picture::canvas::GetCanvasMainBuffer())) return ScriptedEffectRun::refused;
    SuperSoftenArguments args;
    static_cast<SuperSoftenValues&>(args) = played;
    return EffectsManager::getInstance()->scriptEffect(kSuperSoftenName, &args, kSuperSoftenToken)
               ? ScriptedEffectRun::applied
               : ScriptedEffectRun::refused;
}

// A channel target is refused.
bool SuperSoftenOnAPicture(const SuperSoftenArguments& a) { return !a.isMask; }

// A switch of any value but 0 is recorded as 1.
void SuperSoftenRecorded(SuperSoftenValues& v) { v.wraps = v.wraps != 0 ? 1 : 0; }

const EffectDeclaration<SuperSoftenArguments> kSuperSoften{{
    .name = kSuperSoftenName,
    .handler = "proc_super_soften",
    .line = SuperSoftenLine(),
    .parameters = {SuperSoftenParameter("wraps", &SuperSoftenValues::wraps, {0, 255}, "%d",
                                        Script::CheckBox(kSuperSoftenWrapsLabel))
                       .checkBox(kSuperSoftenWrapName, false)
                       .shown("Wraps", "Wrap around the edges (seamless tile)"),
                   SuperSoftenRadius()},
    .menu = DialogMenuEntry<DeclaredEffectDialog<SuperSoftenArguments>>(
                "MenuEffects|Focus", "MenuFocus|Super_Soften", "Super Soften", "SuperSoftenDialog", kSuperSoftenLayout,
                EffectDialogForm::modal, false)
                .placed("MenuFocus|Soften", {507, &CMDEffectType1Update, Commands::Rule::EffectsType3, "Super Soften",
                                             {{'D', {24}}}, 24}),
    .undoName = "Super Soften",
    .alsoTakes = &SuperSoftenOnAPicture,
    .make = &MakeEffect<SuperSoftenEffect>,
    .door = &SuperSoftenDoor,
    .recordedAs = &SuperSoftenRecorded,
    .vocabulary = {.subsystem = 34},
    .layout = {.made = true},
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<SuperSoftenArguments>;
template <> const EffectDeclaration<SuperSoftenArguments>& declaration<SuperSoftenArguments>() { return kSuperSoften; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kSuperSoftenRow{&declared<SuperSoftenArguments>};

} // namespace Zantiq::Orvella::Effects
