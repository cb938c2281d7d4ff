// Selection by colour range on one core, per megapixel: the pass that writes
// a 4000 x 3000 picture's mask bytes from the colour-range tables (Colour
// Select), and the tinted preview drawn over the same pixels at full size,
// each beside one plain read pass over the same rows. No library does this
// work; the counters give megapixels per second and the ratio, the read
// pass's time over each pass's (the read does less work, so it stays below 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "masks/colour_range.h"
#include "picture/canvas.h"
#include "picture/paint_surface.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "platform/image/image_buffer.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace {

using RangeClock = std::chrono::steady_clock;

constexpr int kRangeWidth = 4000, kRangeHeight = 3000;

double range_seconds(RangeClock::time_point a, RangeClock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A photograph-like picture: smooth hue and value ramps with a fine ripple,
// the same on every run.
uint32_t RangePixel(int x, int y) {
    const uint32_t r = uint32_t((x * 255 / kRangeWidth + (y % 7) * 3) & 0xFF);
    const uint32_t g = uint32_t((y * 255 / kRangeHeight + (x % 5) * 4) & 0xFF);
    const uint32_t b = uint32_t(((x + y) * 255 / (kRangeWidth + kRangeHeight)) ^ ((x / 37) & 0x1F));
    return 0xFF000000u | r << 16 | g << 8 | b;
}

Picture::canvas* RangeDocument() {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Picture::canvas* doc = Picture::make_picture(kRangeHeight, kRangeWidth, "", 0xFFFFFFFFu, false, false);
    if (doc == nullptr) return nullptr;
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    std::vector<uint32_t> row(kRangeWidth);
    for (int y = 0; y < kRangeHeight; ++y) {
        for (int x = 0; x < kRangeWidth; ++x) row[size_t(x)] = RangePixel(x, y);
        if (!tile_store::put_row(doc->pixel_db.get(), y, 0, kRangeWidth, row.data())) {
            dispose_picture(doc);
            return nullptr;
        }
    }
    return doc;
}

// One plain read pass: every row read once, a word of each summed.
double ReadPass(Picture::canvas* doc) {
    std::vector<uint32_t> row(kRangeWidth);
    uint32_t sum = 0;
    const auto a = RangeClock::now();
    for (int y = 0; y < kRangeHeight; ++y) {
        if (Picture::PaintSurface::get().read_row(doc->pixel_db.get(), y, 0, kRangeWidth, row.data())) sum += row[size_t(y)];
    }
    const auto b = RangeClock::now();
    benchmark::DoNotOptimize(sum);
    return range_seconds(a, b);
}

Masks::ColourRangeTables RangeTables() {
    Masks::ColourRangeTables tables;
    Masks::ColourSelectArguments p;
    p.colour = 0x00C08040u;
    p.h_feather = 0.3f;
    p.s_range = 0.5f;
    tables.set_params(p);
    if (tables.alloc_scc_tables()) (void)tables.recompute_if_valid();
    return tables;
}

void Report(benchmark::State& state, double ours, double read) {
    const double megapixels = double(kRangeWidth) * kRangeHeight / 1e6 * double(state.iterations());
    state.counters["MPix_per_s"] = megapixels / ours;
    state.counters["read_MPix_per_s"] = megapixels / read;
    state.counters["ratio_to_read"] = read / ours;
}

// Times `pass(tables, doc, whole)` over the whole range document beside a
// plain read of it; `failure` names a pass that answers false.
template <class Pass> void TimeRangePass(benchmark::State& state, const char* failure, Pass pass) {
    Picture::canvas* doc = RangeDocument();
    if (doc == nullptr) {
        state.SkipWithError("document not made");
        return;
    }
    Masks::ColourRangeTables tables = RangeTables();
    const Rect whole{0, 0, kRangeHeight, kRangeWidth};
    double ours = 0, read = 0;
    for (auto _ : state) {
        read += ReadPass(doc);
        const auto a = RangeClock::now();
        const bool ok = pass(tables, doc, whole);
        ours += range_seconds(a, RangeClock::now());
        if (!ok) state.SkipWithError(failure);
    }
    Report(state, ours, read);
    dispose_picture(doc);
}

void BM_ColourSelectPass(benchmark::State& state) {
    TimeRangePass(state, "pass failed",
                  [](Masks::ColourRangeTables& tables, Picture::canvas* doc, const Rect& whole) {
                      return Masks::selcm_rect(tables, doc, doc, whole, true);
                  });
}
BENCHMARK(BM_ColourSelectPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ColourRangePreview(benchmark::State& state) {
    Zantiq::Orvella::Platform::ImageBuffer image;
    TimeRangePass(state, "preview failed",
                  [&](Masks::ColourRangeTables& tables, Picture::canvas* doc, const Rect& whole) {
                      return Masks::draw_colour_range_preview(
                          tables, doc, whole, false, 0x00FF0000u, false, kRangeWidth, image);
                  });
}
BENCHMARK(BM_ColourRangePreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
