// The menu item of Highpass with the circular aperture, run through the
// effects manager.
#include "effects/focus_filter_commands.h"

#include "canvasedit/effect_recorders.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "effects/effects_manager.h"
#include "effects/image_processing_effects.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::Effects {

namespace {

using D = FocusFilterDefaults;

// Runs the item's effect; once applied it becomes the last effect used.
void RunFocusItem(const char* item, const char* name, IEffectArguments* args, short undoCode) {
    if (run_focus_filter(name, args, undoCode)) set_last_effect(item);
}

// The record can live on the stack, since run_focus_filter deletes the effect before it returns.
void FocusHighpassCommand(const CMDParams&) {
    HighpassArguments args;
    // Sends the effect's execute to applyHighpassFilter instead of the general processor.
    args.image.aperture_type = Imaging::kDiscAperture;
    args.image.amount = D::kHighpassRadius;
    RunFocusItem("MenuEsoterica|Highpass", kHighpassName, &args, CanvasEdit::kHighpassToken);
}

bool FocusFilterUpdate(CMDUpdateParams& params) {
    return CMDNoDocumentUpdate(params) && !EffectsManager::getInstance()->runOpen();
}

} // namespace

bool run_focus_filter(const char* name, IEffectArguments* args, short undoCode) {
    ORVELLA_ASSERT_MAIN_THREAD();
    EffectsManager* manager = EffectsManager::getInstance();
    // Leaves before createEffect and, above all, before deleteEffect, which would otherwise end
    // the run that is already open.
    if (manager->runOpen()) return false;
    bool applied = false;
    if (manager->createEffect(name, args, false, undoCode)) {
        applied = manager->executeEffect(args);
        // The result of recording is dropped: the picture has changed by then, so the caller is
        // told true whether or not a line was recorded.
        if (applied) (void)manager->recordEffect(args);
    }
    // Reached on failure too, so a run that was refused or did not finish does not stay open and
    // block the next one through runOpen.
    manager->deleteEffect();
    return applied;
}

void attach_focus_filter_commands() {
    attach_command("MenuEsoterica|Highpass", &FocusHighpassCommand, &FocusFilterUpdate);
}

} // namespace Zantiq::Orvella::Effects
