// The attachment of the script commands of the image effects whose lines
// play through doors.
#include "effects/image_effect_scripts.h"

#include "effects/esoterica/blobs_effect.h"
#include "effects/esoterica/pop_art_fill_effect.h"
#include "effects/focus/motion_blur_effect.h"
#include "effects/surface/woodcut_effect.h"
#include "effects/tonal/brightness_contrast_effect.h"

namespace Zantiq::Orvella::Effects {

void attach_image_effect_scripts() {
    // The declared lines enter their vocabulary rows as they are attached.
    declaration<MotionBlurArguments>().attachScript();
    declaration<BrightnessContrastArgs>().attachScript();
    declaration<WoodcutArguments>().attachScript();
    declaration<EsotericaPopArtFillArguments>().attachScript();
    declaration<BlobsLine>().attachScript();
}

} // namespace Zantiq::Orvella::Effects
