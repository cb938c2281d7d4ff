// One run of an effect through the effects manager.
#include "effects/focus/focus_filter_commands.h"

#include "effects/effects_manager.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::Effects {

// Checks for an open run before creating anything, so returning false there leaves that run
// untouched. Past that check deleteEffect is reached on both paths, even when createEffect or
// executeEffect fails, and only an applied effect is recorded.
bool run_focus_filter(const char* name, IEffectArguments* args, short undoCode) {
    ORVELLA_ASSERT_MAIN_THREAD();
    EffectsManager* manager = EffectsManager::getInstance();
    if (manager->runOpen()) return false;
    bool applied = false;
    if (manager->createEffect(name, args, false, undoCode)) {
        applied = manager->executeEffect(args);
        if (applied) (void)manager->recordEffect(args);
    }
    manager->deleteEffect();
    return applied;
}

} // namespace Zantiq::Orvella::Effects
