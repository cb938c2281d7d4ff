// The Correct Colours dialog: one request of the record per user action, run
// through the effects manager, and the edited curve published as text.
#include "effects/tonal/color_correction_dialog.h"

#include <algorithm>
#include <cmath>

#include "content/types/gradient_ramp.h"
#include "document/key_entry.h"
#include "effects/dialog_slider_ends.h"
#include "effects/effects_manager.h"
#include "imaging/color_correction_curves.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "platform/classic/fix_math.h"
#include "platform/services/user_experience_facets.h"
#include "platform/ui/keyboard_state.h"
#include "platform/ui/mouse_event_arguments.h"

namespace Zantiq::Orvella::Effects {

namespace {

namespace DB = DataBinding;

// Indexed by channel number in the order of lines and params.curves, so 1 gives "green" and
// kCurveMaster gives "gray".
constexpr const char* kCorrectionChannelColours[4] = {"red", "green", "blue", "gray"};
// Levels either side of a spline handle that still count as a hit. Handles stand 64 apart, so the
// second one, at 64, is picked from x 61 to 67.
constexpr int kCorrectionToneHalfWidth = 3;

// Gives null for null arguments or another kind of event, so a caller tests the result before
// reading the point.
const Framework::MouseEventArguments* CorrectionMouseOf(const DB::IEventArguments* arguments) {
    return dynamic_cast<const Framework::MouseEventArguments*>(arguments);
}

// The lists report changes of other properties through the same notification; those must not be
// taken for a choice by the user.
bool CorrectionSelectionChange(const DB::IEventArguments* arguments) {
    const auto* changed = dynamic_cast<const DB::PropertyChangedEventArgs*>(arguments);
    return changed != nullptr && changed->propertyName() == DB::ListProperty::kSelection;
}

// The source's value type must be exactly T. On a mismatch value keeps what the caller put in it
// and the result is false.
template <class T> bool ReadCorrectionSource(const DB::IDataSource* source, T& value) {
    const auto* typed = dynamic_cast<const DB::TypedDataSource<T>*>(source);
    if (typed == nullptr) return false;
    value = typed->getValue();
    return true;
}

// Shows a value without the dialog's own binding hearing it, only when it differs.
template <class T> void ShowCorrectionValue(DB::DataSource<T>& source, const T& value, const DB::IDataListener* own) {
    if (source.getValue() != value) source.setValue(value, own);
}

} // namespace

// The starting values have to agree with one another: the master channel with "gray", and the
// curve method with the first control group shown and the presets visible.
ColorCorrectionDialog::ColorCorrectionDialog()
    : lines{{{kRedLineName, "1", false},
             {kGreenLineName, "1", false},
             {kBlueLineName, "1", false},
             {kMasterLineName, "1", false}}},
      colorSelect(kColorSelectName, "gray", false),
      pickHandler(kPickEventName, this, &ColorCorrectionDialog::onPickCurveLine),
      dragHandler(kDragEventName, this, &ColorCorrectionDialog::onMouseDrag),
      channelSource(kChannelName, short(Imaging::kCurveMaster), false),
      methodList(kCorrectionMethodList, cm_curve, false),
      methodHandler(std::string(), this, &ColorCorrectionDialog::onMethodSelectedChanged),
      groupVisible{{{kGroupVisibleNames[0], true, false},
                    {kGroupVisibleNames[1], false, false},
                    {kGroupVisibleNames[2], false, false}}},
      presetVisible(kPresetVisibleName, true, false), presetList(kCorrectionPresetList, u_none, false),
      presetHandler(std::string(), this, &ColorCorrectionDialog::onPresetSelectedChanged), reachSource(kReachName, 0x800000, false),
      brightnessSource(kBrightnessName, 0.0f, false), contrastSource(kContrastName, 0.0f, false),
      localX(kLocalXName, 0, false), localY(kLocalYName, 0, false), perX(kPerXName, 0.0f, false),
      perY(kPerYName, 0.0f, false),
      toneFields{{{kToneNames[0], 0.0f, false},
                  {kToneNames[1], 0.0f, false},
                  {kToneNames[2], 0.0f, false},
                  {kToneNames[3], 0.0f, false},
                  {kToneNames[4], 0.0f, false}}},
      curveControl(kCurveImageName, {&lines[0], &lines[1], &lines[2], &lines[3]}, colorSelect, [this] {
          // A release is passed on as a mouse event whose two coordinates are both kReleased, so
          // that onMouseDrag handles the whole drag, its end included.
          const Framework::MouseEventArguments released(CorrectionCurveControl::kReleased,
                                                        CorrectionCurveControl::kReleased);
          onMouseDrag(nullptr, &released);
      }) {
    // The channel radio's setter: every change of the source.
    (void)channelListener.bind(&channelSource, this, &ColorCorrectionDialog::onChannelSourceChanged, false);
}

// Also runs for a dialog that was cancelled or never set up; disconnect does nothing in those
// cases.
ColorCorrectionDialog::~ColorCorrectionDialog() {
    disconnect();
    // However the dialog ended (the modal form's Cancel takes only the run
    // back), the display no longer adds its tables.
    if (ownsEffect()) CorrectionTransfer::get().reset();
    // Bound in the constructor and not in setupEffect, so disconnect leaves it alone and it has to
    // be let go here.
    channelSource.unregisterForChangeNotifications(&channelListener);
    pickHandler.clear();
    dragHandler.clear();
}

// Turns a slider value into a level with 50 as neutral, working in 16.16 fixed point: -1 gives 0,
// 0 gives 50 and 1 gives 100. For 0.5, fixed is 32768, times 50 and rounded is 25, and the level
// is 75. The value is not clamped here.
int16_t ColorCorrectionDialog::SliderToLevel(float value) {
    const int64_t fixed = int64_t(std::trunc(double(value) * 65536.0 + 0.5));
    return int16_t(((fixed * 50 + 32768) >> 16) + 50);
}

// The inverse of SliderToLevel: level 75 gives 25 * 65536 / 50 = 32768, shown as 0.5. The division
// drops its fraction, but SliderToLevel's rounding recovers the level: 51 becomes 1310 / 65536 and
// comes back as 51.
float ColorCorrectionDialog::LevelToSlider(int16_t level) {
    const int32_t fixed = (int32_t(level - 50) * 65536) / 50;
    return float(fixed) / 65536.0f;
}

int32_t ColorCorrectionDialog::AssureInRange(int value) { return std::clamp(value, -100, 100); }

// Takes the whole part of a tone field, rounding down: 12.7 gives 12 and -12.7 gives -13. A whole
// negative survives the added half, since -12 becomes -786431, which the shift takes back down to
// -12.
int32_t ColorCorrectionDialog::FieldToOffset(float value) {
    const double fixed = std::trunc(double(value) * 65536.0 + 0.5);
    // A value far outside any field's range is held before it is shifted.
    const int64_t held = int64_t(std::clamp(fixed, -1.0e12, 1.0e12));
    // Held twice: first to a range that surely fits an int, then to the offsets' own limits. A
    // field of 5000 becomes 1000 and then 100.
    return AssureInRange(int(std::clamp<int64_t>(held >> 16, -1000, 1000)));
}

// Rounds a 16.16 reach to whole levels: the starting 0x800000 gives 128. The sum is made in 64
// bits because adding the half to a reach near the 32-bit maximum would overflow.
int32_t ColorCorrectionDialog::ReachLevels(int32_t reach) { return int32_t((int64_t(reach) + 32768) >> 16); }

// Writes the levels in order, separated by commas with none at the end. The reserve allows three
// digits and a comma for each level.
std::string ColorCorrectionDialog::LineText(const Imaging::CorrectionCurve& curve) {
    std::string text;
    text.reserve(4 * Imaging::kCurveLevels);
    for (int i = 0; i < Imaging::kCurveLevels; ++i) {
        if (i > 0) text += ',';
        text += std::to_string(curve.levels[size_t(i)]);
    }
    return text;
}

void ColorCorrectionDialog::disconnect() {
    // Both onCancel and the destructor call this, so the flag makes the second call harmless. It
    // also covers a dialog whose setupEffect never ran.
    if (!connected) return;
    connected = false;
    methodList.unregisterForPropertyChangedNotifications(nullptr, &methodHandler);
    presetList.unregisterForPropertyChangedNotifications(nullptr, &presetHandler);
    reachSource.unregisterForChangeNotifications(&reachListener);
    brightnessSource.unregisterForChangeNotifications(&brightnessListener);
    contrastSource.unregisterForChangeNotifications(&contrastListener);
    for (size_t k = 0; k < toneFields.size(); ++k) toneFields[k].unregisterForChangeNotifications(&toneListeners[k]);
}

// Listeners are bound first, then params is filled from the controls, and the run begins last, so
// the first execution finds a complete record. That execution asks for no change.
bool ColorCorrectionDialog::setupEffect() {
    methodList.registerForPropertyChangedNotifications(nullptr, &methodHandler, false);
    presetList.registerForPropertyChangedNotifications(nullptr, &presetHandler, false);
    (void)reachListener.bind(&reachSource, this, &ColorCorrectionDialog::onEffectSliderChanged, false);
    (void)brightnessListener.bind(&brightnessSource, this, &ColorCorrectionDialog::onBrightnessSliderChanged, false);
    (void)contrastListener.bind(&contrastSource, this, &ColorCorrectionDialog::onContrastSliderChanged, false);
    using Handler = void (ColorCorrectionDialog::*)(const DB::IDataSource*);
    // Position k must match toneFields[k] and toneListeners[k]; a handler out of order would write
    // its value into another tone.
    static constexpr Handler kToneHandlers[5] = {
        &ColorCorrectionDialog::onHighlightEditChanged, &ColorCorrectionDialog::onTone1_4EditChanged,
        &ColorCorrectionDialog::onMidtoneEditChanged, &ColorCorrectionDialog::onTone3_4EditChanged,
        &ColorCorrectionDialog::onShadowEditChanged};
    for (size_t k = 0; k < toneFields.size(); ++k) (void)toneListeners[k].bind(&toneFields[k], this, kToneHandlers[k], false);
    connected = true;

    params.channel = Imaging::kCurveMaster;
    params.request = kCorrectionNoChange;
    params.method = kCorrectByCurve;
    // The drag phase is -1 with no drag under way, 0 at the first point and 1 for the points after
    // it.
    params.dragPhase = -1;
    params.contrastValue = contrastSource.getValue();
    params.brightnessValue = brightnessSource.getValue();
    params.pressed = false;
    params.radius = ReachLevels(reachSource.getValue());
    // All four channels start from a straight curve with the same two slider levels. The levels
    // are written after set_unit_curve so that the sliders' values are what remains; a slider at 0
    // gives 50.
    for (short ch = 0; ch < 4; ++ch) {
        Imaging::CorrectionCurve& c = params.curves[size_t(ch)];
        Imaging::set_unit_curve(c);
        c.brightness = SliderToLevel(brightnessSource.getValue());
        c.contrast = SliderToLevel(contrastSource.getValue());
        UpdateLine(ch);
    }
    const bool created = createEffect(kColorCorrectionName, &params, false, kColorCorrectionToken);
    executeEffect();
    return created;
}

// Every edit goes through here after its handler has set params.request. Before the dialog is
// ready, or without a run of its own, nothing is sent. The run is made even with the preview off,
// because it is what works the request into the curves; the display is cleared afterwards.
void ColorCorrectionDialog::executeEffect() {
    if (dialog != nullptr && !dialog->isReady()) return;
    if (!executeEnabled || !ownsEffect()) return;
    // The modifier keys and the current colour are read afresh at each run, so the handlers need
    // not pass them.
    const uint32_t held = Platform::KeyboardState::get().HeldModifiers();
    params.shiftKey = (held & Document::kShiftKey) != 0;
    params.optionKey = (held & Document::kOptionKey) != 0;
    params.currentColour = Content::RampColours().main_colour() & 0x00FFFFFFu;
    EffectsManager* manager = EffectsManager::getInstance();
    (void)manager->executeEffect(&params);
    if (!previewOn()) {
        // The curves changed; the document is still shown without them.
        CorrectionTransfer::get().reset();
        manager->cancelPreview();
    }
}

// The display's tables are held apart from the run's preview, so switching off clears them before
// the base handles the switch.
void ColorCorrectionDialog::onPreviewChanged(const DB::IDataSource* source) {
    if (!previewOn()) CorrectionTransfer::get().reset();
    EffectsDialog::onPreviewChanged(source);
}

// A waiting preview is finished first, so that its edit is in params.curves when the tables are
// made from them. The tables are a copy of their own and stay usable after endEffect.
void ColorCorrectionDialog::onOK() {
    if (!ownsEffect() || !executeEnabled) return;
    finishWaitingPreview();
    // The tables are burnt in by a run of their own, which cannot begin while
    // this dialog's is open; this run changed no pixel and leaves no step.
    const Imaging::CorrectionTables tables = Imaging::correction_tables(params.curves);
    endEffect();
    if (rec_color_correction(tables)) {
        // Marks the document as changed, once the tables have really been applied.
        if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) c->changes = true;
    } else {
        // Stopped or refused: the document is shown as it is.
        CorrectionTransfer::get().reset();
    }
}

void ColorCorrectionDialog::onCancel() {
    // The cancel request has to go out while the run is still open, since executeEffect sends
    // nothing without one.
    params.request = kCorrectionCancel;
    executeEffect();
    // Whether or not the run was reached, nothing stays on the display.
    CorrectionTransfer::get().reset();
    cancelEffect();
    disconnect();
}

void ColorCorrectionDialog::onResetEffect(const DB::IEventSender* sender, const DB::IEventArguments* arguments) {
    // Cleared first, so that a run made during the reset does not repeat the last edit on the
    // fresh curves.
    params.request = kCorrectionNoChange;
    for (auto& c : params.curves) Imaging::set_unit_curve(c);
    EffectsDialog::onResetEffect(sender, arguments);
    for (short ch = 0; ch < 4; ++ch) {
        UpdateLine(ch);
        ColorModeChange(ch);
    }
}

// The new colour needs no passing on: executeEffect reads it itself.
void ColorCorrectionDialog::onColorSelectChanged() { executeEffect(); }

// Publishes one channel's curve for the control to draw. An unchanged curve sends no notification,
// so calling this for every channel after an edit is cheap.
void ColorCorrectionDialog::UpdateLine(short channel) {
    if (channel < 0 || channel > Imaging::kCurveMaster) return;
    const std::string text = LineText(params.curves[size_t(channel)]);
    DB::DataSource<std::string>& line = lines[size_t(channel)];
    if (line.getValue() != text) line.setValue(text, nullptr);
}

// Copies a channel's stored values into the controls of the current method. Each write leaves out
// that control's own listener; otherwise showing a value would count as an edit and start a run.
// Freehand has no such values to show.
void ColorCorrectionDialog::ColorModeChange(short channel) {
    if (channel < 0 || channel > Imaging::kCurveMaster) return;
    const Imaging::CorrectionCurve& c = params.curves[size_t(channel)];
    if (params.method == kCorrectByCurve) {
        ShowCorrectionValue(contrastSource, LevelToSlider(c.contrast), &contrastListener);
        ShowCorrectionValue(brightnessSource, LevelToSlider(c.brightness), &brightnessListener);
    } else if (params.method == kCorrectBySpline) {
        for (size_t k = 0; k < toneFields.size(); ++k)
            ShowCorrectionValue(toneFields[k], float(c.offsets[k]), &toneListeners[k]);
    }
}

void ColorCorrectionDialog::onMethodSelectedChanged(const DB::IEventSender*, const DB::IEventArguments* arguments) {
    if (!CorrectionSelectionChange(arguments)) return;
    params.method = int16_t(methodList.getSelectedKey());
    // All groups are hidden before one is shown, so two are not left visible together. Methods
    // count from 1 and groups from 0: method 3 shows groupVisible[2], and the presets are then
    // hidden. The curves are not touched.
    for (auto& visible : groupVisible) visible.setValue(false, nullptr);
    if (params.method >= kCorrectByCurve && params.method <= kCorrectBySpline)
        groupVisible[size_t(params.method - 1)].setValue(true, nullptr);
    presetVisible.setValue(!groupVisible[2].getValue(), nullptr);
}

void ColorCorrectionDialog::onChannelSourceChanged(const DB::IDataSource*) { onSelectedChannel(channelSource.getValue()); }

// The channel is stored before its values are shown, so later slider edits land in the new
// channel. An out-of-range number changes neither the controls nor the colour.
void ColorCorrectionDialog::onSelectedChannel(const short& channel) {
    params.channel = channel;
    ColorModeChange(channel);
    if (channel >= 0 && channel <= Imaging::kCurveMaster) colorSelect.setValue(kCorrectionChannelColours[channel], nullptr);
}

void ColorCorrectionDialog::onPickCurveLine(const DB::IEventSender*, const DB::IEventArguments* arguments) {
    const auto* mouse = CorrectionMouseOf(arguments);
    if (mouse == nullptr) return;
    // A freehand stroke needs no pick; it starts in onMouseDrag.
    if (params.method != kCorrectByCurve && params.method != kCorrectBySpline) return;
    const int x = std::clamp(int(mouse->point.x), 0, 255), y = std::clamp(int(mouse->point.y), 0, 255);
    // A press between handles is dropped with the drag phase still -1, so the moves that follow it
    // are ignored too. With handles at 0, 64, 128 and so on, x = 66 is a hit and x = 70 is not.
    if (params.method == kCorrectBySpline) {
        bool hit = false;
        for (int i = 0; i < Imaging::kSplineHandles; ++i)
            hit = hit || (64 * i - kCorrectionToneHalfWidth <= x && x <= 64 * i + kCorrectionToneHalfWidth);
        if (!hit) return;
    }
    params.pointX = x;
    params.pointY = y;
    params.request = kCorrectionPointer;
    params.pressed = true;
    // Marks the press as the first point; onMouseDrag raises it to 1 with the next move.
    params.dragPhase = 0;
    executeEffect();
    publishEdited();
}

void ColorCorrectionDialog::onMouseDrag(const DB::IEventSender*, const DB::IEventArguments* arguments) {
    const auto* mouse = CorrectionMouseOf(arguments);
    if (mouse == nullptr) return;
    params.request = kCorrectionPointer;
    // Tested on the raw point, before the clamp below brings coordinates into 0 to 255. A release
    // with no drag under way is ignored, and an accepted one publishes the curve without another
    // run.
    if (mouse->point.x == CorrectionCurveControl::kReleased && mouse->point.y == CorrectionCurveControl::kReleased) {
        if (params.dragPhase < 0) return;
        params.dragPhase = -1;
        publishEdited();
        params.pressed = false;
        return;
    }
    const int x = std::clamp(int(mouse->point.x), 0, 255), y = std::clamp(int(mouse->point.y), 0, 255);
    // Curve and spline drags must have begun with an accepted press in onPickCurveLine; freehand
    // may start with the move itself.
    if (params.method != kCorrectFreehand && params.dragPhase < 0) return;
    Registered<Picture::IDocumentWindows>::get().set_cursor(kCurveDragCursor);
    params.pointX = x;
    params.pointY = y;
    if (params.method == kCorrectFreehand) {
        // The readouts count y upwards while the mouse counts it downwards: a point at y = 55
        // shows 200 in 16.16 form, and 200 / 255, about 0.784, as its share.
        localX.setValue(x * 65536, nullptr);
        localY.setValue((255 - y) * 65536, nullptr);
        perX.setValue(float(x) / 255.0f, nullptr);
        perY.setValue(float(255 - y) / 255.0f, nullptr);
        // The first freehand point takes phase 0 and the later ones 1, until a release sets -1
        // again.
        params.dragPhase = params.dragPhase == -1 ? 0 : 1;
    } else {
        params.dragPhase = 1;
    }
    executeEffect();
    // Dragging a handle alters the curve's offsets, so the tone fields are read back from it after
    // the run.
    if (params.method == kCorrectBySpline) ColorModeChange(params.channel);
    publishEdited();
}

void ColorCorrectionDialog::onEffectSliderChanged(const DB::IDataSource* source) {
    int reach = 0;
    // Stored for the next run; moving this slider alone starts none.
    if (ReadCorrectionSource(source, reach)) params.radius = ReachLevels(reach);
}

void ColorCorrectionDialog::onCurveSliderChanged(const DB::IDataSource* source,
                                                 double ColorCorrectionArguments::*kept,
                                                 int16_t Imaging::CorrectionCurve::*level,
                                                 ColorCorrectionRequest request) {
    float value = 0;
    if (!ReadCorrectionSource(source, value) || params.channel < 0 || params.channel > Imaging::kCurveMaster) return;
    params.*kept = value;
    params.curves[size_t(params.channel)].*level = SliderToLevel(value);
    params.request = request;
    executeEffect();
    publishEdited();
}

void ColorCorrectionDialog::onBrightnessSliderChanged(const DB::IDataSource* source) {
    onCurveSliderChanged(source, &ColorCorrectionArguments::brightnessValue,
                         &Imaging::CorrectionCurve::brightness, kCorrectionBrightness);
}

void ColorCorrectionDialog::onContrastSliderChanged(const DB::IDataSource* source) {
    onCurveSliderChanged(source, &ColorCorrectionArguments::contrastValue,
                         &Imaging::CorrectionCurve::contrast, kCorrectionContrast);
}

// Sets one tone of the selected channel. The offset goes into both the record and the curve, and
// the request number is the first tone's plus k, so the tone requests must be consecutive.
void ColorCorrectionDialog::onToneEditChanged(int k, const DB::IDataSource* source) {
    float value = 0;
    if (!ReadCorrectionSource(source, value) || params.channel < 0 || params.channel > Imaging::kCurveMaster) return;
    const int32_t offset = FieldToOffset(value);
    params.toneValues[size_t(k)] = offset;
    params.curves[size_t(params.channel)].offsets[size_t(k)] = int16_t(offset);
    params.request = int16_t(kCorrectionFirstTone + k);
    executeEffect();
    // Put back so that a later run without an edit of its own, such as after a colour change, does
    // not apply this tone again.
    params.request = kCorrectionNoChange;
    publishEdited();
}

void ColorCorrectionDialog::onPresetSelectedChanged(const DB::IEventSender*, const DB::IEventArguments* arguments) {
    if (!CorrectionSelectionChange(arguments)) return;
    params.preset = int16_t(presetList.getSelectedKey());
    // Choosing no preset leaves the curves as they are; it does not undo an earlier preset.
    if (params.preset <= kPresetNone) return;
    // The preset's list key is itself the request number, so the two sets of values must stay in
    // step.
    params.request = params.preset;
    executeEffect();
    // A preset is not tied to the selected channel, so all four lines are compared and the changed
    // ones published.
    for (short ch = 0; ch < 4; ++ch) UpdateLine(ch);
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kCorrectionShownSlidersEnds{210, [](const std::string& source) {
    return shown_in(kCorrectionShownSliders, source);
}};

} // namespace Zantiq::Orvella::Effects
