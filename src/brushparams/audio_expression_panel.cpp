/*
 * Joins the audio expression service, the current brush and the panel's data sources. A changed
 * target source is written to the brush and recorded; update() goes the other way and shows the
 * brush's state. The level settings and the device choice go to the service, and a timer brings
 * the current level back. Setting a source from code can call the panel's own handlers, so three
 * flags tell those handlers to stand aside. The constructor starts the service, and finalize()
 * stores the chosen device's name before ending it.
 */
#include "brushparams/audio_expression_panel.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushparams/audio_expression.h"
#include "brushparams/brush_parameters.h"
#include "brushparams/brush_parameters_state.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"
#include "platform/timer/native_timer.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace Zantiq::Orvella::BrushParams {
namespace {

using Impact = BrushDef::BrushDefinition::AudioExpression::Impact;

// The targets in the order of the brush record's entries: the check box's
// data source (the script keyword too) and the key word of its multiplier.
struct AudioTarget {
    const char* source;
    const char* keyword;
};
// A row's position is its entry number in the brush's audio record, so moving a row ties a check
// box to another entry. The array length is fixed by kTargetCount: a missing row would still
// compile and leave null strings.
constexpr AudioTarget kAudioTargets[AudioExpressionUI::kTargetCount] = {
    {"size_audio_expression_enabled", "size"},
    {"opacity_audio_expression_enabled", "opacity"},
    {"grain_audio_expression_enabled", "grain"},
    {"angle_audio_expression_enabled", "angle"},
    {"feature_audio_expression_enabled", "feature"},
    {"flow_audio_expression_enabled", "flow"},
    {"color_audio_expression_enabled", "color"},
    {"bleed_audio_expression_enabled", "bleed"},
    {"resaturation_audio_expression_enabled", "resaturation"},
    {"depth_audio_expression_enabled", "depth"},
    {"volume_audio_expression_enabled", "volume"},
    {"stroke_jitter_audio_expression_enabled", "stroke_jitter"},
    {"particles_force_audio_expression_enabled", "particles_force"},
    {"particles_direction_audio_expression_enabled", "particles_direction"},
    {"particles_global_chaos_audio_expression_enabled", "particles_global_chaos"},
    {"particles_local_chaos_audio_expression_enabled", "particles_local_chaos"},
    {"flow_particles_position_audio_expression_enabled", "flow_particles_position"},
    {"gravity_particles_spin_rate_audio_expression_enabled", "gravity_particles_spin_rate"},
    {"spring_particles_stiffness_audio_expression_enabled", "spring_particles_stiffness"},
    {"dynamic_speckle_thickness_audio_expression_enabled", "dynamic_speckle_thickness"},
    {"color_variability_audio_expression_enabled", "color_variability"},
};
constexpr int kColorVariabilityTarget = 20;
constexpr int16_t kImageHoseStroke = 3;

// Leaves an equal value alone, so showing the same state again sets nothing.
template <class T> void show_value(DataBinding::DataSource<T>& source, const T& value) {
    if (!(source.getValue() == value)) source.setValue(value, nullptr);
}

// Undoes a flag on every way out.
struct RaisedFlag {
    // Keeps the earlier value instead of assuming false, so a hold inside another hold does not
    // lower the flag too soon.
    explicit RaisedFlag(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~RaisedFlag() { flag_ = before_; }
    bool& flag_;
    bool before_;
};

} // namespace

AudioExpressionUI& AudioExpressionUI::instance() {
    std::unique_ptr<AudioExpressionUI>& panel = BrushParametersOfProgram().audioPanel;
    if (!panel) panel.reset(new AudioExpressionUI());
    return *panel;
}

void AudioExpressionUI::destroy() {
    std::unique_ptr<AudioExpressionUI>& panel = BrushParametersOfProgram().audioPanel;
    if (!panel) return;
    panel->finalize();
    // The slot is empty before the panel goes.
    panel.reset();
}

AudioExpressionUI* AudioExpressionUI::existing() { return BrushParametersOfProgram().builtAudioPanel; }

const char* AudioExpressionUI::targetName(int target) {
    return target >= 0 && target < kTargetCount ? kAudioTargets[target].source : nullptr;
}

void AudioExpressionUI::setBdefDefaults(BrushDef::BrushDefinition& brush) {
    for (int i = 0; i < kTargetCount; ++i) brush.audio.entry(i) = Impact{};
}

void AudioExpressionUI::loadBdefAudioExpressionImpactMultipliers(BrushDef::BrushDefinition& brush) {
    BrushParams::AudioExpression::IAudioExpressionHost& host = BrushParams::AudioExpression::AudioExpressionHost::get();
    (void)host.loadSettingsFile("Framework/AudioExpressionSettings.xml");
    for (int i = 0; i < kTargetCount; ++i) {
        const float m = host.floatDefault(std::string(kAudioTargets[i].keyword) + "-audio-expression-multiplier", 1.0f);
        // A multiplier that is no number would reach every dab: no impact instead.
        brush.audio.entry(i).multiplier = std::isfinite(m) ? m : -1.0f;
    }
}

void AudioExpressionUI::reloadAudioSettings(BrushDef::BrushDefinition& brush) {
    BrushParams::AudioExpression::AudioExpressionHost::get().reloadColorScheme();
    loadBdefAudioExpressionImpactMultipliers(brush);
}

AudioExpressionUI::AudioExpressionUI() : deviceChosen(std::string(), this, &AudioExpressionUI::onDeviceChosen) {
    ORVELLA_ASSERT_MAIN_THREAD();
    for (int i = 0; i < kTargetCount; ++i)
        targets[size_t(i)] = std::make_unique<DataBinding::DataSource<bool>>(kAudioTargets[i].source, false, false);
    change_definition(loadBdefAudioExpressionImpactMultipliers);
    // The device calls below ask the service, so it has to exist first. Its callback holds this,
    // so the service must end before the panel is gone.
    BrushParams::AudioExpression::initialize([this] { onDeviceListChanged(); });
    // Restored before the list is built, so that the list can open with the stored device
    // selected.
    restoreSelectedDevice();
    updateDeviceListDataSource();
    // Registered after the first filling, which therefore does not reach onDeviceChosen().
    deviceList.PropertyChanged()->registerForEvent(&deviceChosen);
    settingBindings[0].bind(&enabled, this, &AudioExpressionUI::onIsEnabledChanged, false);
    DataBinding::IDataSource* settings[] = {&strength, &threshold, &scale, &power};
    for (size_t i = 0; i < 4; ++i)
        settingBindings[i + 1].bind(settings[i], this, &AudioExpressionUI::onAudioLevelParameterChanged, false);
    onAudioLevelParameterChanged(nullptr);
    levelTimer.reset(Platform::NativeTimer::Create(7, [this] { levelTick(); }));
    for (int i = 0; i < kTargetCount; ++i)
        targetBindings[size_t(i)].bind(targets[size_t(i)].get(), this, &AudioExpressionUI::onImpactChanged, false);
    // From here existing() finds the panel; the slot that instance() reads is filled after the
    // constructor returns.
    BrushParametersOfProgram().builtAudioPanel = this;
    update();
}

AudioExpressionUI::~AudioExpressionUI() {
    BrushParametersOfProgram().builtAudioPanel = nullptr;
    deviceChosen.clear();
    // A panel that was not finalized ends the service here, because the service's callback points
    // to this object.
    if (!finalized) BrushParams::AudioExpression::deinitialize();
}

void AudioExpressionUI::onAudioLevelParameterChanged(const DataBinding::IDataSource*) {
    BrushParams::AudioExpression::AudioLevelParameters p;
    p.strength = strength.getValue();
    p.threshold = threshold.getValue();
    p.scale = scale.getValue();
    // The source holds the logarithm of the power: 0 gives 1, and 1 gives about 2.718.
    p.power = std::exp(power.getValue());
    BrushParams::AudioExpression::setAudioLevelParameters(p);
}

void AudioExpressionUI::levelTick() {
    float now = BrushParams::AudioExpression::currentAudioLevel();
    setLevelInicatorValue(now);
}

void AudioExpressionUI::setLevelInicatorValue(float value) {
    // The negated test also catches NaN, which would slip past a plain value < 0.
    if (!(value >= 0.0f)) value = 0.0f; // -1 (no level) and no number show as 0
    show_value(level, value);
}

void AudioExpressionUI::toggleAudioExpressionEnabled() { switchAudioExpression(); }

void AudioExpressionUI::onIsEnabledChanged(const DataBinding::IDataSource*) {
    if (ignoreEnabledChange) return;
    switchAudioExpression();
}

void AudioExpressionUI::switchAudioExpression() {
    // The new state is the opposite of the service's, not the check box's value, so the toggle
    // call and the check box can share this path.
    const bool on = !BrushParams::AudioExpression::isEnabled();
    BrushParams::AudioExpression::setEnabled(on);
    {
        // Without the hold, showing the new state could call onIsEnabledChanged() and switch the
        // service straight back.
        RaisedFlag hold(ignoreEnabledChange);
        show_value(enabled, on);
    }
    // Comes after setEnabled(), so the message goes by the session's error as the switch left it.
    showDeviceMessage();
    if (on) {
        levelTimerOn = true;
        if (levelTimer) levelTimer->start();
        if (!Brush::ChosenBrush::get().definition().isUsingAudioExpression()) tryToShowUsingAudioExpressionDialog();
    } else {
        levelTimerOn = false;
        if (levelTimer) levelTimer->stop();
        // No tick follows to bring the indicator down, so it is set to 0 here.
        show_value(level, 0.0f);
    }
}

void AudioExpressionUI::update() {
    // Keeps onImpactChanged() from writing the shown states back into the brush and recording them
    // as edits.
    RaisedFlag hold(updatingFromBrush);
    const BrushDef::BrushDefinition& b = Brush::ChosenBrush::get().definition();
    // A variant read from its file carries no multipliers: the settings' ones apply.
    for (int i = 0; i < kTargetCount; ++i)
        if (b.audio.entry(i).multiplier < 0.0f) {
            // Loads the multipliers of the whole record, so the first negative one settles it and
            // the loop ends.
            change_definition(loadBdefAudioExpressionImpactMultipliers);
            break;
        }
    for (int i = 0; i < kTargetCount; ++i) show_value(*targets[size_t(i)], b.audio.entry(i).enabled);
}

void AudioExpressionUI::onImpactChanged(const DataBinding::IDataSource*) {
    if (updatingFromBrush) return;
    const BrushDef::BrushDefinition& b = Brush::ChosenBrush::get().definition();
    const BrushDef::BrushDefinition before = b;
    bool switchedOn = false;
    // Copies the state of all the targets, whichever source raised the event; those that did not
    // change keep their value. A target going from off to on asks for the hint, one already on
    // does not.
    change_definition([this, &switchedOn](BrushDef::BrushDefinition& brush) {
        for (int i = 0; i < kTargetCount; ++i) {
            const bool now = targets[size_t(i)]->getValue();
            if (now && !brush.audio.entry(i).enabled) switchedOn = true;
            brush.audio.entry(i).enabled = now;
        }
    });
    // Read after the change through b, which refers to the live brush. The colour controls are
    // disabled when the stroke type is 3 or this target is on.
    const bool colourDriven = b.audio.entry(kColorVariabilityTarget).isOn();
    Registered<IBrushControls>::get().enable_category(kColorControlsCategory,
                                                      b.stroke_type != kImageHoseStroke && !colourDriven);
    b.encode_modified_fields(before, nullptr);
    if (switchedOn) tryToShowUsingAudioExpressionDialog();
}

bool AudioExpressionUI::setTargetEnabled(int target, bool on) {
    if (target < 0 || target >= kTargetCount) return false;
    // Goes through the data source, so the brush, the recording and the hint follow in
    // onImpactChanged(). A target already in that state changes nothing and still gives true.
    show_value(*targets[size_t(target)], on);
    return true;
}

void AudioExpressionUI::tryToShowUsingAudioExpressionDialog() {
    ++hintRequests;
    DataBinding::DataSource<bool> show("preferences-general-show-using-audio-expression-dialog", true, true);
    if (!show.getValue()) return;
    DataBinding::DataSource<bool> never("do-not-show-using-audio-expression-dialog-again", false, false);
    // The second box is looked at when runDialog() returns true; a dialog ended otherwise leaves
    // the preference as it was.
    if (BrushParams::AudioExpression::AudioExpressionHost::get().runDialog(kHintDialog) && never.getValue())
        show.setValue(false, nullptr);
}

// ---- the inputs

void AudioExpressionUI::selectInList(size_t index) {
    RaisedFlag hold(ignoreDeviceListEvent);
    const unsigned long at = index < deviceList.count() ? static_cast<unsigned long>(index) : DataBinding::NoSelection;
    if (deviceList.getSelectedIndex() != at) (void)deviceList.setSelectedIndex(at);
}

void AudioExpressionUI::showDeviceMessage() {
    std::wstring text;
    // The first reason that applies is shown: no inputs, then no valid choice, then the session's
    // last error. With none of them the text is empty, which clears an older message.
    if (deviceList.count() == 0) {
        text = L"No audio input found.";
    } else if (!BrushParams::AudioExpression::currentDeviceIsValid()) {
        text = L"Choose an audio input.";
    } else if (const std::string& error = BrushParams::AudioExpression::AudioCaptureSession::shared().lastError(); !error.empty()) {
        text = std::wstring(error.begin(), error.end());
    }
    show_value(deviceMessage, text);
}

void AudioExpressionUI::updateDeviceListDataSource() {
    {
        // Held until the batch is closed, so that clearing, refilling and reselecting are not
        // taken for a choice by the user.
        RaisedFlag hold(ignoreDeviceListEvent);
        deviceList.batchChange(true);
        deviceList.clear();
        (void)deviceList.setSelectedIndex(DataBinding::NoSelection);
        const std::vector<std::wstring> names = BrushParams::AudioExpression::deviceList();
        for (size_t i = 0; i < names.size(); ++i) deviceList.addBack(short(i), names[i]);
        const size_t current = BrushParams::AudioExpression::currentDeviceIndex();
        if (current < deviceList.count()) (void)deviceList.setSelectedIndex(static_cast<unsigned long>(current));
        deviceList.batchChange(false);
    }
    showDeviceMessage();
}

void AudioExpressionUI::onDeviceListChanged() { updateDeviceListDataSource(); }

void AudioExpressionUI::onDeviceChosen(const DataBinding::IEventSender* sender,
                                       const DataBinding::IEventArguments* arguments) {
    if (ignoreDeviceListEvent || !BrushParams::AudioExpression::isInitialized()) return;
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    if (sender != &deviceList || !changed || changed->propertyName() != DataBinding::ListProperty::kSelection) return;
    const unsigned long chosen = deviceList.getSelectedIndex();
    if (chosen == DataBinding::NoSelection) return;
    (void)selectAudioDevice(chosen);
}

bool AudioExpressionUI::selectAudioDevice(size_t index) {
    const bool ok = BrushParams::AudioExpression::selectDevice(index);
    // After a refusal the list goes back to the device the service names as current.
    selectInList(ok ? index : BrushParams::AudioExpression::currentDeviceIndex());
    showDeviceMessage();
    return ok;
}

void AudioExpressionUI::restoreSelectedDevice() {
    const std::wstring name = storedDevice.getValue();
    if (name.empty()) return;
    const std::vector<std::wstring> names = BrushParams::AudioExpression::deviceList();
    // Matched by name, because a position can differ from one run to the next; of equal names the
    // first is taken, and without a match the service's own choice stands.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) {
            (void)BrushParams::AudioExpression::selectDevice(i);
            return;
        }
}

void AudioExpressionUI::finalize() {
    if (finalized) return;
    finalized = true;
    // Read while the service is running: after deinitialize() the device list is empty and the
    // name would be lost.
    std::wstring name;
    if (BrushParams::AudioExpression::currentDeviceIsValid()) {
        const std::vector<std::wstring> names = BrushParams::AudioExpression::deviceList();
        const size_t at = BrushParams::AudioExpression::currentDeviceIndex();
        if (at < names.size()) name = names[at];
    }
    // Without a valid device this stores an empty name, on which restoreSelectedDevice() does
    // nothing.
    show_value(storedDevice, name);
    storedDevice.finalize();
    if (levelTimer) levelTimer->stop();
    levelTimerOn = false;
    BrushParams::AudioExpression::deinitialize();
}

} // namespace Zantiq::Orvella::BrushParams
