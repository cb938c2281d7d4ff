#include "remote/connection_gate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <unordered_map>
#include <vector>

namespace Zantiq::Orvella::Remote {

RequestHeadReader::State RequestHeadReader::add(std::string_view bytes) {
    if (mState != State::Partial) return mState;
    mBytes.append(bytes.substr(0, mLimit + 1 - std::min(mLimit + 1, mBytes.size())));
    for (; mScanned < mBytes.size(); ++mScanned) {
        const auto c = static_cast<unsigned char>(mBytes[mScanned]);
        if ((c < 0x20 && c != '\r' && c != '\n') || c == 0x7f) return mState = State::Malformed;
        if (c != '\n') continue;
        // A line feed ends the head when an empty line follows it.
        size_t next = mScanned + 1;
        if (next < mBytes.size() && mBytes[next] == '\r') ++next;
        if (next >= mBytes.size()) break; // looked at again with the next bytes
        if (mBytes[next] == '\n') {
            mBytes.resize(next + 1);
            return mState = mBytes.size() > mLimit ? State::TooLarge : State::Complete;
        }
    }
    if (mBytes.size() > mLimit) mState = State::TooLarge;
    return mState;
}

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool PlainPath(std::string_view path) {
    if (path.size() < 2 || path[0] != '/') return false;
    for (char c : path)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("/._~-", c)) return false;
    // Segments civetweb would fold away: "//", "/./", "/../" and their ends.
    for (size_t at = 0; at < path.size();) {
        const size_t next = std::min(path.find('/', at + 1), path.size());
        const std::string_view segment = path.substr(at + 1, next - at - 1);
        if ((segment.empty() && next < path.size()) || segment == "." || segment == "..") return false;
        at = next;
    }
    return true;
}

bool TokenName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("!#$%&'*+.^_`|~-", c);
    });
}

} // namespace

bool read_plain_get(std::string_view head, PlainGet& get) {
    get = {};
    constexpr std::string_view kEnd = "\r\n";
    constexpr int kMostHeaders = 64; // civetweb reads no more
    size_t at = head.find(kEnd);
    if (at == std::string_view::npos) return false;
    const std::string_view line = head.substr(0, at);
    if (line.substr(0, 4) != "GET " || line.find('\n') != std::string_view::npos) return false;
    const size_t space = line.find(' ', 4);
    if (space == std::string_view::npos) return false;
    const std::string_view version = line.substr(space + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return false;
    get.path = line.substr(4, space - 4);
    if (!PlainPath(get.path)) return false;
    bool cookie = false;
    for (int lines = 0;; ++lines) {
        at += kEnd.size();
        const size_t end = head.find(kEnd, at);
        if (end == std::string_view::npos) return false;
        if (end == at) return at + kEnd.size() == head.size(); // the blank line closes the head
        if (lines == kMostHeaders) return false;
        const std::string_view header = head.substr(at, end - at);
        const size_t colon = header.find(':');
        if (colon == std::string_view::npos || header.find('\n') != std::string_view::npos) return false;
        const std::string_view name = header.substr(0, colon);
        std::string_view value = header.substr(colon + 1);
        value.remove_prefix(std::min(value.size(), value.find_first_not_of(' ')));
        if (!TokenName(name) || (!value.empty() && value.back() == ' ')) return false;
        for (const char* refused : {"Content-Length", "Transfer-Encoding", "Expect", "Upgrade"})
            if (SameLetters(name, refused)) return false;
        if (SameLetters(name, "Cookie")) {
            if (cookie) return false;
            cookie = true;
            get.cookie = value;
        }
        at = end;
    }
}

namespace {

using Clock = std::chrono::steady_clock;

const char kBadRequestReply[] = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
const char kUnavailableReply[] = "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
// Longest reply relayed; civetweb's are lists and icons far below it.
constexpr size_t kMaxReply = size_t(32) << 20;
// After the reply the client's remaining bytes are read and dropped for a
// moment before the close, so that the close does not reset the connection
// under a reply the client has not read yet.
constexpr auto kLinger = std::chrono::milliseconds(1000);
// Connections the system holds until the gate takes them. A flood that
// overflows a short queue has its connections refused, and a device's
// connection refused so is tried again only a second later.
constexpr int kListenBacklog = 1024;
// Accepting pauses this long when the process is out of descriptors.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

} // namespace

struct GateLoop {
    enum class Stage { Head, Waiting, Forwarding, Replying, Closing };
    struct Connection {
        explicit Connection(size_t headBytes) : head(headBytes) {}
        int fd = -1;
        int backend = -1;
        int backendPort = 0;
        uint32_t address = 0;
        std::string addressText;
        Clock::time_point accepted;
        Clock::time_point closeBy;
        Stage stage = Stage::Head;
        bool counted = true; // against its address's share, until its reply is sent
        bool sessionPeer = false;
        RequestHeadReader head;
        size_t forwarded = 0; // bytes of the head written to civetweb
        std::string reply;
        std::shared_ptr<const std::string> madeReply; // the gate's own, sent in place of reply
        size_t sent = 0;
        const std::string& replyBytes() const { return madeReply ? *madeReply : reply; }
    };

    ConnectionGate& gate;
    size_t capacity;
    std::list<Connection> table; // in the order accepted
    std::unordered_map<uint32_t, int> perAddress;
    int inFlight = 0; // forwards civetweb works on
    Clock::time_point acceptPausedUntil{};

    GateLoop(ConnectionGate& g, size_t cap) : gate(g), capacity(cap) {}

    ~GateLoop() {
        while (!table.empty()) drop(table.begin());
    }

    void drop(std::list<Connection>::iterator it) {
        Connection& c = *it;
        endForward(c);
        CloseFd(c.fd);
        uncount(c);
        table.erase(it);
    }

    void uncount(Connection& c) {
        if (!c.counted) return;
        c.counted = false;
        if (auto found = perAddress.find(c.address); found != perAddress.end() && --found->second <= 0)
            perAddress.erase(found);
    }

    // Done with the client: closed when closeBy comes. Its address may open
    // the next one at once.
    void closing(Connection& c, Clock::time_point by) {
        endForward(c);
        c.stage = Stage::Closing;
        c.closeBy = std::min(c.closeBy, by);
        uncount(c);
    }

    void endForward(Connection& c) {
        if (c.backend < 0) return;
        {
            std::lock_guard<std::mutex> lock(gate.mPeersMutex);
            gate.mPeers.erase(c.backendPort);
        }
        CloseFd(c.backend);
        --inFlight;
    }

    // The reply is sent; what the client still sends is read and dropped
    // until it closes or the linger passes.
    void finish(Connection& c) {
        std::string().swap(c.reply);
        c.madeReply.reset();
        c.sent = 0;
        ::shutdown(c.fd, SHUT_WR);
        closing(c, Clock::now() + kLinger);
        drain(c); // a client that has ended its side already is closed at once
    }

    void replyAndClose(Connection& c, const char* reply) {
        endForward(c);
        c.reply = reply;
        c.madeReply.reset();
        c.sent = 0;
        c.stage = Stage::Replying;
    }

    void acceptAll() {
        for (int n = 0; n < 256; ++n) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const int fd = ::accept4(gate.mListener, reinterpret_cast<sockaddr*>(&from), &length,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                    acceptPausedUntil = Clock::now() + kAcceptPause;
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            admit(fd, from);
        }
    }

    void admit(int fd, const sockaddr_in& from) {
        const uint32_t address = from.sin_addr.s_addr;
        if (auto open = perAddress.find(address); open != perAddress.end() && open->second >= gate.mLimits.perAddress) {
            ::close(fd);
            return;
        }
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        const bool sessionPeer = gate.mIsSession && gate.mIsSession(text);
        if (table.size() >= capacity) {
            // Full: the oldest connection that is closing, or still reading
            // its head from an address without a session, makes room.
            auto oldest = std::find_if(table.begin(), table.end(), [](const Connection& c) {
                return c.stage == Stage::Closing || (c.stage == Stage::Head && !c.sessionPeer);
            });
            if (oldest == table.end()) {
                ::close(fd);
                return;
            }
            drop(oldest);
        }
        ++perAddress[address];
        Connection& c = table.emplace_back(gate.mLimits.headBytes);
        c.fd = fd;
        c.address = address;
        c.addressText = text;
        c.sessionPeer = sessionPeer;
        c.accepted = Clock::now();
        c.closeBy = c.accepted + std::chrono::seconds(gate.mLimits.exchangeSeconds);
        // A device sends its head with the connection: read at once, it
        // saves a wait for the next poll.
        readHead(c);
    }

    void readHead(Connection& c) {
        char buffer[4096];
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n <= 0) {
            closing(c, Clock::now());
            return;
        }
        switch (c.head.add(std::string_view(buffer, static_cast<size_t>(n)))) {
        case RequestHeadReader::State::Partial: return;
        case RequestHeadReader::State::Complete:
            // A login on another connection may have made a session since.
            c.sessionPeer = c.sessionPeer || (gate.mIsSession && gate.mIsSession(c.addressText));
            if (gate.mGateReply) c.madeReply = gate.mGateReply(c.head.head(), c.addressText);
            if (c.madeReply) {
                // Sent at once: a new connection takes it whole.
                c.stage = Stage::Replying;
                writeClient(c);
                return;
            }
            c.stage = Stage::Waiting;
            return;
        case RequestHeadReader::State::Malformed:
        case RequestHeadReader::State::TooLarge: replyAndClose(c, kBadRequestReply); return;
        }
    }

    // Hands waiting heads to civetweb while it has a worker for them: all
    // but one of its workers for anyone, the last for addresses with a
    // session, which go first.
    void startForwards() {
        for (bool session : {true, false}) {
            const int slots = gate.mLimits.workers + (session ? 1 : 0);
            for (Connection& c : table) {
                if (inFlight >= slots) break;
                if (c.stage == Stage::Waiting && c.sessionPeer == session) startForward(c);
            }
        }
    }

    void startForward(Connection& c) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(gate.mBackendPort));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (fd < 0 ||
            (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
            if (fd >= 0) ::close(fd);
            replyAndClose(c, kUnavailableReply);
            return;
        }
        // Known before civetweb can read the head, which is written after.
        c.backendPort = ntohs(local.sin_port);
        {
            std::lock_guard<std::mutex> lock(gate.mPeersMutex);
            gate.mPeers[c.backendPort] = c.addressText;
        }
        c.backend = fd;
        ++inFlight;
        c.stage = Stage::Forwarding;
    }

    void writeBackend(Connection& c) {
        const std::string& head = c.head.head();
        const ssize_t n = ::send(c.backend, head.data() + c.forwarded, head.size() - c.forwarded, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n < 0) {
            replyAndClose(c, kUnavailableReply);
            return;
        }
        c.forwarded += static_cast<size_t>(n);
        // Nothing follows the head: civetweb meets the end at once should it
        // look for a body.
        if (c.forwarded == head.size()) ::shutdown(c.backend, SHUT_WR);
    }

    void readBackend(Connection& c) {
        char buffer[16384];
        // Read on while bytes are there (a few times at most): civetweb's
        // close right after its reply is then seen with it.
        ssize_t n = 0;
        for (int reads = 0; reads < 8; ++reads) {
            n = ::recv(c.backend, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
            if (n <= 0 || c.reply.size() + static_cast<size_t>(n) > kMaxReply) break;
            c.reply.append(buffer, static_cast<size_t>(n));
        }
        if (n > 0 && c.reply.size() + static_cast<size_t>(n) <= kMaxReply) return; // more to come
        // civetweb closes after its reply: the worker is free again.
        endForward(c);
        if (n == 0 && !c.reply.empty()) {
            c.stage = Stage::Replying;
            writeClient(c); // the whole reply, and the end
        } else {
            replyAndClose(c, kUnavailableReply);
        }
    }

    void writeClient(Connection& c) {
        const std::string& reply = c.replyBytes();
        if (c.sent < reply.size()) {
            // A whole reply is followed at once by the end of the connection
            // (finish): held back, its last bytes leave with it in one packet.
            const int more = c.stage == Stage::Replying ? MSG_MORE : 0;
            const ssize_t n = ::send(c.fd, reply.data() + c.sent, reply.size() - c.sent, MSG_NOSIGNAL | more);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
            if (n < 0) {
                closing(c, Clock::now());
                return;
            }
            c.sent += static_cast<size_t>(n);
        }
        if (c.stage == Stage::Replying && c.sent == reply.size()) finish(c);
    }

    void drain(Connection& c) {
        char buffer[4096];
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) c.closeBy = Clock::now();
    }

    Clock::time_point deadline(const Connection& c) const {
        if (c.stage == Stage::Head)
            return std::min(c.closeBy, c.accepted + std::chrono::milliseconds(gate.mLimits.headMilliseconds));
        return c.closeBy;
    }

    void run() {
        std::vector<pollfd> polls;
        std::vector<std::pair<Connection*, bool>> owners; // the connection, and whether the backend
        bool waitingToBeAccepted = false;
        for (;;) {
            const auto now = Clock::now();
            for (auto it = table.begin(); it != table.end();) {
                auto next = std::next(it);
                if (deadline(*it) <= now) drop(it);
                it = next;
            }
            // After the sweep: what it dropped makes room first.
            if (waitingToBeAccepted) acceptAll();
            startForwards();

            polls.clear();
            owners.clear();
            polls.push_back({gate.mWake, POLLIN, 0});
            const bool accepting = now >= acceptPausedUntil;
            polls.push_back({accepting ? gate.mListener : -1, POLLIN, 0});
            auto soonest = now + std::chrono::seconds(1);
            if (!accepting) soonest = std::min(soonest, acceptPausedUntil);
            for (Connection& c : table) {
                soonest = std::min(soonest, deadline(c));
                short events = 0;
                switch (c.stage) {
                case Stage::Head:
                case Stage::Closing: events = POLLIN; break;
                case Stage::Waiting: continue;
                // civetweb's reply is passed on whole, once it has closed.
                case Stage::Forwarding: break;
                case Stage::Replying: events = c.sent < c.replyBytes().size() ? POLLOUT : 0; break;
                }
                if (events) {
                    polls.push_back({c.fd, events, 0});
                    owners.emplace_back(&c, false);
                }
                if (c.backend >= 0) {
                    polls.push_back(
                        {c.backend, short(POLLIN | (c.forwarded < c.head.head().size() ? POLLOUT : 0)), 0});
                    owners.emplace_back(&c, true);
                }
            }
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - now).count() + 1;
            if (::poll(polls.data(), polls.size(), static_cast<int>(std::max<int64_t>(0, wait))) < 0 &&
                errno != EINTR)
                return;
            if (polls[0].revents) return; // stop
            for (size_t i = 2; i < polls.size(); ++i) {
                const short events = polls[i].revents;
                if (!events) continue;
                Connection& c = *owners[i - 2].first;
                if (owners[i - 2].second) {
                    if (c.backend < 0) continue;
                    if (events & POLLOUT) writeBackend(c);
                    if (c.backend >= 0 && (events & (POLLIN | POLLHUP | POLLERR))) readBackend(c);
                    continue;
                }
                switch (c.stage) {
                case Stage::Head: readHead(c); break;
                case Stage::Replying: writeClient(c); break;
                case Stage::Closing: drain(c); break;
                case Stage::Waiting:
                case Stage::Forwarding: break;
                }
            }
            waitingToBeAccepted = (polls[1].revents & POLLIN) != 0;
        }
    }
};

bool ConnectionGate::start(const std::string& address, int port, int backendPort, const ConnectionGateLimits& limits,
                           SessionTest isSession, std::string& error) {
    stop();
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!address.empty() && ::inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1) {
        error = "cannot listen on " + address + ": not an IPv4 address";
        return false;
    }
    mListener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (mListener < 0 || ::setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(mListener, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 || ::listen(mListener, kListenBacklog) != 0 ||
        ::getsockname(mListener, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        error = "cannot listen on port " + std::to_string(port) + ": " + std::strerror(errno);
        CloseFd(mListener);
        return false;
    }
    mWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (mWake < 0) {
        error = std::string("cannot listen: ") + std::strerror(errno);
        CloseFd(mListener);
        return false;
    }
    mPort = ntohs(bound.sin_port);
    mBackendPort = backendPort;
    mLimits = limits;
    mIsSession = std::move(isSession);
    // Every connection held takes a descriptor, and its forward another:
    // the table leaves half the process's descriptors to the rest of it.
    rlimit files{};
    size_t capacity = limits.connections;
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        capacity = std::min<size_t>(capacity, std::max<size_t>(16, files.rlim_cur / 2));
    mThread = std::thread([this, capacity] { GateLoop(*this, capacity).run(); });
    return true;
}

void ConnectionGate::stop() {
    if (mThread.joinable()) {
        const uint64_t one = 1;
        (void)!::write(mWake, &one, sizeof one);
        mThread.join();
    }
    CloseFd(mListener);
    CloseFd(mWake);
    mPort = 0;
    std::lock_guard<std::mutex> lock(mPeersMutex);
    mPeers.clear();
}

std::string ConnectionGate::peerOf(int backendClientPort) {
    std::lock_guard<std::mutex> lock(mPeersMutex);
    auto found = mPeers.find(backendClientPort);
    return found == mPeers.end() ? std::string() : found->second;
}

} // namespace Zantiq::Orvella::Remote
