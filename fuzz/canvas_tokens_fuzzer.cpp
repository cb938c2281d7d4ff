// Fuzz target: the canvas size and crop script lines. The input is read both
// as script text (read into a session, written back and read again) and as a
// session of binary tokens, each written as text and played back
// (without a document the size changes nothing). Any input must end in a
// result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "canvasedit/canvas_scripts.h"
#include "canvasedit/canvas_size.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

#include <climits>
#include <cstdint>

namespace {

using namespace Zantiq::Orvella::CanvasEdit;

script_handler canvas_handler(uint16_t token) {
    switch (token) {
    case kCanvasSizeToken: return proc_canvas_size;
    case kCropToken: return proc_crop;
    default: return nullptr;
    }
}

void canvas_binary_tokens(const uint8_t* data, size_t size) {
    for (short request : {kRequestWrite, kRequestReplay}) {
        session_channel* c = session_init(1, data, size);
        if (!c) return;
        token_header header{};
        for (int step = 0; step < 64 && session_get_header(c, &header) == 0; ++step) {
            const int start = get_session_offset(c);
            if (script_handler proc = canvas_handler(header.token)) (void)proc(request, c, &header, nullptr, false);
            // On to the next token whatever the procedure read.
            const int64_t next = int64_t(start) + int64_t(header.length) - 8;
            if (next < 0 || next > INT32_MAX || !session_address(c, int(next))) break;
        }
        session_dispose(c);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        attach_canvas_script_handlers();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    canvas_binary_tokens(data, size);
    return 0;
}
