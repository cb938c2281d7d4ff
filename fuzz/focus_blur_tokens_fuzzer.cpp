// Fuzz target: the script lines of the focus blurs, "zoom_blur" (token 258),
// "variable_blur_concentration" (257) and the camera path of "path_blur"
// (259). The input is read both as script text (read into a session, written
// back and read again) and as a session of binary tokens, each written as
// text and played back (without a document nothing is changed). Any input
// must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "effects/focus/camera_motion_blur_effect.h"
#include "effects/focus/depth_of_field_effect.h"
#include "effects/focus/zoom_blur_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

script_handler focus_blur_handler(uint16_t token) {
    namespace Fx = Zantiq::Orvella::Effects;
    return token == Fx::kZoomBlurToken || token == Fx::kDepthOfFieldToken || token == Fx::kCameraMotionBlurToken
               ? script_vocabulary().to_table[token].handler
               : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Zantiq::Orvella::Effects::declaration<Zantiq::Orvella::Effects::ZoomBlurArguments>().attachScript();
        Zantiq::Orvella::Effects::declaration<Zantiq::Orvella::Effects::DepthOfFieldArguments>().attachScript();
        Zantiq::Orvella::Effects::declaration<Zantiq::Orvella::Effects::CameraMotionBlurArguments>().attachScript();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, focus_blur_handler);
    return 0;
}
