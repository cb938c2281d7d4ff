// The Sketch dialog: the sensitivity, smoothing, grain and the high and low
// thresholds (kept from one opening and session to the next), previewed on
// the document while both the preview switch and the dialog's own
// ("sketch-preview") are on. OK applies and records the sketch, also with
// the dialog's preview off.
#pragma once

#include "effects/declared_controls.h"
#include "effects/surface/sketch_effect.h"
#include "effects/switched_preview_dialog.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kSketchLayout = L"EffectsManager/FX Sketch Dialog";

class SketchDialog : public ArgumentsDialog<SketchArguments, SwitchedPreviewDialog> {
public:
    static constexpr const char* kSensitivityName = "sketch-sensitivity";
    static constexpr const char* kSmoothingName = "sketch-smoothing";
    static constexpr const char* kGrainName = "sketch-grain";
    static constexpr const char* kThresholdHighName = "sketch-threshold-high";
    static constexpr const char* kThresholdLowName = "sketch-threshold-low";
    static constexpr const char* kPreviewName = "sketch-preview";
    // The values of a first opening and of Reset.
    static constexpr SketchSettings kDefaults{1.66f, 3.11f, 0.0f, 0.12f, 0.68f};

    SketchDialog();
    // The values leave the registry (storing them) before the base ends the run.
    ~SketchDialog() override;

    // Binds the controls, takes the values kept into the record, begins a
    // "Sketch" run (undo code and token 326) and previews them.
    bool setupEffect() override;

private:
    // A slider's change goes into its field, then one preview.
    DeclaredControls<SketchSettings> sliders;
};

} // namespace Zantiq::Orvella::Effects
