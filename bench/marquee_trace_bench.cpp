// Tracing the selection marquee's edges from a 4000 x 3000 mask, in
// milliseconds: an empty mask, a rectangle, an oval (the anti-aliased edge
// of a selection tool), and a scattered mask whose every pixel has an edge
// (the worst case). The window traces once per change of the selection.
#include <benchmark/benchmark.h>

#include "masks/marquee_edges.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/tile_manager.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

constexpr short kTraceHeight = 3000, kTraceWidth = 4000;

enum MaskShape { kEmpty = 0, kRectangle = 1, kOval = 2, kScattered = 3 };

// The mask byte of (x, y) for a shape; the scattered mask comes from a fixed
// sequence, the same on every run.
uint8_t MaskValue(MaskShape shape, int x, int y, uint32_t& seed) {
    switch (shape) {
    case kRectangle: return x >= 500 && x < 3500 && y >= 400 && y < 2600 ? 0 : 255;
    case kOval: {
        const double dx = (x + 0.5 - 2000.0) / 1800.0, dy = (y + 0.5 - 1500.0) / 1300.0;
        const double d = std::sqrt(dx * dx + dy * dy);
        return uint8_t(std::clamp((d - 1.0) * 1300.0 + 128.0, 0.0, 255.0));
    }
    case kScattered:
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 31) != 0 ? 0 : 255;
    default: return 255;
    }
}

Picture::canvas* MaskedPicture(MaskShape shape) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Picture::canvas* doc = Picture::make_picture(kTraceHeight, kTraceWidth, "", 0xFFFFFFFFu, false, false);
    if (doc == nullptr) return nullptr;
    std::vector<unsigned int> row(kTraceWidth);
    uint32_t seed = 12345;
    for (int y = 0; y < kTraceHeight; ++y) {
        for (int x = 0; x < kTraceWidth; ++x) row[size_t(x)] = 0x00FFFFFFu | uint32_t(MaskValue(shape, x, y, seed)) << 24;
        if (!tile_store::put_row(doc->pixel_db.get(), y, 0, kTraceWidth, row.data())) {
            dispose_picture(doc);
            return nullptr;
        }
    }
    return doc;
}

void BM_MarqueeTraceOfMask(benchmark::State& state) {
    Picture::canvas* doc = MaskedPicture(MaskShape(state.range(0)));
    if (doc == nullptr) {
        state.SkipWithError("picture not made");
        return;
    }
    const Rect whole{0, 0, kTraceHeight, kTraceWidth};
    size_t pieces = 0;
    for (auto _ : state) {
        Zantiq::Orvella::Masks::marquee_edge_list edges;
        bool ok = false;
        const Rect bounds = Zantiq::Orvella::Masks::trace_marquee(doc->pixel_db.get(), whole, edges, &ok);
        if (!ok) {
            state.SkipWithError("mask not traced");
            break;
        }
        pieces = edges.edges().size();
        benchmark::DoNotOptimize(bounds);
    }
    state.counters["edges"] = double(pieces);
    state.SetItemsProcessed(state.iterations() * int64_t(kTraceWidth) * kTraceHeight);
    dispose_picture(doc);
}
BENCHMARK(BM_MarqueeTraceOfMask)
    ->ArgName("shape")
    ->Arg(kEmpty)
    ->Arg(kRectangle)
    ->Arg(kOval)
    ->Arg(kScattered)
    ->Unit(benchmark::kMillisecond);

} // namespace
