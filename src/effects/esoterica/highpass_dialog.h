// The Highpass dialog of Effects > Esoterica > Highpass: the amount
// ("highpass-amount", 3) and the aperture ("highpass-aperture", "1" Gaussian
// or "2" circular), both back to those on Reset, and a preview switch of its
// own ("highpass-preview", untouched by Reset), all kept from one opening and
// session to the next; the effect is previewed live while both that switch
// and the base's preview are on, and applied and recorded on OK.
#pragma once

#include "effects/focus/aperture_amount_dialog.h"
#include "effects/focus/image_processing_effects.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kHighpassLayout = L"EffectsManager/FX Highpass Dialog";
inline constexpr const char* kHighpassAmountName = "highpass-amount";
inline constexpr const char* kHighpassApertureName = "highpass-aperture";
inline constexpr const char* kHighpassPreviewName = "highpass-preview";
inline constexpr float kHighpassDefaultAmount = 3.0f;

// A "Highpass" run (undo code 22).
class HighpassDialog : public ApertureAmountDialog {
public:
    HighpassDialog();
    IEffectArguments* getParams() override { return &params; }

protected:
    Imaging::BaseImageProcessingArguments& imageArguments() override { return params.image; }

private:
    HighpassArguments params;
};

} // namespace Zantiq::Orvella::Effects
