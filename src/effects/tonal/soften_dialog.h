// The Soften dialog: the radius ("soften-amount", 15.53) and the aperture
// ("soften-aperture", "1" Gaussian or "2" circular), both back to those on
// Reset, and a preview switch of its own ("soften-preview", untouched by
// Reset), all kept from one opening and session to the next; the effect is
// previewed live while both that switch and the base's preview are on.
#pragma once

#include "effects/focus/aperture_amount_dialog.h"
#include "effects/focus/image_processing_effects.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kSoftenLayout = L"EffectsManager/FX Soften Dialog";
inline constexpr const char* kSoftenAmountName = "soften-amount";
inline constexpr const char* kSoftenApertureName = "soften-aperture";
inline constexpr const char* kSoftenPreviewName = "soften-preview";
inline constexpr float kSoftenDefaultAmount = 15.53f;

// A "Soften" run (undo code 21).
class SoftenDialog : public ApertureAmountDialog {
public:
    SoftenDialog();
    IEffectArguments* getParams() override { return &params; }

protected:
    Imaging::BaseImageProcessingArguments& imageArguments() override { return params.image; }

private:
    SoftenArguments params;
};

} // namespace Zantiq::Orvella::Effects
