// Fuzz target: the gradient script lines ("gradation", "gradation_body",
// "gradation_options", "express_in_image", "capture_gradation"). The input is
// read both as script text (read into a session, written back and read again)
// and as a session of binary tokens, each written as text and played back
// (without a gradient library or document nothing is chosen or changed).
// Any input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "script/builtin_vocabulary.h"
#include "script/gradient_tokens.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

script_handler gradient_handler(uint16_t token) {
    switch (token) {
    case 107:
    case 166:
    case 121:
    case 125:
    case 120: return script_vocabulary().to_table[token].handler;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        AttachGradientScripts();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, gradient_handler);
    return 0;
}
