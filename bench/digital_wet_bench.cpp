// Costs of digital watercolour wet paint: one diffusion pass over a square
// wet layer full of unsettled paint (1024 and 2048 pixels a side), and
// composing a 2048-pixel wet row over a pixel row.
#include <benchmark/benchmark.h>

#include <vector>

#include "brush/engine/color_converter.h"
#include "brush/media/digital_wet.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/tile_manager.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

void BM_DiffusionPass(benchmark::State& state) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Brush::ColorConverter::Initialize();
    const short side = short(state.range(0));
    Picture::layer* l = Picture::make_picture_scrap(side, side, 0xFF000000u, false);
    l->digital_wet = new Brush::DigitalWet(l, Zantiq::Orvella::Brush::wet_paint::kUndoCode, true, active_brush().bdef.pen_type);
    std::vector<uint32_t> row(static_cast<size_t>(side));
    // Blocks of 37 by 23 pixels repeat in threes, one empty and two painted. On row 0, x = 0 to 36
    // is empty, 37 to 110 is painted and 111 starts the next gap. The remainder is taken before
    // the OR, so the colour value never reaches the top byte.
    for (int y = 0; y < side; ++y) {
        // Stripes of paint with gaps, as strokes leave it.
        for (int x = 0; x < side; ++x)
            row[size_t(x)] = ((x / 37 + y / 23) % 3 == 0) ? 0 : 0x01000000u | uint32_t(x * 131 + y * 7) % 0xFFFFFF;
        if (!tile_store::put_row(l->wet_db.get(), y, 0, side, row.data())) {
            state.SkipWithError("wet plane not written");
            return;
        }
    }
    for (auto _ : state) {
        // The rectangle is passed by pointer, so each pass gets a fresh one. The paint is not
        // refilled between passes.
        Rect r = {0, 0, side, side};
        if (!l->digital_wet->wet_diffuse(l, nullptr, &r, 1, true)) {
            state.SkipWithError("no buffers");
            break;
        }
    }
    // Items are pixels: a pass at side 1024 counts 1,048,576.
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
    // The pointer is cleared after the delete so that dispose_picture does not find a dangling
    // one.
    delete l->digital_wet;
    l->digital_wet = nullptr;
    dispose_picture(l);
}
BENCHMARK(BM_DiffusionPass)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_WetPaintRow(benchmark::State& state) {
    Brush::ColorConverter::Initialize();
    std::vector<uint32_t> pixels(2048), wet(2048);
    // Every fifth pixel is dry. The largest addend, 2047 * 977 = 1,999,919, stays below 0x1000000,
    // so the top byte remains 0x41 on all the others.
    for (size_t i = 0; i < wet.size(); ++i) wet[i] = i % 5 ? uint32_t(0x41000000u + i * 977) : 0;
    for (auto _ : state) {
        // The wet row is composed into pixels in place, so the base colour is restored each time;
        // this fill is part of the measured time.
        std::fill(pixels.begin(), pixels.end(), 0x00C0B0A0u);
        Zantiq::Orvella::Brush::wet_paint::apply_wet_paint_row(state.range(0) != 0, pixels.data(), wet.data(), 2048, 65536);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 2048);
}
BENCHMARK(BM_WetPaintRow)->Arg(0)->Arg(1);

} // namespace
