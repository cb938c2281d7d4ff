// Parallel tile loads from the swap file: OpenMP threads read one pixel of
// each cell of a picture four times larger than the tile budget, so that
// nearly every read evicts a clean tile and reads its cell back from disk.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <cstdint>
#include <vector>

#include "rip/picture_database.h"
#include "rip/tile_manager.h"
#include "../tests/rip/tile_store_probe.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace {

constexpr unsigned kBudgetTiles = 16;
constexpr int kAcross = 8, kDown = 8; // 64 cells

// A picture whose every cell is saved in the swap file, with a small budget.
struct SwappedPicture {
    SwappedPicture() {
        RIP::TileStoreProbe manager = RIP::ITileManager::instance();
        manager->SetPhysicalMemoryUsage(75);
        manager->SetMaxTiles(kBudgetTiles);
        // Tiles left in the pool by other benchmarks go, so the loads below
        // really read from the swap file.
        if (manager->get_n_tiles() > kBudgetTiles)
            manager->free_mem((long long)(manager->get_n_tiles() - kBudgetTiles) * RIP::kTileBudgetBytes);
        db = new RIP::IPictureDatabase();
        db->new_database(kAcross * RIP::kTileSize, kDown * RIP::kTileSize, 0xFF000000, RIP::tile_data_pixels, 0, 0);
        std::vector<unsigned int> row(size_t(kAcross) * RIP::kTileSize);
        for (int y = 0; y < kDown * RIP::kTileSize; ++y) {
            for (size_t x = 0; x < row.size(); ++x) row[x] = uint32_t(x) * 2654435761u ^ uint32_t(y);
            if (db->pb_put(short(y), 0, short(row.size()), row.data()) != RIP::PixelStatus::done) built = false;
        }
    }
    ~SwappedPicture() {
        db->dispose_database();
        RIP::ITileManager::finalize();
    }
    RIP::IPictureDatabase* db;
    bool built = true;
};

SwappedPicture& Picture() {
    static SwappedPicture picture;
    return picture;
}

void BM_ParallelSwapLoads(benchmark::State& state) {
    SwappedPicture& picture = Picture();
    if (!picture.built) {
        state.SkipWithError("picture not built");
        return;
    }
    const int threads = int(state.range(0));
    const int cells = kAcross * kDown;
    uint64_t round = 0;
    for (auto _ : state) {
        unsigned sum = 0;
        // Each round starts at another cell, so the cells read are never
        // the ones still in memory from the round before.
        const int shift = int(round++ * 17 % uint64_t(cells));
#pragma omp parallel for num_threads(threads) schedule(static) reduction(+ : sum)
        for (int i = 0; i < cells; ++i) {
            const int cell = (i + shift) % cells;
            const short y = short((cell / kAcross) * RIP::kTileSize + 5);
            const short x = short((cell % kAcross) * RIP::kTileSize + 7);
            sum += picture.db->GetPixel(y, x);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * cells);
    state.SetBytesProcessed(state.iterations() * cells * int64_t(RIP::kTileBytes));
}
BENCHMARK(BM_ParallelSwapLoads)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();

} // namespace
