// The Glass Distortion dialog: softness, amount, variance and direction on
// sliders (kept between openings), what drives the distortion, its map and
// its quality from three lists, and an inverted switch, each change previewed
// live on the document. It stays open beside the document; a change of paper
// or pattern re-runs the preview when that library drives it.
#pragma once

#include <array>
#include <cstdint>

#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/float_slider_family.h"
#include "effects/focus/glass_distortion_effect.h"
#include "effects/tonal/glass_distortion_choices.h"
#include "platform/binding/data_binding_events.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kGlassDistortionLayout = L"EffectsManager/FX Glass Distortion Dialog";

// The remembered values' names, shared by every dialog that edits these options.
inline constexpr const char* kGlassSoftnessName = "glass-distortion-softness";
inline constexpr const char* kGlassAmountName = "glass-distortion-amount";
inline constexpr const char* kGlassVarianceName = "glass-distortion-variance";
inline constexpr const char* kGlassDirectionName = "glass-distortion-direction";
inline constexpr const char* kGlassInvertedName = "glass-distortion-inverted";

// The sliders over those values: the range a kept value must lie in (else it
// goes back to its default), which the sliders show, their steps and decimals.
inline constexpr ShownSlider kGlassSoftnessSlider{kGlassSoftnessName,
                                                  slider_shows_ends(0.0f, 50.0f, 100, 2)};
inline constexpr ShownSlider kGlassAmountSlider{kGlassAmountName,
                                                slider_shows_ends(-1.0f, 4.0f, 100, 2)};
inline constexpr ShownSlider kGlassVarianceSlider{kGlassVarianceName,
                                                  slider_shows_ends(1.0f, 20.0f, 1, 0)};
inline constexpr ShownSlider kGlassDirectionSlider{kGlassDirectionName,
                                                   slider_shows_ends(0.0f, 6.283f, 100, 2)};
inline constexpr std::array<ShownSlider, 4> kGlassShownSliders{
    {kGlassSoftnessSlider, kGlassAmountSlider, kGlassVarianceSlider, kGlassDirectionSlider}};

// The record's fields from the controls' values. Softness and direction are
// 16.16 fixed point (direction in the effect's turn of 2 x 205888); the
// amount is the power of two the scale is; the variance is the whole number
// of samples. Values beyond the fields' types saturate (a non-finite one
// becomes the least), so the effect refuses them instead of seeing a wrapped
// value it would take.
int32_t glass_softness_field(float softness);
float glass_scale_field(float amount);
int16_t glass_variance_field(float variance);
int32_t glass_direction_field(float direction);
// The amount slider's value of a scale: log2 |scale| in steps of 2^-16, the
// half step added before truncating toward zero (a zero or non-finite scale
// saturates).
float glass_amount_of_scale(float scale);

class GlassDistortionDialog : public ArgumentsDialog<GlassDistortionArgs> {
public:
    static constexpr SemiModalHooks kSemiModalHooks{true};
    static constexpr float kDefaultSoftness = 3.0f, kDefaultAmount = 0.0f, kDefaultVariance = 1.0f,
                           kDefaultDirection = 0.0f;

    // The sliders and the switch from their remembered values; the lists at
    // the paper, refraction and good quality at every opening.
    GlassDistortionDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~GlassDistortionDialog() override;

    // Binds the controls, puts back kept values the effect would refuse, and
    // begins a "GlassDistortion" run (undo code 63) with the first preview.
    bool setupEffect() override;
    // The sliders and the switch back to their defaults (the lists keep
    // their choices), one preview.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;
    // Stops previewing; the host takes the preview back.
    void onCancel() override;
    // Applies the effect when the preview did not and records it only when it ran.
    void onOK() override;
    // A paper change re-runs a paper-driven preview, a pattern change one
    // driven by the clone source's luminance.
    void onLibraryItemChanged(unsigned int libraryCode) override;

    void onSoftnessSliderChanged(const DataBinding::IDataSource* source);
    void onAmountSliderChanged(const DataBinding::IDataSource* source);
    void onVarianceSliderChanged(const DataBinding::IDataSource* source);
    void onDirectionSliderChanged(const DataBinding::IDataSource* source);
    void onInvertedChanged(const DataBinding::IDataSource* source);
    // A list's selection becomes its field; its other changes are ignored.
    void onUsingSelectedChanged(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onMapSelectedChanged(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onQualitySelectedChanged(const DataBinding::IEventSender* sender,
                                  const DataBinding::IEventArguments* arguments);

private:
    void fillFromSources();
    void disconnect();

    DataBinding::ResettableDataSource<float> softnessSource;
    DataBinding::ResettableDataSource<float> amountSource;
    DataBinding::ResettableDataSource<float> varianceSource;
    DataBinding::ResettableDataSource<float> directionSource;
    DataBinding::ResettableDataSource<bool> invertedSource;
    DataBinding::ListDataSource<GlassDistortionUsing> usingList;
    DataBinding::ListDataSource<GlassDistortionMap> mapList;
    DataBinding::ListDataSource<GlassDistortionQuality> qualityList;
    DataBinding::ReflectBinding<GlassDistortionDialog> softnessListener;
    DataBinding::ReflectBinding<GlassDistortionDialog> amountListener;
    DataBinding::ReflectBinding<GlassDistortionDialog> varianceListener;
    DataBinding::ReflectBinding<GlassDistortionDialog> directionListener;
    DataBinding::ReflectBinding<GlassDistortionDialog> invertedListener;
    DataBinding::EventHandler<GlassDistortionDialog> usingHandler;
    DataBinding::EventHandler<GlassDistortionDialog> mapHandler;
    DataBinding::EventHandler<GlassDistortionDialog> qualityHandler;
    bool connected = false;
    bool applyChanges = false;
};

} // namespace Zantiq::Orvella::Effects
