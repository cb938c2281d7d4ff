// The default auto-painting behaviour and the engine's registrations: the
// play, stop and stroke commands of the controls, the clone option controls,
// and the clone-source panel's refresh of the auto-painting controls.
#include "autopaint/autopainting_default.h"

#include "autopaint/autopainting_clone.h"
#include "autopaint/autopainting_palette.h"
#include "autopaint/clone_points.h"
#include "autopaint/smart_strokes.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "commands/item_name_rows.h"
#include "commands/palette_dispatch.h"
#include "picture/canvas.h"
#include "picture/clone_source_neighbour.h"
#include "picture/clone_sources.h"
#include "script/auto_playback.h"

#include <memory>

namespace Picture = Zantiq::Orvella::Picture;

namespace Zantiq::Orvella::AutoPaint {

// The object is new on the heap and nothing here keeps it, so ownership goes to the caller with
// the pointer.
AutoPaintingSettings* AutoPaintingDefaultBehavior::CreateAutoPaintingSettings() {
    return new AutoPaintingSettings(MakeAutoPaintingSettings());
}

void AutoPaintingDefaultBehavior::ApplyUnderPainting() {
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    // clone_source is tested for null before its flags are read. Without a document, or when the
    // current source is not flagged as a clone picture, nothing happens.
    if (doc != nullptr && Picture::clone_source != nullptr && (Picture::clone_source->flags & Picture::kClonePictureFlag) != 0)
        UpdateEmbeddedCloneSource(*doc);
}

// A refused run also puts the engine in its stop state, so the caller need not do that after
// false.
bool AutoPaintingDefaultBehavior::ValidateCanvas() {
    if (DocumentOpen()) return true;
    set_stop_state();
    return false;
}

void AutoPaintingDefaultBehavior::RestoreBrushRadius(float radius) {
    Brush::ChosenBrush::get().choose([radius](BrushDef::BrushDefinition& b) { b.radius = radius; }, false);
}

// m_bAutoPlayback is raised before do_auto_playback and lowered after it, so code running inside
// the playback can tell that it is under way. The result is 1 when the playback painted and 0 when
// it did not.
int AutoPaintingDefaultBehavior::ApplyAutoPainting() {
    m_bAutoPlayback = true;
    const bool painted = do_auto_playback();
    m_bAutoPlayback = false;
    return painted ? 1 : 0;
}

// Speed is held in 16.16: 65536 gives 1.0 and 32768 gives 0.5.
float AutoPaintingDefaultBehavior::GetYieldSpeedSetting() { return float(settings().speed) / 65536.f; }

namespace {

using Commands::ItemNames::command_number;

constexpr short kPlay = command_number("AP Play Script");
constexpr short kStop = command_number("AP Stop Script");
constexpr short kStroke = command_number("AutoPaint Stroke");
// The clone type's slider has no item name.
constexpr short kCloneType = 346;
constexpr short kFourPointTiling = command_number("Toggle 4-Point Tiling");
constexpr short kCopySourceSelection = command_number("Toggle Copy Source Selection");
constexpr short kObeySourceSelection = command_number("Toggle Obey Source Selection");

// The clone-source panel's services with the auto-painting controls' refresh.
class EngineCloneSourceServices final : public Picture::ForwardingCloneSourceServices {
public:
    // Refreshes the engine's controls and then the palette. The call is answered here and not
    // handed on to `before`.
    void autopaint_updateUI() override {
        AutoPainting::instance()->updateUI(false);
        AutopaintingPalette::Instance()->updateUI();
    }
};

// The preset buttons' responder, registered by name while the engine is attached.
std::unique_ptr<ClickAutopaintingPresetButton>& presetResponder() {
    // Empty until attach fills it and again after detach, so a later attach makes a new responder.
    static std::unique_ptr<ClickAutopaintingPresetButton> made;
    return made;
}

EngineCloneSourceServices& engineServices() {
    static EngineCloneSourceServices services;
    return services;
}

} // namespace

void AttachAutoPaintingEngine() {
    (void)AutoPainting::instance();
    // Set before the commands are attached, so the first play starts from the stop state.
    AutoPainting::instance()->set_stop_state();
    AttachSmartStrokes();
    if (!presetResponder()) presetResponder() = std::make_unique<ClickAutopaintingPresetButton>();
    using Commands::PaletteCall;
    Commands::PaletteActions& actions = Commands::PaletteActions::instance();
    actions.attach(kPlay, [](const PaletteCall&) { AutoPainting::instance()->play(); });
    actions.attach(kStop, [](const PaletteCall&) { AutoPainting::instance()->stop(); });
    actions.attach(kStroke, [](const PaletteCall& c) { AutoPainting::instance()->set_stroke(c.value); });
    actions.attach(kCloneType, [](const PaletteCall& c) { set_clone_type(c.value, false, true); });
    actions.attach(kObeySourceSelection, [](const PaletteCall& c) { toggle_obey_source_selection(c.on); });
    actions.attach(kCopySourceSelection, [](const PaletteCall& c) { toggle_copy_source_selection(c.on); });
    actions.attach(kFourPointTiling, [](const PaletteCall& c) { toggle_4_pt_tiling(c.on); });
    EngineCloneSourceServices& services = engineServices();
    // Puts these services at the head of the chain, with `before` keeping the former ones for
    // detach to restore.
    join_chain(services, &Picture::ForwardingCloneSourceServices::before);
}

void DetachAutoPaintingEngine() {
    Commands::PaletteActions& actions = Commands::PaletteActions::instance();
    // The commands go first, so that no palette action reaches the engine while it is being taken
    // down.
    for (short n : {kPlay, kStop, kStroke, kCloneType, kObeySourceSelection, kCopySourceSelection, kFourPointTiling})
        actions.detach(n);
    EngineCloneSourceServices& services = engineServices();
    // The former services are put back only while these are still the registered ones; if others
    // registered later, setting `before` would throw those out.
    if (&Registered<Picture::ICloneSourceServices>::get() == &services)
        Registered<Picture::ICloneSourceServices>::set(services.before);
    services.before = nullptr;
    DetachSmartStrokes();
    // The responder goes first, then the engine, and the data sources last, so they still exist
    // while the engine ends.
    presetResponder().reset();
    AutoPainting::finalize();
    DropCurrentAutopaintingPreset();
    DropAutoPaintingSources();
}

} // namespace Zantiq::Orvella::AutoPaint
