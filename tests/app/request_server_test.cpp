// The request socket: which lines are requests, the private runtime folder
// and the folders refused, and a round trip through a real socket with bad
// requests refused, overlong lines cut off, idle clients dropped, requests
// held while earlier work goes on, a stale socket replaced and a live one
// kept.
#include "app/request_server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <future>
#include <new>
#include <stdexcept>
#include <thread>

namespace app_test {
namespace {

using namespace Zantiq::Orvella::App;

TEST(RequestLines, AcceptedAndRefused) {
    struct Case {
        std::string line;
        bool ok;
        Request request;
    } cases[] = {
        {"open /tmp/a b.png", true, {"open", "/tmp/a b.png"}},
        {"play /s.txt\r", true, {"play", "/s.txt"}},
        {"save /out.png", true, {"save", "/out.png"}},
        {"print /a.png", true, {"print", "/a.png"}},
        {"close-all", true, {"close-all", ""}},
        {"close-all without-asking", true, {"close-all", "without-asking"}},
        {"command MenuEdit|Undo", true, {"command", "MenuEdit|Undo"}},
        {"welcome", true, {"welcome", ""}},
        {"quit", true, {"quit", ""}},
        {"sketchbook", true, {"sketchbook", ""}},
        {"quit now", false, {}},
        {"sketchbook /b.sketchpad", false, {}},
        // A space after the verb begins an argument, even an empty one, so a
        // line is accepted only as it is written back.
        {"quit ", false, {}},
        {"welcome ", false, {}},
        {"close-all ", false, {}},
        {"command ", false, {}},
        {"open ", false, {}},
        {"open relative.png", false, {}},
        {"open", false, {}},
        {"open /a\x01.png", false, {}},
        {"close-all maybe", false, {}},
        {"rm -rf /", false, {}},
        {"OPEN /a.png", false, {}},
        {"", false, {}},
        {"open /" + std::string(kMostRequestBytes, 'a'), false, {}},
    };
    for (const Case& c : cases) {
        Request r;
        std::string error;
        EXPECT_EQ(ParseRequest(c.line, r, error), c.ok) << c.line.substr(0, 40);
        if (c.ok) {
            EXPECT_EQ(r, c.request);
            EXPECT_EQ(FormatRequest(r), c.line.back() == '\r' ? c.line.substr(0, c.line.size() - 1) : c.line);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
    Request r;
    std::string error;
    ASSERT_FALSE(ParseRequest("launch /x", r, error));
    EXPECT_EQ(error, "unknown request 'launch'");
}

TEST(RuntimeFolder, MadePrivateAndWrongOnesRefused) {
    orvella_test::ScratchFolder scratch("orvella-runtime-");
    {
        orvella_test::ScopedEnv runtime("XDG_RUNTIME_DIR", scratch.path());
        EXPECT_EQ(RuntimeFolderPath(), scratch.path() + "/orvella");
    }
    {
        orvella_test::ScopedEnv runtime("XDG_RUNTIME_DIR", "");
        EXPECT_EQ(RuntimeFolderPath(), "/tmp/orvella-" + std::to_string(::geteuid()));
    }
    std::string error;
    const std::string fresh = scratch.path() + "/fresh";
    ASSERT_TRUE(PrepareRuntimeFolder(fresh, error)) << error;
    struct stat info;
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const std::string open = scratch.folder("open");
    ::chmod(open.c_str(), 0755);
    EXPECT_FALSE(PrepareRuntimeFolder(open, error));
    EXPECT_NE(error.find("open to other users"), std::string::npos);
    ASSERT_EQ(::stat(open.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u); // left as it was

    const std::string link = scratch.path() + "/link";
    std::filesystem::create_directory_symlink(fresh, link);
    EXPECT_FALSE(PrepareRuntimeFolder(link, error));

    const std::string file = scratch.write("file", "x");
    EXPECT_FALSE(PrepareRuntimeFolder(file, error));

    if (::geteuid() == 0) {
        // Only the superuser can give a folder away to test this.
        const std::string foreign = scratch.folder("foreign");
        ::chmod(foreign.c_str(), 0700);
        ASSERT_EQ(::chown(foreign.c_str(), 4321, 4321), 0);
        EXPECT_FALSE(PrepareRuntimeFolder(foreign, error));
        EXPECT_NE(error.find("another user"), std::string::npos);
    }
}

class RequestSocket : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(PrepareRuntimeFolder(folder, error)) << error;
    }
    // Sends the requests from another thread while the server is polled here.
    std::vector<std::string> Exchange(RequestServer& server, const std::vector<Request>& requests) {
        std::atomic<bool> done = false;
        auto client = std::async(std::launch::async, [&] {
            std::vector<std::string> replies;
            std::string error;
            SendRequests(socket, requests, replies, error, 20);
            done = true;
            return replies;
        });
        while (!done) {
            server.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return client.get();
    }
    // Raw bytes to the socket; what comes back until the server closes.
    std::string Raw(RequestServer& server, const std::string& bytes) {
        std::atomic<bool> done = false;
        auto client = std::async(std::launch::async, [&] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, socket.c_str());
            std::string answer;
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                ::shutdown(fd, SHUT_WR);
                char buffer[256];
                ssize_t got;
                while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, size_t(got));
            }
            ::close(fd);
            done = true;
            return answer;
        });
        while (!done) {
            server.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return client.get();
    }

    orvella_test::ScratchFolder scratch{"orvella-socket-"};
    std::string folder = scratch.path() + "/rt";
    std::string socket = RequestSocketPath(folder);
    std::vector<Request> handled;
    RequestServer server{[this](const Request& r) {
        handled.push_back(r);
        RequestAnswer answer;
        if (r.verb == "play") answer.told = "the script " + r.argument + ", line 1: a value is held";
        if (r.verb == "save") answer.error = "no document to save";
        return answer;
    }};
};

TEST_F(RequestSocket, RequestsAreAnsweredInOrder) {
    std::string error;
    ASSERT_TRUE(server.listen(socket, error)) << error;
    struct stat info;
    ASSERT_EQ(::stat(socket.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto replies =
        Exchange(server, {{"open", "/a.png"}, {"save", "/b.png"}, {"play", "/c.txt"}, {"quit", ""}});
    // A success that tells what it did otherwise than asked says it after "ok".
    EXPECT_EQ(replies, (std::vector<std::string>{"ok", "error no document to save",
                                                 "ok the script /c.txt, line 1: a value is held", "ok"}));
    EXPECT_EQ(handled,
              (std::vector<Request>{{"open", "/a.png"}, {"save", "/b.png"}, {"play", "/c.txt"}, {"quit", ""}}));
}

// A request done that said something on the way answers "ok" and what it
// said, on its one line; an error answers only the error.
TEST_F(RequestSocket, WhatADoneRequestSaidFollowsItsOk) {
    RequestServer telling{[](const Request& r) {
        RequestAnswer answer;
        if (r.verb == "open") answer.told = r.argument + ": a note\nover two lines";
        if (r.verb == "save") {
            answer.error = "no room";
            answer.told = "not shown";
        }
        return answer;
    }};
    std::string error;
    ASSERT_TRUE(telling.listen(socket, error)) << error;
    EXPECT_EQ(Exchange(telling, {{"open", "/a.psd"}, {"welcome", ""}, {"save", "/b.psd"}}),
              (std::vector<std::string>{"ok /a.psd: a note over two lines", "ok", "error no room"}));
}

TEST_F(RequestSocket, BadRequestsAreRefusedAndNeverHandled) {
    std::string error;
    ASSERT_TRUE(server.listen(socket, error)) << error;
    EXPECT_EQ(Raw(server, "exec /bin/sh\nopen x\nopen /ok.png"),
              "error unknown request 'exec'\nerror open needs an absolute path\nok\n");
    EXPECT_EQ(handled, (std::vector<Request>{{"open", "/ok.png"}}));

    // A line without end is cut off once it passes the bound.
    handled.clear();
    const std::string answer = Raw(server, "open /" + std::string(3 * kMostRequestBytes, 'a'));
    EXPECT_EQ(answer, "error request too long\n");
    EXPECT_TRUE(handled.empty());

    // So is a connection with too many requests.
    std::string many;
    for (size_t i = 0; i < kMostRequestsPerConnection + 5; ++i) many += "welcome\n";
    const std::string replies = Raw(server, many);
    EXPECT_EQ(handled.size(), kMostRequestsPerConnection);
    EXPECT_NE(replies.find("error too many requests"), std::string::npos);
}

// A request whose work throws (memory that cannot be had, a failure deep in
// what it started) is answered with an error naming it; the requests after
// it, on the same connection and on the next, are still served.
TEST_F(RequestSocket, WhatAHandlerThrowsIsThatRequestsErrorAndTheServerGoesOn) {
    RequestServer throwing{[this](const Request& r) -> std::string {
        handled.push_back(r);
        if (r.argument == "/memory.png") throw std::bad_alloc();
        if (r.argument == "/fault.png") throw std::runtime_error("the page is gone");
        if (r.argument == "/other.png") throw 7;
        return {};
    }};
    std::string error;
    ASSERT_TRUE(throwing.listen(socket, error)) << error;
    const auto replies = Exchange(throwing, {{"open", "/memory.png"},
                                             {"open", "/fault.png"},
                                             {"open", "/other.png"},
                                             {"open", "/fine.png"}});
    EXPECT_EQ(replies, (std::vector<std::string>{"error not enough memory for 'open /memory.png'; nothing more was done",
                                                 "error 'open /fault.png' failed: the page is gone",
                                                 "error 'open /other.png' failed", "ok"}));
    EXPECT_EQ(Exchange(throwing, {{"sketchbook", ""}}), (std::vector<std::string>{"ok"}));
    EXPECT_EQ(handled.size(), 5u);
}

// Every place taken by clients that connect and say nothing, or trickle a
// line byte by byte: they are dropped after the idle limit and a new client
// is answered.
TEST_F(RequestSocket, SilentAndTricklingClientsAreDroppedSoOthersGetIn) {
    std::string error;
    ASSERT_TRUE(server.listen(socket, error)) << error;
    server.setIdleLimit(std::chrono::milliseconds(200));
    auto connectRaw = [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket.c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    };
    std::vector<int> clients;
    for (size_t i = 0; i < kMostConnections; ++i) {
        clients.push_back(connectRaw());
        server.poll(); // the listen queue is short
    }
    ASSERT_EQ(server.connectionCount(), kMostConnections);
    // The last one trickles "welcome" without ever ending the line.
    const int trickler = clients.back();
    const auto start = std::chrono::steady_clock::now();
    for (char c : std::string("welcome welcome")) {
        ::send(trickler, &c, 1, MSG_NOSIGNAL);
        server.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    server.poll();
    EXPECT_EQ(server.connectionCount(), 0u);
    for (int fd : clients) {
        char byte;
        const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
        EXPECT_TRUE(got == 0 || (got < 0 && errno != EAGAIN)); // closed by the server, nothing said
        ::close(fd);
    }
    EXPECT_EQ(Exchange(server, {{"welcome", ""}}), std::vector<std::string>{"ok"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(handled, (std::vector<Request>{{"welcome", ""}}));
}

// While the server is held its clients wait, unanswered and not dropped as
// idle; once it lets go their requests are answered in order.
TEST_F(RequestSocket, HeldRequestsWaitForTheirTurn) {
    std::string error;
    ASSERT_TRUE(server.listen(socket, error)) << error;
    server.setIdleLimit(std::chrono::milliseconds(100));
    bool holding = true;
    server.setHold([&] { return holding; });
    std::atomic<bool> done = false;
    auto client = std::async(std::launch::async, [&] {
        std::vector<std::string> replies;
        std::string ignored;
        SendRequests(socket, {{"welcome", ""}, {"save", "/b.png"}}, replies, ignored, 20);
        done = true;
        return replies;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < until) {
        server.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(done);
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(server.connectionCount(), 1u);
    holding = false;
    while (!done) {
        server.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(client.get(), (std::vector<std::string>{"ok", "error no document to save"}));
    EXPECT_EQ(handled, (std::vector<Request>{{"welcome", ""}, {"save", "/b.png"}}));

    // Held past the longest wait, requests are refused and never run, so a
    // client that gave up finds nothing done behind its back.
    handled.clear();
    holding = true;
    server.setLongestHold(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(
        Exchange(server, {{"welcome", ""}, {"bogus", ""}}),
        (std::vector<std::string>{"error busy: a script is playing; try again when it has ended",
                                  "error unknown request 'bogus'"}));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_TRUE(handled.empty());
    holding = false;
}

TEST_F(RequestSocket, StaleSocketIsReplacedAndALiveOneKept) {
    {
        // A socket file nobody listens on, as an ended program leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    std::vector<std::string> replies;
    std::string error;
    EXPECT_FALSE(SendRequests(socket, {{"welcome", ""}}, replies, error, 5));
    ASSERT_TRUE(server.listen(socket, error)) << error;

    RequestServer second{[](const Request&) { return std::string(); }};
    EXPECT_FALSE(second.listen(socket, error));
    EXPECT_NE(error.find("another program"), std::string::npos);
    EXPECT_EQ(Exchange(server, {{"welcome", ""}}), std::vector<std::string>{"ok"});

    server.close();
    EXPECT_FALSE(std::filesystem::exists(socket));
}

} // namespace
} // namespace app_test
