// Fuzz target: bytes taken as a recorded session of "colour_select" and
// "colour_mask" tokens. Every token is written as text, listed, and played
// on a small document (only values inside their bounds may run); the text is
// read back into a session. Any input must end in a result, never a crash.
// Seeds are sessions recorded by the program's own reader.
#include "script_fuzz_support.h"

#include "masks/channel_services.h"
#include "masks/colour_range_script.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "rip/tile_manager.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/session_channel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Masks = Zantiq::Orvella::Masks;

namespace {

// A 16 x 16 document, red and blue, made the main canvas once.
Picture::canvas* Document() {
    static Picture::canvas* document = [] {
        Picture::canvas* c = Picture::make_picture(16, 16, TKvoStringUTF8(), 0xFF000000u, false, false);
        if (c == nullptr) std::abort();
        uint32_t row[16];
        for (int x = 0; x < 16; ++x) row[x] = 0xFF000000u | (x < 8 ? 0x00FF0000u : 0x000000FFu);
        for (short y = 0; y < 16; ++y) (void)c->pixel_db->pb_put(y, 0, 16, row);
        Picture::canvas::SetCanvasMainBuffer(c);
        return c;
    }();
    return document;
}

void RunTokens(const uint8_t* data, size_t size, short request) {
    session_channel* r = session_init(1, data, size);
    if (r == nullptr) return;
    token_header h;
    while (session_get_header(r, &h) == 0) {
        const int start = get_session_offset(r);
        if (h.token == Masks::kColourRangeToken) (void)Masks::proc_colour_mask_cs(request, r, &h, nullptr, false);
        // The next token starts where the header says, whatever was read.
        if (h.length < 8 || !session_address(r, start + int(h.length) - 8)) break;
    }
    session_dispose(r);
}

void TextBack(const char* text, size_t length) {
    session_channel* c = token_start(1, 2);
    if (c == nullptr) return;
    if (std::FILE* in = fmemopen(const_cast<char*>(text), length, "rb")) {
        text_stream_to_session(c, in, long(length));
        std::fclose(in);
    }
    token_end(c);
    session_dispose(c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool ready = [] {
        Masks::install_channels();
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        Masks::attach_colour_range_script(true);
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    char* text = nullptr;
    size_t length = 0;
    if (std::FILE* out = open_memstream(&text, &length)) {
        session_to_text_file(data, size, out, false);
        std::fclose(out);
    }
    if (text != nullptr && length > 0) TextBack(text, length);
    std::free(text);
    RunTokens(data, size, kRequestList);
    (void)Document();
    RunTokens(data, size, kRequestReplay);
    return 0;
}
