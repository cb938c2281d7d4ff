// Fuzz target: the weave script lines. The input is read both as script text
// (read into a session, written back and read again) and as a session of
// binary tokens, each written as text and played back into the current
// weaving with its length and range checks. Any input must end in a result,
// never a crash or a hang.
#include "script_fuzz_support.h"

#include "content/types/weave_item.h"
#include "content/types/weaving.h"
#include "script/vocabulary.h"
#include "script/weave_tokens.h"

#include <cstdint>

namespace {

script_handler weave_handler(uint16_t token) {
    switch (token) {
    case 108:
    case 123:
    case 168: return script_vocabulary().to_table[token].handler;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        AttachWeaveScripts();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, weave_handler);
    // Each input starts from the default weaving and settings.
    Zantiq::Orvella::Content::weaving::finalize_instance();
    Zantiq::Orvella::Content::WeaveGlobals::instance() = Zantiq::Orvella::Content::WeaveGlobals{};
    return 0;
}
