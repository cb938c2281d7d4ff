// Script benchmarks: a 10,000-line script text read and written, and
// 1,000,000 stroke points recorded into a session and read back.
#include "bench_paths.h"
#include "script/script_in.h"
#include "script/script_out.h"
#include "script/session.h"
#include "script/stroke_tokens.h"
#include "script/vocabulary.h"
#include "support/scratch_script_store.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Each benchmark calls this first, and the static flag lets initialize_scripts run only once in
// the process.
void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    initialize_scripts();
}

// 10,000 lines: strokes of 20 points between their start and end lines.
std::string scriptText() {
    std::string text;
    char line[256];
    int lines = 0;
    for (int s = 0; lines < 10000; ++s) {
        text += "stroke_start\n";
        ++lines;
        // Stopping at 9999 leaves room for the closing line, so the text has exactly 10,000 lines
        // and no open stroke. A full stroke takes 22 lines: 454 of them make 9988, and the last
        // one has a start, 10 points and an end.
        for (int i = 0; i < 20 && lines < 9999; ++i, ++lines) {
            // For example s = 2 and i = 4 give x 8.0, y 7.0, time 204 and pressure 0.25. Pressure
            // climbs in sixteenths and starts again after 15/16.
            std::snprintf(line, sizeof line,
                          "pnt x %.6f y %.6f time %d prs %.6f tlt 0.250000 brg 0.500000 whl 1.000000 rot 0.000000\n",
                          s * 3.5 + i * 0.25, i * 1.75, s * 100 + i, (i % 16) / 16.0);
            text += line;
        }
        text += "stroke_end\n";
        ++lines;
    }
    return text;
}

// Turns script text into session bytes by reading it through a memory stream into a new channel.
// The bytes are copied out after token_end and before session_dispose, because the buffer is
// reached through the channel. The copy spans the channel's whole capacity.
std::vector<unsigned char> readText(const std::string& text) {
    session_channel* c = token_start(1, 2);
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    text_stream_to_session(c, f, long(text.size()));
    std::fclose(f);
    token_end(c);
    std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(*c->buffer),
                                     reinterpret_cast<unsigned char*>(*c->buffer) + c->capacity);
    session_dispose(c);
    return bytes;
}

void BM_ScriptTextRead10000Lines(benchmark::State& state) {
    setUp();
    const std::string text = scriptText();
    for (auto _ : state) benchmark::DoNotOptimize(readText(text));
    // The rate counts bytes of script text, not of the session made from it.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ScriptTextRead10000Lines)->Unit(benchmark::kMillisecond);

void BM_ScriptTextWrite10000Lines(benchmark::State& state) {
    setUp();
    // Parsed once ahead of the loop, so only the writing is timed.
    const auto bytes = readText(scriptText());
    for (auto _ : state) {
        char* buf = nullptr;
        size_t len = 0;
        std::FILE* f = open_memstream(&buf, &len);
        session_to_text_file(bytes.data(), bytes.size(), f, false);
        // The stream sets buf and len for good only when it is flushed or closed, so this comes
        // before len is read. The buffer then belongs to the caller, hence the free.
        std::fclose(f);
        benchmark::DoNotOptimize(len);
        std::free(buf);
    }
}
BENCHMARK(BM_ScriptTextWrite10000Lines)->Unit(benchmark::kMillisecond);

constexpr int kPoints = 1000000;

// Records the points into a receiving channel of the given kind and reads
// every point back through the stroke handlers.
void strokePoints(benchmark::State& state, short kind) {
    setUp();
    // A library session records into a script library in a scratch folder.
    const std::string folder = bench_scratch_folder("script");
    if (folder.empty()) std::abort();
    auto store = std::make_unique<orvella_test::ScratchScriptStore>(folder);
    for (auto _ : state) {
        session_channel* c = token_start(kind, 1);
        // The rec_ calls are not given a channel, so c is started and marked as receiving before
        // the first of them.
        c->flags |= kChannelReceives;
        rec_stroke_start();
        Utility::BrushSavePnt p;
        for (int i = 0; i < kPoints; ++i) {
            p.x = i * 97;
            p.y = (i % 5000) * 131;
            p.time = i;
            // The mask keeps pressure in 16 bits, so it rises by 37 a point and wraps: point 1772
            // gives 65564, stored as 28. The largest product, about 37 million, still fits an int,
            // as does x.
            p.pressure = (i * 37) & 0xFFFF;
            p.tilt = 0x4000;
            rec_point(&p);
        }
        rec_stroke_end();
        token_end(c);
        // A memory session is read from the bytes in c's buffer, a library session by the script
        // number c recorded under. Either way c has to stay alive until the reading is done.
        session_channel* r = kind == kSessionMemory
                                 ? session_init(1, reinterpret_cast<unsigned char*>(*c->buffer),
                                                static_cast<unsigned long>(c->capacity))
                                 : session_init(0, c->script_number, 1, nullptr);
        token_header h;
        // The token in each header is the index of its handler in this table; the loop runs until
        // session_get_header returns something other than 0.
        const token_table_entry* to_table = script_vocabulary().to_table;
        while (session_get_header(r, &h) == 0) to_table[h.token].handler(kRequestList, r, &h, nullptr, false);
        session_dispose(r);
        // Needs the channel, so it comes before c is disposed. It lies inside the timed loop, like
        // the recording and the reading.
        delete_last_recording(c);
        session_dispose(c);
    }
    // The store is destroyed before the folder it was made on is deleted.
    store.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    // A point counts once, though it is both recorded and read back.
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}

void BM_StrokePointsMemorySession(benchmark::State& state) { strokePoints(state, kSessionMemory); }
BENCHMARK(BM_StrokePointsMemorySession)->Unit(benchmark::kMillisecond);

void BM_StrokePointsLibrarySession(benchmark::State& state) { strokePoints(state, kSessionLibrary); }
BENCHMARK(BM_StrokePointsLibrarySession)->Unit(benchmark::kMillisecond);

} // namespace
