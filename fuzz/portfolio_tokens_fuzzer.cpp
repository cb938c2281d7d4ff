// Fuzz target: the image portfolio's script lines ("portfolio_change",
// "portfolio_place", "floater_body"). The input is read both as script text
// (read into a session, written back and read again) and as a session of
// binary tokens, each written as text and played back (without portfolio
// libraries or a document nothing is placed). Any input must end in a
// result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "script/builtin_vocabulary.h"
#include "script/portfolio_tokens.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

script_handler portfolio_handler(uint16_t token) {
    switch (token) {
    case 102:
    case 103:
    case 170: return script_vocabulary().to_table[token].handler;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        AttachPortfolioScripts();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, portfolio_handler);
    return 0;
}
