// Fuzz target: the script lines that record a whole effect run, "marbling"
// (token 360) with its steps, "match_palette" (361), "smart_blur" (362) and
// "growth" (363) with its growths. The input is read both as script text
// (read into a session, written back and read again) and as a session of
// binary tokens, each written as text and played back (without a document
// nothing changes; marbling answers that it is not available). Any input must
// end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "effects/esoterica/growth_effect.h"
#include "effects/focus/smart_blur_effect.h"
#include "effects/tonal/match_palette_effect.h"
#include "effects/esoterica/warp_scripts.h"
#include "effects/esoterica/marbling_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

namespace Fx = Zantiq::Orvella::Effects;

script_handler effect_run_handler(uint16_t token) {
    switch (token) {
    case Fx::kMarblingRunToken:
    case Fx::kMatchPaletteToken:
    case Fx::kSmartBlurToken:
    case Fx::kGrowthToken: return script_vocabulary().to_table[token].handler;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Fx::attach_marbleize_line();
        Fx::declaration<Fx::EsotericaApplyMarblingArguments>().attachScript();
        Fx::declaration<Fx::MatchPaletteArguments>().attachScript();
        Fx::declaration<Fx::SmartBlurArguments>().attachScript();
        Fx::declaration<Fx::GrowthLine>().attachScript();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, effect_run_handler);
    return 0;
}
