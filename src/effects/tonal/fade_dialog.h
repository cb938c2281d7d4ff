// Edit > Fade's dialog and its effect "Fade" (undo code and token 36): the
// pixels the last operation changed, moved part of the way back towards what
// they were before it, previewed live on the document. The amount is kept in
// the persistent source "Fade-Dialog-Amount" (0 to 1, 0 at first and after
// Reset) in whole hundredths, so the line it records plays back to the same
// pixels.
#pragma once

#include <cstdint>

#include "effects/effects_dialog.h"
#include "effects/effects_manager.h"
#include "effects/tonal/fade_command.h"
#include "effects/float_slider_family.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kFadeName = "Fade";
inline constexpr const wchar_t* kFadeLayout = L"EffectsManager/FX Fade Dialog";
inline constexpr const char* kFadeAmountName = "Fade-Dialog-Amount";
// The amounts the effect runs: 0 keeps the last operation, 1 undoes it.
inline constexpr float kLeastFadeAmount = 0.0f, kMostFadeAmount = 1.0f;

// How the pixels are mixed: a floating (image) layer's mask byte fades with
// its colour; on the canvas only the colour fades.
enum class FadeMode : int16_t { kNone = 0, kFloatingLayer = 3, kCanvas = 4 };

struct FadeArguments : TypedEffectArguments<FadeArguments> {
    float amount = 0;               // 0 keeps the last operation, 1 undoes it; runs only for 0 to 1
    Picture::picture_database before;        // the pixels the last operation's step saved
    Picture::picture* faded = nullptr;       // the picture that step changed
    FadeMode mode = FadeMode::kNone;
};

class FadeEffect : public Effect {
public:
    // Fades the saved cells of the step within the rectangle.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    // Records "fade N", the amount in whole percent.
    bool record(IEffectArguments* args) override;
    // It mixes the layer's words with their state before the step, each
    // colour weighted by its coverage there (Imaging::fade_layer_word).
    LayerPixels layerPixels() const override { return LayerPixels::kAsStored; }
    bool isOpenMPEnabled() override { return true; }
    // An amount outside 0 to 1 (not a number included), or a target other
    // than the faded picture, runs nothing.
    bool acceptsArguments(const IEffectArguments* args) override;
};

// A slider's amount as the dialog runs it: held to 0 to 1 in whole hundredths.
float fade_amount_of(float value);

// The amount's slider: its source, field, default, kept range and what it shows.
extern const FloatSliderFamily<FadeArguments, 1>::Rows kFadeAmountSlider;

class FadeDialog : public ArgumentsDialog<FadeArguments> {
public:
    FadeDialog();
    // Makes the layer current again that was current at the opening, then
    // stores the amount, before the base ends the run.
    ~FadeDialog() override;

    // Refused when the last step saved no pixels to fade; otherwise makes
    // the picture of the last step current for the dialog's lifetime.
    bool initialize() override;
    // Binds the slider and begins a "Fade" run, previewing the restored amount.
    bool setupEffect() override;

    float amount() const { return params.amount; }

private:
    // A move of the slider goes into the amount, then one preview.
    FloatSliderFamily<FadeArguments, 1> amountSlider;
    FadeSource source;
    int16_t savedLayerIndex = -1;
    bool layerChanged = false;
};

// Edit > Fade: the dialog through its entry point.
void show_fade_dialog();
// Whether the dialog can open now: the newest step saved pixels to fade and
// no other effect run or semi-modal window is open.
bool fade_dialog_may_open();
// Edit > Fade attached: enabled only while the dialog can open.
void attach_fade_dialog();

} // namespace Zantiq::Orvella::Effects
