// Fuzz target: the warp script lines "quick_warp", "apply_marbling" and
// "image_warp" with its "vector_field" lines. The input is read both as
// script text (read into a session, written back and read again) and as a
// session of binary tokens, each written as text and played back (without a
// document nothing is changed; marbling answers that it is not available).
// Any input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "effects/surface/image_warp_script.h"
#include "effects/surface/image_warp_effect.h"
#include "effects/surface/quick_warp_effect.h"
#include "effects/esoterica/warp_scripts.h"
#include "effects/esoterica/marbling_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

script_handler warp_token_handler(uint16_t token) {
    switch (token) {
    case 61:
    case 113:
    case 221: return script_vocabulary().to_table[token].handler;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        namespace Fx = Zantiq::Orvella::Effects;
        Fx::declaration<Fx::QuickWarpArguments>().attachScript();
        Fx::attach_marbleize_line();
        Fx::declaration<Fx::EsotericaApplyMarblingArguments>().attachScript();
        Fx::declaration<Fx::ImageWarpArguments>().attachScript();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, warp_token_handler);
    return 0;
}
