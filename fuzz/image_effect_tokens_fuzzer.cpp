// Fuzz target: the image-processing script lines ("soften", "sharpen",
// "highpass", "motion_blur", "brightness_contrast", "woodcut", "pop_art",
// "blobs", "apply_screen", "equalize", "negative", "fade", "posterize",
// "enforce_video_legal" and "image_processor"). The input is read both as script text (read
// into a session, written back and read again) and as a session of binary
// tokens, each written as text and played back (without a document nothing
// is changed; the effects the program lacks answer that they are not
// available). Any input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "effects/esoterica/blobs_effect.h"
#include "effects/esoterica/pop_art_fill_effect.h"
#include "effects/focus/motion_blur_effect.h"
#include "effects/surface/woodcut_effect.h"
#include "effects/tonal/brightness_contrast_effect.h"
#include "effects/surface/apply_screen_effect.h"
#include "effects/tonal/equalize_effect.h"
#include "effects/tonal/fade_command.h"
#include "effects/focus/image_processing_effects.h"
#include "effects/focus/image_processor_script.h"
#include "effects/tonal/negative_effect.h"
#include "effects/tonal/posterize_effect.h"
#include "effects/tonal/video_legal_colors_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

script_handler image_effect_handler(uint16_t token) {
    switch (token) {
    case 9:
    case 15:
    case 20:
    case 21:
    case 22:
    case 24:
    case 50:
    case 36:
    case 23:
    case 60:
    case 66:
    case 67:
    case 275:
    case 303:
    case 304: return script_vocabulary().to_table[token].handler;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        namespace Fx = Zantiq::Orvella::Effects;
        Fx::declaration<Fx::SoftenArguments>().attachScript();
        Fx::declaration<Fx::SharpenArguments>().attachScript();
        Fx::declaration<Fx::HighpassArguments>().attachScript();
        Fx::declaration<Fx::MotionBlurArguments>().attachScript();
        Fx::declaration<Fx::BrightnessContrastArgs>().attachScript();
        Fx::declaration<Fx::WoodcutArguments>().attachScript();
        Fx::declaration<Fx::EsotericaPopArtFillArguments>().attachScript();
        Fx::declaration<Fx::BlobsLine>().attachScript();
        attach_script_handler("proc_apply_screen", Fx::proc_apply_screen);
        attach_script_handler("proc_equalize", Fx::proc_equalize);
        Fx::declaration<Fx::NegativeArgs>().attachScript();
        Fx::declaration<Fx::NegativeArgs>().attachMenu();
        Fx::declaration<Fx::FadeLine>().attachScript();
        Fx::declaration<Fx::PosterizeArguments>().attachScript();
        Fx::declaration<Fx::VideoLegalColorsArguments>().attachScript();
        Fx::attach_image_processor_script();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, image_effect_handler);
    return 0;
}
