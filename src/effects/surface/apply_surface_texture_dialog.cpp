// The Apply Surface Texture dialog.
#include "effects/surface/apply_surface_texture_dialog.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <string>
#include <type_traits>

#include "databinding/data_source_registry.h"
#include "effects/dialog_memory.h"
#include "effects/dialog_slider_ends.h"
#include "effects/effects_manager.h"
#include "effects/surface/surface_texture_script.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "platform/core/main_thread.h"
#include "tools/dropper_tool.h"

namespace Zantiq::Orvella::Effects {

namespace {

using DataBinding::IDataSource;
using DataBinding::TypedDataSource;

// Lives as long as the program and not the dialog: onOK stores the chosen row there, and the
// constructor and setupEffect of the next dialog select it again.
SurfaceTextureDialogMemory& SurfaceDialogMemory() { return DialogMemoryOfProgram().surfaceTextureDialog.get(); }

// The list file's rows (paper, strokes, image, clone source) come first; the
// separator's key and the highest source code a record holds.
constexpr short kSurfaceSeparatorKey = kReliefFlat;
// The source code is stored as an int8_t, whose greatest value is 127; the channel loop in the
// constructor stops there, so that no row's code wraps to a negative number.
constexpr short kSurfaceMostSourceKey = 127;

// Reads a source when it holds exactly type T. For null or another type it returns false and
// leaves out as it was, so the handlers can drop the call without touching params.
template <class T> bool SurfaceValueOf(const IDataSource* source, T& out) {
    const auto* typed = dynamic_cast<const TypedDataSource<T>*>(source);
    if (typed == nullptr) return false;
    out = typed->getValue();
    return true;
}

// trunc(v), when it fits 16 bits.
bool SurfaceShort(double v, int16_t& out) {
    // NaN and the infinities are refused before the cast, whose result would be undefined for
    // them.
    if (!std::isfinite(v)) return false;
    const double t = std::trunc(v);
    // The range is tested after truncating, so 32767.9 still passes as 32767, while 32768 fails
    // and leaves out unchanged.
    if (t < -32768.0 || t > 32767.0) return false;
    out = int16_t(t);
    return true;
}

// v × scale as SurfaceShort takes it, v being a slider's value as it shows:
// a float such as 0.48 (0.4799999892) is the 0.48 shown, 48 hundredths and
// not 47, while a value between two units still truncates.
bool SurfaceShownShort(float v, double scale, int16_t& out) {
    // With 0.48 and a scale of 100, exact is about 47.9999989 and nearest is 48; they differ by
    // far less than 0.001, so 48 is taken. With 0.3 and 4096, exact is about 1228.8, too far from
    // 1229, and it truncates to 1228.
    const double exact = double(v) * scale, nearest = std::round(exact);
    return SurfaceShort(std::fabs(exact - nearest) < 1e-3 ? nearest : exact, out);
}

// The top byte is dropped, so colours compare and store as plain 0RGB values here and in the
// setter below.
uint32_t SurfaceCurrentColour() { return Tools::DropperColors::get().ActiveColorValue() & 0x00FFFFFFu; }
void SurfaceSetCurrentColour(uint32_t rgb) { Tools::DropperColors::get().SetRGB(rgb & 0x00FFFFFFu, 0); }

} // namespace

// The preview host.

void ApplySurfaceTextureDialog::PreviewDelegate::notifyCurrentIlluminantChanged(emap_impasto& lighting) {
    // The lighting calls this when its current light changes, and the controls follow. Each
    // control is set only when it differs: its own handler writes back into the lighting, and the
    // comparison keeps the two from answering each other without end.
    ApplySurfaceTextureDialog& d = mDialog;
    const unsigned colour = lighting.get_curr_illuminant_color();
    if (d.mColour.getValue() != colour) {
        d.mColour.setValue(colour, nullptr);
        SurfaceSetCurrentColour(d.mColour.getValue());
    }
    // The index is clamped, so a lighting whose current light is -1 shows the values of slot 0
    // instead of reading outside the array.
    const Picture::illuminant& light = lighting.illuminants[std::clamp<int>(lighting.curr_illuminant, 0, Picture::kEmapSlots - 1)];
    if (d.mBrightness.getValue() != light.brightness) d.mBrightness.setValue(light.brightness, nullptr);
    // The light holds a whole number and the slider a float, so both sides are compared as floats.
    if (d.mConcentration.getValue() != float(light.concentration))
        d.mConcentration.setValue(float(light.concentration), nullptr);
}

void ApplySurfaceTextureDialog::PreviewDelegate::notifyNumIlluminantsChanged(emap_impasto& lighting) {
    // A light can be added or removed without the slider, so the count shown is brought up to date
    // here. The preview asked for below also serves onLightCountChanged, which asks for none
    // itself.
    mDialog.mLightCount.setValue(float(lighting.num_illuminants), nullptr);
    mDialog.executeEffectSoon();
}

// The dialog.

ApplySurfaceTextureDialog::ApplySurfaceTextureDialog()
    : mUsing(kUsingName, short(kReliefFromPaper), false),
      mPaperShown(kPaperSelectorShownName, true, false),
      mPatternShown(kPatternSelectorShownName, false, false),
      mSoftness(kSoftnessName, 0.0f, true),
      mInverted(kInvertedName, params.inverted, true),
      mAmount(kAmountName, float(params.lighting.amount) / 100.0f, true),
      mPicture(kPictureName, float(params.lighting.picture) / 4096.0f, true),
      mShine(kShineName, float(params.lighting.shine) / 4096.0f, true),
      mReflection(kReflectionName, float(params.lighting.reflection) / 4096.0f, true),
      mBrightness(kBrightnessName, params.lighting.illuminants[std::clamp<int>(params.lighting.curr_illuminant, 0,
                                                                               Picture::kEmapSlots - 1)].brightness,
                  false),
      mConcentration(kConcentrationName,
                     float(params.lighting.illuminants[std::clamp<int>(params.lighting.curr_illuminant, 0,
                                                                       Picture::kEmapSlots - 1)].concentration),
                     false),
      mExposure(kExposureName, kExposureAtOpening, false),
      mLightCount(kLightCountName, float(params.lighting.num_illuminants), false),
      mLightCountEnabled(kLightCountEnabledName, !params.lighting.simple_direction_mode, false),
      mSimpleDirection(kSimpleDirectionName, params.lighting.simple_direction_mode, false),
      mColour(kColourName, params.lighting.get_curr_illuminant_color(), false),
      mSphereDown(kSphereDownEvent, this, &ApplySurfaceTextureDialog::onPreviewMouseDown),
      mSphereDrag(kSphereDragEvent, this, &ApplySurfaceTextureDialog::onPreviewDrag),
      mSphere(kSphereName, kSphereRectName),
      mDelegate(*this) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Nothing previews until setupEffect has begun the run.
    executeEnabled = false;
    // Taken before a control can change the program's current colour. The destructor gives it back
    // after a cancel, and a reset returns to it too.
    mSavedColour = SurfaceCurrentColour();
    // Kept values the effect would refuse start from the defaults.
    reset_outside(mSoftness, kSurfaceSoftnessSlider);
    // The four scaled sliders are checked as softness is, but their values reach params.lighting
    // only in setupEffect.
    reset_outside(mAmount, kSurfaceAmountSlider);
    reset_outside(mPicture, kSurfacePictureSlider);
    reset_outside(mShine, kSurfaceShineSlider);
    reset_outside(mReflection, kSurfaceReflectionSlider);
    params.inverted = mInverted.getValue();

    using D = ApplySurfaceTextureDialog;
    // Pairs a source with its handler, so one loop can bind them all; a null handler marks a
    // source the dialog sets but does not listen to.
    struct Row {
        IDataSource* source;
        void (D::*handler)(const IDataSource*);
    };
    // The order is shared with the list in disconnect: mBindings[i] is bound to row i here and
    // taken off entry i there. Add or move a source in both places.
    const Row rows[] = {
        {&mSoftness, &D::onSoftnessChanged},       {&mInverted, &D::onInvertedChanged},
        {&mAmount, &D::onAmountChanged},           {&mPicture, &D::onPictureChanged},
        {&mShine, &D::onShineChanged},             {&mReflection, &D::onReflectionChanged},
        {&mBrightness, &D::onBrightnessChanged},   {&mConcentration, &D::onConcentrationChanged},
        {&mExposure, &D::onExposureChanged},       {&mLightCount, &D::onLightCountChanged},
        {&mSimpleDirection, &D::onSimpleDirectionChanged}, {&mColour, &D::onColorSelectorChanged},
        {&mPaperShown, nullptr},                   {&mPatternShown, nullptr},
    };
    // Checks the number of rows against the number of bindings; it cannot see a difference in
    // order.
    static_assert(std::size(rows) == std::extent_v<decltype(mBindings)>);
    for (size_t i = 0; i < std::size(rows); ++i)
        if (rows[i].handler != nullptr) mBindings[i].bind(rows[i].source, this, rows[i].handler, false);

    // The channels beyond the first, after the separator, as far as a
    // record's source code reaches.
    if (get_indexed_mask(1, false) != nullptr) {
        // The separator takes the first key and the channels the keys after it, while i counts
        // channel entries from 1. The code a run uses comes from the row's position plus one, so
        // rows must be added in key order, without gaps.
        short key = kSurfaceSeparatorKey;
        mUsing.addBack(key++, L"-", false);
        for (int i = 1; key <= kSurfaceMostSourceKey; ++i, ++key) {
            const mask_entry* channel = get_indexed_mask(i, false);
            // The first missing entry ends the list, even when keys are left.
            if (channel == nullptr) break;
            mUsing.addBack(key, std::wstring(channel->name), true);
        }
    }
    (void)mUsing.setSelectedIndex((unsigned long)(uint16_t(SurfaceDialogMemory().selectedUsing)));

    DataBinding::DataSourceRegistry* registry = DataBinding::DataSourceRegistry::instance();
    // The three registry sources may be absent; a null pointer then marks that there is nothing to
    // listen to, and disconnect tests for it.
    mCurrentColour = registry->find(std::string(kCurrentColourName), false);
    if (mCurrentColour != nullptr)
        mCurrentColourListener.bind(mCurrentColour, this, &D::onGlobalColorChanged, false);
    mSelectedPaper = registry->find(std::string(kSelectedPaperName), false);
    if (mSelectedPaper != nullptr) mPaperListener.bind(mSelectedPaper, this, &D::onSelectorChanged, false);
    mSelectedPattern = registry->find(std::string(kSelectedPatternName), false);
    if (mSelectedPattern != nullptr) mPatternListener.bind(mSelectedPattern, this, &D::onSelectorChanged, false);
    // Bound after the remembered row is selected, so that selection does not run takeUsing from
    // the constructor.
    mUsingListener.bind(&mUsing, this, &D::onUsingComboBoxChanged, false);

    params.lighting.set_preview_delegate(&mDelegate);
    (void)params.lighting.light_modified();
    // Taken before setupEffect puts the remembered slider values into the lighting, so it holds
    // the opening lights and amounts that onResetEffect puts back.
    mSavedLighting = params.lighting;
}

ApplySurfaceTextureDialog::~ApplySurfaceTextureDialog() {
    executeEnabled = false;
    // The listeners go before the colour is put back, since a change of the current colour would
    // otherwise reach onGlobalColorChanged while the dialog is being destroyed.
    disconnect();
    if (mCancelled) {
        mCancelled = false;
        SurfaceSetCurrentColour(mSavedColour);
    }
    // Neither lighting draws into the sphere once the dialog goes.
    params.lighting.set_preview_delegate(nullptr);
    // The saved copy was taken after the delegate was set, so it is cleared as well as
    // params.lighting; the delegate is a member and ends with the dialog.
    mSavedLighting.set_preview_delegate(nullptr);
    // The sources finalized here are those whose values are kept between dialogs: softness,
    // inverted and the four scaled sliders. The lights' controls are not among them.
    mSoftness.finalize();
    mInverted.finalize();
    for (DataBinding::ResettableDataSource<float>* source : {&mAmount, &mPicture, &mShine, &mReflection})
        source->finalize();
}

void ApplySurfaceTextureDialog::disconnect() {
    // Must keep the order of the rows in the constructor, because entry i is released from
    // mBindings[i].
    IDataSource* sources[] = {&mSoftness,   &mInverted,   &mAmount,        &mPicture,         &mShine,
                              &mReflection, &mBrightness, &mConcentration, &mExposure,        &mLightCount,
                              &mSimpleDirection, &mColour, &mPaperShown,  &mPatternShown};
    static_assert(std::size(sources) == std::extent_v<decltype(mBindings)>);
    // The two selector sources were given no handler, so their bindings have no owner and are
    // skipped.
    for (size_t i = 0; i < std::size(sources); ++i)
        if (mBindings[i].owner() != nullptr) sources[i]->unregisterForChangeNotifications(&mBindings[i]);
    mUsing.unregisterForChangeNotifications(&mUsingListener);
    if (mCurrentColour != nullptr) mCurrentColour->unregisterForChangeNotifications(&mCurrentColourListener);
    if (mSelectedPaper != nullptr) mSelectedPaper->unregisterForChangeNotifications(&mPaperListener);
    if (mSelectedPattern != nullptr) mSelectedPattern->unregisterForChangeNotifications(&mPatternListener);
    // Cleared so that a second call leaves the registry's sources alone.
    mCurrentColour = mSelectedPaper = mSelectedPattern = nullptr;
}

// Returns a reference into params.lighting, so a write through it is what the next run uses. The
// clamp keeps an index outside the slots on the nearest one.
Picture::illuminant& ApplySurfaceTextureDialog::currentLight() {
    emap_impasto& l = params.lighting;
    return l.illuminants[std::clamp<int>(l.curr_illuminant, 0, Picture::kEmapSlots - 1)];
}

// Gathers into params what the controls show, begins the run, and only then allows previews. The
// constructor left them off, so nothing before createEffect can start one.
bool ApplySurfaceTextureDialog::setupEffect() {
    const int16_t kept = SurfaceDialogMemory().selectedUsing;
    // A kept row past the last (a channel of another document) selects nothing.
    (void)mUsing.setSelectedIndex((unsigned long)(uint16_t(kept)));
    params.usingCode = int8_t(uint8_t(kept + 1));
    // The softness is fixed point, 65536 to one unit, and adding 0.5 rounds to the nearest step:
    // 1.5 gives 98304.
    params.softness = int32_t(mSoftness.getValue() * 65536.0f + 0.5f);
    params.inverted = mInverted.getValue();
    emap_impasto& l = params.lighting;
    int16_t v = 0;
    // A value that does not fit leaves the lighting's own. The amount is kept in hundredths and
    // the next three in 4096ths: 0.48 becomes 48 here, while a picture value of 0.5 becomes 2048.
    if (SurfaceShownShort(mAmount.getValue(), 100.0, v)) l.amount = v;
    if (SurfaceShownShort(mPicture.getValue(), 4096.0, v)) l.picture = v;
    if (SurfaceShownShort(mShine.getValue(), 4096.0, v)) l.shine = v;
    if (SurfaceShownShort(mReflection.getValue(), 4096.0, v)) l.reflection = v;
    currentLight().brightness = mBrightness.getValue();
    (void)l.set_simple_direction_mode(mSimpleDirection.getValue(), true);
    // The row really selected replaces the code worked out from the kept row: row 2 gives code 3,
    // and no selection gives 0.
    const unsigned long chosen = mUsing.getSelectedIndex();
    params.usingCode = chosen == DataBinding::NoSelection ? int8_t(0) : int8_t(uint8_t(chosen + 1));
    params.slopeNormalizer = 0.0f;
    if (!createEffect(kSurfaceTextureName, &params, false, kUndoCode)) return false;
    // Needed before the call below, which returns at once while this is false. If createEffect
    // failed, previews stay off and onOK applies nothing.
    executeEnabled = true;
    executeEffect();
    return true;
}

// Turns the selected row into a source code, row plus one. Both the list's listener and
// onResetEffect come here.
void ApplySurfaceTextureDialog::takeUsing() {
    const unsigned long chosen = mUsing.getSelectedIndex();
    const auto u = chosen == DataBinding::NoSelection ? int8_t(0) : int8_t(uint8_t(chosen + 1));
    // An unchanged code ends it, so calling again for the same row costs no preview and leaves the
    // selectors alone.
    if (u == params.usingCode) return;
    params.usingCode = u;
    mPaperShown.setValue(u == kReliefFromPaper, nullptr);
    mPatternShown.setValue(u == kReliefFromStrokes || u == kReliefFromCloneSource, nullptr);
    executeEffectSoon();
}

void ApplySurfaceTextureDialog::onUsingComboBoxChanged(const IDataSource*) { takeUsing(); }

void ApplySurfaceTextureDialog::onSelectorChanged(const IDataSource*) { executeEffectSoon(); }

// Previews only when the changed library is the one that feeds the current relief: a new paper
// matters while the relief comes from the paper, and a pattern for the strokes or the clone
// source.
void ApplySurfaceTextureDialog::onLibraryItemChanged(unsigned int libraryCode) {
    if ((libraryCode == kPaperLibraryCode && params.usingCode == kReliefFromPaper) ||
        (libraryCode == kPatternLibraryCode &&
         (params.usingCode == kReliefFromStrokes || params.usingCode == kReliefFromCloneSource)))
        executeEffectSoon();
}

void ApplySurfaceTextureDialog::onSoftnessChanged(const IDataSource* source) {
    float v = 0.0f;
    if (!SurfaceValueOf(source, v) || !std::isfinite(v)) return;
    // In 65536ths, as setupEffect stores it: 0.5 gives 32768.
    const double s = std::trunc(double(v) * 65536.0);
    // Outside a 32-bit word: the effect's range check refuses the run.
    params.softness = s < -2147483648.0 || s > 2147483647.0 ? -1 : int32_t(s);
    executeEffectSoon();
}

void ApplySurfaceTextureDialog::onInvertedChanged(const IDataSource* source) {
    bool v = false;
    if (!SurfaceValueOf(source, v)) return;
    params.inverted = v;
    executeEffectSoon();
}

// Shared by the four scaled sliders; the member pointer names the field to write. A value that
// cannot be read or does not fit 16 bits leaves the field and asks for no preview. For example,
// 0.25 at a scale of 4096 stores 1024.
void ApplySurfaceTextureDialog::takeScaled(const IDataSource* source, float scale, int16_t Picture::CEmap::*field) {
    float v = 0.0f;
    int16_t s = 0;
    if (!SurfaceValueOf(source, v) || !SurfaceShownShort(v, double(scale), s)) return;
    params.lighting.*field = s;
    executeEffectSoon();
}

void ApplySurfaceTextureDialog::onAmountChanged(const IDataSource* source) {
    takeScaled(source, 100.0f, &Picture::CEmap::amount);
}
void ApplySurfaceTextureDialog::onPictureChanged(const IDataSource* source) {
    takeScaled(source, 4096.0f, &Picture::CEmap::picture);
}
void ApplySurfaceTextureDialog::onShineChanged(const IDataSource* source) {
    takeScaled(source, 4096.0f, &Picture::CEmap::shine);
}
void ApplySurfaceTextureDialog::onReflectionChanged(const IDataSource* source) {
    takeScaled(source, 4096.0f, &Picture::CEmap::reflection);
}

// For changes written straight into the lighting's fields, which it cannot notice by itself: it is
// told first, and the preview follows.
void ApplySurfaceTextureDialog::lightsChanged() {
    (void)params.lighting.light_modified();
    executeEffectSoon();
}

void ApplySurfaceTextureDialog::onBrightnessChanged(const IDataSource* source) {
    float v = 0.0f;
    if (!SurfaceValueOf(source, v) || !std::isfinite(v)) return;
    currentLight().brightness = v;
    lightsChanged();
}

void ApplySurfaceTextureDialog::onConcentrationChanged(const IDataSource* source) {
    float v = 0.0f;
    int16_t s = 0;
    // Plain truncation, without the rounding of the scaled sliders: 3.7 stores 3.
    if (!SurfaceValueOf(source, v) || !SurfaceShort(double(v), s)) return;
    currentLight().concentration = s;
    lightsChanged();
}

void ApplySurfaceTextureDialog::onExposureChanged(const IDataSource* source) {
    float v = 0.0f;
    if (!SurfaceValueOf(source, v) || !std::isfinite(v)) return;
    // The exposure belongs to the whole lighting, while brightness and concentration belong to the
    // current light.
    params.lighting.exposure = v;
    lightsChanged();
}

void ApplySurfaceTextureDialog::onLightCountChanged(const IDataSource* source) {
    float v = 0.0f;
    int16_t n = 0;
    // A changed count previews through the lighting's news of it.
    if (SurfaceValueOf(source, v) && SurfaceShort(double(v), n)) (void)params.lighting.set_num_illuminants(n);
}

void ApplySurfaceTextureDialog::onSimpleDirectionChanged(const IDataSource* source) {
    bool v = false;
    if (!SurfaceValueOf(source, v)) return;
    (void)params.lighting.set_simple_direction_mode(v, true);
    // The number of lights can be changed only outside the simple direction mode, so its control
    // is enabled by the opposite of the switch.
    mLightCountEnabled.setValue(!v, nullptr);
    executeEffectSoon();
}

void ApplySurfaceTextureDialog::onColorSelectorChanged(const IDataSource*) {
    // Off while onResetEffect puts the current colour back, so that change does not repaint the
    // current light.
    if (!mFollowColour) return;
    const unsigned colour = mColour.getValue() & 0x00FFFFFFu;
    // When the lighting answers false the round stops here. Otherwise the program's current colour
    // follows the light, which can come back through onGlobalColorChanged.
    if (!params.lighting.set_curr_illuminant_color(colour)) return;
    SurfaceSetCurrentColour(colour);
    executeEffectSoon();
}

void ApplySurfaceTextureDialog::onGlobalColorChanged(const IDataSource*) {
    // Sets the control and not the light: mColour's listener passes the colour on to the current
    // light, and a null argument is therefore fine for the call below.
    mColour.setValue(SurfaceCurrentColour(), nullptr);
}

void ApplySurfaceTextureDialog::onColorSelectChanged() { onGlobalColorChanged(nullptr); }

void ApplySurfaceTextureDialog::onPreviewMouseDown(const DataBinding::IEventSender*,
                                                   const DataBinding::IEventArguments* arguments) {
    Point p{0, 0};
    // Arguments that carry no point leave the lights as they are and cause no preview.
    if (!LightSphere::pointOf(arguments, p)) return;
    params.lighting.preview_clicked(p);
    executeEffectSoon();
}

void ApplySurfaceTextureDialog::onPreviewDrag(const DataBinding::IEventSender*,
                                              const DataBinding::IEventArguments* arguments) {
    Point p{0, 0};
    if (!LightSphere::pointOf(arguments, p)) return;
    // A drag moves the light that is current, whereas the press above hands the point to the
    // lighting to decide what was clicked.
    params.lighting.move_curr_illuminant_to(p);
    executeEffectSoon();
}

void ApplySurfaceTextureDialog::onSemiModalKeyDownOnDialog(int keyCode) {
    // Other keys are ignored. Lowering the count goes through the lighting, whose news updates the
    // slider and asks for the preview.
    if (keyCode != kRemoveLightKey) return;
    (void)params.lighting.set_num_illuminants(int16_t(params.lighting.num_illuminants - 1));
}

void ApplySurfaceTextureDialog::onResetEffect(const DataBinding::IEventSender* sender,
                                              const DataBinding::IEventArguments* arguments) {
    // The controls take their defaults without a run each; one run follows.
    const bool ready = executeEnabled;
    executeEnabled = false;
    // The handlers still run for these resets and write into params; the flag above holds back
    // just the previews.
    for (DataBinding::IDataSourceResettable* source : std::initializer_list<DataBinding::IDataSourceResettable*>{
             &mSoftness, &mInverted, &mAmount, &mPicture, &mShine, &mReflection, &mBrightness, &mConcentration,
             &mExposure, &mLightCount, &mSimpleDirection})
        source->reset();
    (void)mUsing.setSelectedIndex(0);
    // Called directly so the code and the selectors match the first row even if the selection sent
    // no news; if it did, this returns at once.
    takeUsing();
    // Comes after the resets, because their handlers have been writing into the same lighting; the
    // saved copy then overrides what they left.
    params.lighting = mSavedLighting;
    mFollowColour = false;
    SurfaceSetCurrentColour(mSavedColour);
    mFollowColour = true;
    // The control may now show the current colour put back above, so it is set to the colour of
    // the restored light.
    mColour.setValue(params.lighting.get_curr_illuminant_color(), nullptr);
    // Put back to what it was and not simply to true, so a reset before the run has begun does not
    // turn previews on.
    executeEnabled = ready;
    EffectsDialog::onResetEffect(sender, arguments);
}

void ApplySurfaceTextureDialog::onOK() {
    // Remembered before the checks below, so the row is kept even when there is no run to apply.
    SurfaceDialogMemory().selectedUsing = int16_t(mUsing.getSelectedIndex());
    if (!ownsEffect() || !executeEnabled) return;
    finishWaitingPreview();
    // What is applied is what the recorded line replays: each value as the
    // line prints it, then one run with those.
    hold_to_surface_texture_line(params);
    EffectsManager* manager = EffectsManager::getInstance();
    (void)manager->executeEffect(&params);
    // A run the effect refused or the user stopped is not recorded.
    if (!manager->wasExecuted()) return;
    (void)manager->recordEffect(&params);
    // Reached only after a run that was carried out, so an OK that changed nothing does not mark
    // the canvas as changed.
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) c->changes = true;
}

void ApplySurfaceTextureDialog::executeEffect() {
    // A dialog that exists but is not ready gets no preview; a null one does not hold it back.
    if (dialog != nullptr && !dialog->isReady()) return;
    if (!previewOn() || !executeEnabled || !ownsEffect()) return;
    // The preview works on a copy, so fitting the values to the script line does not alter what
    // the controls put in params. The copy is a member, so the pointer handed to the manager stays
    // valid after this returns.
    mPreviewed = params;
    // The copy tells the sphere and the controls nothing.
    mPreviewed.lighting.set_preview_delegate(nullptr);
    hold_to_surface_texture_line(mPreviewed);
    (void)EffectsManager::getInstance()->executeEffect(&mPreviewed);
}

void ApplySurfaceTextureDialog::onCancel() {
    // Leaves the colour to the destructor, which puts it back once the listeners are gone.
    mCancelled = true;
    executeEnabled = false;
    mUsing.unregisterForPropertyChangedNotifications(&mUsingListener, nullptr);
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kSurfaceShownSlidersEnds{140, [](const std::string& source) {
    return shown_in(kSurfaceShownSliders, source);
}};

// The lights' sliders have a list and a row of their own, apart from the surface sliders above.
extern const SliderEndsRow kSurfaceLightSlidersEnds{250, [](const std::string& source) {
    return shown_in(kSurfaceLightSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
