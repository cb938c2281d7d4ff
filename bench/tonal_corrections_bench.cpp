// Speed of Equalize and Negative on one core over a 4000 x 3000 document of
// colour noise, processor time per megapixel: Equalize (the histogram of the
// picture, its automatic points, the table and the pass through it) beside
// libvips' vips_hist_find and vips_maplut with the same table on the same
// 8-bit pixels; Negative beside MagickCore's NegateImage. A ratio above 1:
// ours is faster.
#include <benchmark/benchmark.h>

#include "cascade_bench_picture.h"
#include "magick_beside.h"
#include "thread_clock.h"
#include "vips_beside.h"

#include <omp.h>

#include <array>
#include <cstdint>
#include <vector>

#include "effects/tonal/equalize_effect.h"
#include "effects/tonal/negative_effect.h"
#include "imaging/transfer_tables.h"
#include "picture/tile_store.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace tonal_corrections_bench {

namespace Fx = Zantiq::Orvella::Effects;
namespace Im = Zantiq::Orvella::Imaging;

constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;

// Made at the first call and shared by both benchmarks. The fixed seed gives the same noise in
// every run, so the figures can be compared.
NoiseDocument& Document() {
    static NoiseDocument document(kWidth, kHeight, 20261231u);
    return document;
}

// The histogram of the document's luminance, read row by row as the menu's
// run reads it.
std::array<uint64_t, 256> Histogram(RIP::IPictureDatabase* db) {
    // Filled from all 4000 pixels of each row, so a full read adds up to 12,000,000. If a row
    // cannot be read, the counts gathered up to there are returned.
    std::array<uint64_t, 256> counts{};
    std::vector<uint32_t> row(static_cast<size_t>(kWidth));
    for (int y = 0; y < kHeight; ++y) {
        if (!tile_store::get_row(db, y, 0, kWidth, row.data())) break;
        for (uint32_t v : row) ++counts[Im::histogram_luminance(v)];
    }
    return counts;
}

// Times the whole correction, histogram included, then gives vips the last table computed and its
// own copy of the pixels, so both do the same mapping.
void BM_EqualizeBesideVipsMaplut(benchmark::State& state) {
    const int before = omp_get_max_threads();
    // One thread is needed for a true figure: ThreadSeconds counts only the calling thread, so
    // work handed to other OpenMP threads would go uncounted.
    omp_set_num_threads(1);
    NoiseDocument& document = Document();
    if (document.doc == nullptr) {
        state.SkipWithError("the document could not be made");
        return;
    }
    RIP::IPictureDatabase* db = document.doc->pixel_db.get();
    Fx::EqualizeEffect effect;
    Rect whole{0, 0, kHeight, kWidth};
    Im::TransferTables::Table table{};
    double ours = 0;
    for (auto _ : state) {
        // The pass changes the picture, and its points come from the picture's own histogram, so
        // each iteration must start from the original noise. The reset is kept out of the
        // benchmark's time as well as out of ours.
        state.PauseTiming();
        if (!document.reset()) {
            state.SkipWithError("the document could not be reset");
            break;
        }
        state.ResumeTiming();
        const double start = thread_clock::ThreadSeconds();
        const Im::EqualizePoints points = Im::equalize_automatic_points(Histogram(db));
        Fx::EqualizeArgs args;
        args.black = points.black;
        args.white = points.white;
        args.database = db;
        // This table is not passed to the effect; it is kept for the vips run after the loop.
        // Gamma stays at the default of the arguments.
        table = Im::equalize_table(args.black, args.white, args.gamma);
        if (!effect.execute(&args, &whole, true, false, false)) {
            state.SkipWithError("the pass did not finish");
            break;
        }
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
    }
    // Iterations times 12 megapixels, so dividing the summed milliseconds by it gives the cost of
    // one megapixel: 5 passes taking 600 ms in total come to 10.
    const double n = double(state.iterations()) * kMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    const std::vector<uint8_t> bytes = vips_beside::interleaved_bands(document.pixels, 3);
    const double vips = vips_beside::hist_maplut_milliseconds(bytes, kWidth, kHeight, 3, table.data(), 3);
    // Without a positive time from vips, its counters are left out and only our own figure is
    // reported.
    if (vips > 0) {
        state.counters["vips_ms_per_mp"] = vips / kMegapixels;
        // Vips' time over ours: 24 ms against 12 ms per megapixel gives 2.
        state.counters["vips_ratio"] = ours > 0 ? (vips / kMegapixels) / (ours / n) : 0;
    }
    omp_set_num_threads(before);
}
BENCHMARK(BM_EqualizeBesideVipsMaplut)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The document is reset once, before the loop, and each later pass negates the result of the one
// before. Unlike Equalize, nothing here is derived from the picture's content beforehand.
void BM_NegativeBesideMagickNegate(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    NoiseDocument& document = Document();
    if (document.doc == nullptr || !document.reset()) {
        state.SkipWithError("the document could not be made");
        return;
    }
    Fx::NegativeEffect effect;
    // In the order top, left, bottom, right, so the height comes before the width.
    Rect whole{0, 0, kHeight, kWidth};
    double ours = 0;
    for (auto _ : state) {
        Fx::NegativeArgs args;
        args.database = document.doc->pixel_db.get();
        const double start = thread_clock::ThreadSeconds();
        if (!effect.execute(&args, &whole, true, false, false)) {
            state.SkipWithError("the pass did not finish");
            break;
        }
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
    }
    const double n = double(state.iterations()) * kMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    // Measured once after the loop, on the document's plain pixel array rather than on the tiles
    // the effect works on.
    const double magick = magick_beside::negate_milliseconds(document.pixels, kWidth, kHeight, 3);
    if (magick > 0) {
        state.counters["magick_ms_per_mp"] = magick / kMegapixels;
        state.counters["magick_ratio"] = ours > 0 ? (magick / kMegapixels) / (ours / n) : 0;
    }
    // Puts back the thread count saved at the start, since the setting would otherwise carry over
    // to benchmarks run later.
    omp_set_num_threads(before);
}
BENCHMARK(BM_NegativeBesideMagickNegate)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace tonal_corrections_bench
