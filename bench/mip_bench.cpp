// Building the mip pyramid of a 2048 x 2048 pattern (every halved level, each
// from the one above, wrapping at the tile edges) beside pixman making the
// same halved levels with its bilinear filter at a scale of 2, on one core.
// Reports the milliseconds of both and the ratio ours / pixman.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <omp.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "layers/layers_model.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "resample/mip.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace mip_bench {

constexpr int kSide = 2048;

using MipClock = std::chrono::steady_clock;

// Red rises from left to right and green from top to bottom, 0 to 254 (x = 1024 gives 127), while
// blue is noise from the top byte of a hash whose products wrap as unsigned. The top byte of the
// word stays 0.
uint32_t pattern_word(int x, int y) {
    const uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
    return uint32_t(x * 255 / kSide) << 16 | uint32_t(y * 255 / kSide) << 8 | (h >> 24);
}

// Holds the same picture twice, as a layer for Mip and as plain words for pixman. The pattern
// pointer is set only after the last row is stored, so null stands for any failure on the way.
struct PatternPicture {
    Picture::layer* pattern = nullptr;
    std::vector<uint32_t> words; // the same pixels for pixman, opaque
    PatternPicture() : words(size_t(kSide) * kSide) {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        if (!Layers::composite_init()) return;
        Picture::layer* made = Picture::make_picture_scrap(kSide, kSide, 0, false);
        if (made == nullptr) return;
        made->is_pattern = true;
        made->pattern_type = 1;
        std::vector<uint32_t> row(kSide);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                row[size_t(x)] = pattern_word(x, y);
                // Pixman's a8r8g8b8 is premultiplied; with full alpha the colours are the same
                // either way.
                words[size_t(y) * kSide + size_t(x)] = 0xFF000000u | row[size_t(x)];
            }
            if (!tile_store::put_row(made->pixel_db.get(), y, 0, kSide, row.data())) return;
        }
        pattern = made;
    }
};

PatternPicture& pattern_picture() {
    // Built on the first call and reused, so repeated runs of the benchmark don't pay for it
    // again.
    static PatternPicture p;
    return p;
}

// Every level down to 1 x 1, each from the one before, wrapping like a tile.
double pixman_levels(const std::vector<uint32_t>& words) {
    const auto start = MipClock::now();
    // Growing the outer vector moves the inner ones but not their buffers, so the addresses given
    // to pixman stay valid.
    std::vector<std::vector<uint32_t>> levels;
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide,
                                                    const_cast<uint32_t*>(words.data()), kSide * 4);
    int side = kSide;
    while (side > 1) {
        // Rounds up so that an odd side would keep its last pixel. From 2048 the sides halve
        // evenly to 1, which makes 11 levels.
        const int half = (side + 1) / 2;
        levels.emplace_back(size_t(half) * half);
        pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, half, half, levels.back().data(), half * 4);
        pixman_transform_t t;
        // The transform leads from destination to source, so a scale of 2 shrinks. The centre of
        // destination pixel 0, at 0.5, lands on 1.0, midway between source centres 0.5 and 1.5, so
        // the bilinear filter averages a 2 x 2 block.
        pixman_transform_init_scale(&t, pixman_int_to_fixed(2), pixman_int_to_fixed(2));
        pixman_image_set_transform(from, &t);
        pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(from, PIXMAN_REPEAT_NORMAL);
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, half, half);
        // Frees only the image header, as the pixels belong to words or levels. The new level then
        // becomes the source, and the last one is released after the loop.
        pixman_image_unref(from);
        from = to;
        side = half;
    }
    pixman_image_unref(from);
    benchmark::DoNotOptimize(levels.back()[0]);
    return std::chrono::duration<double, std::milli>(MipClock::now() - start).count();
}

void BM_MipPyramidOfAPattern(benchmark::State& state) {
    omp_set_num_threads(1);
    PatternPicture& p = pattern_picture();
    if (p.pattern == nullptr) {
        state.SkipWithError("the pattern could not be made");
        return;
    }
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto start = MipClock::now();
        Mip mip;
        mip.Create(p.pattern, false, 1, 1);
        if (!mip.UpdateAll(nullptr)) {
            state.SkipWithError("a level could not be computed");
            return;
        }
        ours += std::chrono::duration<double, std::milli>(MipClock::now() - start).count();
        theirs += pixman_levels(p.words);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["pixman_bilinear_ms"] = theirs / n;
    // Below 1 means ours is faster. The iteration time itself covers both, so only the counters
    // tell them apart.
    state.counters["ours_over_pixman"] = ours / theirs;
}
BENCHMARK(BM_MipPyramidOfAPattern)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace mip_bench
