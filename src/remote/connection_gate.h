// The remote connection's own accept handling in front of civetweb. One
// thread takes every connection and reads its request head against a short
// deadline of its own, keeps at most so many connections per address and in
// all, and only hands a whole head to civetweb (listening on a private
// loopback port), passing its reply on whole once civetweb has closed; a
// plain request whose reply is made already it answers itself. A silent or
// slow client so costs an entry of the table, never one of civetweb's worker
// threads; requests from an address that holds a session go first and have a
// worker of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace Zantiq::Orvella::Remote {

// A request head as it arrives: the bytes up to and with the blank line that
// ends it, found as civetweb finds it (a line feed followed by an empty line
// or a carriage return and line feed). A control character other than those
// two makes the head malformed, as it does for civetweb.
class RequestHeadReader {
public:
    enum class State { Partial, Complete, Malformed, TooLarge };
    explicit RequestHeadReader(size_t limit) : mLimit(limit) {}
    // Takes the next bytes; bytes after a complete head are dropped.
    State add(std::string_view bytes);
    State state() const { return mState; }
    // The head with its closing blank line, once complete.
    const std::string& head() const { return mBytes; }

private:
    size_t mLimit;
    std::string mBytes;
    size_t mScanned = 0;
    State mState = State::Partial;
};

// A plain GET as a device sends it, read from a whole head: the request
// line "GET <path> HTTP/1.1" (or 1.0) whose path holds letters, digits and
// "/._~-" alone (no escape, no query, no empty or dot segment), then header
// lines "Name: value", every line ended by CR LF, at most 64 of them, none
// giving a body, a transfer coding, an expectation or an upgrade, and at
// most one Cookie. Any other head is not one (false): civetweb reads it.
struct PlainGet {
    std::string_view path;
    std::string_view cookie; // the Cookie header's value; empty without one
};
bool read_plain_get(std::string_view head, PlainGet& get);

struct ConnectionGateLimits {
    int perAddress = 8;          // connections open at once from one address
    size_t connections = 512;    // connections held in all
    int headMilliseconds = 3000; // from the accept to the whole head
    int exchangeSeconds = 10;    // from the accept to the close
    size_t headBytes = 16384;    // longest head
    int workers = 2;             // civetweb's workers for any request; it has one more for sessions
};

class ConnectionGate {
public:
    // Whether the address holds a session; called on the gate's thread.
    using SessionTest = std::function<bool(const std::string& address)>;
    // The whole reply to a whole head from the address that the gate sends
    // itself, without civetweb; null hands the head on. Called on the
    // gate's thread, so it only looks up what is made already.
    using GateReply = std::function<std::shared_ptr<const std::string>(const std::string& head,
                                                                       const std::string& address)>;

    ConnectionGate() = default;
    ~ConnectionGate() { stop(); }
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    // Listens on address:port (empty address: every IPv4 interface; port 0:
    // any free one) and forwards whole heads to backendPort on 127.0.0.1.
    // False, with error set, when it cannot listen.
    bool start(const std::string& address, int port, int backendPort, const ConnectionGateLimits& limits,
               SessionTest isSession, std::string& error);
    // Closes every connection and the listener; waits for the thread.
    void stop();
    // Set before start; none: every head goes to civetweb.
    void setGateReply(GateReply reply) { mGateReply = std::move(reply); }
    int port() const { return mPort; }
    // The client's address of the forward civetweb sees coming from this
    // loopback port; empty when it is none of the gate's.
    std::string peerOf(int backendClientPort);

private:
    friend struct GateLoop;

    int mListener = -1;
    int mWake = -1;
    int mPort = 0;
    int mBackendPort = 0;
    ConnectionGateLimits mLimits;
    SessionTest mIsSession;
    GateReply mGateReply;
    std::thread mThread;
    std::mutex mPeersMutex;
    std::map<int, std::string> mPeers; // loopback port of a forward -> client's address
};

} // namespace Zantiq::Orvella::Remote
