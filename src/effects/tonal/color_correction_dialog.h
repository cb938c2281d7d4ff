// The Correct Colours dialog: the red, green, blue and master curves reshaped
// on its curve control by a smooth drag (with reach, brightness and contrast),
// freehand drawing or five tone points, and by the automatic, black-point and
// white-point presets, each change previewed on the document through the
// transfer tables. OK applies the tables as one undo step and records them;
// Cancel and Reset put the curves back to the identity.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "effects/effects_dialog.h"
#include "effects/float_slider_family.h"
#include "effects/tonal/color_correction_effect.h"
#include "effects/tonal/correction_curve_control.h"
#include "effects/tonal/tonal_enumerations.h"
#include "platform/binding/data_binding_events.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kColorCorrectionLayout = L"EffectsManager/FX Color Correction Dialog";

class ColorCorrectionDialog : public ArgumentsDialog<ColorCorrectionArguments> {
public:
    static constexpr const char* kRedLineName = "color-correction-red_line";
    static constexpr const char* kGreenLineName = "color-correction-green_line";
    static constexpr const char* kBlueLineName = "color-correction-blue_line";
    static constexpr const char* kMasterLineName = "color-correction-master_line";
    static constexpr const char* kColorSelectName = "color-correction-color_select";
    static constexpr const char* kPickEventName = "onPickCurveLine";
    static constexpr const char* kDragEventName = "onMouseDrag";
    static constexpr const char* kChannelName = "color-correction-selected-channel-radio";
    static constexpr const char* kGroupVisibleNames[3] = {"color-correction-combo1_visible",
                                                          "color-correction-combo2_visible",
                                                          "color-correction-combo3_visible"};
    static constexpr const char* kPresetVisibleName = "color-correction-preset_visible";
    static constexpr const char* kReachName = "color-correction-effect";
    static constexpr const char* kBrightnessName = "color-correction-bright";
    static constexpr const char* kContrastName = "color-correction-contrast";
    static constexpr const char* kLocalXName = "color-correction-localX";
    static constexpr const char* kLocalYName = "color-correction-localY";
    static constexpr const char* kPerXName = "color-correction-perX";
    static constexpr const char* kPerYName = "color-correction-perY";
    static constexpr const char* kToneNames[5] = {"color-correction-highlight", "color-correction-tone1_4",
                                                  "color-correction-midtone", "color-correction-tone3_4",
                                                  "color-correction-shadow"};
    // The curve control's picture; its release event is this name and "-up".
    static constexpr const char* kCurveImageName = "color-correction-curve";
    // The cursor shown while the pointer drags on the curve control.
    static constexpr int kCurveDragCursor = 224;
    // A change of the current colour re-runs a black or white point preset.
    static constexpr SemiModalHooks kSemiModalHooks{false, true};

    // Every source holds its initial value and none persists.
    ColorCorrectionDialog();
    ~ColorCorrectionDialog() override;

    // Binds the controls, sets the record and its four identity curves,
    // publishes them and begins a "ColorCorrection" run (undo code 220) with
    // a first run.
    bool setupEffect() override;
    // Runs the record's request on the curves even while the preview is off;
    // then, with the preview off, the document is shown without the tables.
    void executeEffect() override;
    // Ends this dialog's run, then applies the curves' tables to the document
    // as one undo step and records them.
    void onOK() override;
    // The curves back to the identity, the preview taken back, the controls unbound.
    void onCancel() override;
    // The four curves back to the identity and shown so.
    void onResetEffect(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments) override;
    void onPreviewChanged(const DataBinding::IDataSource* source) override;
    // Runs again, so that a black or white point preset takes the new colour.
    void onColorSelectChanged() override;

    // The curve control's press and drag (MouseEventArguments in its
    // 256 x 256 grid; a drag to -1000, -1000 is the release).
    void onPickCurveLine(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    void onMouseDrag(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    // "selection" changes of the method and preset lists.
    void onMethodSelectedChanged(const DataBinding::IEventSender* sender,
                                 const DataBinding::IEventArguments* arguments);
    void onPresetSelectedChanged(const DataBinding::IEventSender* sender,
                                 const DataBinding::IEventArguments* arguments);
    void onSelectedChannel(const short& channel);

    // The slider and field handlers; each reads the source it is given.
    void onEffectSliderChanged(const DataBinding::IDataSource* source);
    void onBrightnessSliderChanged(const DataBinding::IDataSource* source);
    void onContrastSliderChanged(const DataBinding::IDataSource* source);
    void onHighlightEditChanged(const DataBinding::IDataSource* source) { onToneEditChanged(0, source); }
    void onTone1_4EditChanged(const DataBinding::IDataSource* source) { onToneEditChanged(1, source); }
    void onMidtoneEditChanged(const DataBinding::IDataSource* source) { onToneEditChanged(2, source); }
    void onTone3_4EditChanged(const DataBinding::IDataSource* source) { onToneEditChanged(3, source); }
    void onShadowEditChanged(const DataBinding::IDataSource* source) { onToneEditChanged(4, source); }

    // Shows a channel's brightness and contrast (curve method) or its tone
    // offsets (tone-point method) without running the handlers.
    void ColorModeChange(short channel);
    // Publishes a channel's line text; nothing for a channel outside 0..3.
    void UpdateLine(short channel);

    // The conversions between the controls and the record.
    static int16_t SliderToLevel(float value);
    static float LevelToSlider(int16_t level);
    static int32_t AssureInRange(int value);
    static int32_t FieldToOffset(float value);
    static int32_t ReachLevels(int32_t reach);
    // A curve's levels as its line text: "0,1,...,255" for the identity.
    static std::string LineText(const Imaging::CorrectionCurve& curve);

private:
    void onToneEditChanged(int k, const DataBinding::IDataSource* source);
    // A brightness or contrast slider moved: its value into the record, its
    // level onto the chosen channel's curve, then `request` previewed.
    void onCurveSliderChanged(const DataBinding::IDataSource* source,
                              double ColorCorrectionArguments::*kept,
                              int16_t Imaging::CorrectionCurve::*level,
                              ColorCorrectionRequest request);
    void onChannelSourceChanged(const DataBinding::IDataSource* source);
    void publishEdited() { UpdateLine(params.channel); }
    void disconnect();

    std::array<DataBinding::DataSource<std::string>, 4> lines;
    DataBinding::DataSource<std::string> colorSelect;
    DataBinding::EventHandler<ColorCorrectionDialog> pickHandler;
    DataBinding::EventHandler<ColorCorrectionDialog> dragHandler;
    DataBinding::DataSource<short> channelSource;
    DataBinding::ReflectBinding<ColorCorrectionDialog> channelListener;
    DataBinding::ListDataSource<ColorCorrectionMethod> methodList;
    DataBinding::EventHandler<ColorCorrectionDialog> methodHandler;
    std::array<DataBinding::DataSource<bool>, 3> groupVisible;
    DataBinding::DataSource<bool> presetVisible;
    DataBinding::ListDataSource<ColorCorrectionMethod> presetList;
    DataBinding::EventHandler<ColorCorrectionDialog> presetHandler;
    DataBinding::DataSource<int> reachSource;
    DataBinding::DataSource<float> brightnessSource;
    DataBinding::DataSource<float> contrastSource;
    DataBinding::DataSource<int> localX;
    DataBinding::DataSource<int> localY;
    DataBinding::DataSource<float> perX;
    DataBinding::DataSource<float> perY;
    std::array<DataBinding::DataSource<float>, 5> toneFields;
    CorrectionCurveControl curveControl;
    DataBinding::ReflectBinding<ColorCorrectionDialog> reachListener;
    DataBinding::ReflectBinding<ColorCorrectionDialog> brightnessListener;
    DataBinding::ReflectBinding<ColorCorrectionDialog> contrastListener;
    std::array<DataBinding::ReflectBinding<ColorCorrectionDialog>, 5> toneListeners;
    bool connected = false;
};

// The brightness and contrast sliders run in hundredths from -1 to 1, which
// `SliderToLevel` takes to the curve's levels 0 to 100.
inline constexpr SliderShown kCorrectionLevelShown = slider_shows_ends(-1.0f, 1.0f, 100, 2);
inline constexpr std::array<ShownSlider, 2> kCorrectionShownSliders{{
    {ColorCorrectionDialog::kBrightnessName, kCorrectionLevelShown},
    {ColorCorrectionDialog::kContrastName, kCorrectionLevelShown},
}};

} // namespace Zantiq::Orvella::Effects
