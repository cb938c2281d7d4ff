// Brightness and Contrast declared: the effect "BrightnessContrast", its
// line "brightness_contrast" (token 67) with the two numbers, played through
// the effect's door, Effects > Tonal Control > Brightness/Contrast opening its
// dialog modally, and the dialog's two sliders.
#include "commands/menu_commands.h"
#include "effects/effect_declaration.h"
#include "effects/declared_effect_dialog.h"
#include "effects/tonal/brightness_contrast_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::SliderFloat;

// The effect's range of both values: a kept slider value outside it is put
// back to 0 before the dialog binds.
constexpr SliderRange kBrightnessContrastKept{-100.0f, 100.0f};

Script::TokenDescriptor<BrightnessContrastValues> BrightnessContrastLine() {
    return {kBrightnessContrastToken, "brightness_contrast", {}, false, nullptr, Script::LengthCheck::kExact};
}

// A value a line gives, the script list's slider shows, the effect takes,
// the slider keeps and the dialog shows: -100 to 100.
DeclaredParameter<BrightnessContrastValues> BrightnessContrastValue(const char* name,
                                                                    float BrightnessContrastValues::*member,
                                                                    short label, const char* source,
                                                                    const char* key) {
    return DeclaredParameter<BrightnessContrastValues>(
               name, member, {double(kBrightnessContrastKept.least), double(kBrightnessContrastKept.most)}, "%7.5f")
        .listedAsSlider(&SliderFloat, label, 1, 3)
        .takenAndKept(source, 0.0f, kBrightnessContrastKept)
        .shownWithEnds(key, key, 10, 2);
}

ScriptedEffectRun BrightnessContrastDoor(const BrightnessContrastValues& played) {
    return BrightnessContrastScript::get().play(played);
}

const EffectDeclaration<BrightnessContrastArgs> kBrightnessContrast{{
    .name = kBrightnessContrastName,
    .handler = "proc_correction",
    .line = BrightnessContrastLine(),
    .parameters = {BrightnessContrastValue("brightness", &BrightnessContrastValues::brightness, 71,
                                           kBrightnessContrastBrightnessName, "Brightness"),
                   BrightnessContrastValue("contrast", &BrightnessContrastValues::contrast, 72,
                                           kBrightnessContrastContrastName, "Contrast")},
    .menu = DialogMenuEntry<DeclaredEffectDialog<BrightnessContrastArgs, SwitchedPreviewDialog>>(
        "MenuEffects|Tonal_Control", "MenuTonalControl|BrightnessContrast", "Brightness/Contrast",
        "BrightnessContrastDialog", kBrightnessContrastLayout, EffectDialogForm::modal, false)
        .placed("MenuTonalControl|Match_Palette", {31, &CMDEffectType3Update, Commands::Rule::EffectsType3, "Brightness/Contrast"}),
    .undoName = "Brightness Contrast",
    .make = &MakeEffect<BrightnessContrastEffect>,
    .door = &BrightnessContrastDoor,
    .layout = {.made = true, .preview = kBrightnessContrastPreviewName},
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A tonal change of each pixel: a layer keeps its coverage.
    .onLayer = LayerPixels::kPerPixel,
}};

} // namespace

template class EffectDeclaration<BrightnessContrastArgs>;
template <> const EffectDeclaration<BrightnessContrastArgs>& declaration<BrightnessContrastArgs>() {
    return kBrightnessContrast;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kBrightnessContrastRow{&declared<BrightnessContrastArgs>};

bool proc_correction(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return EffectDeclaration<BrightnessContrastArgs>::Handle(request, channel, header, text, alternate);
}

} // namespace Zantiq::Orvella::Effects
