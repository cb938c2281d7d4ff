// The request lines another process sends the running program over its
// local socket. Every line either parses into a request that formats back to
// the same line (less a carriage return) with a path argument absolute and
// free of control characters, or is refused with a reason.
#include "app/request_server.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Zantiq::Orvella::App::FormatRequest;
    using Zantiq::Orvella::App::ParseRequest;
    using Zantiq::Orvella::App::Request;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= input.size()) {
        const size_t end = std::min(input.find('\n', start), input.size());
        std::string_view line = input.substr(start, end - start);
        Request request;
        std::string error;
        if (ParseRequest(line, request, error)) {
            if (!error.empty()) std::abort();
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (FormatRequest(request) != line) std::abort();
            if (line.size() >= Zantiq::Orvella::App::kMostRequestBytes) std::abort();
            const bool takesPath = request.verb == "open" || request.verb == "play" ||
                                   request.verb == "print" || request.verb == "save";
            if (takesPath) {
                if (request.argument.empty() || request.argument.front() != '/') std::abort();
                for (unsigned char c : request.argument)
                    if (c < 0x20 || c == 0x7F) std::abort();
            }
        } else if (error.empty()) {
            std::abort();
        }
        start = end + 1;
    }
    return 0;
}
