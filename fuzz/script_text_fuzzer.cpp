// Fuzz target: script text read into a session, written back as text and
// read again. Any input must end in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "script/script_in.h"
#include "script/script_out.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    if (size == 0) return 0;
    session_channel* c = token_start(1, 2);
    if (!c) return 0;
    std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (in) {
        text_stream_to_session(c, in, long(size));
        std::fclose(in);
    }
    token_end(c);
    const auto* bytes = reinterpret_cast<const unsigned char*>(*c->buffer);
    char* text = nullptr;
    size_t length = 0;
    if (std::FILE* out = open_memstream(&text, &length)) {
        session_to_text_file(bytes, static_cast<unsigned long>(c->capacity), out, false);
        std::fclose(out);
    }
    if (text && length > 0) {
        session_channel* again = token_start(1, 2);
        if (std::FILE* in2 = fmemopen(text, length, "rb")) {
            text_stream_to_session(again, in2, long(length));
            std::fclose(in2);
        }
        token_end(again);
        session_dispose(again);
    }
    std::free(text);
    session_dispose(c);
    return 0;
}
