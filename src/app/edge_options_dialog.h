// The options dialogs of the tear and burn layers, shown modally over the
// layer. Each control is a named data source bound to one field of the
// layer's packed edge record; every change that alters the field's stored
// value re-renders the layer through the plug-in at once (the document is
// the preview). A value outside what its field holds, or not a number,
// stores and renders nothing. OK hands the working copy to the plug-in;
// Cancel leaves the request's copy as it was. While a dialog is open the
// colour control follows the application's current colour.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/floater_dialog.h"
#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::App {

// How a control's value sits in its field of the packed record.
enum class EdgeFieldForm : uint8_t {
    Fixed,   // float control, signed 16.16 big-endian field
    Degrees, // radians control, whole degrees in 16.16 form
    Colour,  // 0x00RRGGBB control, three big-endian 16-bit channels
    Switch,  // bool control, one byte 0 or 1
};

struct EdgeControl {
    const char* name;
    EdgeFieldForm form;
    int offset;
};

inline constexpr EdgeControl kTearControls[] = {
    {"tear-margin", EdgeFieldForm::Fixed, 36},
    {"tear-strength", EdgeFieldForm::Fixed, 56},
    {"tear-jaggedness", EdgeFieldForm::Fixed, 44},
    {"tear-color", EdgeFieldForm::Colour, 48},
    {"tear-tear-color", EdgeFieldForm::Switch, 33},
    {"tear-interior-edges", EdgeFieldForm::Switch, 32},
};
inline constexpr EdgeControl kBurnControls[] = {
    {"burn-options-burn-margin", EdgeFieldForm::Fixed, 40},
    {"burn-options-flame-breadth", EdgeFieldForm::Fixed, 36},
    {"burn-options-flame-strength", EdgeFieldForm::Fixed, 56},
    {"burn-options-wind-direction", EdgeFieldForm::Degrees, 60},
    {"burn-options-wind-strength", EdgeFieldForm::Fixed, 64},
    {"burn-options-jaggedness", EdgeFieldForm::Fixed, 44},
    {"burn-options-color", EdgeFieldForm::Colour, 48},
    {"burn-options-use-paper-texture", EdgeFieldForm::Switch, 34},
    {"burn-options-burn-interior-edges", EdgeFieldForm::Switch, 32},
};

inline constexpr const wchar_t* kTearDialogLayout = L"EffectsManager/PluginsDialogs/FX Tear Plugins Dialog";
inline constexpr const wchar_t* kBurnOptionsDialogLayout =
    L"EffectsManager/PluginsDialogs/FX Burn Options Plugins Dialog";

class EdgeOptionsDialog final : public Effects::FloaterBasedDialog {
public:
    EdgeOptionsDialog();
    ~EdgeOptionsDialog() override;

    // The request edited and the controls of its kind; before setFloater.
    void setTarget(const XqzEdgeDialogRequest* request, std::span<const EdgeControl> controls);
    // Creates the controls' sources from the working copy, each with the
    // field's value as its value and its reset value.
    void setupDialog(const std::vector<uint8_t>& working) override;
    void executeEffect() override;
    void onOK() override;
    void onCancel() override;
    void onReset() override;

    void onValueChanged(const DataBinding::IDataSource* source);
    void onGlobalColorChanged(const DataBinding::IDataSource* source);

private:
    struct Slot;
    // Stores a control's new value in the working copy; false when the
    // field keeps its value or the value does not fit.
    bool store(const Slot& slot);

    std::vector<std::unique_ptr<Slot>> slots;
    DataBinding::ReflectBinding<EdgeOptionsDialog> currentColourListener;
    DataBinding::IDataSource* currentColour = nullptr;
    const XqzEdgeDialogRequest* request = nullptr;
    std::span<const EdgeControl> controls;
};

// The field conversions, exact to the stored encodings.
namespace EdgeFields {
float fixed_to_float(int32_t field);
// False for a value that is not a number or whose 16.16 form does not fit.
bool float_to_fixed(float value, int32_t& field);
float degrees_to_radians(int32_t field);
bool radians_to_degrees(float radians, int32_t& field);
} // namespace EdgeFields

// Registers the tear and burn dialogs as the edge layers' dialog.
void attach_edge_layer_dialogs();

} // namespace Zantiq::Orvella::App
