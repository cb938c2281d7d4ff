// Opening a native document of 50 text layers from memory: each layer made by
// the text area from its record and laid out again from its font's outlines,
// beside the same document read with its text layers kept as their records
// (the reader's own work without the layout). Milliseconds of the thread's
// processor time per open; the ratio is the share the layout adds.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "fileio/native_content.h"
#include "fileio/riff_document.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "rip/tile_manager.h"
#include "text/text_layers_install.h"
#include "text/text_object.h"
#include "thread_clock.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace Text = Zantiq::Orvella::Text;

namespace text_document_bench {

constexpr int kTextLayers = 50;

// The saved document: 50 text layers of a short line each, in three faces
// and sizes, over a 1200 x 900 canvas; empty when it cannot be made.
std::string SavedTextDocument(std::string& error) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Text::install_text_layers();
    Picture::canvas* doc = Picture::make_picture(900, 1200, "", 0x00FFFFFFu, false, false);
    if (doc == nullptr) {
        error = "no document";
        return std::string();
    }
    Picture::canvas::SetCanvasMainBuffer(doc);
    static const char* const faces[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
    for (int i = 0; i < kTextLayers; ++i) {
        const int x = 20 + (i % 5) * 230, y = 40 + (i / 5) * 85;
        const int at[2] = {x * 65536, y * 65536};
        Picture::text_cruiser* t = Text::new_text(at, doc, nullptr);
        if (t == nullptr) {
            error = "no text layer";
            FileIO::dispose_document(doc);
            return std::string();
        }
        TKvoStringUTF8 face, line;
        face.FromUTF8(faces[i % 3]);
        line.FromUTF8(("Layer " + std::to_string(i + 1) + " — café").c_str());
        t->text->TryToChangeFont(face);
        t->text->SetPointSize(14.0f + float(i % 4) * 6.0f);
        t->text->SetPosition(Point{int16_t(y), int16_t(x)});
        t->text->ChangeText(line);
        t->text->UpdateFloaterBounds();
        append_cruiser(&doc->children, t);
    }
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    const bool written = FileIO::write_RIFF(out, doc, {}, error);
    FileIO::dispose_document(doc);
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    return written ? out.str() : std::string();
}

const std::string& Saved(std::string& error) {
    static std::string why;
    static const std::string bytes = SavedTextDocument(why);
    error = why;
    return bytes;
}

double OpenOnce(const std::string& bytes, benchmark::State& state) {
    std::stringstream in(bytes, std::ios::in | std::ios::binary);
    const double start = thread_clock::ThreadSeconds();
    FileIO::RiffReadResult r = FileIO::open_RIFF(in, long(bytes.size()), TKvoStringUTF8(), {});
    const double seconds = thread_clock::ThreadSeconds() - start;
    if (r.document == nullptr) {
        state.SkipWithError(r.error.c_str());
        return 0.0;
    }
    FileIO::dispose_document(r.document);
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    return seconds;
}

// Opens the document once per iteration, its text layers made by the text
// area or (keptAsRecords) by the reader's headless default.
double Opens(benchmark::State& state, const std::string& bytes, bool keptAsRecords, int64_t count) {
    // Static: the slot holds it while the documents open, and set back after.
    static FileIO::INativeText headless;
    FileIO::INativeText* previous =
        keptAsRecords ? Registered<FileIO::INativeText>::set(&headless) : nullptr;
    double seconds = 0.0;
    for (int64_t i = 0; i < count; ++i) seconds += OpenOnce(bytes, state);
    if (keptAsRecords) Registered<FileIO::INativeText>::set(previous);
    return seconds;
}

void Run(benchmark::State& state, bool keptAsRecords) {
    std::string error;
    const std::string& bytes = Saved(error);
    if (bytes.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    double total = 0.0;
    for (auto _ : state) {
        const double seconds = Opens(state, bytes, keptAsRecords, 1);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double n = double(state.iterations());
    state.counters["ms_per_open"] = total * 1e3 / n;
    if (keptAsRecords) return;
    // The same number of opens with the records kept, for the ratio.
    const double kept = Opens(state, bytes, true, int64_t(state.iterations()));
    state.counters["kept_ms_per_open"] = kept * 1e3 / n;
    state.counters["layout_share"] = total > 0.0 ? (total - kept) / total : 0.0;
}

void BM_OpenFiftyTextLayers(benchmark::State& state) { Run(state, false); }
void BM_OpenFiftyTextLayersKeptAsRecords(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_OpenFiftyTextLayers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OpenFiftyTextLayersKeptAsRecords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace text_document_bench
