// Fuzz target: the path-selection script lines (frisket_selection,
// incremental_frisket_selection, translate_selection) read from text into a
// session; the session written back as text and read again, listed and
// played back headless (no document). The raw input is also taken as
// session bytes, as a damaged script file would be. Any input must end in a
// result, never a crash, a hang or an allocation its size does not justify.
#include "script_fuzz_support.h"

#include "masks/frisket_selection_script.h"
#include "masks/incremental_selection_script.h"
#include "script/playback.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> text_to_session(const char* data, size_t size) {
    std::vector<unsigned char> bytes;
    session_channel* c = token_start(1, 2);
    if (!c) return bytes;
    if (std::FILE* in = fmemopen(const_cast<char*>(data), size, "rb")) {
        text_stream_to_session(c, in, long(size));
        std::fclose(in);
    }
    token_end(c);
    bytes.assign(reinterpret_cast<unsigned char*>(*c->buffer), reinterpret_cast<unsigned char*>(*c->buffer) + c->capacity);
    session_dispose(c);
    return bytes;
}

std::string session_to_text(const unsigned char* data, size_t size) {
    char* text = nullptr;
    size_t length = 0;
    if (std::FILE* out = open_memstream(&text, &length)) {
        session_to_text_file(data, static_cast<unsigned long>(size), out, false);
        std::fclose(out);
    }
    std::string result = text ? std::string(text, length) : std::string();
    std::free(text);
    return result;
}

void list_and_play(const unsigned char* data, size_t size) {
    if (session_channel* r = session_init(1, data, size)) {
        token_header h;
        while (session_get_header(r, &h) == 0) {
            const auto handler = script_vocabulary().to_table[h.token].handler;
            if (!handler || !handler(kRequestList, r, &h, nullptr, false)) break;
        }
        session_dispose(r);
    }
    playback_session(data, size, "fuzz", false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Zantiq::Orvella::Masks::attach_frisket_selection_script(true);
        Zantiq::Orvella::Masks::attach_incremental_selection_scripts(true);
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    const std::vector<unsigned char> session = text_to_session(reinterpret_cast<const char*>(data), size);
    const std::string text = session_to_text(session.data(), session.size());
    if (!text.empty()) (void)text_to_session(text.data(), text.size());
    list_and_play(session.data(), session.size());
    (void)session_to_text(data, size);
    list_and_play(data, size);
    return 0;
}
