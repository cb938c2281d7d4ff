// Zoom Blur declared: the effect "ZoomBlur", its line "zoom_blur" (token 258)
// with the strength, the direction and the centre, Effects > Focus > Zoom
// Blur opening its dialog beside the document, and the dialog's strength
// slider and direction check box.
#include <cstdint>

#include "effects/effect_declaration.h"
#include "effects/focus/zoom_blur_dialog.h"
#include "effects/focus/zoom_blur_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenField;

// A line's centre is held to what 16.16 holds: the text of the largest value,
// which means "not set", rounds up past it and reads back as that value.
TokenField<ZoomBlurArguments> ZoomCentreField(const char* name, int32_t ZoomBlurArguments::*member, short label) {
    TokenField<ZoomBlurArguments> f{name, member, {INT32_MIN / 65536.0, INT32_MAX / 65536.0}, Script::kAnyValue,
                                    "%1.4f", Script::FixedValue(label, INT32_MIN, INT32_MAX)};
    f.fixed_point = true;
    f.real_held = true;
    return f;
}

// A stored amount outside 0 to 1 is refused; the line holds it to that range.
Script::TokenDescriptor<ZoomBlurArguments> ZoomBlurLine() {
    Script::TokenDescriptor<ZoomBlurArguments> d{
        kZoomBlurToken,
        "zoom_blur",
        {
            {"amount", &ZoomBlurArguments::amount, {0, 1}, {0, 1}, "%8.5f", Script::SliderDouble(381, 0, 1, 0.01, 0)},
            {"in", &ZoomBlurArguments::in, {0, 1}, {0, 1}, "%d", Script::CheckBox(382)},
            ZoomCentreField("cen_x", &ZoomBlurArguments::centreX, 383),
            ZoomCentreField("cen_y", &ZoomBlurArguments::centreY, 384),
        }};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

const EffectDeclaration<ZoomBlurArguments> kZoomBlur{{
    .name = kZoomBlurName,
    .handler = "proc_zoomblur",
    .line = ZoomBlurLine(),
    // The effect takes an amount of 0 to 1.
    .taken = {{"amount", {0, 1}}},
    .menu = DialogMenuEntry<ZoomBlurDialog>(
        "MenuEffects|Focus", "MenuFocus|Zoom_Blur", "Zoom Blur",
        "ZoomBlurDialog", kZoomBlurLayout, EffectDialogForm::semiModal, true),
    // A kept strength is not checked.
    .dialog = {DeclaredSlider(ZoomBlurDialog::kAmountName, "amount", ZoomBlurDialog::kDefaultAmount),
               DeclaredCheckBox(ZoomBlurDialog::kZoomInName, "in", false)},
    .make = &MakeEffect<ZoomBlurEffect>,
}};

} // namespace

template <> const EffectDeclaration<ZoomBlurArguments>& declaration<ZoomBlurArguments>() { return kZoomBlur; }

} // namespace Zantiq::Orvella::Effects
