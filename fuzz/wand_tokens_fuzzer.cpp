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

void wand_text_round_trip(const char* data, size_t size, bool again) {
    session_channel* c = token_start(1, 2);
    if (!c) return;
    if (std::FILE* in = fmemopen(const_cast<char*>(data), size, "rb")) {
        text_stream_to_session(c, in, long(size));
        std::fclose(in);
    }
    token_end(c);
    char* text = nullptr;
    size_t length = 0;
    if (std::FILE* out = open_memstream(&text, &length)) {
        session_to_text_file(reinterpret_cast<const unsigned char*>(*c->buffer),
                             static_cast<unsigned long>(c->capacity), out, false);
        std::fclose(out);
    }
    session_dispose(c);
    if (again && text && length > 0) wand_text_round_trip(text, length, false);
    std::free(text);
}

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
    wand_text_round_trip(reinterpret_cast<const char*>(data), size, true);
    wand_binary_tokens(data, size);
    return 0;
}
