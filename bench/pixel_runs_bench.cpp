// Throughput of the picture database's pixel runs: rows of a 4096 by 4096
// database read and written in runs of several lengths, in pixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "rip/picture_database.h"
#include "rip/tile_manager.h"
#include "../tests/rip/tile_store_probe.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace {

constexpr int kRunsSide = 4096;

// A 4096 by 4096 database with every cell resident, and a budget that holds
// it all (the earlier budget is put back afterwards).
class ResidentDatabase {
public:
    ResidentDatabase() : manager(RIP::ITileManager::instance()), savedBudget(manager->GetMaxTiles()) {
        if (manager->GetMaxTiles() < 400) manager->SetMaxTiles(400);
        db = new RIP::IPictureDatabase();
        db->new_database(kRunsSide, kRunsSide, 0xFF000000, RIP::tile_data_pixels, 0, 0);
        std::vector<unsigned int> row(kRunsSide);
        for (int y = 0; y < kRunsSide; ++y) {
            for (int x = 0; x < kRunsSide; ++x) row[size_t(x)] = uint32_t(x * 2654435761u ^ y);
            if (db->pb_put(short(y), 0, short(kRunsSide), row.data()) != RIP::PixelStatus::done) built = false;
        }
    }
    ~ResidentDatabase() {
        db->dispose_database();
        manager->SetMaxTiles(savedBudget);
    }
    RIP::TileStoreProbe manager = nullptr;
    unsigned savedBudget;
    bool built = true;
    RIP::IPictureDatabase* db;
};

// One pass over the whole database in runs of state.range(0) pixels.
template <bool kPut>
void PixelRuns(benchmark::State& state) {
    ResidentDatabase store;
    if (!store.db->IsValid() || !store.built) {
        state.SkipWithError("database not built");
        return;
    }
    const int length = int(state.range(0));
    std::vector<unsigned int> buffer(size_t(length), 0x00123456);
    bool failed = false;
    for (auto _ : state) {
        for (int y = 0; y < kRunsSide; ++y) {
            for (int x = 0; x + length <= kRunsSide; x += length) {
                RIP::PixelStatus status;
                if (kPut)
                    status = store.db->pb_put(short(y), short(x), short(length), buffer.data());
                else
                    status = store.db->pb_get(short(y), short(x), short(length), buffer.data());
                failed |= status != RIP::PixelStatus::done;
            }
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    if (failed) state.SkipWithError("a run failed");
    state.SetItemsProcessed(state.iterations() * int64_t(kRunsSide) * int64_t(kRunsSide / length * length));
}

void BM_PixelRunGet(benchmark::State& state) { PixelRuns<false>(state); }
void BM_PixelRunPut(benchmark::State& state) { PixelRuns<true>(state); }

BENCHMARK(BM_PixelRunGet)->Arg(64)->Arg(240)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixelRunPut)->Arg(64)->Arg(240)->Arg(4096)->Unit(benchmark::kMillisecond);

// Columns cross a tile per 240 pixels and step 240 words per pixel.
void BM_PixelColumnGet(benchmark::State& state) {
    ResidentDatabase store;
    std::vector<unsigned int> buffer(kRunsSide);
    bool failed = false;
    for (auto _ : state) {
        for (int x = 0; x < kRunsSide; ++x)
            failed |= store.db->pb_get_column(0, short(x), short(kRunsSide), buffer.data()) != RIP::PixelStatus::done;
        benchmark::DoNotOptimize(buffer.data());
    }
    if (failed) state.SkipWithError("a run failed");
    state.SetItemsProcessed(state.iterations() * int64_t(kRunsSide) * kRunsSide);
}
BENCHMARK(BM_PixelColumnGet)->Unit(benchmark::kMillisecond);

} // namespace
