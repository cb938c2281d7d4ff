// Fuzz target: the pattern script lines ("capture_pattern", "define_pattern",
// "toggle_pattern", "pattern_options", "check_out_pattern"). The input is
// read both as script text (read into a session, written back and read
// again) and as a session of binary tokens, each written as text and played
// back (the headless pattern host captures nothing). Any input must end in
// a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "script/pattern_tokens.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Zantiq::Orvella::Script::AttachPatternScripts();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, Zantiq::Orvella::Script::PatternTokenHandler);
    return 0;
}
