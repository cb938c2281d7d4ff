// Text script benchmark: a script of 1,000 text edits (parameter lines that
// change the size, angle, tracking and opacity of a 40-character text layer)
// replayed through the line's handler onto the current text layer, beside the
// same 1,000 parameter sets applied to the layer directly (untimed, in the
// same iteration); the ratio is what reading the tokens adds.
#include "headless_layer_program.h"

#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "utility/queues.h"
#include "platform/strings/kvo_string.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "text/text_object.h"
#include "text/text_tokens.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Text = Zantiq::Orvella::Text;

namespace {

constexpr int kTextEdits = 1000;

// Setup applies each edit to the layer, records it through a session and keeps the recorded bytes.
// Each early return leaves the layer null or the script empty, and the benchmark tests for exactly
// those two states before it runs.
struct TextScriptBench {
    TextScriptBench() : program(400, 300, 1u, [](int, int, uint32_t&) { return 0xFFFFFFFFu; }, false) {
        Picture::canvas* c = program.document();
        if (c == nullptr) return;
        // Positions count 65536 to the unit, so 30 is stored as 1966080.
        const int at[2] = {30 * 65536, 40 * 65536};
        layer = Text::new_text(at, c, nullptr);
        if (layer == nullptr) return;
        TKvoStringUTF8 typed;
        typed.FromUTF8("The quick brown fox jumps over a lazy dog");
        layer->text->ChangeText(typed);
        layer->text->UpdateFloaterBounds();
        insqueue(c->children.prev, &layer->link);
        // The replay call names no layer, so the handler has to find its target through this
        // selection.
        c->set_selected_cruiser(layer);
        Text::TextParameters base;
        if (!Text::read_text_parameters(layer, base)) return;
        session_channel* s = token_start(1, 2);
        if (s == nullptr) return;
        s->flags |= kChannelReceives;
        for (int i = 0; i < kTextEdits; ++i) {
            // Starting from base keeps the other parameters constant. Size runs from 12 to 51 and
            // returns to 12 at edit 40; with cycles of 40, 30, 7 and 5, a whole combination first
            // recurs at edit 840. Neighbouring edits always differ in size.
            Text::TextParameters p = base;
            p.point_size = 12.0f + float(i % 40);
            p.angle = float(i % 30) * 0.02f;
            p.tracking = float(i % 7) * 0.01f;
            p.opacity = 0.5f + float(i % 5) * 0.1f;
            edits.push_back(p);
            // Apply comes before record because the recorder is given the layer, not p.
            Text::apply_text_parameters(layer, p);
            Text::rec_text_parameter_change(layer);
        }
        token_end(s);
        // The bytes are copied out before the session that holds the buffer is disposed.
        script.assign(reinterpret_cast<unsigned char*>(*s->buffer),
                      reinterpret_cast<unsigned char*>(*s->buffer) + s->capacity);
        session_dispose(s);
    }
    HeadlessLayerProgram program;
    Picture::text_cruiser* layer = nullptr;
    std::vector<Text::TextParameters> edits;
    std::vector<unsigned char> script;
};

// Built on the first call, outside the timed loop, then shared by later runs.
TextScriptBench& Bench() {
    static TextScriptBench* bench = new TextScriptBench; // lives until the process ends
    return *bench;
}

void BM_TextScriptReplay1000Edits(benchmark::State& state) {
    TextScriptBench& b = Bench();
    if (b.layer == nullptr || b.script.empty()) {
        state.SkipWithError("no text layer or script");
        return;
    }
    int replayed = 0;
    // Summed over all iterations, so the reported ratio is one of totals: 0.30 s against 0.20 s
    // gives 1.5.
    double replay_seconds = 0, direct_seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Every iteration reads the script from its start through a new session, whose opening and
        // disposal count as replay time.
        session_channel* c = session_init(1, b.script.data(), b.script.size());
        token_header h{};
        // Reset per iteration, so the check after the loop sees the last pass only.
        replayed = 0;
        while (c != nullptr && session_get_header(c, &h) == 0)
            if (Text::proc_text_parameter_change(kRequestReplay, c, &h, nullptr, false)) ++replayed;
        if (c) session_dispose(c);
        // This one reading ends the replay interval and starts the direct one.
        const auto middle = std::chrono::steady_clock::now();
        state.PauseTiming();
        for (const Text::TextParameters& p : b.edits) {
            Text::apply_text_parameters(b.layer, p);
            b.layer->text->RedrawFloater();
        }
        direct_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - middle).count();
        replay_seconds += std::chrono::duration<double>(middle - start).count();
        state.ResumeTiming();
    }
    // A session that failed to open also ends here, with a count of 0.
    if (replayed != kTextEdits) state.SkipWithError("not every edit replayed");
    state.counters["edits"] = replayed;
    // The script's cost beside the same edits applied directly.
    state.counters["replay_over_direct"] = direct_seconds > 0 ? replay_seconds / direct_seconds : 0;
}
BENCHMARK(BM_TextScriptReplay1000Edits)->Unit(benchmark::kMillisecond);

} // namespace
