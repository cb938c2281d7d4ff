// The audio expression panel's model: the switch, the level indicator, the
// four settings of the level mapping, the list of audio inputs and one check
// box per brush setting the sound may drive. It keeps the check boxes in step
// with the current variant, writes their changes into the variant and the
// recording, stores the chosen input across runs by its name and shows the
// hint dialog the first times audio expression comes into use.
#pragma once

#include "brushdef/brushdef_forward.h"
#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/binding/data_binding_events.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace Zantiq::Orvella::Platform {
class NativeTimer;
}

namespace Zantiq::Orvella::BrushParams {

class AudioExpressionUI {
public:
    static constexpr int kTargetCount = 21;
    static constexpr int16_t kFirstTargetParameter = 284;
    static constexpr int16_t kColorControlsCategory = 112;
    static constexpr const char* kHintDialog = "Using Audio Expression";

    // The panel, built on first use (which starts the service).
    static AudioExpressionUI& instance();
    // The panel if it was built, else null.
    static AudioExpressionUI* existing();
    // Ends the panel (finalized first); the next instance() builds it anew.
    static void destroy();
    ~AudioExpressionUI();
    AudioExpressionUI(const AudioExpressionUI&) = delete;
    AudioExpressionUI& operator=(const AudioExpressionUI&) = delete;

    // The variant's flags into the check boxes (and its multipliers from the
    // settings); nothing is written back or recorded.
    void update();
    // Stores the chosen input's name and ends the service.
    void finalize();
    // The menu command: audio expression to the other state.
    void toggleAudioExpressionEnabled();
    void tryToShowUsingAudioExpressionDialog();
    // The flag of a target, by its index in the table (false: out of range).
    bool setTargetEnabled(int target, bool on);
    // Selects an input through the service; false when it refused.
    bool selectAudioDevice(size_t index);
    void setLevelInicatorValue(float level);
    // One tick of the level indicator's timer (7 ms while on).
    void levelTick();
    bool levelTimerRunning() const { return levelTimerOn; }

    // The 21 targets' data-source names (also the script keywords).
    static const char* targetName(int target);
    // The audio-expression defaults of a brush: every flag clear, no impact.
    static void setBdefDefaults(BrushDef::BrushDefinition& brush);
    // The multipliers of the settings file into the brush.
    static void loadBdefAudioExpressionImpactMultipliers(BrushDef::BrushDefinition& brush);
    static void reloadAudioSettings(BrushDef::BrushDefinition& brush);

    DataBinding::DataSource<bool> enabled{"Audio-Expression-Is-Enabled-Datasource", false, false};
    DataBinding::DataSource<float> level{"audio-expression-level", 0.0f, false};
    DataBinding::DataSource<float> strength{"audio_expression_strength", 0.0f, true};
    DataBinding::DataSource<float> threshold{"audio_expression_threshold", 0.0f, true};
    DataBinding::DataSource<float> scale{"audio_expression_scale", 1.0f, true};
    DataBinding::DataSource<float> power{"audio_expression_power", 0.0f, true};
    // What the device list has to say: no input found, or why the chosen one
    // does not open.
    DataBinding::DataSource<std::wstring> deviceMessage{"audio-expression-device-message", L"", false};
    DataBinding::DataSource<std::wstring> storedDevice{"SelectedAudioDevice", L"", true};
    DataBinding::ListDataSource<short> deviceList{"Audio-Device-List-Datasource", short(0), false};
    std::array<std::unique_ptr<DataBinding::DataSource<bool>>, kTargetCount> targets;

    // How often the hint dialog was asked for (shown or not): for tests.
    int hintRequests = 0;

private:
    AudioExpressionUI();
    void onIsEnabledChanged(const DataBinding::IDataSource*);
    void onAudioLevelParameterChanged(const DataBinding::IDataSource*);
    void onImpactChanged(const DataBinding::IDataSource*);
    void onDeviceListChanged();
    void updateDeviceListDataSource();
    void onDeviceChosen(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void restoreSelectedDevice();
    void switchAudioExpression();
    void showDeviceMessage();
    void selectInList(size_t index);

    bool ignoreEnabledChange = false;
    bool updatingFromBrush = false;
    bool ignoreDeviceListEvent = false;
    bool finalized = false;
    bool levelTimerOn = false;
    std::unique_ptr<Platform::NativeTimer> levelTimer;
    std::array<DataBinding::ReflectBinding<AudioExpressionUI>, 5> settingBindings;
    std::array<DataBinding::ReflectBinding<AudioExpressionUI>, kTargetCount> targetBindings;
    DataBinding::EventHandler<AudioExpressionUI> deviceChosen;
};

} // namespace Zantiq::Orvella::BrushParams
