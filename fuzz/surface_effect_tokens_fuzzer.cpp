// Fuzz target: the surface-control script lines "apply_lighting" with its
// light lines, "color_overlay", "color_overlay_with_color",
// "adjust_dye_concentration" and "express_texture". The input is read both
// as script text (read into a session, written back and read again) and as
// a session of binary tokens, each written as text and played back (without
// a document nothing is changed). Any input must end in a result, never a
// crash or a hang.
#include "script_fuzz_support.h"

#include "effects/surface/apply_lighting_effect.h"
#include "effects/surface/color_overlay_effect.h"
#include "effects/surface/dye_concentration_effect.h"
#include "effects/surface/express_texture_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

script_handler surface_effect_handler(uint16_t token) {
    switch (token) {
    case 17:
    case 18:
    case 62:
    case 149:
    case 353: return script_vocabulary().to_table[token].handler;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        namespace Fx = Zantiq::Orvella::Effects;
        Fx::declaration<Fx::ApplyLightingArguments>().attachScript();
        Fx::attach_color_overlay_line();
        Fx::declaration<Fx::ColorOverlayArguments>().attachScript();
        Fx::declaration<Fx::DyeConcentrationArgument>().attachScript();
        Fx::declaration<Fx::ExpressTextureArguments>().attachScript();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, surface_effect_handler);
    return 0;
}
