// Fuzz target: the script lines "sketch" and "distress" and their tokens.
// The input is read both as script text (read into a session, written back
// and read again) and as a session of binary tokens, each written as text
// and played back (without a document nothing is changed). Any input must
// end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "effects/surface/distress_effect.h"
#include "effects/surface/sketch_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

script_handler line_art_handler(uint16_t token) {
    namespace Fx = Zantiq::Orvella::Effects;
    return token == uint16_t(Fx::kSketchToken) || token == uint16_t(Fx::kDistressToken)
               ? script_vocabulary().to_table[token].handler
               : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Zantiq::Orvella::Effects::declaration<Zantiq::Orvella::Effects::SketchArguments>().attachScript();
        Zantiq::Orvella::Effects::declaration<Zantiq::Orvella::Effects::DistressArguments>().attachScript();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, line_art_handler);
    return 0;
}
