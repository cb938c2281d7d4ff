// The dialog of a liquid lens layer, shown modally over the layer on a copy
// of its settings block: the tool ("liquid-lens-selected-tool", 1 to 7; 0
// puts back the values the dialog opened with), the brush size, spacing,
// amount and smoothness sliders, Rain (balls dropped at places drawn from
// the settings, never the clock) and Clear (no displacement anywhere).
// Slider values outside the block's ranges are not taken. OK leaves the
// chosen values in the copy; Cancel puts the layer's values back.
#pragma once

#include <cstdint>

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/floater_dialog.h"
#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::App {

inline constexpr const wchar_t* kLiquidLensLayout = L"EffectsManager/PluginsDialogs/FX Liquid Lens";
inline constexpr const char* kLiquidLensIdentifier = "XQZ WQK Liquid Lens";
inline constexpr const char* kLiquidLensToolName = "liquid-lens-selected-tool";
inline constexpr const char* kLiquidLensSizeName = "liquid-lens-size-slider";
inline constexpr const char* kLiquidLensSpacingName = "liquid-lens-spacing-slider";
inline constexpr const char* kLiquidLensAmountName = "liquid-lens-amount-slider";
inline constexpr const char* kLiquidLensSmoothName = "liquid-lens-smooth-slider";
inline constexpr const char* kLiquidLensRainName = "liquid-lens-rain-button";
inline constexpr const char* kLiquidLensClearName = "liquid-lens-clear-button";
// Balls one press of Rain drops.
inline constexpr int32_t kLiquidLensRainDrops = 24;

class LiquidLensLayerDialog final : public Effects::FloaterBasedDialog {
public:
    LiquidLensLayerDialog();
    ~LiquidLensLayerDialog() override;

    void setTarget(void* layer, char** settings, const XqzLensDialogTools& tools);
    bool initialize() override;
    // The sliders change only the balls still to come: nothing to render.
    void executeEffect() override {}
    void onOK() override;
    void onCancel() override;
    void onValueChanged(const DataBinding::IDataSource* source);
    void onToolChanged(const DataBinding::IDataSource* source);
    void onRain(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onClear(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

private:
    // Moves every control to the working copy's values, taking none back.
    void show_working();
    void publish();

    DataBinding::ResettableDataSource<short> tool;
    DataBinding::ResettableDataSource<float> size;
    DataBinding::ResettableDataSource<float> spacing;
    DataBinding::ResettableDataSource<float> amount;
    DataBinding::ResettableDataSource<float> smooth;
    DataBinding::ReflectBinding<LiquidLensLayerDialog> toolListener;
    DataBinding::ReflectBinding<LiquidLensLayerDialog> sizeListener;
    DataBinding::ReflectBinding<LiquidLensLayerDialog> spacingListener;
    DataBinding::ReflectBinding<LiquidLensLayerDialog> amountListener;
    DataBinding::ReflectBinding<LiquidLensLayerDialog> smoothListener;
    DataBinding::EventHandler<LiquidLensLayerDialog> rainResponder;
    DataBinding::EventHandler<LiquidLensLayerDialog> clearResponder;
    void* layer = nullptr;
    char** settings = nullptr;
    XqzLensDialogTools tools{};
    uint32_t rains = 0;
    bool loading = false;
};

// Shows the dialog for a layer (see ILensLayerDialogs::show_with_tools).
int32_t show_liquid_lens_dialog(void* layer, char** settings, const XqzLensDialogTools& tools);

} // namespace Zantiq::Orvella::App
