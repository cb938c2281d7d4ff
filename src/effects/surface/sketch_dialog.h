// The Sketch dialog: the sensitivity, smoothing, grain and the high and low
// thresholds (kept from one opening and session to the next), previewed on
// the document while both the preview switch and the dialog's own
// ("sketch-preview") are on. OK applies and records the sketch, also with
// the dialog's preview off.
#pragma once

#include <array>

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/sketch_effect.h"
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

    // A slider's source into its field; one preview.
    void onSketchSensitivitySliderChanged(const DataBinding::IDataSource* source);
    void onSketchSmoothingSliderChanged(const DataBinding::IDataSource* source);
    void onSketchGrainSliderChanged(const DataBinding::IDataSource* source);
    void onSketchThresholdHighSliderChanged(const DataBinding::IDataSource* source);
    void onSketchThresholdLowSliderChanged(const DataBinding::IDataSource* source);

private:
    struct Slider {
        DataBinding::ResettableDataSource<float>* source;
        DataBinding::ReflectBinding<SketchDialog>* listener;
        float SketchSettings::*field;
        void (SketchDialog::*handler)(const DataBinding::IDataSource*);
    };
    std::array<Slider, 5> sliders();
    void take(float SketchSettings::*field, const DataBinding::IDataSource* source);

    DataBinding::ReflectBinding<SketchDialog> sensitivityListener;
    DataBinding::ResettableDataSource<float> sensitivitySource;
    DataBinding::ReflectBinding<SketchDialog> smoothingListener;
    DataBinding::ResettableDataSource<float> smoothingSource;
    DataBinding::ReflectBinding<SketchDialog> grainListener;
    DataBinding::ResettableDataSource<float> grainSource;
    DataBinding::ReflectBinding<SketchDialog> thresholdHighListener;
    DataBinding::ResettableDataSource<float> thresholdHighSource;
    DataBinding::ReflectBinding<SketchDialog> thresholdLowListener;
    DataBinding::ResettableDataSource<float> thresholdLowSource;
};

} // namespace Zantiq::Orvella::Effects
