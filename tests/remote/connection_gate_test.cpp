// The remote connection's gate: request heads found as civetweb finds them,
// whether they arrive at once or a byte at a time; the heads handed on only
// while a worker is free, addresses with a session first and to a worker of
// their own; a full table making room from the oldest heads still coming;
// the plain GETs the gate may answer itself, and the replies it sends.
// A stand-in for civetweb on a loopback port shows what is handed on.
#include "remote/connection_gate.h"
#include "support/loopback_http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Zantiq::Orvella::Remote;
using orvella_test::ClosedBy;
using orvella_test::LoopbackConnectFrom;
using Clock = std::chrono::steady_clock;

namespace {

TEST(RemoteRequestHead, IsFoundAsCivetwebFindsItAtOnceOrByteByByte) {
    using State = RequestHeadReader::State;
    const std::string head = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    const struct {
        std::string bytes;
        size_t limit;
        State state;
        std::string head; // when complete
    } cases[] = {
        {head + "body", 100, State::Complete, head},
        {"GET / HTTP/1.1\nHost: x\n\n", 100, State::Complete, "GET / HTTP/1.1\nHost: x\n\n"},
        {"GET / HTTP/1.1\r\nHost: x\n\r\n", 100, State::Complete, "GET / HTTP/1.1\r\nHost: x\n\r\n"},
        {"\r\n\r\nGET / HTTP/1.1\r\n\r\n", 100, State::Complete, "\r\n\r\n"},
        {"GET / HTTP/1.1\r\nHost: x\r\n", 100, State::Partial, {}},
        {"GET /\xC3\xA9 HTTP/1.1\r\n\r\n", 100, State::Complete, "GET /\xC3\xA9 HTTP/1.1\r\n\r\n"},
        {std::string("GET /\0 HTTP/1.1\r\n\r\n", 20), 100, State::Malformed, {}},
        {"GET /\t HTTP/1.1\r\n\r\n", 100, State::Malformed, {}},
        // DEL is a control character too, in the request line and in a
        // header; the printable byte below it is not.
        {"GET /\x7F HTTP/1.1\r\n\r\n", 100, State::Malformed, {}},
        {"GET / HTTP/1.1\r\nHost: x\x7F\r\n\r\n", 100, State::Malformed, {}},
        {"GET /~ HTTP/1.1\r\n\r\n", 100, State::Complete, "GET /~ HTTP/1.1\r\n\r\n"},
        {"GET / HTTP/1.1\r\nHost: x\x1F\r\n\r\n", 100, State::Malformed, {}},
        {head, head.size(), State::Complete, head},
        {head, head.size() - 1, State::TooLarge, {}},
        {std::string(5000, 'a'), 4096, State::TooLarge, {}},
    };
    for (const auto& c : cases) {
        RequestHeadReader whole(c.limit);
        EXPECT_EQ(whole.add(c.bytes), c.state) << c.bytes;
        RequestHeadReader bytes(c.limit);
        for (char b : c.bytes) bytes.add(std::string_view(&b, 1));
        EXPECT_EQ(bytes.state(), c.state) << c.bytes;
        if (c.state == State::Complete) {
            EXPECT_EQ(whole.head(), c.head);
            EXPECT_EQ(bytes.head(), c.head);
        }
    }
}

// The heads the gate may answer itself are the plainest GETs: anything that
// civetweb might read otherwise (escapes, queries, folded segments, bare
// line feeds, a body, continued or doubled headers) is left to it.
TEST(RemotePlainGet, IsOnlyTheHeadCivetwebCannotReadOtherwise) {
    const std::string cookie = "session=0123456789abcdef0123456789abcdef";
    const struct {
        std::string head;
        bool plain;
        std::string path, cookie; // when plain
    } cases[] = {
        {"GET /api/12.1/brushes/list HTTP/1.1\r\nHost: x\r\nCookie: " + cookie + "\r\n\r\n", true,
         "/api/12.1/brushes/list", cookie},
        {"GET /api/version HTTP/1.0\r\n\r\n", true, "/api/version", ""},
        {"GET /api/version/ HTTP/1.1\r\ncookie:" + cookie + "\r\nAccept: */*\r\n\r\n", true, "/api/version/", cookie},
        {"GET /a-b_c~d.e HTTP/1.1\r\nCookie: \r\n\r\n", true, "/a-b_c~d.e", ""},
        {"GET /api/version HTTP/1.1\r\n" + [] {
             std::string many;
             for (int i = 0; i < 64; ++i) many += "X-" + std::to_string(i) + ": y\r\n";
             return many;
         }() + "\r\n",
         true, "/api/version", ""},
        {"GET /api/version HTTP/1.1\r\n" + [] {
             std::string many;
             for (int i = 0; i < 65; ++i) many += "X-" + std::to_string(i) + ": y\r\n";
             return many;
         }() + "\r\n",
         false, "", ""},
        {"GET /api/version HTTP/1.1\nHost: x\n\n", false, "", ""},
        {"GET /api/version HTTP/1.1\r\nHost: x\n\r\n", false, "", ""},
        {"HEAD /api/version HTTP/1.1\r\n\r\n", false, "", ""},
        {"get /api/version HTTP/1.1\r\n\r\n", false, "", ""},
        {"GET /api/version HTTP/2\r\n\r\n", false, "", ""},
        {"GET /api/version  HTTP/1.1\r\n\r\n", false, "", ""},
        {"GET http://x/api/version HTTP/1.1\r\n\r\n", false, "", ""},
        {"GET / HTTP/1.1\r\n\r\n", false, "", ""},
        {"GET /api/12.1/brushes/list?x=1 HTTP/1.1\r\n\r\n", false, "", ""},
        {"GET /api/12.1/brushes/lis%74 HTTP/1.1\r\n\r\n", false, "", ""},
        {"GET /api/12.1/brushes/list#x HTTP/1.1\r\n\r\n", false, "", ""},
        {"GET /api//version HTTP/1.1\r\n\r\n", false, "", ""},
        {"GET /api/./version HTTP/1.1\r\n\r\n", false, "", ""},
        {"GET /api/x/../version HTTP/1.1\r\n\r\n", false, "", ""},
        {"GET /api/version/.. HTTP/1.1\r\n\r\n", false, "", ""},
        {"GET /api/version HTTP/1.1\r\nCookie: " + cookie + "\r\nCookie: other\r\n\r\n", false, "", ""},
        {"GET /api/version HTTP/1.1\r\nCookie: " + cookie + " \r\n\r\n", false, "", ""},
        {"GET /api/version HTTP/1.1\r\nCookie : " + cookie + "\r\n\r\n", false, "", ""},
        {"GET /api/version HTTP/1.1\r\nHost: x\r\n folded\r\n\r\n", false, "", ""},
        {"GET /api/version HTTP/1.1\r\nNo colon\r\n\r\n", false, "", ""},
        {"GET /api/version HTTP/1.1\r\ncontent-length: 0\r\n\r\n", false, "", ""},
        {"GET /api/version HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", false, "", ""},
        {"GET /api/version HTTP/1.1\r\nExpect: 100-continue\r\n\r\n", false, "", ""},
        {"GET /api/version HTTP/1.1\r\nUpgrade: websocket\r\n\r\n", false, "", ""},
        {"GET /api/version HTTP/1.1\r\n\r\nGET", false, "", ""},
        {"GET /api/version HTTP/1.1\r\nHost: x\r\n", false, "", ""},
    };
    for (const auto& c : cases) {
        PlainGet get;
        ASSERT_EQ(read_plain_get(c.head, get), c.plain) << c.head;
        if (!c.plain) continue;
        EXPECT_EQ(get.path, c.path) << c.head;
        EXPECT_EQ(get.cookie, c.cookie) << c.head;
    }
}

// Listens where the gate hands its heads, as civetweb does.
struct StandIn {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
    StandIn() {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && listen(fd, 16) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0)
            port = ntohs(at.sin_port);
    }
    ~StandIn() { close(fd); }
    struct Taken {
        int fd = -1;
        int peerPort = 0;
        std::string head;
    };
    // The next connection handed on within `ms`, with what it sent until
    // the gate ended its side; fd -1 when none came.
    Taken take(int ms) {
        Taken taken;
        pollfd one{fd, POLLIN, 0};
        if (poll(&one, 1, ms) != 1) return taken;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        taken.fd = accept(fd, reinterpret_cast<sockaddr*>(&from), &length);
        taken.peerPort = ntohs(from.sin_port);
        ClosedBy(taken.fd, Clock::now() + std::chrono::seconds(2), &taken.head);
        return taken;
    }
    static void answer(Taken& taken, const std::string& reply) {
        (void)send(taken.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        close(taken.fd);
        taken.fd = -1;
    }
};

int SendFrom(const std::string& from, int port, const std::string& bytes) {
    const int fd = LoopbackConnectFrom(from, port);
    pollfd one{fd, POLLOUT, 0};
    if (fd >= 0 && poll(&one, 1, 1000) == 1) (void)send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    return fd;
}

std::string ReplyOf(int fd) {
    std::string reply;
    EXPECT_TRUE(ClosedBy(fd, Clock::now() + std::chrono::seconds(2), &reply));
    close(fd);
    return reply;
}

struct RemoteGate : ::testing::Test {
    StandIn civetweb;
    ConnectionGate gate;
    ConnectionGateLimits limits;
    int start() {
        std::string error;
        EXPECT_TRUE(gate.start("127.0.0.1", 0, civetweb.port, limits,
                               [](const std::string& address) { return address == "127.0.0.1"; }, error))
            << error;
        return gate.port();
    }
};

TEST_F(RemoteGate, AnAddressWithASessionGoesFirstAndHasAWorkerOfItsOwn) {
    limits.workers = 1;
    const int port = start();
    const std::string head = "GET /api/version HTTP/1.1\r\nHost: x\r\n\r\n";
    const int general = SendFrom("127.0.0.2", port, head);
    StandIn::Taken first = civetweb.take(1000);
    ASSERT_GE(first.fd, 0);
    EXPECT_EQ(first.head, head); // handed on as sent, and ended after it
    EXPECT_EQ(gate.peerOf(first.peerPort), "127.0.0.2");
    EXPECT_EQ(gate.peerOf(first.peerPort + 1), "");

    // The one worker for anyone is busy: another address waits, the
    // address with a session takes the worker kept for it, a second request
    // of that address waits too.
    const int waiting = SendFrom("127.0.0.3", port, head);
    EXPECT_LT(civetweb.take(300).fd, 0);
    const int session = SendFrom("127.0.0.1", port, head);
    StandIn::Taken kept = civetweb.take(1000);
    ASSERT_GE(kept.fd, 0);
    EXPECT_EQ(gate.peerOf(kept.peerPort), "127.0.0.1");
    const int again = SendFrom("127.0.0.1", port, head);
    EXPECT_LT(civetweb.take(300).fd, 0);

    // A worker free: the session's second request goes before the older
    // one of the other address. Each reply reaches its own client.
    StandIn::answer(first, "HTTP/1.1 200 OK\r\n\r\nfirst");
    EXPECT_EQ(ReplyOf(general), "HTTP/1.1 200 OK\r\n\r\nfirst");
    StandIn::Taken next = civetweb.take(1000);
    ASSERT_GE(next.fd, 0);
    EXPECT_EQ(gate.peerOf(next.peerPort), "127.0.0.1");
    StandIn::answer(kept, "kept");
    StandIn::answer(next, "next");
    StandIn::Taken last = civetweb.take(1000);
    ASSERT_GE(last.fd, 0);
    EXPECT_EQ(gate.peerOf(last.peerPort), "127.0.0.3");
    StandIn::answer(last, "last");
    EXPECT_EQ(ReplyOf(session), "kept");
    EXPECT_EQ(ReplyOf(again), "next");
    EXPECT_EQ(ReplyOf(waiting), "last");
    EXPECT_EQ(gate.peerOf(last.peerPort), ""); // forgotten once answered
}

TEST_F(RemoteGate, AFullTableDropsTheOldestHeadStillComingOfAnAddressWithoutASession) {
    limits.connections = 3;
    const int port = start();
    const int session = LoopbackConnectFrom("127.0.0.1", port);
    std::vector<int> others;
    for (int i = 2; i <= 4; ++i) {
        others.push_back(LoopbackConnectFrom("127.0.0." + std::to_string(i), port));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The fourth connection made room by closing the oldest of the others.
    EXPECT_TRUE(ClosedBy(others[0], Clock::now() + std::chrono::seconds(1)));
    EXPECT_FALSE(ClosedBy(others[1], Clock::now() + std::chrono::milliseconds(100)));
    EXPECT_FALSE(ClosedBy(session, Clock::now() + std::chrono::milliseconds(100)));
    // Still answering: the session's head comes and is handed on.
    const std::string head = "GET /api/version HTTP/1.1\r\n\r\n";
    (void)send(session, head.data(), head.size(), MSG_NOSIGNAL);
    StandIn::Taken taken = civetweb.take(1000);
    ASSERT_GE(taken.fd, 0);
    StandIn::answer(taken, "ok");
    EXPECT_EQ(ReplyOf(session), "ok");
    for (int fd : others) close(fd);
}

TEST_F(RemoteGate, AMalformedOrOverlongHeadIsRefusedWithoutReachingCivetweb) {
    limits.headBytes = 64;
    const int port = start();
    for (const std::string& bytes :
         {std::string("GET /\x01 HTTP/1.1\r\n\r\n"), "GET /" + std::string(100, 'a') + " HTTP/1.1\r\n\r\n"}) {
        EXPECT_EQ(ReplyOf(SendFrom("127.0.0.2", port, bytes)).substr(0, 15), "HTTP/1.1 400 Ba") << bytes;
    }
    EXPECT_LT(civetweb.take(100).fd, 0);
}

// A reply made already goes out from the gate itself, whole even when it
// is larger than the connection takes at once, without civetweb; a head it
// has none for is handed on.
TEST_F(RemoteGate, AReplyMadeAlreadyIsSentByTheGateItself) {
    const auto made = std::make_shared<const std::string>("HTTP/1.1 200 OK\r\n\r\n" + std::string(4 << 20, 'm'));
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> asked;
    gate.setGateReply([&](const std::string& head, const std::string& address) {
        std::lock_guard<std::mutex> lock(mutex);
        asked.emplace_back(head, address);
        return head.find("/made") != std::string::npos ? made : nullptr;
    });
    const int port = start();
    const std::string head = "GET /made HTTP/1.1\r\nHost: x\r\n\r\n";
    const int fd = SendFrom("127.0.0.2", port, head);
    std::string reply;
    EXPECT_TRUE(ClosedBy(fd, Clock::now() + std::chrono::seconds(5), &reply));
    close(fd);
    EXPECT_TRUE(reply == *made) << reply.size();
    EXPECT_LT(civetweb.take(100).fd, 0);

    const std::string other = "GET /other HTTP/1.1\r\n\r\n";
    const int handed = SendFrom("127.0.0.3", port, other);
    StandIn::Taken taken = civetweb.take(1000);
    ASSERT_GE(taken.fd, 0);
    EXPECT_EQ(taken.head, other);
    StandIn::answer(taken, "civetweb");
    EXPECT_EQ(ReplyOf(handed), "civetweb");
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::make_pair(head, std::string("127.0.0.2")));
    EXPECT_EQ(asked[1], std::make_pair(other, std::string("127.0.0.3")));
}

} // namespace
