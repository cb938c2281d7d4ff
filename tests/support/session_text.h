// Recorded sessions as script text and back, in memory: the tests of every
// area that reads or writes scripts compare through these.
#pragma once

#include "script/script_in.h"
#include "script/script_out.h"
#include "script/session.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace orvella_test {

// Session bytes to text; `result` receives why the writer stopped.
inline std::string session_to_text(const std::vector<unsigned char>& bytes, ScriptWriteResult* result = nullptr) {
    char* buf = nullptr;
    size_t len = 0;
    std::FILE* f = open_memstream(&buf, &len);
    const ScriptWriteResult r = session_to_text_file(bytes.data(), bytes.size(), f, false);
    std::fclose(f);
    std::string text(buf, len);
    std::free(buf);
    if (result) *result = r;
    return text;
}

// Text to session bytes in a fresh memory channel; `ok` receives the reader's result.
inline std::vector<unsigned char> session_from_text(const std::string& text, bool* ok = nullptr) {
    session_channel* c = token_start(1, 2);
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    if (text.empty()) f = std::tmpfile();
    const bool result = text_stream_to_session(c, f, long(text.size()));
    std::fclose(f);
    token_end(c);
    auto bytes = std::vector<unsigned char>(reinterpret_cast<unsigned char*>(*c->buffer),
                                            reinterpret_cast<unsigned char*>(*c->buffer) + c->capacity);
    session_dispose(c);
    if (ok) *ok = result;
    return bytes;
}

// A memory channel that the recorders broadcast into while it lives.
class RecordingChannel {
public:
    RecordingChannel() : mChannel(token_start(1, 2)) {
        if (mChannel) mChannel->flags |= kChannelReceives;
    }
    ~RecordingChannel() {
        if (!mChannel) return;
        token_end(mChannel);
        session_dispose(mChannel);
    }
    RecordingChannel(const RecordingChannel&) = delete;
    RecordingChannel& operator=(const RecordingChannel&) = delete;
    // What was recorded, as bytes; the channel is closed.
    std::vector<unsigned char> bytes() {
        if (!mChannel) return {};
        token_end(mChannel);
        auto* start = reinterpret_cast<unsigned char*>(*mChannel->buffer);
        std::vector<unsigned char> out(start, start + mChannel->capacity);
        session_dispose(mChannel);
        mChannel = nullptr;
        return out;
    }
    std::string text() { return session_to_text(bytes()); }

private:
    session_channel* mChannel;
};

} // namespace orvella_test
