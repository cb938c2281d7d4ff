// Smart Blur declared: the effect "SmartBlur" (undo code 340), its line
// "smart_blur" (token 362) with the amount written so that it reads back
// exactly, Effects > Focus > Smart Blur opening its dialog modally, and the
// dialog's amount slider.
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/focus/smart_blur_dialog.h"
#include "effects/focus/smart_blur_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

Script::TokenDescriptor<SmartBlurValues> SmartBlurLine() {
    Script::TokenDescriptor<SmartBlurValues> d{kSmartBlurToken, "smart_blur", {}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

// A mask or channel target is refused.
bool SmartBlurOnAPicture(const SmartBlurArguments& a) { return !a.isMask; }

const EffectDeclaration<SmartBlurArguments> kSmartBlur{{
    .name = kSmartBlurName,
    .handler = "proc_smart_blur",
    .line = SmartBlurLine(),
    // A kept amount is not checked: the effect refuses one outside 0 to 1.
    .parameters = {DeclaredParameter<SmartBlurValues>("amount", &SmartBlurValues::amount, {0, 1}, "%.9g")
                       .taken()
                       .slider(SmartBlurDialog::kAmountName, 0.0f)
                       .shownWithEnds("Amount", "Amount", 100, 3)},
    .menu = DialogMenuEntry<SmartBlurDialog>(
        "MenuEffects|Focus", "MenuFocus|Smart_Blur", "Smart Blur",
        "SmartBlurDialog", kSmartBlurLayout, EffectDialogForm::modal, false)
                 .placed(nullptr, {80, &CMDEffectType1Update, Commands::Rule::EffectsType3, "Smart Blur"}),
    .undoCode = kSmartBlurUndoCode,
    .undoName = "Smart Blur",
    .alsoTakes = &SmartBlurOnAPicture,
    .make = &MakeEffect<SmartBlurEffect>,
    .layout = {.made = true},
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<SmartBlurArguments>;
template <> const EffectDeclaration<SmartBlurArguments>& declaration<SmartBlurArguments>() { return kSmartBlur; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kSmartBlurRow{&declared<SmartBlurArguments>};

} // namespace Zantiq::Orvella::Effects
