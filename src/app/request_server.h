// Requests to the running program over a per-user local socket: a second
// start hands its files to the first this way, and scripts can drive a
// running program. The socket lives in a private runtime folder (0700, owned
// by the user; any other folder is refused). Requests are outside input:
// one per line, bounded in length and number, unknown ones refused with an
// error reply; paths are only ever opened, never run.
//
// Lines: "open PATH", "play PATH", "print PATH", "save PATH" (the current
// document as a PNG picture), "welcome", "close-all" ["ask" or
// "without-asking"], "command KEY" (an item of the command table, such as
// "MenuEdit|Undo", or a palette button by its name, such as "AP Play
// Script"), "sketchbook" (the program goes into sketchbook mode, as a start
// with --sketchbook does), "quit". Each gets one reply line: "ok", "ok TEXT"
// when the request was done and said something on the way (a note on a file
// opened, what a save changed, an alert), or "error TEXT".
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zantiq::Orvella::App {

constexpr std::size_t kMostRequestBytes = 4096;       // one line, newline included
constexpr std::size_t kMostRequestsPerConnection = 64;
constexpr std::size_t kMostConnections = 16;
// A connection that has not completed a request line for this long is
// closed, so that clients which connect and stay silent, or trickle bytes,
// cannot keep the places others need.
constexpr std::chrono::milliseconds kConnectionIdleLimit{5000};
// The longest a connection's requests wait while the server is held; then
// they are answered as refused, well within a second start's patience, so
// that the client never gives up on requests that would still run later.
constexpr std::chrono::milliseconds kLongestHold{60000};

// $XDG_RUNTIME_DIR/orvella, or /tmp/orvella-UID without a runtime folder.
std::string RuntimeFolderPath();
// Makes the folder (0700) when it is missing, then checks it: a real folder
// (not a link), owned by the user, open to nobody else. False with the
// reason otherwise; a folder of the wrong kind is never used or changed.
bool PrepareRuntimeFolder(const std::string& folder, std::string& error);
std::string RequestSocketPath(const std::string& folder);

struct Request {
    std::string verb;
    std::string argument;
    bool operator==(const Request&) const = default;
};

// One line (without its newline) as a request; false with the reason when it
// is refused.
bool ParseRequest(std::string_view line, Request& request, std::string& error);
// The line of a request (without the newline).
std::string FormatRequest(const Request& request);

// What a handler answers for a request: the error text ("" when it was
// done) and, when done, what it said on the way ("" for nothing). A text
// alone is the error.
struct RequestAnswer {
    RequestAnswer() = default;
    RequestAnswer(std::string errorText) : error(std::move(errorText)) {}
    RequestAnswer(const char* errorText) : error(errorText) {}
    std::string error;
    std::string told;
};

// The reply line of an answer, without its newline: what it holds on one
// line, line breaks and other control characters made spaces.
std::string ReplyLine(const RequestAnswer& answer);

// Serves the socket from the main thread: poll() accepts and answers what
// has arrived without waiting. What the handler throws is that request's
// error, and the server goes on.
class RequestServer {
public:
    using Handler = std::function<RequestAnswer(const Request&)>;
    explicit RequestServer(Handler handler);
    ~RequestServer();
    RequestServer(const RequestServer&) = delete;
    RequestServer& operator=(const RequestServer&) = delete;

    // Listens on the path; a stale socket left by an ended program is
    // replaced, one another program answers on is not (false).
    bool listen(const std::string& socketPath, std::string& error);
    void poll();
    void close();
    // Connections still open, accepted or waiting to be answered.
    std::size_t connectionCount() const { return mConnections.size(); }
    void setIdleLimit(std::chrono::milliseconds limit) { mIdleLimit = limit; }
    void setLongestHold(std::chrono::milliseconds limit) { mLongestHold = limit; }
    // While the hold answers true, request lines that have arrived wait
    // unanswered (and their connections are not dropped as idle): the
    // program is still carrying out earlier work that later requests must
    // follow.
    void setHold(std::function<bool()> hold) { mHold = std::move(hold); }
    bool listening() const { return mListen >= 0; }
    int fd() const { return mListen; }

private:
    using Clock = std::chrono::steady_clock;
    struct Connection {
        int fd = -1;
        std::string input;
        std::string output;
        std::size_t served = 0;
        bool closing = false;
        // When the connection is dropped unless a request line completes.
        Clock::time_point deadline;
        // While the server is held: when the waiting requests are refused.
        std::optional<Clock::time_point> holdEnds;
    };
    void serve(Connection& connection, bool held);
    // The handler's answer; what it throws becomes the request's error.
    RequestAnswer handled(const Request& request);
    // Closes and forgets the connections that are done.
    void dropClosed();

    Handler mHandler;
    std::function<bool()> mHold;
    std::chrono::milliseconds mIdleLimit = kConnectionIdleLimit;
    std::chrono::milliseconds mLongestHold = kLongestHold;
    int mListen = -1;
    std::string mPath;
    std::vector<Connection> mConnections;
    bool mServing = false;
};

// Hands the requests to the program listening on the socket and collects its
// replies. False when no program listens there (error says why) or the
// connection broke; connected, when given, tells the two apart (a program
// took the connection, then did not answer in time or went away).
bool SendRequests(const std::string& socketPath, const std::vector<Request>& requests,
                  std::vector<std::string>& replies, std::string& error, int timeoutSeconds = 120,
                  bool* connected = nullptr);
// Whether a program takes connections on the socket (nothing is sent).
bool ProgramListens(const std::string& socketPath);

} // namespace Zantiq::Orvella::App
