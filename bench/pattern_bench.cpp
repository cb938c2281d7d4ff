// Speed of Capture Pattern of a 1024 x 1024 image layer in the started
// program, on one core, as a played "capture_pattern" line runs it: the
// layer's pixels scaled into the preview's tile, copied into the pattern
// picture, written as a native document into the pattern item of the
// shipped pattern library and saved to its item store. Reported in
// milliseconds; the first iteration checks that the stored pattern reads
// back as the layer's pixels.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"

#include <omp.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/pattern_capture.h"
#include "content/types/typed_libraries.h"
#include "fileio/riff_document.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace pattern_bench {

using namespace Zantiq::Orvella;
using Clock = std::chrono::steady_clock;

constexpr int kSide = 1024;

struct Program {
    static HeadlessLayerProgram& get() {
        static HeadlessLayerProgram program(kSide, kSide, 11u, [](int x, int y, uint32_t& seed) {
            return photograph_pixel(kSide, x, y, seed);
        }, true);
        return program;
    }
};

// Whether the stored pattern's middle row is the layer's.
bool StoredAsPainted(HeadlessLayerProgram& program) {
    Content::PatternLibrary* library = Content::PatternLibrary::Current();
    std::string error;
    Picture::canvas* stored = library ? App::PatternPictureOf(library->GetItem(L"Bench"), error) : nullptr;
    if (!stored) return false;
    std::vector<unsigned int> row(kSide);
    const int y = kSide / 2;
    bool same = stored->width == kSide && tile_store::get_row(stored->pixel_db.get(), y, 0, kSide, row.data());
    for (int x = 0; same && x < kSide; ++x)
        same = (row[size_t(x)] & 0xFFFFFFu) == (program.pixels()[size_t(y) * kSide + size_t(x)] & 0xFFFFFFu);
    FileIO::dispose_document(stored);
    return same;
}

void BM_CapturePattern1024x1024(benchmark::State& state) {
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = Program::get();
    if (program.document() == nullptr || !Content::PatternLibrary::Current()) {
        state.SkipWithError("the program, its document or its pattern library could not be started");
        return;
    }
    App::PatternCaptureMemory played;
    played.name = L"Bench";
    played.wrapType = 2;
    played.shift = 0.5;
    double ms = 0;
    bool checked = false;
    for (auto _ : state) {
        std::string error;
        const auto start = Clock::now();
        if (!App::do_capture_pattern(true, &played, error)) {
            state.SkipWithError(("the capture failed: " + error).c_str());
            return;
        }
        ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!checked) {
            state.PauseTiming();
            if (!StoredAsPainted(program)) {
                state.SkipWithError("the stored pattern is not the layer's pixels");
                return;
            }
            checked = true;
            state.ResumeTiming();
        }
    }
    state.counters["capture_ms"] = ms / double(state.iterations());
}
BENCHMARK(BM_CapturePattern1024x1024)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace pattern_bench
