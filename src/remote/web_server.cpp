#include "remote/web_server.h"
#include "remote/access_code.h"
#include "remote/connect_api.h"

#include <civetweb.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace Zantiq::Orvella::Remote {

const char kNotAuthorisedReply[] = "HTTP/1.1 401 Unauthorized\r\nSet-Cookie: session=; max-age=0;\r\n"
                                   "Set-Cookie: original_uri=/; max-age=0\r\nConnection: close\r\n"
                                   "Content-Length: 0\r\n\r\n";
const char kNotFoundReply[] = "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
const char kTooManyReply[] = "HTTP/1.1 429 Too Many Requests\r\nConnection: close\r\nRetry-After: 60\r\n"
                             "Content-Length: 0\r\n\r\n";

namespace {

constexpr char kLoginPath[] = "/authorize";

bool cookieSession(const std::string& cookie, std::string& id) {
    size_t at = 0;
    while (at < cookie.size()) {
        while (at < cookie.size() && (cookie[at] == ' ' || cookie[at] == ';')) ++at;
        size_t end = cookie.find(';', at);
        if (end == std::string::npos) end = cookie.size();
        std::string_view pair(cookie.data() + at, end - at);
        if (pair.substr(0, 8) == "session=") {
            id = std::string(pair.substr(8));
            return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
                       return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                   });
        }
        at = end + 1;
    }
    return false;
}

std::string boundedText(const char* text, size_t limit, bool& fits) {
    if (!text) return {};
    size_t length = strnlen(text, limit + 1);
    if (length > limit) {
        fits = false;
        return {};
    }
    return std::string(text, length);
}

// Whether the path, as it came (its escapes undecoded), holds a control
// byte or the escape of one ("%00", "%0a", "%7F"): no path the server
// serves does, and decoded such a path would end or change at that byte.
bool holdsControlByte(const std::string& path) {
    const auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    for (size_t i = 0; i < path.size(); ++i) {
        int byte = static_cast<unsigned char>(path[i]);
        if (path[i] == '%' && i + 2 < path.size() && hex(path[i + 1]) >= 0 && hex(path[i + 2]) >= 0)
            byte = hex(path[i + 1]) * 16 + hex(path[i + 2]);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

} // namespace

WebServer::WebServer() = default;

WebServer::~WebServer() { Stop(); }

int64_t WebServer::now() const { return mClock ? mClock() : static_cast<int64_t>(std::time(nullptr)); }

void WebServer::publishState(std::shared_ptr<const ApiState> state) {
    std::shared_ptr<const ApiState> before;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        before = mState;
    }
    // Compared outside the lock: the lists are copied once a second, and the
    // workers go on answering meanwhile.
    const bool same = before && state && *before == *state;
    std::lock_guard<std::mutex> lock(mMutex);
    if (same && mState == before) return;
    mState = std::move(state);
    mKept.clear();
}

size_t WebServer::sessionCount() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSessions.size();
}

bool WebServer::addressHasSession(const std::string& address) {
    const int64_t t = now();
    std::lock_guard<std::mutex> lock(mMutex);
    return std::any_of(mSessions.begin(), mSessions.end(),
                       [&](const auto& s) { return s.second.expire > t && s.second.address == address; });
}

bool WebServer::applyConfiguration(std::string& error) {
    const WebServerConfiguration& c = mConfig;
    if (c.port < 0 || c.port > 65535) {
        error = "the port " + std::to_string(c.port) + " is outside 1 to 65535";
        return false;
    }
    if (c.workerThreadCount < 1 || c.workerThreadCount > 16) {
        error = "the worker thread count must be 1 to 16";
        return false;
    }
    if (c.simultaneousSessionCount < 1 || c.simultaneousSessionCount > 64) {
        error = "the session count must be 1 to 64";
        return false;
    }
    if (c.passcode.empty() || c.passcode.size() > kMaxAccessCode) {
        error = "the remote connection needs an access code";
        return false;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mPasscode = c.passcode;
    mSessionCap = c.simultaneousSessionCount;
    return true;
}

bool WebServer::Start(std::string& error) {
    Stop();
    if (!applyConfiguration(error)) return false;
    const WebServerConfiguration& c = mConfig;
    // civetweb listens on a free loopback port of its own, reached only
    // through the gate, with one worker more than asked: the gate keeps it
    // for the addresses that logged in.
    std::string threads = std::to_string(c.workerThreadCount + 1);
    std::string head = std::to_string(kMaxRequestHead);
    std::string timeout = std::to_string(kExchangeSeconds * 1000);
    // No document root: nothing is ever served from files.
    const char* options[] = {"listening_ports", "127.0.0.1:0", "num_threads", threads.c_str(),
                             "request_timeout_ms", timeout.c_str(), "enable_keep_alive", "no",
                             "max_request_size", head.c_str(), "access_control_list", "-0.0.0.0/0,+127.0.0.1",
                             // Paths are taken as they came, so that an escape
                             // that decodes to a control byte is seen.
                             "decode_url", "no", nullptr};
    mg_init_library(0);
    mg_callbacks callbacks{};
    callbacks.log_message = [](const mg_connection*, const char*) { return 1; }; // keep stderr quiet
    mContext = mg_start(&callbacks, this, options);
    mg_server_port served[4] = {};
    if (!mContext || mg_get_server_ports(mContext, 4, served) < 1) {
        error = "cannot start the HTTP server";
        Stop();
        return false;
    }
    mBackendPort = served[0].port;
    // One handler takes every path and routes it by its bytes (civetweb's
    // own patterns match without regard to case). The sessions are the
    // server's own check: civetweb's password files, which it would look
    // for on every request, are never asked.
    mg_set_request_handler(mContext, "/", &WebServer::handleRequest, this);
    mg_set_auth_handler(mContext, "/", [](mg_connection*, void*) { return 1; }, nullptr);
    ConnectionGateLimits limits;
    limits.perAddress = kConnectionsPerAddress;
    limits.connections = kMaxConnections;
    limits.headMilliseconds = kHeadMilliseconds;
    limits.exchangeSeconds = kExchangeSeconds;
    limits.headBytes = kMaxRequestHead;
    limits.workers = c.workerThreadCount;
    mGate.setGateReply(
        [this](const std::string& head, const std::string& address) { return gateReply(head, address); });
    if (!mGate.start(c.bindAddress, c.port, mBackendPort, limits,
                     [this](const std::string& address) { return addressHasSession(address); }, error)) {
        Stop();
        return false;
    }
    mPort = mGate.port();
    return true;
}

namespace {

// Opens and closes one connection to civetweb's loopback port. Its
// listening thread waits up to two seconds in each poll before it looks at
// the stop request; a connection ends that wait at once.
void WakeListener(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(fd);
}

} // namespace

void WebServer::Stop() {
    mGate.stop();
    if (mContext) {
        // Quitting and a change of settings stop the server: wake its
        // listener while the stop waits, so neither takes two seconds.
        std::atomic<bool> stopped{false};
        std::thread waker;
        if (mBackendPort > 0)
            waker = std::thread([&stopped, port = mBackendPort] {
                while (!stopped.load()) {
                    WakeListener(port);
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
        mg_stop(mContext); // returns once the worker threads have finished
        stopped = true;
        if (waker.joinable()) waker.join();
        mContext = nullptr;
        mg_exit_library();
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mSessions.clear();
    mFailures.clear();
    mKept.clear();
    mPort = 0;
    mBackendPort = 0;
}

int WebServer::handleRequest(mg_connection* connection, void* data) {
    auto* server = static_cast<WebServer*>(data);
    const mg_request_info* info = mg_get_request_info(connection);
    bool fits = info != nullptr;
    HttpRequest request;
    if (info) {
        request.method = boundedText(info->request_method, 16, fits);
        request.path = boundedText(info->local_uri, kMaxApiPath, fits);
        request.query = boundedText(info->query_string, kMaxApiQuery, fits);
        request.cookie = boundedText(mg_get_header(connection, "Cookie"), kMaxHeader, fits);
        // The device's address as the gate took it; none for a connection
        // that did not come through the gate, which is not answered.
        request.remoteAddress = server->mGate.peerOf(info->remote_port);
    }
    if (!fits || holdsControlByte(request.path)) {
        mg_write(connection, kNotFoundReply, sizeof kNotFoundReply - 1);
        return 200;
    }
    const ApiRoute* route = nullptr;
    const Kind kind = kindOf(request.path, route);
    const Reply reply = server->respond(kind, route, request);
    mg_write(connection, reply->data(), reply->size());
    return 200;
}

bool WebServer::hasSession(const HttpRequest& request) {
    std::string id;
    if (!cookieSession(request.cookie, id)) return false;
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mSessions.find(id);
    if (found == mSessions.end()) return false;
    if (found->second.expire <= now()) {
        mSessions.erase(found);
        return false;
    }
    return found->second.address == request.remoteAddress;
}

std::string WebServer::authorize(const HttpRequest& request) {
    int64_t t = now();
    std::lock_guard<std::mutex> lock(mMutex);
    auto failures = mFailures.find(request.remoteAddress);
    if (failures != mFailures.end() && failures->second.lockedUntil > t) return kTooManyReply;
    std::string code;
    bool given = query_variable(request.query, "accesscode", code) && code.size() <= kMaxAccessCode;
    if (!given || !same_code(code, mPasscode)) {
        if (failures == mFailures.end()) {
            if (mFailures.size() >= kMaxAddresses) {
                auto oldest = std::min_element(mFailures.begin(), mFailures.end(), [](const auto& a, const auto& b) {
                    return a.second.lastSeen < b.second.lastSeen;
                });
                mFailures.erase(oldest);
            }
            failures = mFailures.emplace(request.remoteAddress, Failures{}).first;
        }
        Failures& f = failures->second;
        f.lastSeen = t;
        if (++f.count >= kFailuresBeforeLockout) {
            f.count = 0;
            f.lockedUntil = t + kLockoutSeconds;
        }
        return kNotAuthorisedReply;
    }
    if (failures != mFailures.end()) mFailures.erase(failures);
    std::string id = random_session_id();
    if (id.empty()) return kNotAuthorisedReply;
    for (auto it = mSessions.begin(); it != mSessions.end();)
        it = it->second.expire <= t ? mSessions.erase(it) : std::next(it);
    while (mSessions.size() >= static_cast<size_t>(mSessionCap)) {
        auto oldest = std::min_element(mSessions.begin(), mSessions.end(),
                                       [](const auto& a, const auto& b) { return a.second.expire < b.second.expire; });
        mSessions.erase(oldest);
    }
    mSessions[id] = Session{request.remoteAddress, t + kSessionSeconds};
    return "HTTP/1.1 200 OK\r\nSet-Cookie: session=" + id +
           "; max-age=240; HttpOnly; SameSite=Strict\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
}

WebServer::Kind WebServer::kindOf(const std::string& path, const ApiRoute*& route) {
    route = nullptr;
    if (path == kLoginPath) return Kind::Login;
    route = find_api_route(path);
    return route ? Kind::Api : Kind::Other;
}

std::string WebServer::answer(const HttpRequest& request) {
    const ApiRoute* route = nullptr;
    const Kind kind = kindOf(request.path, route);
    return *respond(kind, route, request);
}

namespace {

const std::shared_ptr<const std::string>& NotFound() {
    static const auto reply = std::make_shared<const std::string>(kNotFoundReply);
    return reply;
}

} // namespace

WebServer::Reply WebServer::respond(Kind kind, const ApiRoute* route, const HttpRequest& request) {
    static const auto notAuthorised = std::make_shared<const std::string>(kNotAuthorisedReply);
    if (request.method != "GET") return NotFound();
    if (request.path.size() > kMaxApiPath || request.query.size() > kMaxApiQuery ||
        request.cookie.size() > kMaxHeader || request.remoteAddress.empty())
        return NotFound();
    if (kind == Kind::Login) return std::make_shared<const std::string>(authorize(request));
    // Under /api/ a device without a session is told to log in, whether the
    // path is known or not.
    const bool needsSession = kind == Kind::Api ? route->needsSession : request.path.rfind("/api/", 0) == 0;
    if (needsSession && !hasSession(request)) return notAuthorised;
    if (kind == Kind::Other) return NotFound();
    return stateReply(*route, request);
}

WebServer::Reply WebServer::gateReply(const std::string& head, const std::string& address) {
    PlainGet get;
    if (!read_plain_get(head, get) || get.path.size() > kMaxApiPath || get.cookie.size() > kMaxHeader) return nullptr;
    const ApiRoute* route = find_api_route(get.path);
    if (!route || !route->fromStateAlone) return nullptr;
    const HttpRequest request{"GET", std::string(get.path), {}, std::string(get.cookie), address};
    // Without a session civetweb answers, as it does every other request.
    if (route->needsSession && !hasSession(request)) return nullptr;
    const size_t index = size_t(route - api_routes().data());
    std::lock_guard<std::mutex> lock(mMutex);
    return index < mKept.size() ? mKept[index] : nullptr;
}

WebServer::Reply WebServer::stateReply(const ApiRoute& route, const HttpRequest& request) {
    const auto routes = api_routes();
    const size_t index = size_t(&route - routes.data());
    // A reply of the state alone is made once per state; a path with a NUL
    // is never the route's.
    const bool keep = route.fromStateAlone && index < routes.size() && request.path.find('\0') == std::string::npos;
    std::shared_ptr<const ApiState> state;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        state = mState;
        if (keep && index < mKept.size() && mKept[index]) return mKept[index];
    }
    static const ApiState kNoState;
    ApiReply reply = route.answer(request.path, request.query, state ? *state : kNoState, *API::Instance());
    if (!reply.handled) return NotFound();
    auto bytes = std::make_shared<const std::string>(std::move(reply.bytes));
    if (keep) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mState == state) {
            mKept.resize(routes.size());
            mKept[index] = bytes;
        }
    }
    return bytes;
}

} // namespace Zantiq::Orvella::Remote
