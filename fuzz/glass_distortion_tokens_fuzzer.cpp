// Fuzz target: the script line "glass_distortion" and its tokens of every
// length. The input is read both as script text (read into a session,
// written back and read again) and as a session of binary tokens, each
// written as text and played back (without a document nothing is changed).
// Any input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "effects/focus/glass_distortion_effect.h"
#include "effects/focus/glass_distortion_script.h"
#include "script/builtin_vocabulary.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

script_handler glass_distortion_handler(uint16_t token) {
    return token == Zantiq::Orvella::Effects::kGlassDistortionToken
               ? script_vocabulary().to_table[token].handler
               : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Zantiq::Orvella::Effects::declaration<Zantiq::Orvella::Effects::GlassDistortionArgs>().attachScript();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, glass_distortion_handler);
    return 0;
}
