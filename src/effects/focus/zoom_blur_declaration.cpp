// Zoom Blur declared: the effect "ZoomBlur", its line "zoom_blur" (token 258)
// with the strength, the direction and the centre, Effects > Focus > Zoom
// Blur opening its dialog beside the document, and the dialog's strength
// slider and direction check box.
#include <cstdint>

#include "commands/effect_rules.h"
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

Script::TokenDescriptor<ZoomBlurArguments> ZoomBlurLine() {
    Script::TokenDescriptor<ZoomBlurArguments> d{kZoomBlurToken, "zoom_blur", {}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

using ZoomParameter = DeclaredParameter<ZoomBlurArguments>;

const EffectDeclaration<ZoomBlurArguments> kZoomBlur{{
    .name = kZoomBlurName,
    .handler = "proc_zoomblur",
    .line = ZoomBlurLine(),
    // A stored amount outside 0 to 1 is refused; the line holds it to that
    // range, and the effect takes it. A kept strength is not checked.
    .parameters = {ZoomParameter("amount", &ZoomBlurArguments::amount, {0, 1}, "%8.5f")
                       .listedAsSlider(&Script::SliderDouble, 381, 0.01, 0)
                       .taken()
                       .slider(ZoomBlurDialog::kAmountName, ZoomBlurDialog::kDefaultAmount)
                       .showsTaken(100, 2),
                   ZoomParameter("in", &ZoomBlurArguments::in, {0, 1}, "%d", Script::CheckBox(382))
                       .checkBox(ZoomBlurDialog::kZoomInName, false),
                   // A centre is taken as written: one no 16.16 number holds is refused.
                   ZoomParameter(ZoomCentreField("cen_x", &ZoomBlurArguments::centreX, 383)).refusedOutside(),
                   ZoomParameter(ZoomCentreField("cen_y", &ZoomBlurArguments::centreY, 384)).refusedOutside()},
    .menu = DialogMenuEntry<ZoomBlurDialog>("MenuEffects|Focus", "MenuFocus|Zoom_Blur", "Zoom Blur",
                                            "ZoomBlurDialog", kZoomBlurLayout,
                                            EffectDialogForm::semiModal, true)
                .placed("MenuFocus|Super_Soften",
                        {609, &CMDEffectType1Update, Commands::Rule::EffectsType3, "Zoom Blur"}),
    .make = &MakeEffect<ZoomBlurEffect>,
    .vocabulary = {.subsystem = 40},
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<ZoomBlurArguments>;
template <> const EffectDeclaration<ZoomBlurArguments>& declaration<ZoomBlurArguments>() { return kZoomBlur; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kZoomBlurRow{&declared<ZoomBlurArguments>};

} // namespace Zantiq::Orvella::Effects
