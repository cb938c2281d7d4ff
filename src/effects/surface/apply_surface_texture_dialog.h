// The Apply Surface Texture dialog: the height source (paper, brush strokes,
// the image's or the clone source's luminance, or a channel), inversion and
// softness, the amount, picture, shine and reflection (all six kept from one
// run of the program to the next), and the lights, edited on a 200 x 200
// lighting sphere (a click picks or adds a light, a drag moves it, forward
// delete removes it) with the picked light's brightness, concentration and
// colour, which follows the current colour. Every change is previewed live
// on the document; the lighting is the dialog's own, never the canvas's.
#pragma once

#include <array>
#include <cstdint>

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/float_slider_family.h"
#include "effects/surface/light_sphere.h"
#include "effects/surface/surface_texture_effect.h"
#include "platform/binding/data_binding_events.h"
#include "wet/impasto_lighting.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kApplySurfaceTextureLayout = L"EffectsManager/FX Apply Surface Texture Dialog";

// The "using" row chosen at the last OK, for every later opening while the
// program runs (row 0, the paper, at start-up).
struct SurfaceTextureDialogMemory {
    int16_t selectedUsing = 0;
};

class ApplySurfaceTextureDialog : public ArgumentsDialog<SurfaceTextureArguments> {
public:
    static constexpr const char* kUsingName = "apply-surface-texture-using";
    static constexpr const char* kPaperSelectorShownName = "apply-surface-texture-paper-selector-visible";
    static constexpr const char* kPatternSelectorShownName = "apply-surface-texture-pattern-selector-visible";
    static constexpr const char* kSoftnessName = "apply-surface-texture-softness";
    static constexpr const char* kInvertedName = "apply-surface-texture-inverted";
    static constexpr const char* kAmountName = "apply-surface-texture-amount";
    static constexpr const char* kPictureName = "apply-surface-texture-picture";
    static constexpr const char* kShineName = "apply-surface-texture-shine";
    static constexpr const char* kReflectionName = "apply-surface-texture-reflection";
    static constexpr const char* kBrightnessName = "apply-surface-texture-brightness";
    static constexpr const char* kConcentrationName = "apply-surface-texture-concentration";
    static constexpr const char* kExposureName = "apply-surface-texture-exposure";
    static constexpr const char* kLightCountName = "apply-surface-texture-light-count";
    static constexpr const char* kLightCountEnabledName = "apply-surface-texture-enabled-light-count";
    static constexpr const char* kSimpleDirectionName = "apply-surface-texture-simple-direction-control";
    static constexpr const char* kColourName = "apply-surface-texture-color-selector";
    static constexpr const char* kSphereName = "apply-surface-texture-light-preview";
    static constexpr const char* kSphereRectName = "apply-surface-texture-light-preview-rect";
    static constexpr const char* kSphereDownEvent = "apply-surface-texture-light-preview-onMouseDown";
    static constexpr const char* kSphereDragEvent = "apply-surface-texture-light-preview-onDrag";
    static constexpr const char* kCurrentColourName = "current-color-rgb";
    static constexpr const char* kSelectedPaperName = "selected-paper-id";
    static constexpr const char* kSelectedPatternName = "selected-pattern-id";
    // The exposure control's value at every opening, whatever the lighting holds.
    static constexpr float kExposureAtOpening = 1.4142135f;
    // Forward delete: removes the current light.
    static constexpr int kRemoveLightKey = 117;
    // The undo code of the dialog's step.
    static constexpr short kUndoCode = kSurfaceTextureUndoCode;
    static constexpr SemiModalHooks kSemiModalHooks{true, true, false, false, false, true, false};

    // The lighting environment the sphere draws, the sources with their
    // defaults (the six kept ones as stored, held to the effect's ranges)
    // and the "using" list: the list file's four rows, then, with a channel
    // beyond the first, "-" and the channels; the last OK's row selected.
    ApplySurfaceTextureDialog();
    // Cancelled: the current colour back to what it was at the opening. The
    // sources leave the registry (storing their values) before the base ends the run.
    ~ApplySurfaceTextureDialog() override;

    // Takes the controls into the record, begins an "ApplySurfaceTexture"
    // run (undo code 16) and previews.
    bool setupEffect() override;
    // The controls back to their defaults, row 0, the lights and the current
    // colour as they were at the opening; one preview.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;
    // Keeps the chosen row, then applies what the line will replay and records it.
    void onOK() override;
    // Previews with the values OK applies: a copy of the record held to its
    // line's precision, the dialog's own values left as its controls set them.
    void executeEffect() override;
    // Stops previewing; the list reaches no handler any more.
    void onCancel() override;
    // A paper or pattern change changes the heights.
    void onLibraryItemChanged(unsigned int libraryCode) override;
    // The current colour changed: the current light takes it.
    void onColorSelectChanged() override;
    void onSemiModalKeyDownOnDialog(int keyCode) override;

    void onUsingComboBoxChanged(const DataBinding::IDataSource* source);
    void onSelectorChanged(const DataBinding::IDataSource* source);
    void onSoftnessChanged(const DataBinding::IDataSource* source);
    void onInvertedChanged(const DataBinding::IDataSource* source);
    void onAmountChanged(const DataBinding::IDataSource* source);
    void onPictureChanged(const DataBinding::IDataSource* source);
    void onShineChanged(const DataBinding::IDataSource* source);
    void onReflectionChanged(const DataBinding::IDataSource* source);
    void onBrightnessChanged(const DataBinding::IDataSource* source);
    void onConcentrationChanged(const DataBinding::IDataSource* source);
    void onExposureChanged(const DataBinding::IDataSource* source);
    void onLightCountChanged(const DataBinding::IDataSource* source);
    void onSimpleDirectionChanged(const DataBinding::IDataSource* source);
    void onColorSelectorChanged(const DataBinding::IDataSource* source);
    void onGlobalColorChanged(const DataBinding::IDataSource* source);
    void onPreviewMouseDown(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);
    void onPreviewDrag(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments);

    const Platform::ImageBuffer& sphereImage() const { return mSphere.image(); }

private:
    // The lighting's preview host: the sphere, and the news of the lights
    // passed on to the controls.
    class PreviewDelegate : public emap_impasto::IPreviewDelegate {
    public:
        explicit PreviewDelegate(ApplySurfaceTextureDialog& dialog) : mDialog(dialog) {}
        Platform::ImageBuffer& getPreviewImageBufer() override { return mDialog.mSphere.image(); }
        Rect getPreviewRect() const override { return mDialog.mSphere.rect(); }
        void notifyPreviewDraw(emap_impasto&) override { mDialog.mSphere.publish(); }
        void notifyCurrentIlluminantChanged(emap_impasto& lighting) override;
        void notifyNumIlluminantsChanged(emap_impasto& lighting) override;

    private:
        ApplySurfaceTextureDialog& mDialog;
    };

    void disconnect();
    // The list's row (index + 1, 0 for none) as the source code; with a
    // change, the selectors shown and a preview.
    void takeUsing();
    // trunc(value x scale) of a float source into a 16-bit lighting value; a
    // preview. Values outside 16 bits, or not numbers, change nothing.
    void takeScaled(const DataBinding::IDataSource* source, float scale, int16_t Picture::CEmap::*field);
    Picture::illuminant& currentLight();
    void lightsChanged();

    // The record the preview last ran with (the manager runs it in place).
    SurfaceTextureArguments mPreviewed;
    DataBinding::ListDataSource<short> mUsing;
    DataBinding::DataSource<bool> mPaperShown, mPatternShown;
    DataBinding::ResettableDataSource<float> mSoftness;
    DataBinding::ResettableDataSource<bool> mInverted;
    DataBinding::ResettableDataSource<float> mAmount, mPicture, mShine, mReflection, mBrightness, mConcentration,
        mExposure, mLightCount;
    DataBinding::DataSource<bool> mLightCountEnabled;
    DataBinding::ResettableDataSource<bool> mSimpleDirection;
    DataBinding::DataSource<unsigned int> mColour;
    DataBinding::ReflectBinding<ApplySurfaceTextureDialog> mBindings[14];
    DataBinding::ReflectBinding<ApplySurfaceTextureDialog> mUsingListener, mCurrentColourListener, mPaperListener,
        mPatternListener;
    DataBinding::IDataSource* mCurrentColour = nullptr;
    DataBinding::IDataSource* mSelectedPaper = nullptr;
    DataBinding::IDataSource* mSelectedPattern = nullptr;
    DataBinding::EventHandler<ApplySurfaceTextureDialog> mSphereDown, mSphereDrag;
    LightSphere mSphere;
    PreviewDelegate mDelegate;
    emap_impasto mSavedLighting;
    uint32_t mSavedColour = 0;
    bool mFollowColour = true;
    bool mCancelled = false;
};

// The sliders of the values the dialog holds to what the effect takes (a kept
// value outside goes back to its default): the softness in tenths of a
// pixel, the others in hundredths.
inline constexpr ShownSlider kSurfaceSoftnessSlider{
    ApplySurfaceTextureDialog::kSoftnessName,
    slider_shows_ends(0.0f, float(kMostReliefSoftness) / 65536.0f, 10, 1)};
inline constexpr ShownSlider kSurfaceAmountSlider{
    ApplySurfaceTextureDialog::kAmountName,
    slider_shows_ends(0.0f, float(kMostReliefAmount) / 100.0f, 100, 2)};
inline constexpr SliderShown kSurfaceFractionShown = slider_shows_ends(0.0f, 1.0f, 100, 2);
inline constexpr ShownSlider kSurfacePictureSlider{ApplySurfaceTextureDialog::kPictureName,
                                                   kSurfaceFractionShown};
inline constexpr ShownSlider kSurfaceShineSlider{ApplySurfaceTextureDialog::kShineName,
                                                 kSurfaceFractionShown};
inline constexpr ShownSlider kSurfaceReflectionSlider{ApplySurfaceTextureDialog::kReflectionName,
                                                      kSurfaceFractionShown};
inline constexpr std::array<ShownSlider, 5> kSurfaceShownSliders{
    {kSurfaceSoftnessSlider, kSurfaceAmountSlider, kSurfacePictureSlider, kSurfaceShineSlider,
     kSurfaceReflectionSlider}};

// The picked light's brightness (0 to 2) and concentration (1 to 100), the
// exposure (0 to 2) and the number of lights (1 to the lighting's slots),
// the brightness and the exposure in hundredths; the dialog holds none of
// them to these ends.
inline constexpr std::array<ShownSlider, 4> kSurfaceLightSliders{{
    {ApplySurfaceTextureDialog::kBrightnessName, slider_shows_ends(0.0f, 2.0f, 100, 2)},
    {ApplySurfaceTextureDialog::kConcentrationName, slider_shows_ends(1.0f, 100.0f, 1, 0)},
    {ApplySurfaceTextureDialog::kExposureName, slider_shows_ends(0.0f, 2.0f, 100, 2)},
    {ApplySurfaceTextureDialog::kLightCountName,
     slider_shows_ends(1.0f, float(Picture::kEmapSlots), 1, 0)},
}};

} // namespace Zantiq::Orvella::Effects
