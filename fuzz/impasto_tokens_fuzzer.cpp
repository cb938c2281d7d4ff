// Fuzz target: the impasto script lines ("impasto_lighting", "impasto_toggle",
// "clear_impasto"). The input is read both as script text (read into a
// session, written back and read again) and as a session of binary tokens,
// each written as text and played back (without a document nothing changes).
// Any input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"
#include "wet/impasto_commands.h"

#include <cstdint>

namespace Wet = Zantiq::Orvella::Wet;

namespace {

script_handler impasto_handler(uint16_t token) {
    switch (token) {
    case Wet::kImpastoLightingToken: return Wet::proc_impasto_lighting;
    case Wet::kImpastoToggleToken: return Wet::proc_impasto_toggle;
    case Wet::kClearImpastoToken: return Wet::proc_impasto_clear;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        attach_script_handler("proc_impasto_clear", Wet::proc_impasto_clear);
        attach_script_handler("proc_impasto_toggle", Wet::proc_impasto_toggle);
        attach_script_handler("proc_impasto_lighting", Wet::proc_impasto_lighting);
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, impasto_handler);
    return 0;
}
