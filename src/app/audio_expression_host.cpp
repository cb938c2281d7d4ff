#include "app/audio_expression_host.h"

#include "app/application_defaults.h"
#include "app/color_themes.h"
#include "app/framework_dialogs.h"
#include "app/shell_parts.h"
#include "brushparams/audio_expression.h"
#include "brushparams/audio_expression_panel.h"
#include "commands/command_table.h"
#include "document/edit_area.h"
#include "document/enhanced_ghost.h"
#include "platform/linux/lnx_alsa_capture.h"
#include "platform/strings/string_conversions.h"
#include "script/builtin_vocabulary.h"
#include "tools/brush_tool.h"

#include <memory>

namespace Zantiq::Orvella::App {
namespace {

class ShellAudioExpressionHost : public BrushParams::AudioExpression::IAudioExpressionHost {
public:
    float floatDefault(const std::string& key, float fallback) override {
        ApplicationDefaults* d = ApplicationDefaults::Instance();
        return d ? d->ValueForKey_Internal<float>(key, fallback) : fallback;
    }
    std::string textDefault(const std::string& key) override {
        ApplicationDefaults* d = ApplicationDefaults::Instance();
        const std::string* text = d ? d->Find(key) : nullptr;
        return text ? *text : std::string();
    }
    bool loadSettingsFile(const std::string& resource) override {
        return ApplicationDefaults::LoadSettingsFromResourcesFile(TKvoStringUTF8(resource));
    }
    void reloadColorScheme() override { (void)LoadCurrentColorScheme(); }
    bool runDialog(const std::string& name) override {
        return RunFrameworkDialogOr(utf8_to_w(name), -1) >= 0;
    }
};

// Stroke points take the level of the sound at their time.
class ShellStrokeAudio : public Tools::IStrokeAudio {
public:
    float LevelAt(double seconds) override { return BrushParams::AudioExpression::audioLevelAt(seconds); }
};

// The played-back switches of the sound's targets (parameters 284 to 304)
// go through the panel's check boxes, which write and record the brush;
// others go on to the receiver before.
class AudioTargetSettings : public Script::ChainedBuiltinSettings {
public:
    void SetFloat(short number, float value) override {
        if (next) next->SetFloat(number, value);
    }
    void SetShort(short number, short value) override {
        if (next) next->SetShort(number, value);
    }
    void SetBool(short number, bool value) override {
        const int target = number - BrushParams::AudioExpressionUI::kFirstTargetParameter;
        if (BrushParams::AudioExpressionUI* panel = BrushParams::AudioExpressionUI::existing(); panel && panel->setTargetEnabled(target, value))
            return;
        if (next) next->SetBool(number, value);
    }
};

void CMDEnableAudioExpression(const CMDParams&) { BrushParams::AudioExpressionUI::instance().toggleAudioExpressionEnabled(); }

bool CMDEnableAudioExpressionUpdate(CMDUpdateParams& params) {
    params.checkState = BrushParams::AudioExpression::isEnabled() ? 1 : 2;
    return CMDGenericUpdate(params);
}

// The ghost of the document in front starts or stops its ring's redraws.
void follow_audio_expression_in_ghost() {
    Document::EditArea* area = Document::EditArea::GetCurrent();
    auto* ghost = dynamic_cast<Document::CEnhancedBrushGhost*>(Document::GetAreaGhost(area));
    if (ghost == nullptr) return;
    if (BrushParams::AudioExpression::isEnabled()) ghost->onAudioExpressionEnabled();
    else ghost->onAudioExpressionDisabled();
}

// The audio host object, kept by the shell's parts: what audio expression
// registers (the defaults and dialogs it asks for, the stroke points' level,
// the played target switches) and the ghost's listener while it runs.
class ProgramAudioExpression {
public:
    void install() {
        Platform::install_alsa_capture();
        BrushParams::AudioExpression::AudioExpressionHost::set(&mHost);
        Tools::StrokeAudio::set(&mStrokes);
        // The panel starts the service and lists the inputs.
        BrushParams::AudioExpressionUI::instance();
        mGhostListener = std::make_unique<BrushParams::CallbackRegistry::Listener>(BrushParams::AudioExpression::enabledChangedEvent(),
                                                                      &follow_audio_expression_in_ghost);
        join_chain(mPlayed, &Script::ChainedBuiltinSettings::next);
        attach_command("MenuAudio|EnableAudioExpression", &CMDEnableAudioExpression, &CMDEnableAudioExpressionUpdate);
    }
    void finalize() {
        mGhostListener.reset();
        if (&Settings::get() == &mPlayed) Settings::set(mPlayed.next);
        mPlayed.next = nullptr;
        // A later start in the same process builds the panel and the service anew.
        BrushParams::AudioExpressionUI::destroy();
    }

private:
    using Settings = Registered<Script::IBuiltinSettings>;
    ShellAudioExpressionHost mHost;
    ShellStrokeAudio mStrokes;
    AudioTargetSettings mPlayed;
    std::unique_ptr<BrushParams::CallbackRegistry::Listener> mGhostListener;
};

ProgramAudioExpression& programAudioExpression() { return TheShellParts().held<ProgramAudioExpression>(); }

} // namespace

void install_audio_expression() { programAudioExpression().install(); }

void finalize_audio_expression() { programAudioExpression().finalize(); }

} // namespace Zantiq::Orvella::App
