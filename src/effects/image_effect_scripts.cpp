// The script commands of the image effects whose lines play through doors:
// what a played line's outcome means for the script, and their attachment.
#include "effects/image_effect_scripts.h"

#include "effects/esoterica/pop_art_fill_effect.h"
#include "effects/focus/motion_blur_effect.h"
#include "effects/surface/woodcut_effect.h"
#include "effects/tonal/brightness_contrast_effect.h"
#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

bool played_line_goes_on(ScriptedEffectRun run, const char* keyword) {
    if (run != ScriptedEffectRun::unavailable) return true;
    tell_command_unavailable(keyword);
    aborted = true;
    return false;
}

void attach_image_effect_scripts() {
    // The declared lines enter their vocabulary rows as they are attached.
    declaration<MotionBlurArguments>().attachScript();
    declaration<BrightnessContrastArgs>().attachScript();
    declaration<WoodcutArguments>().attachScript();
    declaration<EsotericaPopArtFillArguments>().attachScript();
    attach_script_handler("proc_blobs", proc_blobs);
}

} // namespace Zantiq::Orvella::Effects
