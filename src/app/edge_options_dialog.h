// The options dialogs of the tear, burn and bevel layers, shown modally over
// the layer. Each control is a named data source bound to one field of the
// layer's packed edge record; every change that alters the field's stored
// value re-renders the layer through the plug-in at once (the document is
// the preview). A value outside its field's range, or not a number, stores
// and renders nothing. A render that fails is told once, until one succeeds.
// OK hands the working copy to the plug-in; Cancel leaves the request's copy
// as it was. While a dialog is open the focused colour control follows the
// application's current colour. The bevel's dialog adds its light and
// profile previews (app/bevel_dialog_previews.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "databinding/shown_slider.h"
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

// Which bevel preview a control's field shows in.
enum class EdgePreview : uint8_t { None, Light, Profile };

// One control. A number's range is in the field's unit (the fixed value, or
// whole degrees), both ends included; a slider shown in the control's unit
// states its ends, steps and decimals. A colour control with a focus event
// follows the current colour only after that event; the first colour of a
// table follows it from the start.
struct EdgeControl {
    const char* name;
    EdgeFieldForm form;
    int offset;
    float lo = 0, hi = 0;
    DataBinding::SliderShown shown = {};
    EdgePreview preview = EdgePreview::None;
    const char* focus = nullptr;

    constexpr DataBinding::ShownSlider slider() const { return {name, shown}; }
};

// The sliders' looks: a fraction in thousandths or hundredths, twice one in
// hundredths.
inline constexpr DataBinding::SliderShown kEdgeThousandths =
    DataBinding::slider_shows_ends(0, 1, 1000, 3);
inline constexpr DataBinding::SliderShown kEdgeHundredths =
    DataBinding::slider_shows_ends(0, 1, 100, 2);
inline constexpr DataBinding::SliderShown kEdgeTwoHundredths =
    DataBinding::slider_shows_ends(0, 2, 100, 2);
// A control that is no slider.
inline constexpr DataBinding::SliderShown kEdgeUnshown{};
// The angles' sliders in whole degrees: the wind's and the light's direction
// half a turn either side, the light's height from the horizon to the
// zenith, a slope short of a right angle either side.
inline constexpr DataBinding::SliderShown kEdgeHalfTurnDegrees =
    DataBinding::slider_shows_degrees(-180, 180);
inline constexpr DataBinding::SliderShown kEdgeHeightDegrees =
    DataBinding::slider_shows_degrees(0, 90);
inline constexpr DataBinding::SliderShown kEdgeSlopeDegrees =
    DataBinding::slider_shows_degrees(-89, 89);

inline constexpr EdgeControl kTearControls[] = {
    {"tear-margin", EdgeFieldForm::Fixed, 36, 0, 1, kEdgeThousandths},
    {"tear-strength", EdgeFieldForm::Fixed, 56, 0, 4, kEdgeThousandths},
    {"tear-jaggedness", EdgeFieldForm::Fixed, 44, 0, 1, kEdgeThousandths},
    {"tear-color", EdgeFieldForm::Colour, 48},
    {"tear-tear-color", EdgeFieldForm::Switch, 33},
    {"tear-interior-edges", EdgeFieldForm::Switch, 32},
};
inline constexpr EdgeControl kBurnControls[] = {
    {"burn-options-burn-margin", EdgeFieldForm::Fixed, 40, 0, 1, kEdgeThousandths},
    {"burn-options-flame-breadth", EdgeFieldForm::Fixed, 36, 0, 1, kEdgeThousandths},
    {"burn-options-flame-strength", EdgeFieldForm::Fixed, 56, 0, 4, kEdgeThousandths},
    {"burn-options-wind-direction", EdgeFieldForm::Degrees, 60, -360, 360, kEdgeHalfTurnDegrees},
    {"burn-options-wind-strength", EdgeFieldForm::Fixed, 64, -1, 1, kEdgeThousandths},
    {"burn-options-jaggedness", EdgeFieldForm::Fixed, 44, 0, 1, kEdgeThousandths},
    {"burn-options-color", EdgeFieldForm::Colour, 48},
    {"burn-options-use-paper-texture", EdgeFieldForm::Switch, 34},
    {"burn-options-burn-interior-edges", EdgeFieldForm::Switch, 32},
};

// The bevel: light, shape and colours. The slopes stay below a right angle,
// whose tangent is infinite; the light stands between the horizon and the
// zenith.
inline constexpr EdgeControl kBevelControls[] = {
    {"dovud-ivode-light-direction", EdgeFieldForm::Degrees, 60, -360, 360, kEdgeHalfTurnDegrees,
     EdgePreview::Light},
    {"dovud-ivode-light-height", EdgeFieldForm::Degrees, 104, 0, 90, kEdgeHeightDegrees,
     EdgePreview::Light},
    {"dovud-ivode-brightness", EdgeFieldForm::Fixed, 56, 0, 4, kEdgeTwoHundredths,
     EdgePreview::Light},
    {"dovud-ivode-scatter", EdgeFieldForm::Fixed, 108, 0, 1, kEdgeHundredths, EdgePreview::Light},
    {"dovud-ivode-shine", EdgeFieldForm::Fixed, 112, 0, 4, kEdgeHundredths, EdgePreview::Light},
    {"dovud-ivode-reflection", EdgeFieldForm::Fixed, 116, 0, 1, kEdgeHundredths,
     EdgePreview::Light},
    {"dovud-ivode-bevel-width", EdgeFieldForm::Fixed, 36, 0, 1, kEdgeHundredths,
     EdgePreview::Profile},
    {"dovud-ivode-outside-portion", EdgeFieldForm::Fixed, 68, 0, 1, kEdgeHundredths,
     EdgePreview::Profile},
    {"dovud-ivode-smoothing", EdgeFieldForm::Fixed, 92, 0, 2, kEdgeTwoHundredths,
     EdgePreview::Profile},
    {"dovud-ivode-rim-slope", EdgeFieldForm::Degrees, 76, -89, 89, kEdgeSlopeDegrees,
     EdgePreview::Profile},
    {"dovud-ivode-cliff-portion", EdgeFieldForm::Fixed, 80, 0, 1, kEdgeHundredths,
     EdgePreview::Profile},
    {"dovud-ivode-cliff-height", EdgeFieldForm::Fixed, 72, 0, 4, kEdgeTwoHundredths,
     EdgePreview::Profile},
    {"dovud-ivode-cliff-slope", EdgeFieldForm::Degrees, 84, -89, 89, kEdgeSlopeDegrees,
     EdgePreview::Profile},
    {"dovud-ivode-base-slope", EdgeFieldForm::Degrees, 88, -89, 89, kEdgeSlopeDegrees,
     EdgePreview::Profile},
    {"dovud-ivode-outside-color", EdgeFieldForm::Colour, 48, 0, 0, kEdgeUnshown,
     EdgePreview::Profile, "dovud-ivode-outside-color-onGotFocus"},
    {"dovud-ivode-light-color", EdgeFieldForm::Colour, 96, 0, 0, kEdgeUnshown, EdgePreview::Light,
     "dovud-ivode-light-color-onGotFocus"},
    {"dovud-ivode-off", EdgeFieldForm::Switch, 20},
    {"dovud-ivode-bevel-interiror-edges", EdgeFieldForm::Switch, 32},
    {"dovud-ivode-document-preview", EdgeFieldForm::Switch, 18},
};

inline constexpr const wchar_t* kTearDialogLayout = L"EffectsManager/PluginsDialogs/FX Tear Plugins Dialog";
inline constexpr const wchar_t* kBurnOptionsDialogLayout =
    L"EffectsManager/PluginsDialogs/FX Burn Options Plugins Dialog";
inline constexpr const wchar_t* kBevelDialogLayout = L"EffectsManager/PluginsDialogs/FX Dovud Ivode Plugins Dialog";

class BevelPreviews;

class EdgeOptionsDialog final : public Effects::FloaterBasedDialog {
public:
    EdgeOptionsDialog();
    ~EdgeOptionsDialog() override;

    // The request edited and the controls of its kind, with the bevel's
    // previews or without; before setFloater.
    void setTarget(const XqzEdgeDialogRequest* request, std::span<const EdgeControl> controls,
                   bool withPreviews = false);
    // Creates the controls' sources from the working copy, each with the
    // field's value as its value and its reset value.
    void setupDialog(const std::vector<uint8_t>& working) override;
    void executeEffect() override;
    void onOK() override;
    void onCancel() override;
    void onReset() override;

    void onValueChanged(const DataBinding::IDataSource* source);
    void onGlobalColorChanged(const DataBinding::IDataSource* source);

    // The number source of a control of this dialog; null for another name.
    DataBinding::TypedDataSource<float>* number(const char* name) const;
    DataBinding::TypedDataSource<uint32_t>* colour(const char* name) const;
    const BevelPreviews* bevelPreviews() const { return previews.get(); }

private:
    struct Slot;
    // Stores a control's new value in the working copy; false when the
    // field keeps its value or the value is out of its range.
    bool store(const Slot& slot);
    // Tells a failed render once; a render that succeeds ends the failure.
    void rendered(int32_t result);

    std::vector<std::unique_ptr<Slot>> slots;
    std::unique_ptr<BevelPreviews> previews;
    bool withPreviews = false;
    bool failureTold = false;
    // The colour control that follows the current colour.
    const Slot* focusedColour = nullptr;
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
// Whether a field value lies in the control's range.
bool within(const EdgeControl& control, int32_t field);
} // namespace EdgeFields

// Registers the tear, burn and bevel dialogs as the edge layers' dialog.
void attach_edge_layer_dialogs();

} // namespace Zantiq::Orvella::App
