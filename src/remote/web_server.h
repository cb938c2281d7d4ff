// The remote connection's HTTP front end over civetweb: a device logs in at
// /authorize with the access code and gets a session cookie bound to its
// address; civetweb hands each request to the server's handler, which
// routes it by its path to the login or one API route (api_replies.h),
// answered for a device with a valid session; every other path gets 401
// under /api/ without a session and 404 otherwise. Failed logins are limited
// per address, and the sessions, the address table and the request size are
// capped. Connections are taken by the server's own gate
// (connection_gate.h), which holds each one until its head has arrived whole
// and then hands it to civetweb, so that idle and slow clients never keep a
// logged-in device waiting; a list already made for the published state it
// sends itself, after the same session check.
#pragma once

#include "remote/api_replies.h"
#include "remote/connection_gate.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct mg_context;
struct mg_connection;

namespace Zantiq::Orvella::Remote {

struct WebServerConfiguration {
    static constexpr int DefaultPort = 26735;
    static constexpr int DefaultWorkerThreadCount = 2;
    static constexpr int DefaultSimultaneousSessionCount = 5;
    int port = DefaultPort;                   // 1..65535; 0 asks for any free port
    int workerThreadCount = DefaultWorkerThreadCount;
    int simultaneousSessionCount = DefaultSimultaneousSessionCount; // sessions kept at most
    std::string bindAddress;                  // empty: every IPv4 interface
    std::string passcode;                     // required: the server never starts without one
};

// One request as the server checks it; every field already length-checked.
struct HttpRequest {
    std::string method;
    std::string path;  // URL-decoded, without the query
    std::string query; // as sent
    std::string cookie; // the Cookie header
    std::string remoteAddress;
};

class WebServer {
public:
    static constexpr int64_t kSessionSeconds = 240;
    static constexpr int kFailuresBeforeLockout = 5;
    static constexpr int64_t kLockoutSeconds = 60;
    static constexpr size_t kMaxAddresses = 256;
    static constexpr size_t kMaxHeader = 4096;
    // The server's own accept handling: connections open at once from one
    // address (a device asks a few things at once), and in all; the time a
    // request head has to arrive whole (a device sends it in one piece at
    // once); the time a whole exchange may take.
    static constexpr int kConnectionsPerAddress = 8;
    static constexpr size_t kMaxConnections = 512;
    static constexpr int kHeadMilliseconds = 3000;
    static constexpr int kExchangeSeconds = 10;
    static constexpr size_t kMaxRequestHead = 16384;

    WebServer();
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    WebServerConfiguration& Configuration() { return mConfig; }
    // Starts listening; false, with error set, when the configuration is
    // out of range, has no access code, or the port cannot be opened.
    bool Start(std::string& error);
    // Checks the configuration and takes its access code and session cap
    // for the answers (Start does this first); false, with error set, when
    // out of range.
    bool applyConfiguration(std::string& error);
    // Stops listening (waits for the worker threads) and forgets the sessions.
    void Stop();
    bool running() const { return mContext != nullptr; }
    // The port listened on (the one chosen when 0 was asked).
    int port() const { return mPort; }

    // The lists the replies read, copied on the main thread; any thread. A
    // state equal to the one published before leaves that one in place, with
    // the replies made from it.
    void publishState(std::shared_ptr<const ApiState> state);
    // The answer to one request (the whole HTTP response), from the handler
    // its path has; any thread.
    std::string answer(const HttpRequest& request);
    // Seconds since the epoch; tests set their own clock.
    void setClock(std::function<int64_t()> clock) { mClock = std::move(clock); }
    size_t sessionCount();
    // Whether a session that has not expired is bound to the address.
    bool addressHasSession(const std::string& address);

private:
    struct Session {
        std::string address;
        int64_t expire = 0;
    };
    struct Failures {
        int count = 0;
        int64_t lockedUntil = 0;
        int64_t lastSeen = 0;
    };
    // What a request is: the login, one route of the API, or every other path.
    enum class Kind { Login, Api, Other };
    static Kind kindOf(const std::string& path, const ApiRoute*& route);
    static int handleRequest(mg_connection* connection, void* handler);
    using Reply = std::shared_ptr<const std::string>;
    Reply respond(Kind kind, const ApiRoute* route, const HttpRequest& request);
    // The route's reply to the request under the published state: for a
    // reply that reads the state alone, the one kept since it was first made
    // for that state.
    Reply stateReply(const ApiRoute& route, const HttpRequest& request);
    // The gate's own answer to a plain GET of a reply made already for the
    // published state, the session asked as for every request; null leaves
    // the request to civetweb.
    Reply gateReply(const std::string& head, const std::string& address);
    std::string authorize(const HttpRequest& request);
    bool hasSession(const HttpRequest& request);
    int64_t now() const;

    WebServerConfiguration mConfig;
    std::string mPasscode; // copied at start
    int mSessionCap = WebServerConfiguration::DefaultSimultaneousSessionCount;
    mg_context* mContext = nullptr;
    int mBackendPort = 0; // civetweb's, on the loopback address
    ConnectionGate mGate;
    int mPort = 0;
    std::mutex mMutex; // guards the sessions, the failures and the state
    std::map<std::string, Session> mSessions;
    std::map<std::string, Failures> mFailures;
    std::shared_ptr<const ApiState> mState;
    std::vector<Reply> mKept; // by route, made from mState
    std::function<int64_t()> mClock;
};

extern const char kNotAuthorisedReply[];
extern const char kNotFoundReply[];
extern const char kTooManyReply[];

} // namespace Zantiq::Orvella::Remote
