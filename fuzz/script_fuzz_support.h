// Shared set-up of the script fuzz targets: the vocabulary filled once, a
// few simple parameters, and alerts swallowed instead of shown or logged.
// Both targets link orvella_script and what it stands on (orvella_resources,
// orvella_databinding, orvella_utility, orvella_platform); seed inputs are in
// tests/data/script/text and tests/data/script/session.
#pragma once

#include "fuzz_support.h"
#include "resources/alerts.h"
#include "script/script_in.h"
#include "script/script_out.h"
#include "script/session_channel.h"
#include "script/session.h"
#include "script/simple_params.h"
#include "script/vocabulary.h"
#include "support/scratch_script_store.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace script_fuzz {

class QuietAlerts : public Zantiq::Orvella::Resources::IAlertPresenter {
public:
    signed char showMessage(const std::wstring&, int) override { return 1; }
    signed char showKeyedMessage(const std::string&, int, const std::string&, const std::string&,
                                 const std::string&) override {
        return 1;
    }
};

inline void registerParams() {
    RegisterSimpleParam(new SimpleFloatParam(200, "wet_opacity", 0.f, 1.f, [](float) {}));
    RegisterSimpleParam(new SimpleShortParam(201, "bristle_count", 0, 26, [](short) {}));
    RegisterSimpleParam(new SimpleBoolParam(202, "wet_fringe", [](bool) {}));
    RegisterSimpleParam(new SimpleWStringParam(203, "flow_name", [](std::wstring) {}));
}
struct FuzzSimpleParams : ISimpleParamSet {
    void register_simple_params() override { registerParams(); }
};

// Script text read into a session and written back as text; with `again`
// that text is read and written once more.
inline void textRoundTrip(const char* data, size_t size, bool again) {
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
    if (again && text && length > 0) textRoundTrip(text, length, false);
    std::free(text);
}

inline void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    // The script store and any script file live in the run's scratch folder.
    orvella_fuzz::ScratchFolder();
    static QuietAlerts quiet;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&quiet);
    static FuzzSimpleParams params;
    SimpleParamSet::set(&params);
    initialize_scripts();
    // Never destroyed: recorded scripts stay valid until the process ends.
    static auto* const store = new orvella_test::ScratchScriptStore(orvella_fuzz::ScratchFolder());
    (void)store;
}

// Every token of the bytes goes to the procedure `handler` names for it
// (null: skipped) twice: written as text, then played. At most 64 tokens;
// each step goes on from the token's own length, whatever the procedure read.
template <class Handler> void binaryTokens(const uint8_t* data, size_t size, Handler handler) {
    for (short request : {kRequestWrite, kRequestReplay}) {
        session_channel* c = session_init(1, data, size);
        if (!c) return;
        token_header header{};
        for (int step = 0; step < 64 && session_get_header(c, &header) == 0; ++step) {
            const int start = get_session_offset(c);
            if (script_handler proc = handler(header.token)) (void)proc(request, c, &header, nullptr, false);
            const int64_t next = int64_t(start) + int64_t(header.length) - 8;
            if (next < 0 || next > INT32_MAX || !session_address(c, int(next))) break;
        }
        session_dispose(c);
    }
}

} // namespace script_fuzz
