// Start-up of the effects framework.
#include "effects/effects.h"

#include <memory>

#include "effects/effects_manager.h"
#include "effects/show_dialogs.h"
#include "effects/smart_blur_effect.h"
#include "effects/super_soften_effect.h"

namespace Zantiq::Orvella::Effects {

void register_builtin_effects(EffectsManager& manager) {
    (void)manager.registerEffect(kSuperSoftenName, std::make_unique<SuperSoftenEffect>());
    (void)manager.registerEffect(kSmartBlurName, std::make_unique<SmartBlurEffect>());
}

void effects_init() {
    static bool done = false;
    if (done) return;
    done = true;
    (void)EffectsManager::getInstance();
    attach_super_soften_effect();
    attach_effect_dialogs();
}

} // namespace Zantiq::Orvella::Effects
