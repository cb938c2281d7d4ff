// The remote connection's HTTP server: the access code file, logins,
// sessions bound to the address, failed attempts limited, 404 for the rest,
// and a real server on an ephemeral loopback port under a bounded flood and
// with other addresses holding idle and slow connections open.
#include "remote/access_code.h"
#include "remote/connect_api.h"
#include "remote/web_server.h"
#include "support/loopback_http.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Zantiq::Orvella::Remote;
using orvella_test::ScratchFolder;

namespace {

TEST(RemoteAccessCode, MadeAtRandomOnceKeptPrivateAndRefusedWhenOthersMayRead) {
    ScratchFolder scratch;
    // The test does not make the inner folder, so the first call has to create it along with the
    // file.
    std::string path = scratch / "orvella/remote-access-code";
    std::string error;
    std::string code = load_or_make_access_code(path, error);
    ASSERT_EQ(code.size(), kAccessCodeLength) << error;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The second call reads the stored code back; making a new one would shut out everybody who
    // was given the first.
    EXPECT_EQ(load_or_make_access_code(path, error), code);
    std::set<std::string> codes{code};
    for (int i = 0; i < 20; ++i) codes.insert(random_access_code());
    // A set drops duplicates, so 21 entries mean that the file's code and the 20 fresh ones all
    // differ.
    EXPECT_EQ(codes.size(), 21u);
    chmod(path.c_str(), 0644);
    // A file that others can read is refused with an empty code and an error, and is not quietly
    // replaced by a new code.
    EXPECT_TRUE(load_or_make_access_code(path, error).empty());
    EXPECT_FALSE(error.empty());
    scratch.write("blank", "\n");
    // The mode is made acceptable first, so the refusal can only come from the content: a lone
    // newline holds no code.
    chmod((scratch / "blank").c_str(), 0600);
    EXPECT_TRUE(load_or_make_access_code(scratch / "blank", error).empty());
}

// A chosen code is 6 to 64 characters, and a code file holds up to 64; each
// kept code reads back from its file.
TEST(RemoteAccessCode, ChosenAndStoredCodesAreHeldToTheirLengths) {
    // Codes arrive in two ways, and both are held to the limit: through set_access_code, and in a
    // file written by other means.
    ScratchFolder scratch;
    const std::string path = scratch / "orvella/remote-access-code";
    std::string error;
    // A first code is stored so that the refused length at the start of the table has something to
    // leave in place.
    ASSERT_TRUE(set_access_code(path, "first-code", error)) << error;
    const struct {
        size_t length;
        bool kept;
    } chosen[] = {{kMinChosenAccessCode - 1, false},
                  {kMinChosenAccessCode, true},
                  {kMaxAccessCode, true},
                  {kMaxAccessCode + 1, false}};
    // Follows the last code accepted. Length 5 leaves "first-code", 6 and 64 each replace it, and
    // 65 leaves the 64-character code, so a refused change never damages the stored one.
    std::string kept = "first-code";
    for (const auto& c : chosen) {
        const std::string code(c.length, 'k');
        // Cleared on each round, so that the text searched below comes from this call and not from
        // an earlier one.
        error.clear();
        EXPECT_EQ(set_access_code(path, code, error), c.kept) << c.length << ": " << error;
        if (c.kept) kept = code;
        else EXPECT_NE(error.find("6 to 64"), std::string::npos) << error;
        EXPECT_EQ(load_or_make_access_code(path, error), kept) << c.length << ": " << error;
    }
    for (size_t length : {kMaxAccessCode, kMaxAccessCode + 1}) {
        // The newline that ends the file is not counted: 64 characters and a newline read back as
        // 64 characters.
        const std::string file = scratch.write("stored-" + std::to_string(length), std::string(length, 's') + "\n");
        // With the mode set to owner only, length is the one thing that can make the difference
        // between the two files.
        chmod(file.c_str(), 0600);
        EXPECT_EQ(load_or_make_access_code(file, error), length <= kMaxAccessCode ? std::string(length, 's') : "")
            << length;
    }
}

// A code file any other user may read or write is refused; the owner's own
// permissions do not matter.
TEST(RemoteAccessCode, AFileOthersOrTheGroupMayUseIsRefused) {
    ScratchFolder scratch;
    const std::string path = scratch.write("code", "the-code\n");
    // The accepted modes are those where mode & 077 is zero. The refused ones set a single bit for
    // the group or for others, and last the common 0644. Even an execute bit counts: 0610 & 077 is
    // 010.
    const struct {
        mode_t mode;
        bool read;
    } cases[] = {{0600, true}, {0400, true}, {0700, true}, {0604, false}, {0602, false},
                 {0601, false}, {0640, false}, {0620, false}, {0610, false}, {0644, false}};
    for (const auto& c : cases) {
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        std::string error;
        const std::string code = load_or_make_access_code(path, error);
        EXPECT_EQ(code, c.read ? "the-code" : "") << std::oct << c.mode;
        if (!c.read) EXPECT_NE(error.find("only its owner may read"), std::string::npos) << error;
    }
}

// The pairs differ in the last byte, in length, and by a trailing zero byte that a C string
// comparison would not see. Two empty codes do not match either, so a code that was never set lets
// nobody in.
TEST(RemoteAccessCode, ComparedOverEveryByte) {
    EXPECT_TRUE(same_code("abc", "abc"));
    EXPECT_FALSE(same_code("abc", "abd"));
    EXPECT_FALSE(same_code("abc", "abcd"));
    EXPECT_FALSE(same_code(std::string("ab\0", 3), "ab"));
    EXPECT_FALSE(same_code("", ""));
    // The login helpers below cut exactly 32 characters out of the reply, so they depend on this
    // length.
    EXPECT_EQ(random_session_id().size(), 32u);
}

// Puts requests straight to answer(), without sockets or threads, and with a clock the test moves
// by hand, so expiry and lockout need no waiting. Paths and queries arrive already split; parsing
// of raw messages is covered by the loopback tests.
class RemoteServer : public ::testing::Test {
protected:
    void SetUp() override {
        server.Configuration().passcode = "right-code";
        // Time is counted in seconds, and it moves only when a test adds to the clock.
        server.setClock([this] { return clock.load(); });
        auto state = std::make_shared<ApiState>();
        state->brushes.push_back({"lib", {{"cat", "c", {{"var", "v"}}}}});
        server.publishState(state);
        std::string error;
        // The passcode set above is put into force here without Start(). A test that changes the
        // configuration has to call this again.
        ASSERT_TRUE(server.applyConfiguration(error)) << error;
    }
    // GoogleTest runs this even after a failed ASSERT, so the shutdown is not skipped.
    void TearDown() override { API::Shutdown(); }
    HttpRequest get(const std::string& path, const std::string& query = {}, const std::string& cookie = {},
                    const std::string& address = "10.0.0.1") {
        return HttpRequest{"GET", path, query, cookie, address};
    }
    // Returns the cookie ready to send back, "session=" (8 characters) and the id (32), or an
    // empty string when the login was refused.
    std::string login(const std::string& address = "10.0.0.1") {
        std::string reply = server.answer(get("/authorize", "accesscode=right-code", {}, address));
        size_t at = reply.find("session=");
        return at == std::string::npos ? std::string() : reply.substr(at, 8 + 32);
    }
    WebServer server;
    std::atomic<int64_t> clock{1000};
};

TEST_F(RemoteServer, LoginGivesASessionBoundToTheAddressThatExpires) {
    EXPECT_EQ(server.answer(get("/api/12.1/brushes/list")), kNotAuthorisedReply);
    std::string cookie = login();
    ASSERT_FALSE(cookie.empty());
    // The session is found although another cookie stands before it.
    EXPECT_NE(server.answer(get("/api/12.1/brushes/list", {}, "x=1; " + cookie)).find("<brush-list>"),
              std::string::npos);
    EXPECT_EQ(server.answer(get("/api/12.1/brushes/list", {}, cookie, "10.0.0.2")), kNotAuthorisedReply);
    EXPECT_NE(login(), cookie.substr(8)); // every login a new random id
    // The session began at this clock's 1000. Moving on by exactly its lifetime already ends it,
    // so the last second is not included.
    clock += WebServer::kSessionSeconds;
    EXPECT_EQ(server.answer(get("/api/12.1/brushes/list", {}, cookie)), kNotAuthorisedReply);
}

// A list is made once for the state it shows and serves the requests after
// it: each published change shows in the next reply of every list, a state
// published again unchanged gives the same bytes, and the session is still
// asked for each request.
TEST_F(RemoteServer, EveryPublishedChangeShowsInTheNextList) {
    const std::string cookie = login();
    ASSERT_FALSE(cookie.empty());
    // The order matters: the table of changes below refers to these paths by index.
    const char* const lists[] = {"/api/12.1/brushes/list", "/api/12.1/content/list", "/api/12.1/commands/list",
                                 "/api/12.1/cp/list", "/api/version"};
    const auto replies = [&] {
        std::vector<std::string> out;
        for (const char* path : lists) out.push_back(server.answer(get(path, {}, cookie)));
        return out;
    };
    const auto first = replies();
    EXPECT_NE(first[0].find("name=\"var\" key=\"v\""), std::string::npos);
    // The second round must match byte for byte, so nothing that varies from one request to the
    // next may enter a list.
    EXPECT_EQ(replies(), first) << "from the kept replies";
    // Each change touches one part of the state and is looked for in the one list that shows it,
    // so every list is tested for picking up news.
    const struct {
        const char* name;
        std::function<void(ApiState&)> change;
        size_t list; // the reply that shows it
        const char* shown;
    } changes[] = {
        {"a variant renamed", [](ApiState& s) { s.brushes[0].categories[0].variants[0].name = "other"; }, 0,
         "name=\"other\""},
        {"content", [](ApiState& s) { s.content.push_back({"CCmdSetPaper", {{"papers", {{"grain", "g1"}}}}}); }, 1,
         "key=\"g1\""},
        {"a command", [](ApiState& s) { s.commands.push_back({"Flip", "guid-1"}); }, 2, "guid=\"guid-1\""},
        {"a palette", [](ApiState& s) { s.palettes.push_back({"pal", 4, "<palette/>"}); }, 3, "id=\"4\""},
        {"the version", [](ApiState& s) { s.version = "2.5"; }, 4, "version=\"2.5\""},
    };
    // Holds the same contents as the state published in SetUp, as a starting point the test can
    // copy from.
    auto state = std::make_shared<ApiState>();
    state->brushes.push_back({"lib", {{"cat", "c", {{"var", "v"}}}}});
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        // The change is made on a copy, because the server shares ownership of the published
        // state. Changes pile up, since the copy becomes the base of the next round.
        auto next = std::make_shared<ApiState>(*state);
        c.change(*next);
        server.publishState(next);
        const auto shown = replies();
        EXPECT_NE(shown[c.list].find(c.shown), std::string::npos) << shown[c.list];
        // This is a different object with equal contents, so the replies may depend on what a
        // state holds but not on which object it is.
        server.publishState(std::make_shared<ApiState>(*next)); // the same lists copied again
        EXPECT_EQ(replies(), shown);
        state = next;
    }
    EXPECT_EQ(server.answer(get(lists[0])), kNotAuthorisedReply) << "a kept list still asks for the session";
    // The explicit length of 2 keeps the zero byte in the path. A comparison that stopped at that
    // byte would take this for the list itself.
    EXPECT_EQ(server.answer(get(std::string(lists[0]) + std::string("\0x", 2), {}, cookie)), kNotFoundReply);
}

TEST_F(RemoteServer, WrongCodesAreLimitedPerAddress) {
    // Even rounds send no code at all and odd rounds a wrong one. The lockout that follows shows
    // that a missing code counts as a failure too.
    for (int i = 0; i < WebServer::kFailuresBeforeLockout; ++i)
        EXPECT_EQ(server.answer(get("/authorize", i % 2 ? "accesscode=wrong" : "")), kNotAuthorisedReply);
    // Locked out: even the right code waits, while another address logs in.
    EXPECT_EQ(server.answer(get("/authorize", "accesscode=right-code")), kTooManyReply);
    // The count belongs to the address, so one device's mistakes do not shut out the others.
    EXPECT_FALSE(login("10.0.0.9").empty());
    // The lockout ends exactly at its length; no extra second is needed.
    clock += WebServer::kLockoutSeconds;
    EXPECT_FALSE(login().empty());
}

// The right code forgets the address's failures: four wrong, one right and
// one wrong leave it free to log in.
TEST_F(RemoteServer, TheRightCodeClearsTheFailuresOfItsAddress) {
    // Stops one short of the lockout. If the login did not clear the count, the next wrong code
    // would reach the limit and the last login would be refused.
    for (int i = 0; i < WebServer::kFailuresBeforeLockout - 1; ++i)
        ASSERT_EQ(server.answer(get("/authorize", "accesscode=wrong")), kNotAuthorisedReply);
    ASSERT_FALSE(login().empty());
    EXPECT_EQ(server.answer(get("/authorize", "accesscode=wrong")), kNotAuthorisedReply);
    EXPECT_FALSE(login().empty()) << "not locked out";
}

// A path or an access code of the longest length is answered; one byte more
// is not.
TEST_F(RemoteServer, APathAndACodeOfTheLongestLengthAreAnswered) {
    // The version route accepts anything that follows its path, so the padding alone decides the
    // length. "/api/version" is 12 characters long, hence the subtraction.
    for (size_t length : {kMaxApiPath, kMaxApiPath + 1}) {
        const std::string path = "/api/version" + std::string(length - 12, 'v');
        ASSERT_EQ(path.size(), length);
        const std::string reply = server.answer(get(path));
        if (length <= kMaxApiPath) EXPECT_NE(reply.find("<host-info"), std::string::npos) << length;
        else EXPECT_EQ(reply, kNotFoundReply) << length;
    }
    // Too long a passcode is refused when the configuration is applied, before any request could
    // be compared with it.
    for (size_t length : {kMaxAccessCode, kMaxAccessCode + 1}) {
        WebServer longest;
        longest.Configuration().passcode = std::string(length, 'c');
        std::string error;
        EXPECT_EQ(longest.applyConfiguration(error), length <= kMaxAccessCode) << length << ": " << error;
    }
    const std::string code(kMaxAccessCode, 'c');
    // The fixture's server already runs on another code, so the new one has to be applied before
    // the login.
    server.Configuration().passcode = code;
    std::string error;
    ASSERT_TRUE(server.applyConfiguration(error)) << error;
    const std::string reply = server.answer(get("/authorize", "accesscode=" + code));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // reply begins with the text.
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\nSet-Cookie: session=", 0), 0u) << reply;
}

TEST_F(RemoteServer, OnlyTheApiIsServedAndEverythingElseIsNotFound) {
    // The paths are asked with a valid session, because without one an unknown path under /api/ is
    // answered as not authorised.
    std::string cookie = login();
    for (const char* path : {"/", "/index.html", "/../etc/passwd", "/api/12.1/nothing", "/api/12.1/image/list"})
        EXPECT_EQ(server.answer(get(path, {}, cookie)), kNotFoundReply) << path;
    EXPECT_EQ(server.answer(HttpRequest{"POST", "/api/version", "", "", "10.0.0.1"}), kNotFoundReply);
    EXPECT_NE(server.answer(get("/api/version")).find("<host-info"), std::string::npos); // no session needed
    // The id has the right length but was never handed out, so its form alone opens nothing.
    EXPECT_EQ(server.answer(get("/api/12.1/brushes/list", {}, "session=" + std::string(32, 'G'))),
              kNotAuthorisedReply);
}

TEST_F(RemoteServer, SessionsAreCapped) {
    // Every login succeeds, also those past the cap: a full server goes on accepting devices while
    // the count stays at its limit.
    for (int i = 0; i < 20; ++i) ASSERT_FALSE(login("10.0.1." + std::to_string(i)).empty());
    EXPECT_EQ(server.sessionCount(), static_cast<size_t>(WebServerConfiguration::DefaultSimultaneousSessionCount));
}

// The server keeps 1 to 64 sessions: it starts with 64 and keeps that many,
// and refuses 0 and 65.
TEST(RemoteServerStart, KeepsOneToSixtyFourSessions) {
    // Covers both limits, the values just outside them and a negative count, which would become
    // huge if it were converted to an unsigned size before the check.
    for (int count : {0, 65, -1, 64, 1}) {
        WebServer server;
        server.Configuration().passcode = "the-code";
        // Port 0 lets the system pick a free port, so tests do not collide with each other or with
        // a running server.
        server.Configuration().port = 0;
        server.Configuration().bindAddress = "127.0.0.1";
        server.Configuration().simultaneousSessionCount = count;
        std::string error;
        const bool started = server.Start(error);
        if (count < 1 || count > 64) {
            EXPECT_FALSE(started) << count;
            EXPECT_NE(error.find("session count must be 1 to 64"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(started) << count << ": " << error;
        // Logs in three more devices than fit, 67 for 64 and 4 for 1. None is turned away, yet the
        // count below stays at the setting.
        for (int i = 0; i < count + 3; ++i)
            EXPECT_NE(server.answer(HttpRequest{"GET", "/authorize", "accesscode=the-code", "",
                                                "10.0.2." + std::to_string(i)}),
                      kNotAuthorisedReply);
        EXPECT_EQ(server.sessionCount(), size_t(count));
        server.Stop();
    }
    API::Shutdown();
}

TEST(RemoteServerStart, RefusesBadSettingsAndABusyPort) {
    WebServer server;
    std::string error;
    // Without an access code the server must not start at all.
    EXPECT_FALSE(server.Start(error)); // no access code
    server.Configuration().passcode = "code";
    // The last value is 92270, which cut to 16 bits would become 26734, a usable port. Likewise
    // 65536 would become 0 and -1 would become 65535, so the check has to come before any
    // narrowing.
    for (int port : {-1, 65536, 65535 + 26735}) {
        server.Configuration().port = port;
        EXPECT_FALSE(server.Start(error)) << port;
        EXPECT_NE(error.find("port"), std::string::npos);
    }
    server.Configuration().port = 0;
    server.Configuration().bindAddress = "127.0.0.1";
    ASSERT_TRUE(server.Start(error)) << error;
    WebServer second;
    second.Configuration() = server.Configuration();
    // The first server's configuration still says 0, so the port it really listens on has to be
    // asked for. Copying the 0 would give the second server a free port of its own.
    second.Configuration().port = server.port();
    EXPECT_FALSE(second.Start(error));
}

using orvella_test::ClosedBy;
using orvella_test::LoopbackConnectFrom;
using orvella_test::LoopbackExchange;

// The first line of a reply. An empty reply gives an empty string, so a closed connection fails
// the comparison instead of throwing.
std::string status(const std::string& reply) { return reply.substr(0, reply.find("\r\n")); }

// Logs in once, then mixes good requests with malformed ones from eight threads, and checks that
// good ones are still answered, that memory does not grow and that nothing answers after Stop().
TEST(RemoteServerLoopback, LogsInListsAndSurvivesAFloodOfRequestsAndMalformedMessages) {
    WebServer server;
    server.Configuration().passcode = "loop-code";
    server.Configuration().port = 0;
    server.Configuration().bindAddress = "127.0.0.1";
    auto state = std::make_shared<ApiState>();
    state->brushes.push_back({"lib", {{"cat", "c", {{"var", "v"}}}}});
    server.publishState(state);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    const int port = server.port();
    ASSERT_GT(port, 0);

    std::string login = LoopbackExchange(port, "GET /authorize?accesscode=loop-code HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(status(login), "HTTP/1.1 200 OK");
    // The status is asserted first, because with no "session=" in the reply substr would throw.
    std::string cookie = login.substr(login.find("session="), 8 + 32);
    std::string list = "GET /api/12.1/brushes/list HTTP/1.1\r\nHost: x\r\nCookie: " + cookie + "\r\n\r\n";
    EXPECT_NE(LoopbackExchange(port, list).find("<variant name=\"var\" key=\"v\"/>"), std::string::npos);
    EXPECT_EQ(status(LoopbackExchange(port, "GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n")), "HTTP/1.1 404 Not Found");

    // Covers empty and nonsense requests, an overlong cookie, path and code, broken escapes and a
    // zero byte. That last entry gives its length explicitly, since a string built from plain C
    // text would end at the zero.
    const std::string malformed[] = {
        "\r\n\r\n",
        "GARBAGE\r\n\r\n",
        "GET /api/12.1/brushes/list HTTP/1.1\r\nCookie: " + std::string(20000, 'x') + "\r\n\r\n",
        "GET /" + std::string(30000, 'a') + " HTTP/1.1\r\n\r\n",
        std::string("GET /api/version\0 HTTP/1.1\r\n\r\n", 31),
        "GET /api/12.1/cp/select?guid=%%%%%% HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /authorize?accesscode=" + std::string(5000, 'z') + " HTTP/1.1\r\n\r\n",
    };
    // Measured after the first login and list, so what the server sets up once is not taken for
    // growth.
    const size_t heapBefore = orvella_test::HeapBytesInUse();
    std::atomic<int> wrongAnswers{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t)
        clients.emplace_back([&, t] {
            // 8 clients send 25 requests each, 200 in all, of which 100 are malformed.
            for (int i = 0; i < 25; ++i) {
                // Odd sums send a malformed message and even ones a list. The index takes only odd
                // sums modulo 7, which still reach all seven entries; with an even number of
                // entries, half would never be sent.
                if ((i + t) % 2) {
                    (void)LoopbackExchange(port, malformed[static_cast<size_t>(i + t) % std::size(malformed)]);
                } else if (LoopbackExchange(port, list).find("</brush-list>") == std::string::npos) {
                    // Only counted here, and checked once the threads have ended.
                    ++wrongAnswers;
                }
            }
        });
    // The threads use this function's locals by reference, so they must end before the results are
    // read.
    for (auto& client : clients) client.join();
    EXPECT_EQ(wrongAnswers.load(), 0);
    // The overlong code in the flood must not log anybody in, so at most the one session from
    // above exists.
    EXPECT_LE(server.sessionCount(), 1u);
    // Nothing of the flood is kept: no per-request memory outlives its reply.
    EXPECT_LT(orvella_test::HeapBytesInUse(), heapBefore + (1u << 20));
    EXPECT_NE(LoopbackExchange(port, list).find("</brush-list>"), std::string::npos);
    server.Stop();
    // Once stopped, the server sends nothing back, not even an error reply.
    EXPECT_TRUE(LoopbackExchange(port, list).empty());
}

// Each path reaches the same answer through the running server as the
// rules say: a route whose path must be whole is not answered for a longer
// one, a route that takes what follows its path is, paths match with regard
// to case, and a path that only begins like a real one (/api against /apix,
// /authorize against /authorizex) is not found.
TEST(RemoteServerLoopback, EveryPathGetsItsRoutesAnswerAndOthersAreNotFound) {
    WebServer server;
    server.Configuration().passcode = "path-code";
    server.Configuration().port = 0;
    server.Configuration().bindAddress = "127.0.0.1";
    auto state = std::make_shared<ApiState>();
    state->brushes.push_back({"lib", {{"cat", "c", {{"var", "v"}}}}});
    // The last field is what cp/select sends back for the palette with this id.
    state->palettes.push_back({"pal", 3, "<palette id=\"3\"/>\n"});
    server.publishState(state);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    const int port = server.port();
    const std::string login = orvella_test::LoopbackGet(port, "/authorize?accesscode=path-code");
    ASSERT_EQ(status(login), "HTTP/1.1 200 OK");
    const std::string cookie = login.substr(login.find("session="), 8 + 32);

    // expect: a whole reply, or text the reply holds.
    struct Case {
        const char* path;
        // Some paths come with and without a session, because under /api/ the session is asked for
        // first: "/api/12.1/nothing" is not authorised without one and not found with one, so a
        // stranger cannot learn which paths exist there.
        bool session;
        // Escapes do not lead to a route: "%6cist" spells "list" once decoded, and is still not
        // found.
        const char* expect;
    } cases[] = {
        {"/", true, kNotFoundReply},
        {"/api", true, kNotFoundReply},
        {"/api", false, kNotFoundReply},
        {"/apix", true, kNotFoundReply},
        {"/api/", false, kNotAuthorisedReply},
        {"/api/", true, kNotFoundReply},
        {"/api/version", false, "<host-info"},
        {"/api/versions", false, "<host-info"},
        {"/api/version/x", false, "<host-info"},
        {"/API/version", false, kNotFoundReply},
        {"/api/12.1", true, kNotFoundReply},
        {"/api/12.1/version", false, kNotAuthorisedReply},
        {"/api/12.1/version", true, kNotFoundReply},
        {"/api/12.1/cp/list", false, kNotAuthorisedReply},
        {"/api/12.1/cp/list", true, "<custom-palettes>"},
        {"/api/12.1/cp/list?x=1", true, "<custom-palettes>"},
        {"/api/12.1/cp/list/", true, kNotFoundReply},
        {"/api/12.1/cp/lists", true, kNotFoundReply},
        {"/api/12.1/cp/list%24", true, kNotFoundReply},
        // An escaped control byte is no part of any path served.
        {"/api/12.1/cp/list%00.png", true, kNotFoundReply},
        {"/api/12.1/cp/list%00", true, kNotFoundReply},
        {"/api/12.1/brushes/list%00.png", true, kNotFoundReply},
        {"/api/12.1/brushes/list%0a", true, kNotFoundReply},
        {"/api/12.1/brushes/list%1F", true, kNotFoundReply},
        {"/api/12.1/brushes/list%7f", true, kNotFoundReply},
        {"/api/version%00", false, kNotFoundReply},
        {"/api/12.1/cp/%6cist", true, kNotFoundReply},
        {"/api/12.1/CP/list", true, kNotFoundReply},
        {"/api/12.1/cp/select?guid=3", true, "<palette id=\"3\"/>"},
        {"/api/12.1/cp/select/?guid=3", true, kNotFoundReply},
        {"/api/12.1/brushes/list", true, "<brush-list>"},
        {"/api/12.1/brushes/listing", true, "<brush-list>"},
        {"/api/12.1/brushes/list/x", true, "<brush-list>"},
        {"/api/12.1/Brushes/list", true, kNotFoundReply},
        {"/api/12.1/brushes/list", false, kNotAuthorisedReply},
        {"/api/12.1/image/select?guid=none", true, kNotFoundReply},
        {"/api/12.1/nothing", false, kNotAuthorisedReply},
        {"/api/12.1/nothing", true, kNotFoundReply},
        {"/authorizex?accesscode=path-code", false, kNotFoundReply},
        {"/authorize/x?accesscode=path-code", false, kNotFoundReply},
        {"/Authorize?accesscode=path-code", false, kNotFoundReply},
    };
    for (const Case& c : cases) {
        const std::string reply = orvella_test::LoopbackGet(port, c.path, c.session ? cookie : std::string());
        // The fixed replies begin with a status line, so an expectation starting with "HTTP/" must
        // equal the reply in full. Any other text only has to occur in it.
        if (std::string_view(c.expect).rfind("HTTP/", 0) == 0)
            EXPECT_EQ(reply, c.expect) << c.path << (c.session ? " with a session" : "");
        else
            EXPECT_NE(reply.find(c.expect), std::string::npos) << c.path << ": " << reply;
    }
    const std::string post = "POST /api/version HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
    // Only the method is different here; the same path with GET is answered without a session.
    EXPECT_EQ(orvella_test::LoopbackExchange(port, post), kNotFoundReply);
    EXPECT_EQ(server.sessionCount(), 1u); // no other path logged in
}

// A list asked again is answered from the one kept for the state, at the
// server's gate, with the same bytes; the session is still asked each time,
// bound to its address and its time, and a newly published state shows at
// once. Heads that are not the plainest GET reach the same answers.
TEST(RemoteServerLoopback, AKeptListAskedAgainIsTheSameAndStillAsksForTheSession) {
    // Declared before the server so that it is destroyed after it, since the server calls the
    // function that reads it. It is atomic because the server may read it while the test changes
    // it.
    std::atomic<int64_t> clock{1000};
    WebServer server;
    server.Configuration().passcode = "kept-code";
    server.Configuration().port = 0;
    server.Configuration().bindAddress = "127.0.0.1";
    server.setClock([&clock] { return clock.load(); });
    auto state = std::make_shared<ApiState>();
    state->brushes.push_back({"lib", {{"cat", "c", {{"var", "v"}}}}});
    server.publishState(state);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    const int port = server.port();
    const std::string login = orvella_test::LoopbackGet(port, "/authorize?accesscode=kept-code");
    ASSERT_EQ(status(login), "HTTP/1.1 200 OK");
    const std::string cookie = login.substr(login.find("session="), 8 + 32);
    // Sends one raw head and returns the reply. A source address is given only where the test
    // wants to appear as another device.
    const auto list = [&](const std::string& head, const char* from = nullptr) {
        return LoopbackExchange(port, head, from);
    };
    // The simplest form of the request, used as the yardstick: the other heads must get the same
    // bytes or be refused.
    const std::string plain = "GET /api/12.1/brushes/list HTTP/1.1\r\nHost: x\r\nCookie: " + cookie + "\r\n\r\n";
    const std::string first = list(plain);
    ASSERT_NE(first.find("<variant name=\"var\" key=\"v\"/>"), std::string::npos) << first;
    // Each head departs from the plain one in its own way: an older version with a lower-case
    // header name and no space, a longer path with a second cookie, a query, a "." segment, and
    // bare newlines.
    const std::string others[] = {
        "GET /api/12.1/brushes/list HTTP/1.0\r\ncookie:" + cookie + "\r\n\r\n",
        "GET /api/12.1/brushes/list/x HTTP/1.1\r\nCookie: a=b; " + cookie + "\r\n\r\n",
        "GET /api/12.1/brushes/list?x=1 HTTP/1.1\r\nCookie: " + cookie + "\r\n\r\n",
        "GET /api/12.1/./brushes/list HTTP/1.1\r\nCookie: " + cookie + "\r\n\r\n",
        "GET /api/12.1/brushes/list HTTP/1.1\nCookie: " + cookie + "\n\n",
    };
    // Asked again unchanged before the variants, so a difference further down comes from the head
    // and not from the repetition.
    EXPECT_EQ(list(plain), first);
    for (const std::string& head : others) EXPECT_EQ(list(head), first) << head;

    // Near misses: no cookie, an id one character short (39 of the 40 in all), one character too
    // long, a cookie name with a letter in front, and a header whose name merely ends in "Cookie".
    const std::string refused[] = {
        "GET /api/12.1/brushes/list HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /api/12.1/brushes/list HTTP/1.1\r\nCookie: " + cookie.substr(0, 39) + "\r\n\r\n",
        "GET /api/12.1/brushes/list HTTP/1.1\r\nCookie: " + cookie + "0\r\n\r\n",
        "GET /api/12.1/brushes/list HTTP/1.1\r\nCookie: x" + cookie + "\r\n\r\n",
        "GET /api/12.1/brushes/list HTTP/1.1\r\nX-Cookie: " + cookie + "\r\n\r\n",
    };
    for (const std::string& head : refused) EXPECT_EQ(list(head), kNotAuthorisedReply) << head;
    // The cookie is valid and the list is already kept, but the request comes from a different
    // loopback address.
    EXPECT_EQ(list(plain, "127.0.0.2"), kNotAuthorisedReply) << "another address";
    EXPECT_EQ(list("GET /api/12.1/Brushes/list HTTP/1.1\r\nCookie: " + cookie + "\r\n\r\n"), kNotFoundReply);
    EXPECT_EQ(list("POST /api/12.1/brushes/list HTTP/1.1\r\nCookie: " + cookie + "\r\nContent-Length: 0\r\n\r\n"),
              kNotFoundReply);

    // The published state is left untouched; the new name goes into a copy.
    auto renamed = std::make_shared<ApiState>(*state);
    renamed->brushes[0].categories[0].variants[0].name = "renamed";
    server.publishState(renamed);
    // Asked twice, because the first reply follows the change and the second may come from the
    // newly kept list; both have to show the new name.
    for (int i = 0; i < 2; ++i) EXPECT_NE(list(plain).find("name=\"renamed\""), std::string::npos) << i;
    // No new state is published here, so time alone must be enough to refuse a list that was
    // served a moment ago.
    clock += WebServer::kSessionSeconds;
    EXPECT_EQ(list(plain), kNotAuthorisedReply) << "the session has expired";
}

// Raises the soft limit of open files towards `wanted` (at most the hard
// limit); the limit then in force.
rlim_t RaiseOpenFileLimit(rlim_t wanted) {
    rlimit limit{};
    // Returning 0 leads the caller to an idle count of 0, so its check fails with a message
    // instead of the test running short of descriptors.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    // The limit is only ever raised. Going up to the hard limit needs no privilege, and reading
    // the value again gives what is really in force even if the change was refused.
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min(wanted, limit.rlim_max);
        (void)setrlimit(RLIMIT_NOFILE, &limit);
        (void)getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur;
}

TEST(RemoteServerLoopback, ALoggedInDeviceIsAnsweredWhileOtherAddressesHoldIdleAndSlowConnections) {
    using Clock = std::chrono::steady_clock;
    // Each idle connection costs two descriptors, the test's end and the server's.
    const rlim_t files = RaiseOpenFileLimit(4096);
    // Keeps 200 descriptors for everything else and halves the rest: 4096 gives 1948, cut to 1000,
    // while 1024 gives 412 and 800 just reaches the 300 required. The test against 400 also keeps
    // the unsigned subtraction from wrapping round.
    const int idleCount = static_cast<int>(std::min<rlim_t>(1000, files > 400 ? (files - 200) / 2 : 0));
    ASSERT_GE(idleCount, 300) << "open-file limit " << files;

    WebServer server;
    server.Configuration().passcode = "hold-code";
    server.Configuration().port = 0;
    server.Configuration().bindAddress = "127.0.0.1";
    auto state = std::make_shared<ApiState>();
    state->brushes.push_back({"lib", {{"cat", "c", {{"var", "v"}}}}});
    server.publishState(state);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    const int port = server.port();
    const std::string login = LoopbackExchange(port, "GET /authorize?accesscode=hold-code HTTP/1.1\r\n\r\n");
    ASSERT_EQ(status(login), "HTTP/1.1 200 OK");
    const std::string list = "GET /api/12.1/brushes/list HTTP/1.1\r\nCookie: " +
                             login.substr(login.find("session="), 8 + 32) + "\r\n\r\n";
    // Taken before the crowd arrives but after the login, so the comparison at the end covers what
    // the held connections cost.
    const size_t heapBefore = orvella_test::HeapBytesInUse();

    // Other addresses: idle connections, as many as one address may hold,
    // and slow ones that send their head a byte at a time.
    const auto start = Clock::now();
    std::vector<int> idle;
    for (int i = 0; i < idleCount; ++i) {
        // Integer division fills one source address up to its full share before moving to the
        // next, so none of the idle connections is turned away for exceeding it.
        const int from = i / WebServer::kConnectionsPerAddress;
        idle.push_back(LoopbackConnectFrom("127.0.1." + std::to_string(1 + from), port));
        ASSERT_GE(idle.back(), 0);
    }
    std::vector<int> slow;
    for (int i = 0; i < 10; ++i) {
        // Each slow connection has its own address, so the limit per address plays no part in how
        // they are treated.
        slow.push_back(LoopbackConnectFrom("127.0.2." + std::to_string(1 + i), port));
        ASSERT_GE(slow.back(), 0);
    }
    std::atomic<bool> done{false};
    std::thread dribble([&] {
        const std::string head = "GET /api/version HTTP/1.1\r\nHost: x\r\n\r\n";
        // The position wraps round, so bytes keep coming for as long as the test needs them. The
        // head is 38 bytes long and one goes out about every half second, so a whole head would
        // take over 18 seconds.
        for (size_t at = 0; !done.load(); ++at) {
            // Once the server has closed a connection, sending on it would normally raise a signal
            // that ends the process. The flag turns that into an error, which is ignored.
            for (int fd : slow) (void)send(fd, head.data() + at % head.size(), 1, MSG_NOSIGNAL);
            // The half second is slept in five pieces, so the thread notices the end quickly.
            for (int t = 0; t < 5 && !done.load(); ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    // The logged-in device is answered at once, and so is a new one, which
    // a wrong code still turns away.
    for (int i = 0; i < 3; ++i) {
        // The time limit is the point of the check: a server that handled connections one after
        // another would answer only after the crowd had timed out.
        const auto asked = Clock::now();
        EXPECT_NE(LoopbackExchange(port, list).find("</brush-list>"), std::string::npos);
        EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1)) << "request " << i;
    }
    const auto asked = Clock::now();
    EXPECT_EQ(status(LoopbackExchange(port, "GET /authorize?accesscode=no HTTP/1.1\r\n\r\n", "127.0.3.1")),
              "HTTP/1.1 401 Unauthorized");
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1));

    // One address more than its share: the extra connection is closed at
    // once, the others stay open.
    std::vector<int> share;
    // The loop runs to the share inclusive, which makes one connection more than allowed.
    for (int i = 0; i <= WebServer::kConnectionsPerAddress; ++i) {
        share.push_back(LoopbackConnectFrom("127.0.4.1", port));
        ASSERT_GE(share.back(), 0);
        // The pause helps the server take the connections in the order they were made, so that the
        // last one is the one too many.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ClosedBy(share.back(), Clock::now() + std::chrono::seconds(1)));
    // Checked over a short wait only, since this connection sends nothing either and will be
    // closed when its own time for a head runs out.
    EXPECT_FALSE(ClosedBy(share.front(), Clock::now() + std::chrono::milliseconds(200)));

    // A head that has not arrived whole in its time is dropped: the slow and
    // the idle connections are all closed soon after.
    const auto deadline = start + std::chrono::milliseconds(WebServer::kHeadMilliseconds + 1500);
    int slowOpen = 0;
    int idleOpen = 0;
    // The slow connections are still receiving bytes while this waits, so the limit must apply to
    // the whole head and not to the pause between bytes. All waits share one deadline and so do
    // not add up.
    for (int fd : slow) slowOpen += ClosedBy(fd, deadline) ? 0 : 1;
    for (int fd : idle) idleOpen += ClosedBy(fd, deadline) ? 0 : 1;
    EXPECT_EQ(slowOpen, 0);
    EXPECT_EQ(idleOpen, 0);
    done = true;
    // The thread has to end before the descriptors are closed; otherwise it could write to a
    // number the system has already given to something else.
    dribble.join();
    for (const auto* fds : {&idle, &slow, &share})
        for (int fd : *fds) close(fd);
    // Up to a thousand connections have come and gone, and less than 16 MiB of growth may remain.
    EXPECT_LT(orvella_test::HeapBytesInUse(), heapBefore + (16u << 20));
    // The session from the start still works, so dropping the crowd did not cost the logged-in
    // device its login.
    EXPECT_NE(LoopbackExchange(port, list).find("</brush-list>"), std::string::npos);
}

} // namespace
