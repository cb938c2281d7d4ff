// Speed of Edit > Copy and Edit > Paste inside the program, on one core: a
// 4000 x 3000 document with one image layer of that size, current and
// selected whole, copied into the private clip and pasted back as a new
// layer; each paste is undone (untimed) so memory stays bounded. Beside them
// a plain copy of the layer's bytes (4000 x 3000 words). Reported in
// milliseconds with each command's ratio, the plain copy's time over the
// command's (above 1 would be the command faster; the copy does less work).
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"

#include <omp.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_services_impl.h"
#include "app/headless_documents.h"
#include "app/platform_environment.h"
#include "app/shell.h"
#include "canvasedit/clipboard_commands.h"
#include "canvasedit/clipboard_holder.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "selection/rect_selection.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace clipboard_copy_paste_bench {

using namespace Zantiq::Orvella;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 4000, kHeight = 3000;

// The program started once, headless, with the document copied from: one
// image layer of opaque gradients with a little grain, so that no tile is
// uniform.
struct Program {
    static HeadlessLayerProgram& get() {
        static HeadlessLayerProgram program(kWidth, kHeight, 99u, [](int x, int y, uint32_t& seed) {
            seed = seed * 1664525u + 1013904223u;
            return uint32_t(x * 255 / (kWidth - 1)) << 16 | uint32_t(y * 255 / (kHeight - 1)) << 8 |
                   ((uint32_t(x + y) / 16 * 8 + (seed >> 29)) & 0xFFu);
        }, false);
        return program;
    }
};

// Count of layers in the document.
size_t LayerCount(Picture::canvas* c) {
    size_t n = 0;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        ++n;
    return n;
}

// Whether the pasted layer holds the copied layer's middle row, in place
// (untimed check that the commands did the whole work).
bool SameMiddleRow(Picture::layer* copied, Picture::layer* pasted) {
    if (pasted == nullptr || pasted == copied) return false;
    std::vector<unsigned int> a(kWidth), b(kWidth);
    const int y = kHeight / 2;
    return tile_store::get_row_extended(copied->pixel_db.get(), y - copied->v, -copied->h, kWidth, a.data()) &&
           tile_store::get_row_extended(pasted->pixel_db.get(), y - pasted->v, -pasted->h, kWidth, b.data()) &&
           a == b;
}

// Per iteration: the whole canvas selected and the image layer current
// (untimed), Copy timed, Paste timed, the plain copy timed, the paste undone
// (untimed).
void BM_CopyPaste4000x3000Layer(benchmark::State& state) {
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = Program::get();
    Picture::canvas* c = program.document();
    if (c == nullptr) {
        state.SkipWithError("the program or its document could not be started");
        return;
    }
    const size_t layers = LayerCount(c);
    const Rect whole{0, 0, int16_t(kHeight), int16_t(kWidth)};
    std::vector<uint32_t> from(size_t(kWidth) * kHeight), to(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < from.size(); ++i) from[i] = uint32_t(i * 2654435761u) & 0x00FFFFFFu;
    double copyMs = 0, pasteMs = 0, plainMs = 0;
    bool checked = false;
    for (auto _ : state) {
        state.PauseTiming();
        c->set_selected_cruiser(program.image());
        program.image()->selected = true;
        if (!Zantiq::Orvella::Selection::make_new_rect_selection(c, whole, false)) {
            state.SkipWithError("the whole canvas could not be selected");
            return;
        }
        state.ResumeTiming();
        const auto start = Clock::now();
        if (!CanvasEdit::copy()) {
            state.SkipWithError("Copy made no clip");
            return;
        }
        const auto copied = Clock::now();
        if (!CanvasEdit::paste(false, 0, 0) || LayerCount(c) != layers + 1) {
            state.SkipWithError("Paste made no layer");
            return;
        }
        const auto pasted = Clock::now();
        if (!checked) {
            if (!SameMiddleRow(program.image(), dynamic_cast<Picture::layer*>(c->selected_cruiser))) {
                state.SkipWithError("the pasted layer's pixels differ from the copied ones");
                return;
            }
            checked = true;
        }
        const auto plainStart = Clock::now();
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        const auto plain = Clock::now();
        copyMs += std::chrono::duration<double, std::milli>(copied - start).count();
        pasteMs += std::chrono::duration<double, std::milli>(pasted - copied).count();
        plainMs += std::chrono::duration<double, std::milli>(plain - plainStart).count();
        state.PauseTiming();
        Picture::undo(true);
        if (LayerCount(c) != layers) {
            state.SkipWithError("the paste's undo left its layer");
            return;
        }
        state.ResumeTiming();
    }
    CanvasEdit::get_scrap_holder().clear();
    const double n = double(state.iterations());
    state.counters["copy_ms"] = copyMs / n;
    state.counters["paste_ms"] = pasteMs / n;
    state.counters["plain_copy_ms"] = plainMs / n;
    state.counters["copy_ratio"] = copyMs > 0 ? plainMs / copyMs : 0;
    state.counters["paste_ratio"] = pasteMs > 0 ? plainMs / pasteMs : 0;
}
BENCHMARK(BM_CopyPaste4000x3000Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace clipboard_copy_paste_bench
