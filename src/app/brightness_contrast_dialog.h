// The dialog of a brightness and contrast layer, shown modally over the
// layer: brightness and contrast ("bright-cont-plug-brightness",
// "-contrast", -100 to 100, 0 at every opening's defaults) and Reset
// ("bright-cont-plug-reset"). Every change within the range recomputes the
// layer live; OK writes the values into the settings copy the plug-in gave.
#pragma once

#include <array>

#include "app/lens_block_dialog.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "databinding/shown_slider.h"

namespace Zantiq::Orvella::App {

inline constexpr const wchar_t* kBrightnessContrastLayerLayout =
    L"EffectsManager/PluginsDialogs/FX Brightness Contrast Plugins Dialog";
inline constexpr const char* kBrightnessLayerName = "bright-cont-plug-brightness";
inline constexpr const char* kContrastLayerName = "bright-cont-plug-contrast";
inline constexpr const char* kBrightnessContrastResetName = "bright-cont-plug-reset";
// Both sliders show the range the layer takes, in tenths.
inline constexpr DataBinding::SliderShown kBrightnessContrastShown =
    DataBinding::slider_shows_ends(-100, 100, 10, 2);
inline constexpr std::array<DataBinding::ShownSlider, 2> kBrightnessContrastShownSliders{{
    {kBrightnessLayerName, kBrightnessContrastShown},
    {kContrastLayerName, kBrightnessContrastShown},
}};

class BrightnessContrastLayerDialog final : public LensBlockDialog {
public:
    BrightnessContrastLayerDialog();
    ~BrightnessContrastLayerDialog() override;

    // Loads the copy's values into the controls (a value other than the
    // default previews once).
    bool initialize() override;
    // Values outside -100 to 100 recompute nothing.
    void executeEffect() override;
    void onOK() override;
    void onReset() override;
    void onValueChanged(const DataBinding::IDataSource* source);

private:
    DataBinding::ResettableDataSource<float> brightness;
    DataBinding::ResettableDataSource<float> contrast;
    DataBinding::ReflectBinding<BrightnessContrastLayerDialog> brightnessListener;
    DataBinding::ReflectBinding<BrightnessContrastLayerDialog> contrastListener;
    DataBinding::EventHandler<BrightnessContrastLayerDialog> resetResponder;
};

// Renders a plug-in layer whole through its plug-in and redraws it.
void render_lens_now(void* layer);

// Registers the dialogs the lens kinds open through the lens dialog suite.
void attach_lens_layer_dialogs();

} // namespace Zantiq::Orvella::App
