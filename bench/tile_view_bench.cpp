// Speed of drawing a tile into the view (plain transfer and a tinted tracing blend, at full size
// and reduced) and of measuring a tile's data bounds as the swap file saves it.
#include "rip/orvella_rip.h"
#include "rip/picture_database.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>
#include "../tests/rip/tile_store_probe.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace {

// Makes a tile over page-aligned memory and fills it with a repeatable pattern; the multiplication
// wraps at 32 bits. The salt is XORed into every word, so tiles with salts 1 and 2 differ in the
// lowest two bits of each word.
std::unique_ptr<RIP::ITile> PatternTile(unsigned int salt) {
    void* memory = nullptr;
    if (posix_memalign(&memory, 4096, RIP::kTileBytes) != 0) std::abort();
    auto tile = std::make_unique<RIP::ITile>(static_cast<char*>(memory));
    for (int i = 0; i < RIP::kTileWords; ++i) tile->Data()[i] = unsigned(i) * 2654435761u ^ salt;
    return tile;
}

void BM_TileToView(benchmark::State& state, RIP::TileToViewProc proc) {
    const short r = short(state.range(0));
    auto picture = PatternTile(1), tracing = PatternTile(2);
    // Sized for a full tile, which is enough for the reduced runs too.
    std::vector<unsigned int> view(static_cast<size_t>(RIP::kTileWords));
    Rect area{0, 0, RIP::kTileSize, RIP::kTileSize};
    for (auto _ : state) {
        proc(picture.get(), tracing.get(), nullptr, nullptr, nullptr, view.data(),
             short(RIP::kTileSize * r), RIP::kTileSize, r, &area);
        benchmark::DoNotOptimize(view.data());
    }
    // Counts pixels drawn, not pixels read: at a reduction of 4 that is a sixteenth of the tile.
    state.SetItemsProcessed(state.iterations() * (RIP::kTileSize / r) * (RIP::kTileSize / r));
}
BENCHMARK_CAPTURE(BM_TileToView, transfer, RIP::tile_to_view_transfer)->Arg(1)->Arg(4);
BENCHMARK_CAPTURE(BM_TileToView, tracing_tfrisket, RIP::tile_to_view_tracing_tfrisket)->Arg(1)->Arg(4);

void BM_FindTileDataBounds(benchmark::State& state) {
    RIP::IPictureDatabase db;
    db.new_database(RIP::kTileSize, RIP::kTileSize, 0xFF000000, RIP::tile_data_pixels, 0, 0);
    RIP::ITileControl control;
    auto tile = PatternTile(0);
    // The tile starts out equal to the database's fill value throughout, so the single word set
    // next, at row 120 and column 7, is the only one that differs.
    for (int i = 0; i < RIP::kTileWords; ++i) tile->Data()[i] = db.FillValue();
    tile->Data()[120 * RIP::kTileSize + 7] = 0x00FFFFFF; // one word of data in the middle
    // The tile is attached before it is marked dirty, and the bounds are read back through this
    // control in the loop.
    control.AttachTile(tile.get());
    control.DirtyTile(tile.get());
    for (auto _ : state) {
        RIP::DatabaseProbe(db)->FindTileDataBounds(tile.get(), RIP::kBoundsDataAndAlpha);
        benchmark::DoNotOptimize(control.Bounds(1));
    }
    // Done while tile and control both exist: locals are destroyed in reverse order, so the tile
    // would go first.
    tile->init_tile();
}
BENCHMARK(BM_FindTileDataBounds);

} // namespace
