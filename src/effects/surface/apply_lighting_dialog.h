// The Apply Lighting dialog: edits the light list (as its text, or by
// picking and dragging lights on a reduced copy of the target and setting the
// picked light's brightness, distance, elevation, spread and colour) and the
// exposure and ambient light, relighting that copy after every change. The
// document is previewed only when the preview switch is on.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/float_slider_family.h"
#include "effects/surface/apply_lighting_effect.h"
#include "platform/binding/data_binding_events.h"
#include "platform/image/image_buffer.h"
#include "platform/ui/ui_geometry.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kApplyLightingLayout = L"EffectsManager/FX Apply Lighting Dialog";

// The preview's size for a target of w x h: within 400 x 300, the proportions
// kept (each side truncated); a side that comes out as 0 gives 0 x 0.
Platform::Point apply_lighting_preview_size(int w, int h);

// Turns the lit words (red in bits 16 to 23) into the window's bytes red,
// green, blue, 255 from the lowest, in place.
void publish_lit_preview(Platform::ImageBuffer& lit);

class ApplyLightingDialog : public EffectsDialog {
public:
    static constexpr const char* kPreviewImageName = "lightning-preview";
    static constexpr const char* kBrightnessName = "apply-lighting-brightness";
    static constexpr const char* kDistanceName = "apply-lighting-distance";
    static constexpr const char* kElevationName = "apply-lighting-elevation";
    static constexpr const char* kSpreadName = "apply-lighting-spreads";
    static constexpr const char* kExposureName = "apply-lighting-exposure";
    static constexpr const char* kAmbientName = "apply-lighting-ambient";
    static constexpr const char* kDirectionalName = "apply-lighting-directional";
    static constexpr const char* kLightsName = "apply-lighting-fireflies-list";
    // The state of the list's text: how many lights it holds, or why it does not read.
    static constexpr const char* kLightsStateName = "apply-lighting-lights-state";
    static constexpr const char* kDirectionalColourName = "apply-lighting-dialog-directional-color";
    static constexpr const char* kAmbientColourName = "apply-lighting-dialog-ambient-color";
    static constexpr const char* kDirectionalFocusEvent = "applyLighting-directionalColor-onGotFocus";
    static constexpr const char* kAmbientFocusEvent = "applyLighting-ambientColor-onGotFocus";
    static constexpr const char* kPreviewMouseDown = "lightning-preview-onMouseDown";
    static constexpr const char* kPreviewDrag = "lightning-preview-onDrag";
    static constexpr const char* kAddLightEvent = "apply-lighting-onAddLight";
    static constexpr const char* kRemoveLightEvent = "apply-lighting-onRemoveLight";
    static constexpr float kDefaultExposure = 0.89f;
    static constexpr float kDefaultAmbient = 0.56f;
    static constexpr int kPreviewWidth = 400, kPreviewHeight = 300;
    // How near (preview pixels) a click must fall to a light's spot to pick it.
    static constexpr int kPickReach = 12;
    static constexpr SemiModalHooks kSemiModalHooks{false, true, false, false, false, false, false};

    ApplyLightingDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~ApplyLightingDialog() override;

    // Begins an "ApplyLighting" run (undo code 62) and samples the target
    // into the custom preview, lit at once.
    bool setupEffect() override;
    IEffectArguments* getParams() override { return &params; }
    // Runs the document's preview only while the preview switch is on.
    void executeEffect() override;
    // Exposure, ambient light and colour, the new lights' values and the
    // lights themselves back to the first opening's; one relight.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;
    // The current colour goes to the colour control that last had the focus.
    void onColorSelectChanged() override;

    // Relights the sampled copy with the current record and tells the preview's listeners.
    void previewExecution();

    void onExposureChange(const DataBinding::IDataSource*);
    void onAmbientChange(const DataBinding::IDataSource*);
    void onAmbientColorChange(const DataBinding::IDataSource*);
    // Reads the list's text; a text that does not read, or lights the effect
    // would refuse, are told in the state line (the text is typed a key at a
    // time, so no alert) and the last good list stays.
    void onFireflyChange(const DataBinding::IDataSource*);
    void onDirectionalColorChange(const DataBinding::IDataSource*);
    void onDirectionalExternalColorChange(const DataBinding::IDataSource*);
    // The picked light's values follow its controls.
    void onLightValueChange(const DataBinding::IDataSource*);
    void onDirectionalSelectorGotFocus(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onAmbientSelectorGotFocus(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    // A press on the preview picks the light whose spot is nearest (within
    // reach), or moves the picked one there; a drag moves the picked one.
    void onPreviewMouseDown(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onPreviewDrag(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    // Adds a light at the middle with the controls' values and picks it;
    // removes the picked light.
    void onAddLight(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onRemoveLight(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);

    const ApplyLightingArguments& arguments() const { return params; }
    const Platform::ImageBuffer& previewImage() const { return mLit; }
    int pickedLight() const { return mPicked; }

private:
    bool setupCustomPreview();
    void disconnect();
    // Writes the record's lights into the list's text (which relights).
    void writeLights();
    // The picked light's values into its controls, without acting on them.
    void showPickedLight();
    void moveLightTo(const DataBinding::IEventArguments* arguments);
    void tellBadLights(const std::string& why);

    ApplyLightingArguments params;
    Platform::ImageBuffer mSampled, mLit;
    DataBinding::DataSource<Platform::ImageBuffer*> mPreviewImage;
    DataBinding::ResettableDataSource<float> mBrightness, mDistance, mElevation, mSpread, mExposure, mAmbient;
    DataBinding::ResettableDataSource<unsigned int> mDirectional;
    DataBinding::ResettableDataSource<std::string> mLights;
    DataBinding::ResettableDataSource<unsigned int> mDirectionalColour, mAmbientColour;
    DataBinding::DataSource<std::string> mLightsState;
    DataBinding::ReflectBinding<ApplyLightingDialog> mBindings[11];
    DataBinding::EventHandler<ApplyLightingDialog> mDirectionalFocus, mAmbientFocus, mPreviewDown, mPreviewMove,
        mAddLight, mRemoveLight;
    // The text the record's lights were last read from.
    std::string mGoodText;
    bool mAmbientFocused = false;
    bool mApplying = true;
    int mPicked = -1;
};

// The sliders of the picked light's values, which the dialog holds to their
// ranges, in hundredths: brightness, distance, spread (to half a turn) and
// elevation (to a quarter turn) in radians.
inline constexpr ShownSlider kLightingBrightnessSlider{ApplyLightingDialog::kBrightnessName,
                                                       slider_shows_ends(0.0f, 2.0f, 100, 2)};
inline constexpr ShownSlider kLightingDistanceSlider{ApplyLightingDialog::kDistanceName,
                                                     slider_shows_ends(0.0f, 10.0f, 100, 2)};
inline constexpr ShownSlider kLightingSpreadSlider{ApplyLightingDialog::kSpreadName,
                                                   slider_shows_ends(0.0f, 3.14159f, 100, 2)};
inline constexpr ShownSlider kLightingElevationSlider{ApplyLightingDialog::kElevationName,
                                                      slider_shows_ends(0.0f, 1.5707964f, 100, 2)};
inline constexpr std::array<ShownSlider, 4> kLightingShownSliders{
    {kLightingBrightnessSlider, kLightingDistanceSlider, kLightingSpreadSlider,
     kLightingElevationSlider}};

// The exposure (0 to 2) and ambient level (0 to 1) sliders, in hundredths;
// the dialog holds neither to these ends.
inline constexpr std::array<ShownSlider, 2> kLightingSceneSliders{{
    {ApplyLightingDialog::kExposureName, slider_shows_ends(0.0f, 2.0f, 100, 2)},
    {ApplyLightingDialog::kAmbientName, slider_shows_ends(0.0f, 1.0f, 100, 2)},
}};

} // namespace Zantiq::Orvella::Effects
