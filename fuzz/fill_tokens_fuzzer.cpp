// Fuzz target: the fill script lines ("fill", "fill_3", "opac_fill_3",
// "edit_fill"). The input is read both as script text (read into a session,
// written back and read again) and as a session of binary tokens, each
// written as text and played back (without a document nothing is filled).
// Any input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "canvasedit/fill_scripts.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace {

using namespace Zantiq::Orvella::CanvasEdit;

script_handler fill_handler(uint16_t token) {
    switch (token) {
    case kFillToken: return proc_fill;
    case kFill3Token: return proc_orvella3_fill;
    case kOpacityFill3Token: return proc_p3_fill_with_opacity;
    case kEditFillToken: return proc_edit_fill;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        attach_fill_script_handlers();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, fill_handler);
    return 0;
}
