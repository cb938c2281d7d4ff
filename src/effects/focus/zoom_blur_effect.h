// Zoom Blur as an effect of the framework, under the name "ZoomBlur": its
// argument record and the effect that smears the target along the lines
// through a centre; its declaration (zoom_blur_declaration.cpp) makes its
// line "zoom_blur" (token 258), range check and recorder, and its dialog is
// zoom_blur_dialog.h.
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kZoomBlurName = "ZoomBlur";
inline constexpr short kZoomBlurToken = 258;
// Both centre fields at this value: the centre is the middle of the target.
inline constexpr int32_t kZoomBlurNoCentre = 0x7FFFFFFF;

struct ZoomBlurArguments : TypedEffectArguments<ZoomBlurArguments> {
    double amount = 0.5; // strength, 0 to 1
    int16_t in = 1;      // towards the centre (any but 0); 0: away from it
    // The centre in document pixels, 16.16.
    int32_t centreX = kZoomBlurNoCentre;
    int32_t centreY = kZoomBlurNoCentre;
};

// Takes an amount of 0 to 1.
class ZoomBlurEffect : public DeclaredEffectKind<ZoomBlurArguments> {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Samples reach anywhere in the layer: its whole area is saved.
    int maxGrowLayerWithSelection() override { return 16000; }
};

template <> const EffectDeclaration<ZoomBlurArguments>& declaration<ZoomBlurArguments>();
extern template class EffectDeclaration<ZoomBlurArguments>;

// Writes the token of `args` into every running recording.
inline void rec_zoom_blur(const ZoomBlurArguments& args) { declaration<ZoomBlurArguments>().record(args); }

} // namespace Zantiq::Orvella::Effects
