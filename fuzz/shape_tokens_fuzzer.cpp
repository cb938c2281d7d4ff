// Fuzz target: the "make_shape" script line. The input is read both as
// script text (read into a session, written back and read again) and as a
// session of binary tokens, each written as text and played back (without a
// document nothing is made). Any input must end in a result, never a crash
// or a hang.
#include "script_fuzz_support.h"

#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"
#include "shapes/shape_create.h"

#include <cstdint>

namespace {

script_handler shape_handler(uint16_t token) {
    return token == uint16_t(shapes::kMakeShapeToken) ? shapes::proc_make_shape : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        attach_script_handler("proc_make_shape", shapes::proc_make_shape);
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, shape_handler);
    return 0;
}
