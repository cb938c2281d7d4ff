/*
 * Carries one-line text requests between programs over a local stream socket, with both the server
 * and the client side here. The server does its work inside poll, which must be called repeatedly:
 * it expires old connections, accepts new ones, and lets serve read, parse, run and answer their
 * lines without waiting on a socket. The client sends its requests together, closes its sending
 * side and expects one reply line for each. Input, pending output and deadlines are kept per
 * connection, so a partial read or write continues at the next poll.
 */
#include "app/request_server.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Zantiq::Orvella::App {
namespace {

// Selects the check that ParseRequest applies to the text after the verb.
enum class Argument { None, Path, CloseMode, Key };

struct Verb {
    const char* name;
    Argument argument;
};

constexpr Verb kVerbs[] = {
    {"open", Argument::Path},  {"play", Argument::Path},      {"print", Argument::Path},
    {"save", Argument::Path},  {"welcome", Argument::None},   {"close-all", Argument::CloseMode},
    {"quit", Argument::None},  {"command", Argument::Key},    {"sketchbook", Argument::None},
};

// The bytes are read as unsigned, so those of UTF-8 text from 0x80 up pass instead of comparing as
// negative numbers.
bool hasControlCharacters(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// Reads errno, so it must run before another call, such as close, can change it.
std::string errnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// The path must leave room for its closing zero: if sun_path holds 108 bytes, 107 is the longest
// that fits. An empty path is refused as well.
bool fillAddress(const std::string& path, sockaddr_un& address, std::string& error) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        error = "the socket path is too long: " + path;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A connected socket to path, or -1 (errno kept).
int connectTo(const std::string& path, std::string& error) {
    sockaddr_un address;
    if (!fillAddress(path, address, error)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errnoText("socket");
        return -1;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int saved = errno;
        error = errnoText("connect");
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

} // namespace

// A runtime directory of "/run/user/1000" gives "/run/user/1000/orvella". An unset or relative
// value is ignored, and user 1000 then gets "/tmp/orvella-1000".
std::string RuntimeFolderPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/orvella";
    return "/tmp/orvella-" + std::to_string(::geteuid());
}

bool PrepareRuntimeFolder(const std::string& folder, std::string& error) {
    // A folder that already exists is accepted here and has to pass the same checks below as a new
    // one.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = errnoText(("cannot make " + folder).c_str());
        return false;
    }
    struct stat info;
    // lstat looks at the name itself, so a symbolic link fails the folder test even when it points
    // to a folder.
    if (::lstat(folder.c_str(), &info) != 0) {
        error = errnoText(("cannot examine " + folder).c_str());
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = folder + " is not a folder";
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        error = folder + " belongs to another user";
        return false;
    }
    // The mask covers the group and other bits: mode 0750 leaves 050 and is refused, 0700 leaves
    // 0. The mode is reported, not changed.
    if ((info.st_mode & 077) != 0) {
        error = folder + " is open to other users";
        return false;
    }
    return true;
}

std::string RequestSocketPath(const std::string& folder) {
    return folder + "/requests";
}

// Fills `request` only when the whole line is accepted; on failure it is untouched and `error`
// holds the reason.
bool ParseRequest(std::string_view line, Request& request, std::string& error) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The line comes without its newline, so reaching the limit already means it would exceed it
    // with the newline added.
    if (line.size() >= kMostRequestBytes) {
        error = "request too long";
        return false;
    }
    // Only the first space separates, so "open /art/my sky.rif" keeps "/art/my sky.rif" as one
    // argument. Without a space, substr takes the whole line as the verb.
    const std::size_t space = line.find(' ');
    const std::string_view verb = line.substr(0, space);
    // A space after the verb starts an argument, even an empty one: "quit "
    // is not "quit", so that every accepted line is written back as it came.
    const bool hasArgument = space != std::string_view::npos;
    const std::string_view argument = hasArgument ? line.substr(space + 1) : std::string_view();
    const Verb* found = nullptr;
    for (const Verb& candidate : kVerbs)
        if (verb == candidate.name) found = &candidate;
    if (found == nullptr) {
        // An unknown verb is quoted in the reply only when it holds no control characters.
        error = hasControlCharacters(verb) ? "unknown request" : "unknown request '" + std::string(verb) + "'";
        return false;
    }
    switch (found->argument) {
    case Argument::None:
        if (hasArgument) {
            error = std::string(verb) + " takes no argument";
            return false;
        }
        break;
    case Argument::Path:
        if (argument.empty() || argument.front() != '/') {
            error = std::string(verb) + " needs an absolute path";
            return false;
        }
        if (hasControlCharacters(argument)) {
            error = "the path holds control characters";
            return false;
        }
        break;
    case Argument::Key:
        if (argument.empty() || argument.size() > 255 || hasControlCharacters(argument)) {
            error = "command needs an item key";
            return false;
        }
        break;
    case Argument::CloseMode:
        // A bare "close-all" is accepted, but "close-all " with an empty argument is not.
        if (hasArgument && argument != "ask" && argument != "without-asking") {
            error = "close-all takes 'ask' or 'without-asking'";
            return false;
        }
        break;
    }
    request.verb = std::string(verb);
    request.argument = std::string(argument);
    return true;
}

std::string FormatRequest(const Request& request) {
    return request.argument.empty() ? request.verb : request.verb + " " + request.argument;
}

// ---- the server

RequestServer::RequestServer(Handler handler) : mHandler(std::move(handler)) {}

RequestServer::~RequestServer() {
    close();
}

// Ends any earlier listening first. Each failure closes the new descriptor and leaves mListen at
// -1, so poll does nothing until a later call succeeds.
bool RequestServer::listen(const std::string& socketPath, std::string& error) {
    close();
    sockaddr_un address;
    if (!fillAddress(socketPath, address, error)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errnoText("socket");
        return false;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EADDRINUSE) {
            error = errnoText("bind");
            ::close(fd);
            return false;
        }
        // A program that still answers keeps its socket; a stale one goes.
        std::string ignored;
        const int other = connectTo(socketPath, ignored);
        if (other >= 0) {
            ::close(other);
            ::close(fd);
            error = "another program listens on " + socketPath;
            return false;
        }
        struct stat info;
        // The tests run in order and stop at the first failure: the name is removed only if it is
        // a socket, and bind is tried again only after the removal.
        if (::lstat(socketPath.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || ::unlink(socketPath.c_str()) != 0 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            error = errnoText(("cannot take over " + socketPath).c_str());
            ::close(fd);
            return false;
        }
    }
    ::chmod(socketPath.c_str(), 0600);
    // Clients cannot connect before this call, so the file mode is set ahead of it.
    if (::listen(fd, 8) != 0) {
        error = errnoText("listen");
        ::close(fd);
        ::unlink(socketPath.c_str());
        return false;
    }
    // Stored last, because close uses mListen to decide whether the socket file at mPath is to be
    // removed.
    mListen = fd;
    mPath = socketPath;
    return true;
}

// Can be called repeatedly. It empties mConnections, which poll walks through while serving, so it
// belongs between polls and not inside a handler.
void RequestServer::close() {
    for (Connection& connection : mConnections) ::close(connection.fd);
    mConnections.clear();
    if (mListen >= 0) {
        ::close(mListen);
        mListen = -1;
        ::unlink(mPath.c_str());
    }
}

void RequestServer::poll() {
    // A handler that pumps events may reach poll again: the inner call leaves
    // the connections to the outer one.
    if (mListen < 0 || mServing) return;
    const bool held = mHold && mHold();
    // Connections that stayed silent too long, or do not take their
    // replies, make room first.
    const Clock::time_point now = Clock::now();
    for (Connection& connection : mConnections) {
        // Time spent held does not count as silence; the deadline moves along with each poll.
        if (held) connection.deadline = now + mIdleLimit;
        if (now >= connection.deadline) {
            connection.closing = true;
            connection.output.clear();
        }
    }
    dropClosed();
    // At the limit, further clients stay in the system's queue until a connection is dropped. A
    // failed accept, usually because nobody is waiting, ends the round.
    while (mConnections.size() < kMostConnections) {
        const int fd = ::accept4(mListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        Connection connection;
        connection.fd = fd;
        connection.deadline = now + mIdleLimit;
        mConnections.push_back(std::move(connection));
    }
    // While this is set, a nested poll returns before it can add or erase connections, which keeps
    // the references used in this loop valid.
    mServing = true;
    for (Connection& connection : mConnections) {
        // holdEnds is fixed at the first poll that finds the server held and cleared when the hold
        // is over. Once that time passes, serve is called as if not held, but with holdEnds still
        // set, which makes it answer "busy" instead of running the request.
        if (!held)
            connection.holdEnds.reset();
        else if (!connection.holdEnds)
            connection.holdEnds = now + mLongestHold;
        serve(connection, held && now < *connection.holdEnds);
    }
    mServing = false;
    dropClosed();
}

void RequestServer::dropClosed() {
    // Runs from the back, so an erase does not shift entries still to be visited. A closing
    // connection with unsent output stays until it is sent or its deadline clears it.
    for (std::size_t i = mConnections.size(); i-- > 0;) {
        Connection& connection = mConnections[i];
        if (connection.closing && connection.output.empty()) {
            ::close(connection.fd);
            mConnections.erase(mConnections.begin() + std::ptrdiff_t(i));
        }
    }
}

std::string ReplyLine(const RequestAnswer& answer) {
    std::string line = !answer.error.empty() ? "error " + answer.error
                       : answer.told.empty() ? std::string("ok")
                                             : "ok " + answer.told;
    // A reply must remain one line, since the client counts newlines: "a\nb" is sent as "a b".
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return line;
}

// No exception from the handler gets past here. One that did would leave mServing set in poll, and
// later polls would return at once.
RequestAnswer RequestServer::handled(const Request& request) {
    if (!mHandler) return RequestAnswer("no handler");
    // Whatever a request starts fails that request alone: the program and
    // the painter's open work stay.
    try {
        return mHandler(request);
    } catch (const std::bad_alloc&) {
        return "not enough memory for '" + FormatRequest(request) + "'; nothing more was done";
    } catch (const std::exception& e) {
        return "'" + FormatRequest(request) + "' failed: " + e.what();
    } catch (...) {
        return "'" + FormatRequest(request) + "' failed";
    }
}

// Works in a fixed order: read what has arrived, answer complete lines, check the unfinished rest,
// deal with the end of input, then send. While held it still reads and sends but runs nothing.
void RequestServer::serve(Connection& connection, bool held) {
    bool ended = false;
    while (!connection.closing) {
        char buffer[1024];
        const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            connection.input.append(buffer, std::size_t(got));
            // Stops reading at more than twice the request limit; what is left waits in the socket
            // for a later poll.
            if (connection.input.size() > kMostRequestBytes * 2) break;
            continue;
        }
        // Zero bytes means the client has finished sending, and a real error is treated the same
        // way. An interrupted call is simply repeated.
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) ended = true;
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    auto answer = [&](const std::string& line) {
        std::string error;
        Request parsed;
        // Malformed requests count towards this limit too, as the counter rises before parsing.
        if (connection.served >= kMostRequestsPerConnection) {
            connection.output += "error too many requests\n";
            connection.closing = true;
            return;
        }
        ++connection.served;
        if (!ParseRequest(line, parsed, error)) {
            connection.output += "error " + error + "\n";
            return;
        }
        // Both callers run only when `held` is false, so a set holdEnds here means that the hold
        // has outlasted its limit.
        if (connection.holdEnds) {
            // Held too long: refused, never run behind the client's back.
            connection.output += "error busy: a script is playing; try again when it has ended\n";
            return;
        }
        connection.output += ReplyLine(handled(parsed)) + "\n";
        // The handler may take long; the client's time starts again now.
        connection.deadline = Clock::now() + mIdleLimit;
    };
    std::size_t newline;
    while (!held && !connection.closing &&
           (newline = connection.input.find('\n')) != std::string::npos) {
        const std::string line = connection.input.substr(0, newline);
        connection.input.erase(0, newline + 1);
        // The added 1 stands for the newline. A complete line that is too long costs only its own
        // error reply, because the start of the next one is known.
        if (line.size() + 1 > kMostRequestBytes) {
            connection.output += "error request too long\n";
            continue;
        }
        answer(line);
    }
    // Lines waiting while the server is held are complete; only the text
    // after the last newline can be too long.
    const std::size_t lastNewline = connection.input.rfind('\n');
    // For "quit\nope" the size is 8 and the newline sits at 4, which leaves 8 - 4 - 1 = 3
    // unfinished bytes.
    const std::size_t unfinished = lastNewline == std::string::npos
                                       ? connection.input.size()
                                       : connection.input.size() - lastNewline - 1;
    if (!connection.closing && unfinished >= kMostRequestBytes) {
        connection.output += "error request too long\n";
        // Without a newline there is no telling where the next request starts, so the connection
        // ends after this reply.
        connection.closing = true;
    }
    // If the client finishes while the server is held, its lines stay in `input`; a later poll
    // reads the end again and answers them then.
    if (ended && !held && !connection.closing) {
        // A last line without its newline still counts.
        if (!connection.input.empty()) answer(connection.input);
        connection.input.clear();
        connection.closing = true;
    }
    // Sends as much as the socket takes and keeps the rest for the next poll. MSG_NOSIGNAL turns a
    // vanished client into an error return instead of a signal that could end the program.
    while (!connection.output.empty()) {
        const ssize_t sent =
            ::send(connection.fd, connection.output.data(), connection.output.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            connection.output.erase(0, std::size_t(sent));
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // The client went away: nothing more to say.
        connection.output.clear();
        connection.closing = true;
    }
}

// `connected` tells a failed connection apart from a failure later in the exchange. `replies`
// keeps the complete lines received even when the result is false.
bool SendRequests(const std::string& socketPath, const std::vector<Request>& requests,
                  std::vector<std::string>& replies, std::string& error, int timeoutSeconds, bool* connected) {
    replies.clear();
    const int fd = connectTo(socketPath, error);
    if (connected) *connected = fd >= 0;
    if (fd < 0) return false;
    // The timeout applies to each single send or receive, so the whole exchange can take longer.
    timeval timeout{timeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    std::string text;
    for (const Request& request : requests) text += FormatRequest(request) + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        // A send may take only part of the text; `done` marks where the next one continues.
        const ssize_t sent = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) {
            if (sent < 0 && errno == EINTR) continue;
            error = errnoText("send");
            ::close(fd);
            return false;
        }
        done += std::size_t(sent);
    }
    ::shutdown(fd, SHUT_WR);
    std::string input;
    // The sending side is closed by now, so the server sees the end of the requests and closes
    // after its replies, which ends this loop with a zero read. A timeout ends it as an error.
    for (;;) {
        char buffer[1024];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            input.append(buffer, std::size_t(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errnoText("recv");
        break;
    }
    ::close(fd);
    std::size_t start = 0, newline;
    // Text after the last newline is an incomplete reply and is not counted.
    while ((newline = input.find('\n', start)) != std::string::npos) {
        replies.push_back(input.substr(start, newline - start));
        start = newline + 1;
    }
    // The count alone decides the result: a receive error after all the replies have arrived still
    // returns true.
    if (replies.size() != requests.size()) {
        if (error.empty()) error = "the program answered " + std::to_string(replies.size()) + " of " +
                                   std::to_string(requests.size()) + " requests";
        return false;
    }
    return true;
}

// Connects and closes without sending. The server sees an empty input, answers nothing and drops
// the connection.
bool ProgramListens(const std::string& socketPath) {
    std::string ignored;
    const int fd = connectTo(socketPath, ignored);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

} // namespace Zantiq::Orvella::App
