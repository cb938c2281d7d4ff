// The Apply Lighting dialog.
#include "effects/surface/apply_lighting_dialog.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <string>

#include "effects/dialog_slider_ends.h"
#include "effects/effects_manager.h"
#include "picture/picture.h"
#include "picture/canvas.h"
#include "platform/ui/mouse_event_arguments.h"
#include "tools/dropper_tool.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The values a new light starts from: straight ahead of the spot at half the
// width, 40 degrees up, a cone of 0.5 radians, full brightness.
constexpr float kNewLightBrightness = 1.0f;
constexpr float kNewLightDistance = 0.5f;
// In radians, as the elevation slider is: 40 × π / 180 = 0.6981317.
constexpr float kNewLightElevation = 0.6981317f;
constexpr float kNewLightSpread = 0.5f;

// The first opening's lights: those of the default surface lighting.
std::string FirstLightsText() { return default_apply_lighting().lights.text(); }

// What the list's state line says of a list that reads.
std::string LightsCountText(size_t count) {
    return count == 1 ? std::string("1 light") : std::to_string(count) + " lights";
}

} // namespace

// Fits a w by h picture into the preview box with its proportions kept. The larger of the two
// ratios is the divisor, so both sides fit: a picture twice the box's width and three times its
// height is divided by 3. One smaller than the box both ways keeps its size and is never enlarged.
Platform::Point apply_lighting_preview_size(int w, int h) {
    if (w <= 0 || h <= 0) return {0, 0};
    if (w >= ApplyLightingDialog::kPreviewWidth || h >= ApplyLightingDialog::kPreviewHeight) {
        const double s = std::max(double(w) / ApplyLightingDialog::kPreviewWidth,
                                  double(h) / ApplyLightingDialog::kPreviewHeight);
        w = int(double(w) / s);
        h = int(double(h) / s);
    }
    // The divisions cut off fractions, so a very thin picture can lose a side: a height of 1
    // divided by 3 becomes 0. Such a picture gets no preview, like an empty one.
    if (w <= 0 || h <= 0) return {0, 0};
    return {w, h};
}

// Swaps the lowest and third bytes of each pixel and sets the top byte to full: 0x00112233 becomes
// 0xFF332211. A second pass over the same pixels would swap them back, so it must run exactly once
// after each lighting pass.
void publish_lit_preview(Platform::ImageBuffer& lit) {
    if (lit.pixels == nullptr) return;
    const size_t count = size_t(lit.width) * size_t(lit.height);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = lit.pixels[i];
        lit.pixels[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    }
}

ApplyLightingDialog::ApplyLightingDialog()
    : params(kDefaultExposure, kDefaultAmbient, 16777215.0f),
      mPreviewImage(kPreviewImageName, &mLit, false),
      mBrightness(kBrightnessName, kNewLightBrightness, true),
      mDistance(kDistanceName, kNewLightDistance, true),
      mElevation(kElevationName, kNewLightElevation, true),
      mSpread(kSpreadName, kNewLightSpread, true),
      mExposure(kExposureName, kDefaultExposure, true),
      mAmbient(kAmbientName, kDefaultAmbient, true),
      mDirectional(kDirectionalName, 0xFFFFFFu, true),
      mLights(kLightsName, FirstLightsText(), true),
      mDirectionalColour(kDirectionalColourName, 0xFFFFFFu, false),
      mAmbientColour(kAmbientColourName, 0xFFFFFFu, false),
      mLightsState(kLightsStateName, std::string(), false),
      mDirectionalFocus(kDirectionalFocusEvent, this, &ApplyLightingDialog::onDirectionalSelectorGotFocus),
      mAmbientFocus(kAmbientFocusEvent, this, &ApplyLightingDialog::onAmbientSelectorGotFocus),
      mPreviewDown(kPreviewMouseDown, this, &ApplyLightingDialog::onPreviewMouseDown),
      mPreviewMove(kPreviewDrag, this, &ApplyLightingDialog::onPreviewDrag),
      mAddLight(kAddLightEvent, this, &ApplyLightingDialog::onAddLight),
      mRemoveLight(kRemoveLightEvent, this, &ApplyLightingDialog::onRemoveLight) {
    // The document shows the effect only when the user turns the preview on.
    preview.setValue(false, nullptr);
    // The remembered exposure, ambient level and lights; a remembered text
    // that does not read is told and kept to be mended, over the first
    // opening's lights.
    params.exposure = mExposure.getValue();
    params.ambientLevel = mAmbient.getValue();
    mDirectionalColour.setValue(mDirectional.getValue() & 0xFFFFFFu, nullptr);
    // The first lights go in as the last good state before the remembered text is tried.
    // onFireflyChange is called by hand because the bindings are made only in setupEffect. If it
    // refuses the text, params.lights and mGoodText still hold a matching pair.
    mGoodText = FirstLightsText();
    params.lights = FirefliesList::create(mGoodText);
    mLightsState.setValue(LightsCountText(params.lights.size()), nullptr);
    onFireflyChange(&mLights);
    params.updateAmbient();
    // An index into params.lights, with -1 for no light; the methods that use it check it against
    // the list's size first.
    mPicked = params.lights.size() > 0 ? 0 : -1;
    showPickedLight();
}

ApplyLightingDialog::~ApplyLightingDialog() {
    // The handlers come off before any source is finalized, so nothing finalize does can call back
    // into a dialog that is being destroyed.
    disconnect();
    for (DataBinding::ResettableDataSource<float>* s :
         {&mBrightness, &mDistance, &mElevation, &mSpread, &mExposure, &mAmbient})
        s->finalize();
    mDirectional.finalize();
    mLights.finalize();
    mDirectionalColour.finalize();
    mAmbientColour.finalize();
    mLightsState.finalize();
    mPreviewImage.finalize();
}

// Pairs each source with mBindings by position, so this order must equal that of the rows in
// setupEffect. A source added to one table has to be added at the same place in the other, or a
// binding is taken off the wrong source.
void ApplyLightingDialog::disconnect() {
    DataBinding::IDataSource* sources[] = {&mExposure,   &mAmbient,  &mAmbientColour, &mLights,
                                           &mDirectionalColour, &mDirectional, &mBrightness, &mDistance,
                                           &mElevation, &mSpread};
    for (size_t i = 0; i < std::size(sources); ++i) sources[i]->unregisterForChangeNotifications(&mBindings[i]);
}

bool ApplyLightingDialog::setupEffect() {
    struct Row {
        DataBinding::IDataSource* source;
        void (ApplyLightingDialog::*handler)(const DataBinding::IDataSource*);
    } rows[] = {{&mExposure, &ApplyLightingDialog::onExposureChange},
                {&mAmbient, &ApplyLightingDialog::onAmbientChange},
                {&mAmbientColour, &ApplyLightingDialog::onAmbientColorChange},
                {&mLights, &ApplyLightingDialog::onFireflyChange},
                {&mDirectionalColour, &ApplyLightingDialog::onDirectionalColorChange},
                {&mDirectional, &ApplyLightingDialog::onDirectionalExternalColorChange},
                {&mBrightness, &ApplyLightingDialog::onLightValueChange},
                {&mDistance, &ApplyLightingDialog::onLightValueChange},
                {&mElevation, &ApplyLightingDialog::onLightValueChange},
                {&mSpread, &ApplyLightingDialog::onLightValueChange}};
    for (size_t i = 0; i < std::size(rows); ++i) mBindings[i].bind(rows[i].source, this, rows[i].handler, false);
    // The run gets the address of params, so later changes by the handlers need no new run. The
    // dialog's own picture is made whether or not the run was created, and only the run's result
    // is returned.
    const bool created = createEffect(kApplyLightingName, &params, false, kApplyLightingToken);
    executeEffect();
    (void)setupCustomPreview();
    return created;
}

// Takes a small copy of the picture once, so that each change of a control relights this sample
// and not the whole canvas. Without a main buffer it returns false and draws nothing.
bool ApplyLightingDialog::setupCustomPreview() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    EffectsManager* manager = EffectsManager::getInstance();
    // Rect goes top, left, bottom, right. A layer at v 10, h 20, 200 wide and 100 high gives 10,
    // 20, 110, 220, and so a size of 200 by 100. The layer's bounds serve only when this dialog
    // owns the effect and the current target casts to a layer; otherwise the whole canvas is
    // sampled.
    Rect rect{0, 0, c->height, c->width};
    if (ownsEffect() && manager->targetsLayer())
        if (const auto* l = dynamic_cast<const Picture::layer*>(manager->currentTarget()))
            rect = Rect{l->v, l->h, short(l->v + l->height), short(l->h + l->width)};
    const Platform::Point size = apply_lighting_preview_size(rect.right - rect.left, rect.bottom - rect.top);
    // Released even when the new size is empty, so an earlier sample cannot stay behind as the
    // picture of something else.
    mSampled.releaseMemory();
    mLit.releaseMemory();
    if (size.x > 0 && size.y > 0) {
        mSampled.makeBlankPicture(static_cast<unsigned long>(size.x), static_cast<unsigned long>(size.y));
        mLit.makeBlankPicture(mSampled.width, mSampled.height);
        cl_sample_pixmap(c, rect, mSampled);
    }
    previewExecution();
    return true;
}

// Runs the effect on the document only while the preview is on. The dialog's own picture does not
// pass through here, so it follows the controls in either case.
void ApplyLightingDialog::executeEffect() {
    if (previewOn()) EffectsDialog::executeEffect();
}

// Draws the dialog's picture from params. updateAmbient goes first because handlers change only
// the ambient level and colour, while the lighting takes the separate red, green and blue.
void ApplyLightingDialog::previewExecution() {
    params.updateAmbient();
    if (mSampled.pixels != nullptr && mLit.pixels != nullptr) {
        // mSampled is the input and mLit the output, so every call starts from unlit pixels and
        // the light does not build up from one change to the next.
        cl_compute_lighting(mSampled, mLit, params.lights, params.exposure, params.ambientRed, params.ambientGreen,
                            params.ambientBlue, true);
        publish_lit_preview(mLit);
    }
    // The image source holds the address of mLit, which stays the same when the pixels change, so
    // the redraw has to be announced by hand.
    mPreviewImage.notify(nullptr);
}

void ApplyLightingDialog::onExposureChange(const DataBinding::IDataSource*) {
    params.exposure = mExposure.getValue();
    previewExecution();
    executeEffectSoon();
}

void ApplyLightingDialog::onAmbientChange(const DataBinding::IDataSource*) {
    params.ambientLevel = mAmbient.getValue();
    previewExecution();
    executeEffectSoon();
}

void ApplyLightingDialog::onAmbientColorChange(const DataBinding::IDataSource*) {
    params.ambientColour = mAmbientColour.getValue() & 0xFFFFFFu;
    previewExecution();
    executeEffectSoon();
}

// The one way from the lights' text into params.lights, for typed text as for changes made with
// the sliders, the preview and the buttons. The text is read into a separate list and passes all
// its checks before anything is replaced, so a refused text leaves the last good lights working.
void ApplyLightingDialog::onFireflyChange(const DataBinding::IDataSource*) {
    const std::string text = mLights.getValue();
    if (text == mGoodText) return;
    FirefliesList read;
    try {
        read = FirefliesList::create(text);
    } catch (const std::exception&) {
        tellBadLights("a light needs nine numbers");
        return;
    }
    if (read.size() > size_t(kMostLightingLights)) {
        tellBadLights("more than 1000 lights");
        return;
    }
    for (const auto& light : read.getList())
        if (!apply_lighting_light_accepted(*light)) {
            tellBadLights("a value is out of range");
            return;
        }
    params.lights = std::move(read);
    mGoodText = text;
    mLightsState.setValue(LightsCountText(params.lights.size()), nullptr);
    // Keeps the pick inside the new list: with light 4 picked and 3 lights read it becomes 2, and
    // with none read it becomes -1. The next line picks light 0 once there are lights again.
    if (mPicked >= int(params.lights.size())) mPicked = int(params.lights.size()) - 1;
    if (mPicked < 0 && params.lights.size() > 0) mPicked = 0;
    // While mApplying is cleared, as in onResetEffect, the lights are taken over but showing and
    // drawing them is left to the caller.
    if (!mApplying) return;
    showPickedLight();
    previewExecution();
    executeEffectSoon();
}

// The count is of the lights still in use, not of those in the refused text: "Not read: a value is
// out of range; 2 lights kept."
void ApplyLightingDialog::tellBadLights(const std::string& why) {
    mLightsState.setValue("Not read: " + why + "; " + LightsCountText(params.lights.size()) + " kept.", nullptr);
}

// This handler and onDirectionalExternalColorChange set each other's source. The exchange ends
// because the second value equals the first, so it depends on an unchanged value causing no
// further notice.
void ApplyLightingDialog::onDirectionalColorChange(const DataBinding::IDataSource*) {
    const unsigned int colour = mDirectionalColour.getValue() & 0xFFFFFFu;
    mDirectional.setValue(colour, nullptr);
    // The picked light takes the colour.
    if (!mApplying || mPicked < 0 || size_t(mPicked) >= params.lights.size()) return;
    FireflyRecord& light = *params.lights.getList()[size_t(mPicked)];
    // Without this, showing or repeating a colour the light already has would rewrite the text for
    // nothing.
    if (light.colour == colour) return;
    light.colour = colour;
    writeLights();
}

void ApplyLightingDialog::onDirectionalExternalColorChange(const DataBinding::IDataSource*) {
    mDirectionalColour.setValue(mDirectional.getValue() & 0xFFFFFFu, nullptr);
}

// Serves all four light sliders and writes all four values each time. That is why showPickedLight
// clears mApplying: filling the first slider would otherwise store the other three, still showing
// the previous light, in the newly picked one.
void ApplyLightingDialog::onLightValueChange(const DataBinding::IDataSource*) {
    if (!mApplying || mPicked < 0 || size_t(mPicked) >= params.lights.size()) return;
    FireflyRecord& light = *params.lights.getList()[size_t(mPicked)];
    light.brightness = kLightingBrightnessSlider.held(mBrightness.getValue());
    light.distance = kLightingDistanceSlider.held(mDistance.getValue());
    light.spread = kLightingSpreadSlider.held(mSpread.getValue());
    const float elevation = kLightingElevationSlider.held(mElevation.getValue());
    // The elevation is worked out from the light and set back through setElevation, so a
    // difference within rounding, up to 0.000001, is left alone. Moving another slider then does
    // not nudge the light's direction.
    if (std::fabs(light.getElevation() - elevation) > 1e-6f) light.setElevation(elevation);
    writeLights();
}

void ApplyLightingDialog::writeLights() {
    // The text is read back at once (the same values), which relights.
    mLights.setValue(params.lights.text(), nullptr);
}

// Copies the picked light's values to the controls without writing them back to the light. The
// former mApplying is put back instead of plain true, so a caller that had cleared it finds it
// still cleared.
void ApplyLightingDialog::showPickedLight() {
    if (mPicked < 0 || size_t(mPicked) >= params.lights.size()) return;
    const FireflyRecord light = *params.lights.getList()[size_t(mPicked)];
    const bool applying = mApplying;
    mApplying = false;
    mBrightness.setValue(light.brightness, nullptr);
    mDistance.setValue(light.distance, nullptr);
    mSpread.setValue(light.spread, nullptr);
    const float elevation = light.getElevation();
    // An elevation that is not a finite number leaves the slider where it was.
    if (std::isfinite(elevation)) mElevation.setValue(elevation, nullptr);
    mDirectionalColour.setValue(light.colour & 0xFFFFFFu, nullptr);
    mApplying = applying;
}

// The colour goes to the selector that last had the focus. The flag changes only when the other
// selector gets the focus, so it still holds while the user is in the colour controls. Through the
// directional selector the colour also reaches the picked light.
void ApplyLightingDialog::onColorSelectChanged() {
    const unsigned int colour = Tools::DropperColors::get().ActiveColorValue() & 0x00FFFFFFu;
    if (mAmbientFocused)
        mAmbientColour.setValue(colour, nullptr);
    else
        mDirectionalColour.setValue(colour, nullptr);
}

void ApplyLightingDialog::onDirectionalSelectorGotFocus(const DataBinding::IEventSender*,
                                                        const DataBinding::IEventArguments*) {
    mAmbientFocused = false;
}

void ApplyLightingDialog::onAmbientSelectorGotFocus(const DataBinding::IEventSender*,
                                                    const DataBinding::IEventArguments*) {
    mAmbientFocused = true;
}

// Picks the light nearest the mouse within kPickReach, or moves the picked light there if none is
// that near. Positions are fractions of the preview: x 0.25 on a preview 200 wide lies at 50.
void ApplyLightingDialog::onPreviewMouseDown(const DataBinding::IEventSender*,
                                             const DataBinding::IEventArguments* arguments) {
    const auto* mouse = dynamic_cast<const Framework::MouseEventArguments*>(arguments);
    if (mouse == nullptr || mLit.width == 0 || mLit.height == 0) return;
    const double w = double(mLit.width), h = double(mLit.height);
    int nearest = -1;
    double best = double(kPickReach) * double(kPickReach);
    const auto& list = params.lights.getList();
    for (size_t i = 0; i < list.size(); ++i) {
        const double dx = double(list[i]->x) * w - mouse->point.x, dy = double(list[i]->y) * h - mouse->point.y;
        // Squared distances are compared, which needs no root. As equal counts as nearer, the
        // later of two lights on one spot is picked.
        if (dx * dx + dy * dy <= best) {
            best = dx * dx + dy * dy;
            nearest = int(i);
        }
    }
    if (nearest >= 0) {
        mPicked = nearest;
        showPickedLight();
        return;
    }
    moveLightTo(arguments);
}

void ApplyLightingDialog::onPreviewDrag(const DataBinding::IEventSender*,
                                        const DataBinding::IEventArguments* arguments) {
    moveLightTo(arguments);
}

// Turns the mouse point into fractions of the preview: 50 on a width of 200 gives 0.25, and 230 is
// held at 1.0. The size test above the division also covers a dialog without a picture.
void ApplyLightingDialog::moveLightTo(const DataBinding::IEventArguments* arguments) {
    const auto* mouse = dynamic_cast<const Framework::MouseEventArguments*>(arguments);
    if (mouse == nullptr || mLit.width == 0 || mLit.height == 0 || mPicked < 0 ||
        size_t(mPicked) >= params.lights.size())
        return;
    FireflyRecord& light = *params.lights.getList()[size_t(mPicked)];
    // The spot stays over the preview (a drag may leave it).
    light.x = float(std::clamp(double(mouse->point.x) / double(mLit.width), 0.0, 1.0));
    light.y = float(std::clamp(double(mouse->point.y) / double(mLit.height), 0.0, 1.0));
    writeLights();
}

void ApplyLightingDialog::onAddLight(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    // One light more would make a text that onFireflyChange refuses, while params.lights already
    // held the extra light.
    if (params.lights.size() >= size_t(kMostLightingLights)) return;
    // A new light starts at the centre of the picture and takes its other values from the
    // controls, held to fixed ranges. The elevation goes up to 1.5707964, which is 90 degrees.
    auto light = FireflyRecord::create(0.5f, 0.5f, std::clamp(mDistance.getValue(), 0.0f, 10.0f), 0.0f, 1.0f, 0.0f,
                                       std::clamp(mSpread.getValue(), 0.0f, 3.14159f),
                                       std::clamp(mBrightness.getValue(), 0.0f, 2.0f),
                                       mDirectionalColour.getValue() & 0xFFFFFFu);
    light->setElevation(std::clamp(mElevation.getValue(), 0.0f, 1.5707964f));
    params.lights.add(light);
    // Set before writeLights, because reading the text back shows whichever light is picked at
    // that moment.
    mPicked = int(params.lights.size()) - 1;
    writeLights();
}

void ApplyLightingDialog::onRemoveLight(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    if (mPicked < 0 || size_t(mPicked) >= params.lights.size()) return;
    params.lights.remove(size_t(mPicked));
    // The light after the removed one moves into its index and becomes the picked one. Removing
    // the last of three, index 2, picks 1; removing the only light gives -1.
    mPicked = std::min(mPicked, int(params.lights.size()) - 1);
    writeLights();
}

void ApplyLightingDialog::onResetEffect(const DataBinding::IEventSender* sender,
                                        const DataBinding::IEventArguments* arguments) {
    // Keeps the slider resets from being written into the picked light one at a time, and keeps
    // the new list from being shown before the pick is set.
    mApplying = false;
    for (DataBinding::ResettableDataSource<float>* s :
         {&mBrightness, &mDistance, &mElevation, &mSpread, &mExposure, &mAmbient})
        s->reset();
    mAmbientColour.reset();
    // Its handler passes the reset colour on to mDirectionalColour, which is why that source is
    // not reset here.
    mDirectional.reset();
    mLights.reset();
    // Read back directly, so params is right even for a source whose reset called no handler.
    params.exposure = mExposure.getValue();
    params.ambientLevel = mAmbient.getValue();
    params.ambientColour = mAmbientColour.getValue() & 0xFFFFFFu;
    mPicked = params.lights.size() > 0 ? 0 : -1;
    // Has to be set again before the end, or later slider moves would no longer reach the picked
    // light.
    mApplying = true;
    showPickedLight();
    previewExecution();
    // The framework's reset runs the one document preview (while it is on).
    EffectsDialog::onResetEffect(sender, arguments);
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kLightingShownSlidersEnds{150, [](const std::string& source) {
    return shown_in(kLightingShownSliders, source);
}};

extern const SliderEndsRow kLightingSceneSlidersEnds{240, [](const std::string& source) {
    return shown_in(kLightingSceneSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
