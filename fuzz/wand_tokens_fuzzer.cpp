// Fuzz target: the magic wand's script lines. The input is read both as
// script text (read into a session, written back and read again) and as a
// session of binary tokens, each written as text and played back with its
// range checks. Any input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "masks/wand_scripts.h"
#include "masks/wand_settings.h"
#include "script/script_in.h"
#include "script/script_out.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Every token of the bytes goes to its procedure twice: written as text,
// then played (without a document a wand selection is refused).
void wand_binary_tokens(const uint8_t* data, size_t size) {
    for (short request : {kRequestWrite, kRequestReplay}) {
        session_channel* c = session_init(1, data, size);
        if (!c) return;
        token_header header{};
        for (int step = 0; step < 64 && session_get_header(c, &header) == 0; ++step) {
            const int start = get_session_offset(c);
            if (header.token == 268)
                (void)masks::proc_magic_wand_options(request, c, &header, nullptr, false);
            else if (header.token == 267)
                (void)masks::proc_magic_wand_down(request, c, &header, nullptr, false);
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
        masks::install_magic_wand();
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    wand_binary_tokens(data, size);
    return 0;
}
