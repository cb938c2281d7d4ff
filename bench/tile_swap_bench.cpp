// Throughput of the tile store's swap file: tiles written out to their slots,
// read back in, and the eviction-and-reload cycle of a picture larger than the
// tile budget.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "rip/tile.h"
#include "rip/tile_manager.h"
#include "../tests/rip/tile_store_probe.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace {

constexpr int kSlots = 64;

// The tile manager with its swap file, shut down (and the file removed) at exit.
struct SwapStore {
    SwapStore() {
        manager = RIP::ITileManager::instance();
        manager->SetPhysicalMemoryUsage(75);
        manager->SetMaxTiles(16);
        controls = std::vector<RIP::ITileControl>(kSlots);
        for (RIP::ITileControl& control : controls) manager->allocate_tile_in_temp_file(&control);
        tile = manager->grab_tile();
        uint32_t x = 0x12345678;
        for (int i = 0; i < RIP::kTileWords; ++i) {
            x = x * 1664525u + 1013904223u;
            tile->Data()[i] = x;
        }
    }
    ~SwapStore() {
        controls.clear();
        RIP::ITileManager::finalize();
    }
    RIP::TileStoreProbe manager = nullptr;
    std::vector<RIP::ITileControl> controls;
    RIP::ITile* tile;
};

SwapStore& Store() {
    static SwapStore store;
    return store;
}

void BM_TileSwapOut(benchmark::State& state) {
    SwapStore& store = Store();
    int i = 0;
    for (auto _ : state) {
        RIP::ITileControl& control = store.controls[size_t(i++ % kSlots)];
        if (!store.manager->write_tile(store.tile, &control)) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * RIP::kTileBytes);
}
BENCHMARK(BM_TileSwapOut);

void BM_TileSwapIn(benchmark::State& state) {
    SwapStore& store = Store();
    for (RIP::ITileControl& control : store.controls) store.manager->write_tile(store.tile, &control);
    RIP::ITile* target = store.manager->grab_tile();
    int i = 0;
    for (auto _ : state) {
        const RIP::ITileControl& control = store.controls[size_t(i++ % kSlots)];
        if (!store.manager->read_tile(target, control.SwapPos()))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(target->Data()[0]);
    }
    store.manager->ungrab_tile(target);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * RIP::kTileBytes);
}
BENCHMARK(BM_TileSwapIn);

// Cells loaded round robin over four times the budget: each load evicts a
// dirty tile to the swap file and reads the next cell back.
void BM_TileEvictAndReload(benchmark::State& state) {
    SwapStore& store = Store();
    constexpr int kCells = 64;
    std::vector<RIP::ITileControl> cells(kCells);
    for (RIP::ITileControl& cell : cells) cell.SetConstant(0xFF000000);
    int i = 0;
    for (auto _ : state) {
        RIP::ITileControl& cell = cells[size_t(i % kCells)];
        RIP::ITile* tile = store.manager->get_free_tile(RIP::gft_any, 0);
        if (tile == nullptr) {
            state.SkipWithError("no tile");
            break;
        }
        cell.AttachTile(tile);
        tile->UpdateLRUTime();
        if (cell.Flags() & RIP::CTL_CONST)
            for (int w = 0; w < RIP::kTileWords; ++w) tile->Data()[w] = 0xFF000000;
        else if (!store.manager->read_tile(tile, cell.SwapPos()))
            state.SkipWithError("read failed");
        cell.DirtyTile(tile);
        tile->Data()[(i * 7919) % RIP::kTileWords] = uint32_t(i);
        ++i;
    }
    for (RIP::ITileControl& cell : cells) cell.cleanse_undo_tile();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * 2 * RIP::kTileBytes);
}
BENCHMARK(BM_TileEvictAndReload);

} // namespace
