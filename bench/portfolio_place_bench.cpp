// Speed of placing an image portfolio item inside the program, on one core:
// a 4000 x 3000 image layer of noise-like gradients stored once as an item
// (untimed), then placed back into the document as a new layer at a point,
// the placement undone (untimed) so memory stays bounded. Beside it the
// clipboard's paste of the same layer, which copies it without reading a
// stored document. Reported in milliseconds with the ratio to the paste.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"

#include <omp.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "app/portfolio_commands.h"
#include "canvasedit/clipboard_commands.h"
#include "canvasedit/clipboard_holder.h"
#include "content/types/portfolio_items.h"
#include "picture/canvas.h"
#include "picture/undo.h"
#include "selection/rect_selection.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace portfolio_place_bench {

using namespace Zantiq::Orvella;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 4000, kHeight = 3000;

struct Program {
    static HeadlessLayerProgram& get() {
        static HeadlessLayerProgram program(kWidth, kHeight, 41u, [](int x, int y, uint32_t& seed) {
            seed = seed * 1664525u + 1013904223u;
            return uint32_t(x * 255 / (kWidth - 1)) << 16 | uint32_t(y * 255 / (kHeight - 1)) << 8 |
                   ((uint32_t(x + y) / 16 * 8 + (seed >> 29)) & 0xFFu);
        }, false);
        return program;
    }
};

std::size_t LayerCount(Picture::canvas* c) {
    std::size_t n = 0;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        ++n;
    return n;
}

void BM_PlacePortfolioImage4000x3000(benchmark::State& state) {
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = Program::get();
    Picture::canvas* c = program.document();
    if (c == nullptr) {
        state.SkipWithError("the program or its document could not be started");
        return;
    }
    Content::PortfolioImage item(L"Bench layer");
    std::string error;
    if (!App::StoreLayerInPortfolio(item, program.image(), error)) {
        state.SkipWithError(("the layer could not be stored: " + error).c_str());
        return;
    }
    const std::size_t layers = LayerCount(c);
    const Rect whole{0, 0, int16_t(kHeight), int16_t(kWidth)};
    double placeMs = 0, pasteMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c->set_selected_cruiser(program.image());
        program.image()->selected = true;
        state.ResumeTiming();
        const auto start = Clock::now();
        if (!App::PlacePortfolioImage(item, Point{10, 20}) || LayerCount(c) != layers + 1) {
            state.SkipWithError("the item made no layer");
            return;
        }
        const auto placed = Clock::now();
        state.PauseTiming();
        Picture::undo(true);
        c->set_selected_cruiser(program.image());
        program.image()->selected = true;
        if (!Zantiq::Orvella::Selection::make_new_rect_selection(c, whole, false) || !CanvasEdit::copy()) {
            state.SkipWithError("the layer could not be copied");
            return;
        }
        state.ResumeTiming();
        const auto pasteStart = Clock::now();
        if (!CanvasEdit::paste(false, 0, 0)) {
            state.SkipWithError("Paste made no layer");
            return;
        }
        const auto pasted = Clock::now();
        placeMs += std::chrono::duration<double, std::milli>(placed - start).count();
        pasteMs += std::chrono::duration<double, std::milli>(pasted - pasteStart).count();
        state.PauseTiming();
        Picture::undo(true);
        CanvasEdit::get_scrap_holder().clear();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["place_ms"] = placeMs / n;
    state.counters["paste_ms"] = pasteMs / n;
    state.counters["place_to_paste"] = pasteMs > 0 ? placeMs / pasteMs : 0;
}
BENCHMARK(BM_PlacePortfolioImage4000x3000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace portfolio_place_bench
