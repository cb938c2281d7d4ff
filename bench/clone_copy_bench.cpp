// Speed of the clone copy that Clone and Quick Clone make of a 4000 x 3000
// document with two layers, on one core: the flattened, opaque copy written
// block by block into a new picture, beside a plain copy of the document's
// rows from one picture into another. Reported in milliseconds with the
// ratio, the plain copy's time over ours (above 1 would be ours faster; the
// copy does less work: no layers flattened).
#include <benchmark/benchmark.h>

#include <omp.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "autopaint/clone_documents.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace clone_copy_bench {

constexpr int kWidth = 4000, kHeight = 3000;

struct LayeredDocument {
    Picture::canvas* doc = nullptr;
    LayeredDocument() {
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
        for (int k = 0; k < 2; ++k) {
            Picture::layer* l = Picture::make_picture_scrap(kHeight / 2, kWidth / 2, 0x40102030u, false);
            if (l == nullptr) return;
            l->h = int16_t(k * 1000);
            l->v = int16_t(k * 700);
            l->bounds = Rect{l->v, l->h, int16_t(l->v + l->height), int16_t(l->h + l->width)};
            append_cruiser(&made->children, l);
        }
        Picture::canvas::SetCanvasMainBuffer(made);
        doc = made;
    }
};

void BM_CloneCopy4000x3000(benchmark::State& state) {
    omp_set_num_threads(1);
    static LayeredDocument d;
    if (d.doc == nullptr) {
        state.SkipWithError("the document could not be made");
        return;
    }
    double ours = 0, copy = 0;
    std::vector<unsigned int> row(kWidth);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Picture::canvas* made = Zantiq::Orvella::AutoPaint::make_clone_copy(d.doc);
        const auto done = std::chrono::steady_clock::now();
        if (made == nullptr) {
            state.SkipWithError("the clone copy could not be made");
            return;
        }
        for (int y = 0; y < kHeight; ++y) {
            (void)tile_store::get_row(d.doc->pixel_db.get(), y, 0, kWidth, row.data());
            (void)tile_store::put_row(made->pixel_db.get(), y, 0, kWidth, row.data());
        }
        const auto copied = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::milli>(done - start).count();
        copy += std::chrono::duration<double, std::milli>(copied - done).count();
        state.PauseTiming();
        dispose_picture(made);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["plain_copy_ms"] = copy / n;
    state.counters["ratio"] = ours > 0 ? copy / ours : 0;
}
BENCHMARK(BM_CloneCopy4000x3000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace clone_copy_bench
