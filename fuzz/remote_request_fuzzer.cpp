// Fuzz target: one request of the remote connection, split into method,
// path, query and cookie at the first three line feeds, answered by a server
// that is not listening. Every answer must be a whole HTTP response, and a
// request without the session cookie must never reach the lists.
#include "remote/web_server.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Zantiq::Orvella::Remote;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static WebServer* server = [] {
        auto* s = new WebServer();
        s->Configuration().passcode = "fuzzcode22";
        auto state = std::make_shared<ApiState>();
        state->productName = "P<&>\"";
        state->brushes.push_back({"lib", {{"cat", "c", {{"var", "v"}}}}});
        s->publishState(state);
        return s;
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    HttpRequest request;
    std::string* fields[] = {&request.method, &request.path, &request.query, &request.cookie};
    size_t at = 0;
    for (std::string* field : fields) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        *field = text.substr(at, end - at);
        at = end < text.size() ? end + 1 : text.size();
    }
    request.remoteAddress = "127.0.0.1";
    std::string reply = server->answer(request);
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || reply.find("\r\n\r\n") == std::string::npos) std::abort();
    if (reply.find("<brush-list>") != std::string::npos) std::abort(); // a session id is never guessed
    return 0;
}
