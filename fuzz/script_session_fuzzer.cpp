// Fuzz target: bytes taken as a recorded session are written as text,
// listed and played back (headless), as a damaged script file would be.
#include "script_fuzz_support.h"

#include "script/playback.h"
#include "script/script_list.h"
#include "script/script_out.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void listSession(const uint8_t* data, size_t size) {
    session_channel* r = session_init(1, data, size);
    if (!r) return;
    token_header h;
    while (session_get_header(r, &h) == 0) {
        bool ok = false;
        if (h.token == 5 || h.token == 6 || h.token == 349) {
            if (SimpleParam* p = GetSimpleParam(decode_parameter_number(h.flags))) ok = p->ListGenerate(r, &h);
        } else if (script_vocabulary().to_table[h.token].handler) {
            ok = script_vocabulary().to_table[h.token].handler(kRequestList, r, &h, nullptr, false);
        }
        if (!ok) break;
    }
    session_dispose(r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    char* text = nullptr;
    size_t length = 0;
    if (std::FILE* out = open_memstream(&text, &length)) {
        session_to_text_file(data, size, out, true);
        std::fclose(out);
    }
    std::free(text);
    listSession(data, size);
    playback_session(data, size, "fuzz", false);
    return 0;
}
