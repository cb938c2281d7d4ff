// The Place Elements dialog (modal): the iterations, points per sphere,
// levels, child radius fraction, oversizing, ambient share and culling of the
// layout, each change previewed on the document through the effects manager.
// It opens with the settings the program keeps (the last confirmed or played);
// OK paints, records and keeps them; Cancel takes the preview back.
#pragma once

#include <array>
#include <string>

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/esoterica/place_elements_effect.h"
#include "effects/float_slider_family.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kPlaceElementsLayout = L"EffectsManager/FX Place Elements";

class PlaceElementsDialog : public ArgumentsDialog<PlaceElementsArguments> {
public:
    static constexpr const char* kIterationsName = "Dialog-PlaceElements-NoOfIteration";
    static constexpr const char* kPointsName = "Dialog-PlaceElements-Points";
    static constexpr const char* kLevelsName = "Dialog-PlaceElements-NoOfLevels";
    static constexpr const char* kRadiusFractionName = "Dialog-PlaceElements-RadiusFraction";
    static constexpr const char* kOversizingName = "Dialog-PlaceElements-Oversizing";
    static constexpr const char* kAmbientName = "Dialog-PlaceElements-AmbientAmount";
    static constexpr const char* kCullName = "Dialog-PlaceElements-CullInteriors";

    // The sources hold the kept settings; Reset brings back the defaults.
    PlaceElementsDialog();
    ~PlaceElementsDialog() override;

    // Binds the controls, begins a "PlaceElements" run (undo code 261) with
    // a new layout seed and previews the opening settings.
    bool setupEffect() override;
    // Paints when the preview did not, records, and keeps the settings.
    void onOK() override;
    // Any control: the settings read from every source, previewed.
    void onSettingChanged(const DataBinding::IDataSource* source);

    const Imaging::SphereElementSettings& settings() const { return params.settings; }

private:
    void readSources();

    DataBinding::ResettableDataSource<float> iterations, points;
    DataBinding::ResettableDataSource<std::wstring> levels;
    DataBinding::ResettableDataSource<float> radiusFraction, oversizing, ambient;
    DataBinding::ResettableDataSource<bool> cull;
    DataBinding::VirtualReflectManyBindings bindings;
};

// The sliders of the counts and shares, over the ranges a layout is made with,
// which the dialog holds their values to: the counts whole, the shares in
// hundredths. A layout needs some pixels per unit: the least oversizing
// shown and held is 0.1.
inline constexpr float kPlaceElementsLeastOversizing = 0.1f;
inline constexpr ShownSlider kPlaceElementsIterationsSlider{
    PlaceElementsDialog::kIterationsName,
    slider_shows_ends(Imaging::kSphereIterations.least, Imaging::kSphereIterations.most, 1, 0)};
inline constexpr ShownSlider kPlaceElementsPointsSlider{
    PlaceElementsDialog::kPointsName,
    slider_shows_ends(Imaging::kSpherePoints.least, Imaging::kSpherePoints.most, 1, 0)};
inline constexpr ShownSlider kPlaceElementsRadiusFractionSlider{
    PlaceElementsDialog::kRadiusFractionName,
    slider_shows_ends(Imaging::kSphereRadiusFractions.least, Imaging::kSphereRadiusFractions.most,
                      100, 2)};
inline constexpr ShownSlider kPlaceElementsOversizingSlider{
    PlaceElementsDialog::kOversizingName,
    slider_shows_ends(kPlaceElementsLeastOversizing, Imaging::kSphereMostOversizing, 100, 2)};
inline constexpr ShownSlider kPlaceElementsAmbientSlider{
    PlaceElementsDialog::kAmbientName,
    slider_shows_ends(Imaging::kSphereAmbients.least, Imaging::kSphereAmbients.most, 100, 2)};
inline constexpr std::array<ShownSlider, 5> kPlaceElementsShownSliders{
    {kPlaceElementsIterationsSlider, kPlaceElementsPointsSlider, kPlaceElementsRadiusFractionSlider,
     kPlaceElementsOversizingSlider, kPlaceElementsAmbientSlider}};

} // namespace Zantiq::Orvella::Effects
