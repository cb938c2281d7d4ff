// The dialog of an equalize layer, shown modally over the layer: the
// histogram of the luminance beneath it with black and white markers, the
// black point, white point and gamma ("equalize-black", "-white", "-gamma",
// fractions 0 to 1), Auto Set ("equalize-auto-set") and Reset
// ("equalize-reset"). Every change previews on the layer; OK writes the
// values into the settings copy the plug-in gave, which the layer takes.
#pragma once

#include <cstdint>
#include <vector>

#include "app/lens_block_dialog.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/tonal/equalize_diagram.h"

namespace Zantiq::Orvella::App {

inline constexpr const wchar_t* kEqualizeLayerLayout = L"EffectsManager/PluginsDialogs/FX Equalize";
inline constexpr const char* kEqualizeLayerAutoSetName = "equalize-auto-set";
inline constexpr const char* kEqualizeLayerResetName = "equalize-reset";

class EqualizeLayerDialog final : public LensBlockDialog {
public:
    EqualizeLayerDialog();
    ~EqualizeLayerDialog() override;

    // Counts the histogram and loads the copy's values into the controls.
    bool initialize() override;
    void executeEffect() override;
    void onOK() override;
    void onReset() override;
    void onAutoSet(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onValueChanged(const DataBinding::IDataSource* source);

    const Effects::EqualizeDiagram::Frequencies& frequencies() const { return table; }

private:
    // The working copy from the three values.
    void takeValues();

    DataBinding::ResettableDataSource<float> black;
    DataBinding::ResettableDataSource<float> white;
    DataBinding::ResettableDataSource<float> gamma;
    DataBinding::ReflectBinding<EqualizeLayerDialog> blackListener;
    DataBinding::ReflectBinding<EqualizeLayerDialog> whiteListener;
    DataBinding::ReflectBinding<EqualizeLayerDialog> gammaListener;
    DataBinding::EventHandler<EqualizeLayerDialog> autoSetHandler;
    DataBinding::EventHandler<EqualizeLayerDialog> equalizeResetHandler;
    Effects::EqualizeDiagram diagram;
    Effects::EqualizeDiagram::Frequencies table{};
};

// The histogram of the composite beneath a plug-in layer over its bounds.
void equalize_layer_frequencies(void* layer, Effects::EqualizeDiagram::Frequencies& out);

// Registers the dialog an equalize layer opens.
void attach_equalize_layer_dialog();

} // namespace Zantiq::Orvella::App
