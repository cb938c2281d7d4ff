// Fuzz target: the bytes a client sends the remote connection until its
// request head is whole, as the server's gate reads them: at once, a byte
// at a time (as a slow client sends them) and in two halves. The readings
// agree; a whole head is the start of the input up to its first empty line,
// within the limit and free of control characters other than CR and LF.
// A plain GET read from the input or its head (the heads the gate may answer
// itself) has its path and cookie inside those bytes, the path from "/" and
// in the letters such a path allows.
#include "remote/connection_gate.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

using Zantiq::Orvella::Remote::RequestHeadReader;

namespace {

void CheckPlainGet(std::string_view bytes) {
    Zantiq::Orvella::Remote::PlainGet get;
    if (!Zantiq::Orvella::Remote::read_plain_get(bytes, get)) return;
    const auto inside = [bytes](std::string_view part) {
        return part.empty() || (part.data() >= bytes.data() && part.data() + part.size() <= bytes.data() + bytes.size());
    };
    if (!inside(get.path) || !inside(get.cookie) || get.path.empty() || get.path[0] != '/') std::abort();
    for (char c : get.path)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("/._~-", c)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kLimit = 512;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    RequestHeadReader whole(kLimit), bytes(kLimit), halves(kLimit);
    whole.add(input);
    for (size_t i = 0; i < input.size(); ++i) bytes.add(input.substr(i, 1));
    halves.add(input.substr(0, size / 2));
    halves.add(input.substr(size / 2));
    const bool complete = whole.state() == RequestHeadReader::State::Complete;
    for (const RequestHeadReader* other : {&bytes, &halves})
        if (other->state() != whole.state() || (complete && other->head() != whole.head())) std::abort();
    const std::string_view head = whole.head();
    CheckPlainGet(input);
    CheckPlainGet(head);
    switch (whole.state()) {
    case RequestHeadReader::State::Complete: {
        if (head.size() > kLimit || input.substr(0, head.size()) != head) std::abort();
        const bool ends = head.size() >= 2 && head.back() == '\n' &&
                          (head[head.size() - 2] == '\n' || (head.size() >= 3 && head[head.size() - 2] == '\r' &&
                                                             head[head.size() - 3] == '\n'));
        if (!ends) std::abort();
        for (unsigned char c : head)
            if ((c < 0x20 && c != '\r' && c != '\n') || c == 0x7f) std::abort();
        break;
    }
    case RequestHeadReader::State::Partial:
        if (input.size() > kLimit) std::abort();
        break;
    case RequestHeadReader::State::Malformed:
    case RequestHeadReader::State::TooLarge: break;
    }
    return 0;
}
