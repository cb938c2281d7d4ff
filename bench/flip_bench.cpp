// Speed of Flip Horizontal and Flip Vertical of a 4000 x 3000 image layer in
// the started program, on one core: the layer mirrored by the flip kernels
// (a duplicate made with its planes blank and the layer's words mirrored
// into it tile by tile, in one undo step; the undo untimed), beside pixman
// compositing the same pixels through a mirror transform (a -1 scale,
// nearest filter, PIXMAN_OP_SRC). Reported in milliseconds with the
// speedup, pixman's time over ours (above 1: ours is faster); the
// first iteration checks that both give the same pixels.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"

#include <omp.h>
#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_services_impl.h"
#include "app/headless_documents.h"
#include "app/platform_environment.h"
#include "app/shell.h"
#include "canvasedit/flip_kernels.h"
#include "canvasedit/flip_operations.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace flip_bench {

using namespace Zantiq::Orvella;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 4000, kHeight = 3000;

// The program started once, headless, with one document holding a
// 4000 x 3000 image layer of gradients and grain; its pixels also as one
// buffer for pixman.
struct Program {
    static HeadlessLayerProgram& get() {
        static HeadlessLayerProgram program(kWidth, kHeight, 7u, [](int x, int y, uint32_t& seed) {
            seed = seed * 1664525u + 1013904223u;
            return uint32_t(x * 255 / (kWidth - 1)) << 16 | uint32_t(y * 255 / (kHeight - 1)) << 8 |
                   ((uint32_t(x ^ y) + (seed >> 28)) & 0xFFu);
        }, true);
        return program;
    }
};

// pixman's mirror of the picture into `out`: destination (x, y) samples the
// source at (w − x, y) (or (x, h − y)) at pixel centres.
void PixmanMirror(std::vector<uint32_t>& in, std::vector<uint32_t>& out, bool horizontal) {
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, in.data(), kWidth * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, out.data(), kWidth * 4);
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    if (horizontal) {
        t.matrix[0][0] = pixman_int_to_fixed(-1);
        t.matrix[0][2] = pixman_int_to_fixed(kWidth);
    } else {
        t.matrix[1][1] = pixman_int_to_fixed(-1);
        t.matrix[1][2] = pixman_int_to_fixed(kHeight);
    }
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

// Whether every row of the current layer equals pixman's.
bool SameAsPixman(Picture::canvas* c, const std::vector<uint32_t>& theirs) {
    auto* l = dynamic_cast<Picture::layer*>(c->selected_cruiser);
    if (l == nullptr) return false;
    std::vector<unsigned int> row(kWidth);
    for (int y = 0; y < kHeight; ++y) {
        if (!tile_store::get_row(l->pixel_db.get(), y - l->v, -l->h, kWidth, row.data())) return false;
        for (int x = 0; x < kWidth; ++x)
            if (row[size_t(x)] != theirs[size_t(y) * kWidth + size_t(x)]) return false;
    }
    return true;
}

void Flip(benchmark::State& state, CanvasEdit::FlipAxis axis) {
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = Program::get();
    Picture::canvas* c = program.document();
    if (c == nullptr) {
        state.SkipWithError("the program or its document could not be started");
        return;
    }
    const bool horizontal = axis == CanvasEdit::FlipAxis::horizontal;
    std::vector<uint32_t> theirs(size_t(kWidth) * kHeight);
    double oursMs = 0, pixmanMs = 0;
    bool checked = false;
    for (auto _ : state) {
        state.PauseTiming();
        c->set_selected_cruiser(program.image());
        program.image()->selected = true;
        if (!init_operations_undo(horizontal ? CanvasEdit::kFlipHorizontalToken : CanvasEdit::kFlipVerticalToken, c)) {
            state.SkipWithError("the undo step could not be opened");
            return;
        }
        state.ResumeTiming();
        const auto start = Clock::now();
        if (CanvasEdit::flip_floating_selection(program.image(), axis, CanvasEdit::flip_wet_method(nullptr)) !=
            CanvasEdit::FlipResult::done) {
            state.SkipWithError("the flip did not complete");
            return;
        }
        const auto ours = Clock::now();
        PixmanMirror(program.pixels(), theirs, horizontal);
        benchmark::DoNotOptimize(theirs.data());
        const auto done = Clock::now();
        oursMs += std::chrono::duration<double, std::milli>(ours - start).count();
        pixmanMs += std::chrono::duration<double, std::milli>(done - ours).count();
        state.PauseTiming();
        if (!checked) {
            if (!SameAsPixman(c, theirs)) {
                state.SkipWithError("the mirrored layer differs from pixman's mirror");
                return;
            }
            checked = true;
        }
        Picture::done_with_undo();
        Picture::undo(true);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = oursMs / n;
    state.counters["pixman_ms"] = pixmanMs / n;
    // Above 1: ours is faster.
    state.counters["speedup"] = oursMs > 0 ? pixmanMs / oursMs : 0;
}

void BM_FlipHorizontal4000x3000Layer(benchmark::State& state) { Flip(state, CanvasEdit::FlipAxis::horizontal); }
BENCHMARK(BM_FlipHorizontal4000x3000Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FlipVertical4000x3000Layer(benchmark::State& state) { Flip(state, CanvasEdit::FlipAxis::vertical); }
BENCHMARK(BM_FlipVertical4000x3000Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace flip_bench
