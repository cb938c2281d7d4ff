// Fuzz target: the "set_clone_source" script line, read both as script text
// (read into a session, written back and read again) and as a session of
// binary tokens, each written as text and played back (with no open document
// of the name nothing changes). Any input must end in a result, never a
// crash or a hang.
#include "script_fuzz_support.h"

#include "autopaint/clone_source_line.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

constexpr uint16_t kSetCloneSourceToken = 76;

script_handler clone_source_handler(uint16_t token) {
    return token == kSetCloneSourceToken ? &Zantiq::Orvella::AutoPaint::proc_set_clone_source : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        return attach_script_handler("proc_set_clone_source", &Zantiq::Orvella::AutoPaint::proc_set_clone_source);
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, clone_source_handler);
    return 0;
}
