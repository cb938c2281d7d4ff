// Fuzz target: the "transform" script line. The input is read both as script
// text (read into a session, written back and read again) and as a session of
// binary tokens, each written as text and played back (without a document
// nothing is transformed). Any input must end in a result, never a crash or a
// hang.
#include "script_fuzz_support.h"

#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"
#include "transform/transform_script.h"

#include <cstdint>

namespace {

script_handler transform_token_handler(uint16_t token) {
    return token == uint16_t(Zantiq::Orvella::Transform::kTransformToken) ? Zantiq::Orvella::Transform::proc_transform
                                                                          : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Zantiq::Orvella::Transform::AttachTransformScript();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, transform_token_handler);
    return 0;
}
