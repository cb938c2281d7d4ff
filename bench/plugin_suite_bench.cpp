// Costs of the plug-in suites against the host's own calls: one picture
// suite call (the size of the canvas, with its picture check) against
// reading the fields, and a 4000 by 3000 document read and written row by
// row through the suite against the tile store's row calls and a memcpy of
// the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "plugins/host/picture_suite.h"
#include "plugins/host/suite_table.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace plugin_suite_bench {

using namespace Zantiq::Orvella::Plugins::Host;

// Held as short to suit the 16-bit sizes and coordinates of the picture calls; products of the two
// are taken in int or wider, since 4000 x 3000 is far beyond 16 bits.
constexpr short kWidth = 4000;
constexpr short kHeight = 3000;

// The document of the run, made the active one.
Picture::canvas* document() {
    // Built on the first call and shared by the later ones. Each benchmark asks for it ahead of
    // its loop, so making the picture is never timed.
    static Picture::canvas* made = [] {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        // Height goes before width here, as it does in GetPictureSize.
        Picture::canvas* c = Picture::make_picture(kHeight, kWidth, "", 0xFF808080u, false, false);
        Picture::canvas::SetCanvasMainBuffer(c);
        return c;
    }();
    return made;
}

const XqzPictureSuite& suite() {
    const void* table = nullptr;
    (void)xqzAcquireSuite(kXqzPictureSuite, kXqzPictureSuiteVersion, &table);
    return *static_cast<const XqzPictureSuite*>(table);
}

void BM_SuiteCall(benchmark::State& state) {
    Picture::canvas* c = document();
    // Acquired once outside the loop, so the figure holds the call through the table and not the
    // lookup of the suite.
    const XqzPictureSuite& s = suite();
    int16_t height = 0, width = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.GetPictureSize(c, &height, &width));
        benchmark::DoNotOptimize(height);
    }
}
BENCHMARK(BM_SuiteCall);

void BM_DirectCall(benchmark::State& state) {
    Picture::canvas* c = document();
    int16_t height = 0, width = 0;
    for (auto _ : state) {
        // Makes the compiler take the pointer as possibly changed, so both fields are loaded again
        // in each iteration; otherwise the loads could be moved out of the loop.
        benchmark::DoNotOptimize(c);
        height = c->height;
        width = c->width;
        benchmark::DoNotOptimize(height);
        benchmark::DoNotOptimize(width);
    }
}
BENCHMARK(BM_DirectCall);

void BM_SuiteRows(benchmark::State& state) {
    Picture::canvas* c = document();
    const XqzPictureSuite& s = suite();
    // One buffer serves both calls: each row put back is the row just got.
    std::vector<uint32_t> row(kWidth);
    for (auto _ : state)
        for (int16_t v = 0; v < kHeight; ++v) {
            (void)s.GetPictureRow(c, kPictureLayerColor, v, 0, kWidth, row.data());
            (void)s.PutPictureRow(c, kPictureLayerColor, v, 0, kWidth, row.data());
        }
    // Each pixel counts 8 bytes, 4 read and 4 written, so one iteration is 4000 x 3000 x 8 =
    // 96,000,000 bytes. The cast comes first to keep the product in 64 bits; an int would overflow
    // at 23 iterations.
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 8);
}
BENCHMARK(BM_SuiteRows)->Unit(benchmark::kMillisecond);

void BM_StoreRows(benchmark::State& state) {
    Picture::canvas* c = document();
    std::vector<uint32_t> row(kWidth);
    for (auto _ : state)
        for (int v = 0; v < kHeight; ++v) {
            (void)tile_store::get_row(c->pixel_db.get(), v, 0, kWidth, row.data());
            (void)tile_store::put_row(c->pixel_db.get(), v, 0, kWidth, row.data());
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 8);
}
BENCHMARK(BM_StoreRows)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) {
    // Both vectors are filled here, so their memory is already touched before timing starts.
    std::vector<uint32_t> from(size_t(kWidth) * kHeight, 1), to(size_t(kWidth) * kHeight);
    for (auto _ : state) {
        // There and back, 48,000,000 bytes each way, to match the read and the write of the row
        // benchmarks.
        std::memcpy(to.data(), from.data(), from.size() * 4);
        std::memcpy(from.data(), to.data(), from.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 8);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

} // namespace plugin_suite_bench
