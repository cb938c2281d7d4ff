// Zoom Blur as an effect of the framework, under the name "ZoomBlur": its
// argument record, the effect that smears the target along the lines through
// a centre and its recorder of "zoom_blur" (token 258); its dialog is
// zoom_blur_dialog.h.
#pragma once

#include <cstdint>

#include "effects/effects_manager.h"

struct session_channel;
struct token_header;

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

class ZoomBlurEffect : public Effect {
public:
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    bool record(IEffectArguments* args) override;
    // Samples reach anywhere in the layer: its whole area is saved.
    int maxGrowLayerWithSelection() override { return 16000; }
    // An amount of 0 to 1.
    bool acceptsArguments(const IEffectArguments* args) override;
};

// Writes the token of `args` into every running recording.
void rec_zoom_blur(const ZoomBlurArguments& args);

// The handler of the line "zoom_blur" and its token.
bool proc_zoomblur(short request, session_channel* channel, token_header* header, char** text, bool alternate);
void attach_zoom_blur_script();

// The script line attached.
void attach_zoom_blur_effect();

} // namespace Zantiq::Orvella::Effects
