// Speed of the canvas size operation on a 4000 x 3000 document of ten
// layers, on one core: a crop of 100 pixels on every side and a growth of
// 100 on every side, each followed (untimed) by its undo, beside a plain
// copy of the bytes the new canvas holds. Reported in milliseconds with the
// ratio, the plain copy's time over ours (above 1 would be ours faster; the
// copy does less work than the operation, so it stays below 1).
#include <benchmark/benchmark.h>

#include <omp.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "canvasedit/canvas_size.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace canvas_size_bench {

constexpr int kWidth = 4000, kHeight = 3000, kLayers = 10;

struct TenLayerDocument {
    Picture::canvas* doc = nullptr;
    TenLayerDocument() {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        if (!Layers::composite_init()) return;
        Picture::canvas* made = Picture::make_picture(kHeight, kWidth, "", 0x00E0D0C0u, false, false);
        if (made == nullptr) return;
        std::vector<unsigned int> row(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) row[size_t(x)] = uint32_t(x * 7 + y * 13) & 0xFFFFFFu;
            (void)tile_store::put_row(made->pixel_db.get(), y, 0, kWidth, row.data());
        }
        for (int k = 0; k < kLayers; ++k) {
            Picture::layer* l = Picture::make_picture_scrap(kHeight / 2, kWidth / 2, 0xFF000000u, false);
            if (l == nullptr) return;
            l->h = int16_t(k * 150);
            l->v = int16_t(k * 100);
            l->bounds = Rect{l->v, l->h, int16_t(l->v + l->height), int16_t(l->h + l->width)};
            append_cruiser(&made->children, l);
        }
        Picture::canvas::SetCanvasMainBuffer(made);
        doc = made;
    }
};

TenLayerDocument& document() {
    static TenLayerDocument d;
    return d;
}

// One canvas size step timed, its undo not; the plain copy of the new
// canvas's bytes timed beside it.
void Resize(benchmark::State& state, Zantiq::Orvella::CanvasEdit::Margins m) {
    omp_set_num_threads(1);
    Picture::canvas* c = document().doc;
    if (c == nullptr) {
        state.SkipWithError("the document could not be made");
        return;
    }
    const int width = kWidth + m.left + m.right, height = kHeight + m.top + m.bottom;
    std::vector<uint32_t> from(size_t(kWidth) * kHeight, 0x00102030u), to(size_t(width) * height);
    double ours = 0, copy = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!Zantiq::Orvella::CanvasEdit::canvas_size_of(c, true, m, true)) {
            state.SkipWithError("the canvas size was refused");
            return;
        }
        const auto done = std::chrono::steady_clock::now();
        const int rows = std::min(height, kHeight), columns = std::min(width, kWidth);
        for (int y = 0; y < rows; ++y)
            std::memcpy(to.data() + size_t(y) * size_t(width), from.data() + size_t(y) * size_t(kWidth),
                        size_t(columns) * 4);
        benchmark::DoNotOptimize(to.data());
        const auto copied = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::milli>(done - start).count();
        copy += std::chrono::duration<double, std::milli>(copied - done).count();
        state.PauseTiming();
        Picture::undo(true);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["plain_copy_ms"] = copy / n;
    state.counters["ratio"] = ours > 0 ? copy / ours : 0;
}

void BM_Crop100EachSide(benchmark::State& state) { Resize(state, {-100, -100, -100, -100}); }
BENCHMARK(BM_Crop100EachSide)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Grow100EachSide(benchmark::State& state) { Resize(state, {100, 100, 100, 100}); }
BENCHMARK(BM_Grow100EachSide)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace canvas_size_bench
