// Fuzz target: "frisket_selection" script lines (path selections in text)
// read into a session, written back as text and read again. Any input must
// end in a result, never a crash, a hang or an allocation its size does not
// justify.
#include "script_fuzz_support.h"

#include "masks/frisket_selection_script.h"
#include "script/script_in.h"
#include "script/script_out.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void text_to_session_and_back(const char* data, size_t size, bool again) {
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
    if (again && text && length > 0) text_to_session_and_back(text, length, false);
    std::free(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        masks::attach_frisket_selection_script(true);
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    text_to_session_and_back(reinterpret_cast<const char*>(data), size, true);
    return 0;
}
