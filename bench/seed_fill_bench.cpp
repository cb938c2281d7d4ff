// The paint bucket's work on one core over a 4000 x 3000 picture held in
// memory: the colour search with tolerance 20, the one-pixel widening of
// anti-aliasing and the feathered coverage of every run, for one large
// region (a noisy field) and for a maze of small runs (a random field of
// open pixels above the percolation threshold). No library does this work,
// so the measure is megapixels per second of picture and the ratio to one
// plain read pass over the same pixels. The whole click (the bucket's
// dispatcher on a document in the tile store: seed, search, anti-aliased
// fill, undo) is measured the same way.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <vector>

#include "thread_clock.h"
#include "picture/canvas.h"
#include "picture/paint_surface.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/tile_manager.h"
#include "selection/paint_bucket.h"
#include "selection/region_paint.h"
#include "selection/seed_fill.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;

namespace {

constexpr int kBucketW = 4000, kBucketH = 3000;


class BucketBenchPicture : public Selection::RegionSource {
public:
    explicit BucketBenchPicture(bool maze) : px(size_t(kBucketW) * kBucketH) {
        uint32_t state = 99;
        for (uint32_t& p : px) {
            state = state * 1664525u + 1013904223u;
            const uint32_t r = state >> 8;
            if (maze) {
                p = (r % 100) < 70 ? 0x00606060u : 0x00000000u;
            } else {
                const uint32_t n = r % 13; // within the tolerance
                p = (0x5A + n) << 16 | (0x5A + n) << 8 | (0x5A + n);
            }
        }
        px[size_t(kBucketH / 2 + 7) * kBucketW + kBucketW / 2] = 0x00606060u;
        if (!maze) // a few walls, so the region has edges inside it
            for (int y = 500; y < kBucketH; y += 500)
                for (int x = 0; x < kBucketW - 100; ++x) px[size_t(y) * kBucketW + size_t(x)] = 0;
    }
    int width() const override { return kBucketW; }
    int height() const override { return kBucketH; }
    uint32_t value(int x, int y) override { return px[size_t(y) * kBucketW + size_t(x)]; }
    std::vector<uint32_t> px;
};

void BucketBenchFill(benchmark::State& state, bool maze) {
    BucketBenchPicture pic(maze);
    std::vector<uint32_t> out(static_cast<size_t>(kBucketW), 0u);
    double bucket = 0, read = 0;
    uint64_t filled = 0, sink = 0;
    for (auto _ : state) {
        double t0 = thread_clock::ThreadSeconds();
        Selection::SeedSearch search(pic, Selection::MatchSettings{Selection::MatchType::tolerance, 20, 0, 0});
        if (!search.zerobitset()) state.SkipWithError("no memory");
        Selection::SearchControl quiet;
        search.colour_search(kBucketW / 2, kBucketH / 2 + 7, quiet);
        Selection::grow_bitset_area(search);
        const Rect r = search.bits().totrect;
        filled = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            const uint8_t* row = search.bits().row(y);
            for (int x = r.left; x < r.right;) {
                if (!Selection::tbit(row, x)) {
                    ++x;
                    continue;
                }
                int end = x + 1;
                while (end < r.right && Selection::tbit(row, end)) ++end;
                std::fill(out.begin(), out.begin() + (end - x), 0x00FFFFFFu);
                Selection::feather_run(search, true, false, y, x, end - x, &pic.px[size_t(y) * kBucketW + size_t(x)],
                                       out.data());
                filled += uint64_t(end - x);
                x = end;
            }
        }
        benchmark::DoNotOptimize(out.data());
        double t1 = thread_clock::ThreadSeconds();
        for (uint32_t p : pic.px) sink += p;
        benchmark::DoNotOptimize(sink);
        double t2 = thread_clock::ThreadSeconds();
        bucket += t1 - t0;
        read += t2 - t1;
    }
    const double mp = double(kBucketW) * kBucketH / 1e6 * double(state.iterations());
    state.counters["bucket_MPix_per_s"] = mp / bucket;
    state.counters["read_MPix_per_s"] = mp / read;
    state.counters["bucket_over_read"] = bucket / read;
    state.counters["filled_share"] = double(filled) / (double(kBucketW) * kBucketH);
}

void BM_BucketLargeRegion(benchmark::State& state) { BucketBenchFill(state, false); }
void BM_BucketMaze(benchmark::State& state) { BucketBenchFill(state, true); }

// The bench picture as a document (nothing selected).
bool BucketBenchPut(Picture::canvas* doc, const BucketBenchPicture& pic) {
    std::vector<uint32_t> row(static_cast<size_t>(kBucketW));
    for (int y = 0; y < kBucketH; ++y) {
        for (int x = 0; x < kBucketW; ++x) row[size_t(x)] = 0xFF000000u | pic.px[size_t(y) * kBucketW + size_t(x)];
        if (!tile_store::put_row(doc->pixel_db.get(), y, 0, kBucketW, row.data())) return false;
    }
    return true;
}

// A click of the bucket on the document, tolerance 20 and anti-aliasing on,
// beside one plain read pass over the document's rows.
void BucketBenchClick(benchmark::State& state, bool maze) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    BucketBenchPicture pic(maze);
    Picture::canvas* doc = Picture::make_picture(kBucketH, kBucketW, "", 0xFFFFFFFFu, false, false);
    if (doc == nullptr) {
        state.SkipWithError("no document");
        return;
    }
    Picture::canvas::SetCanvasMainBuffer(doc);
    Selection::PaintBucketState& bucket = Selection::paint_bucket();
    bucket = Selection::PaintBucketState{};
    bucket.fill_tolerance = 20;
    bucket.fill_antialias = 1;
    std::vector<uint32_t> row(static_cast<size_t>(kBucketW));
    double click = 0, read = 0;
    uint32_t sink = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!BucketBenchPut(doc, pic)) state.SkipWithError("no tile memory");
        doc->dispose_undo_redo();
        state.ResumeTiming();
        double t0 = thread_clock::ThreadSeconds();
        (void)Selection::bucket_press(doc, Point{0, 0}, Point{short(kBucketH / 2 + 7), short(kBucketW / 2)}, true,
                                      nullptr);
        double t1 = thread_clock::ThreadSeconds();
        for (int y = 0; y < kBucketH; ++y)
            if (Picture::PaintSurface::get().read_row(doc->pixel_db.get(), y, 0, kBucketW, row.data())) sink += row[size_t(y)];
        benchmark::DoNotOptimize(sink);
        double t2 = thread_clock::ThreadSeconds();
        click += t1 - t0;
        read += t2 - t1;
    }
    doc->dispose_undo_redo();
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    dispose_picture(doc);
    const double mp = double(kBucketW) * kBucketH / 1e6 * double(state.iterations());
    state.counters["click_MPix_per_s"] = mp / click;
    state.counters["read_MPix_per_s"] = mp / read;
    state.counters["click_over_read"] = click / read;
}

void BM_BucketClickLargeRegion(benchmark::State& state) { BucketBenchClick(state, false); }
void BM_BucketClickMaze(benchmark::State& state) { BucketBenchClick(state, true); }

} // namespace

BENCHMARK(BM_BucketLargeRegion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BucketMaze)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BucketClickLargeRegion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BucketClickMaze)->Unit(benchmark::kMillisecond)->Iterations(3);
