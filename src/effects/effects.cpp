// Start-up of the effects framework.
#include "effects/effects.h"

#include <memory>

#include "effects/apply_screen_effect.h"
#include "effects/effects_manager.h"
#include "effects/gradient_express_effect.h"
#include "effects/image_effect_scripts.h"
#include "effects/image_processing_effects.h"
#include "effects/show_dialogs.h"
#include "effects/smart_blur_effect.h"
#include "effects/super_soften_effect.h"
#include "effects/surface_lighting_dialog.h"

namespace Zantiq::Orvella::Effects {

void register_builtin_effects(EffectsManager& manager) {
    (void)manager.registerEffect(kSuperSoftenName, std::make_unique<SuperSoftenEffect>());
    (void)manager.registerEffect(kSoftenName, std::make_unique<SoftenEffect>());
    (void)manager.registerEffect(kSharpenName, std::make_unique<SharpenEffect>());
    (void)manager.registerEffect(kHighpassName, std::make_unique<HighpassEffect>());
    (void)manager.registerEffect(kSmartBlurName, std::make_unique<SmartBlurEffect>());
    (void)manager.registerEffect(kGradientExpressName, std::make_unique<GradientExpressEffect>());
    (void)manager.registerEffect(kApplyScreenName, std::make_unique<ApplyScreenEffect>());
}

void effects_init() {
    // Each start-up of the program begins without a saved lighting.
    install_surface_lighting();
    static bool done = false;
    if (done) return;
    done = true;
    (void)EffectsManager::getInstance();
    attach_super_soften_effect();
    attach_image_processing_effects();
    attach_image_effect_scripts();
    attach_apply_screen_effect();
    attach_effect_dialogs();
}

} // namespace Zantiq::Orvella::Effects
