// Smart Blur declared: the effect "SmartBlur" (undo code 340), its line
// "smart_blur" (token 362) with the amount written so that it reads back
// exactly, Effects > Focus > Smart Blur opening its dialog modally, and the
// dialog's amount slider.
#include "effects/effect_declaration.h"
#include "effects/focus/smart_blur_dialog.h"
#include "effects/focus/smart_blur_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

Script::TokenDescriptor<SmartBlurValues> SmartBlurLine() {
    Script::TokenDescriptor<SmartBlurValues> d{
        kSmartBlurToken, "smart_blur", {{"amount", &SmartBlurValues::amount, {0, 1}, {0, 1}, "%.9g"}}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

// A mask or channel target is refused.
bool SmartBlurOnAPicture(const SmartBlurArguments& a) { return !a.isMask; }

const EffectDeclaration<SmartBlurArguments> kSmartBlur{{
    .name = kSmartBlurName,
    .handler = "proc_smart_blur",
    .line = SmartBlurLine(),
    .taken = {{"amount", {0, 1}}},
    .menu = DialogMenuEntry<SmartBlurDialog>(
        "MenuEffects|Focus", "MenuFocus|Smart_Blur", "Smart Blur",
        "SmartBlurDialog", kSmartBlurLayout, EffectDialogForm::modal, false),
    // A kept amount is not checked: the effect refuses one outside 0 to 1.
    .dialog = {DeclaredSlider(SmartBlurDialog::kAmountName, "amount", 0.0f)},
    .undoCode = kSmartBlurUndoCode,
    .alsoTakes = &SmartBlurOnAPicture,
    .make = &MakeEffect<SmartBlurEffect>,
}};

} // namespace

template <> const EffectDeclaration<SmartBlurArguments>& declaration<SmartBlurArguments>() { return kSmartBlur; }

} // namespace Zantiq::Orvella::Effects
