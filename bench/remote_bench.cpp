// The remote connection on the loopback address, one worker thread: brush
// lists per second beside civetweb serving a fixed reply of the same bytes
// (same options, same client, a new connection per request). The program's
// gate answers a device's plain list itself from the reply kept for the
// state, so the nearest equal work is civetweb's bare reply, one connection
// each (`ratio`); a list the gate hands to the program's civetweb (asked
// with a query) beside civetweb behind the same gate, two connections each
// (`ratio_gated`), the work beyond it the session check and the routing;
// and the login, list and select round trip a companion device makes.
#include "remote/connect_api.h"
#include "remote/connection_gate.h"
#include "remote/web_server.h"
#include "support/loopback_http.h"

#include <benchmark/benchmark.h>
#include <civetweb.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <string>

namespace {

using namespace Zantiq::Orvella::Remote;

constexpr const char* kBenchCode = "bench-code-42";

std::shared_ptr<ApiState> BenchBrushState() {
    auto state = std::make_shared<ApiState>();
    state->productName = "Orvella";
    state->version = "1.0";
    ApiState::BrushLibrary library{"Orvella Brushes", {}};
    for (int c = 0; c < 12; ++c) {
        ApiState::Category category{"Category " + std::to_string(c), "cat" + std::to_string(c), {}};
        for (int v = 0; v < 16; ++v)
            category.variants.push_back({"Variant & Co " + std::to_string(v), "var" + std::to_string(v)});
        library.categories.push_back(std::move(category));
    }
    state->brushes.push_back(std::move(library));
    return state;
}

// The program's server on a free loopback port with one worker thread.
struct BenchRemoteServer {
    WebServer server;
    bool started = false;
    BenchRemoteServer() {
        WebServerConfiguration& c = server.Configuration();
        c.port = 0;
        c.bindAddress = "127.0.0.1";
        c.workerThreadCount = 1;
        c.passcode = kBenchCode;
        server.publishState(BenchBrushState());
        std::string error;
        started = server.Start(error);
    }
    std::string login() {
        const std::string reply =
            orvella_test::LoopbackGet(server.port(), std::string("/authorize?accesscode=") + kBenchCode);
        const size_t at = reply.find("session=");
        return at == std::string::npos ? std::string() : reply.substr(at, 8 + 32);
    }
};

// civetweb alone, with the server's options, writing fixed bytes.
struct CivetwebFixedReply {
    mg_context* context = nullptr;
    std::string reply;
    int port = 0;
    explicit CivetwebFixedReply(std::string bytes) : reply(std::move(bytes)) {
        const char* options[] = {"listening_ports", "127.0.0.1:0", "num_threads", "1", "request_timeout_ms", "10000",
                                 "enable_keep_alive", "no", "max_request_size", "16384", "connection_queue", "32",
                                 "listen_backlog", "32", nullptr};
        mg_init_library(0);
        mg_callbacks callbacks{};
        context = mg_start(&callbacks, this, options);
        if (!context) return;
        mg_set_request_handler(
            context, "/",
            [](mg_connection* connection, void* self) {
                const std::string& bytes = static_cast<CivetwebFixedReply*>(self)->reply;
                mg_write(connection, bytes.data(), bytes.size());
                return 200;
            },
            this);
        mg_server_port served[2] = {};
        if (mg_get_server_ports(context, 2, served) > 0) port = served[0].port;
    }
    ~CivetwebFixedReply() {
        if (context) mg_stop(context);
        mg_exit_library();
    }
};

void BM_RemoteBrushListBesideCivetweb(benchmark::State& state) {
    BenchRemoteServer remote;
    const std::string cookie = remote.login();
    if (!remote.started || cookie.empty()) {
        state.SkipWithError("the remote server did not start or log in");
        return;
    }
    const int port = remote.server.port();
    const std::string list = orvella_test::LoopbackGet(port, "/api/12.1/brushes/list", cookie);
    if (list.find("<variant") == std::string::npos) {
        state.SkipWithError("no brush list");
        return;
    }
    CivetwebFixedReply peer(list);
    if (peer.port == 0) {
        state.SkipWithError("civetweb did not start");
        return;
    }
    // The same civetweb behind a gate of the program's own limits, every
    // address taken as one with a session.
    ConnectionGate gate;
    ConnectionGateLimits limits;
    limits.workers = 1;
    std::string error;
    if (!gate.start("127.0.0.1", 0, peer.port, limits, [](const std::string&) { return true; }, error)) {
        state.SkipWithError(("the gate did not start: " + error).c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, theirs{}, gated{}, forwarded{};
    size_t bytes = 0;
    // The four take turns in a rotating order: what a server still does
    // after its client has the reply (closing, the gate's linger) falls into
    // the time of the one asked next, so each follows each as often.
    const struct {
        int port;
        const char* path;
        Clock::duration* time;
    } servers[] = {{port, "/api/12.1/brushes/list", &ours},
                   {peer.port, "/api/12.1/brushes/list", &theirs},
                   {gate.port(), "/api/12.1/brushes/list?all", &gated},
                   {port, "/api/12.1/brushes/list?all", &forwarded}};
    constexpr int kServers = int(std::size(servers));
    int turn = 0;
    for (auto _ : state) {
        for (int k = 0; k < kServers; ++k) {
            const auto& server = servers[(turn + k) % kServers];
            const auto start = Clock::now();
            const std::string reply = orvella_test::LoopbackGet(server.port, server.path, cookie);
            *server.time += Clock::now() - start;
            if (reply != list) {
                state.SkipWithError("a reply differs from the list");
                return;
            }
            bytes = reply.size();
        }
        turn = (turn + 1) % kServers;
    }
    const double n = double(state.iterations());
    const auto perSecond = [n](Clock::duration time) { return n / std::chrono::duration<double>(time).count(); };
    state.counters["reply_bytes"] = double(bytes);
    state.counters["lists_per_s"] = perSecond(ours);
    state.counters["civetweb_per_s"] = perSecond(theirs);
    state.counters["ratio"] = perSecond(ours) / perSecond(theirs);
    state.counters["forwarded_per_s"] = perSecond(forwarded);
    state.counters["civetweb_gated_per_s"] = perSecond(gated);
    state.counters["ratio_gated"] = perSecond(forwarded) / perSecond(gated);
}
BENCHMARK(BM_RemoteBrushListBesideCivetweb)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Log in, list the brushes, select a variant (acknowledged and queued).
void BM_RemoteLoginListSelect(benchmark::State& state) {
    BenchRemoteServer remote;
    if (!remote.started) {
        state.SkipWithError("the remote server did not start");
        return;
    }
    const int port = remote.server.port();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::string cookie = remote.login();
        const std::string list = orvella_test::LoopbackGet(port, "/api/12.1/brushes/list", cookie);
        const std::string selected = orvella_test::LoopbackGet(
            port, "/api/12.1/brushes/select?lib=Orvella%20Brushes&cat=cat3&var=var7", cookie);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (cookie.empty() || list.find("<variant") == std::string::npos ||
            selected.rfind("HTTP/1.1 200", 0) != 0) {
            state.SkipWithError("the round trip failed");
            return;
        }
        // The selections are queued for a main thread that this program does not run.
        API::Shutdown();
    }
}
BENCHMARK(BM_RemoteLoginListSelect)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
