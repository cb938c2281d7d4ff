// An image plug-in's strips of a 4000 by 3000 layer copied out to its
// buffers and back (interleaved RGB and planar RGB, bands of 100 rows, the
// output held and written back when the run succeeds), against pixman
// converting the same 32-bit pixels to packed 24-bit RGB and back.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <vector>

#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "plugins/host/image_strips.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace image_strips_bench {

using namespace Zantiq::Orvella::Plugins::Host;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kBand = 100;

Picture::canvas* layer() {
    static Picture::canvas* made = [] {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        return Picture::make_picture(kHeight, kWidth, "", 0x00406080u, false, false);
    }();
    return made;
}

// One filter run over the whole layer in bands: each band read into the
// plug-in's layout and written back.
void run_strips(benchmark::State& state, bool planar) {
    Picture::canvas* c = layer();
    for (auto _ : state) {
        ImageInfo info;
        StripState strips;
        clear_ImageInfo(&info);
        FilterStrips_FromImage__ConstructoR(&info, &strips);
        strips.picture = c;
        strips.inputImage = c->pixel_db;
        strips.outputImage = c->pixel_db;
        (void)info.lastCallBeforePlugin(&info);
        (void)info.lastCallBeforeStripLoop(&info);
        sEntireImageInfo& b = info.stripBuffer;
        b.slot = kOrvImageSlotOutput;
        b.mode = kOrvImageModeRGB;
        b.width = kWidth;
        b.height = kBand;
        b.bitsPerPixel = 24;
        b.planes = 3;
        b.depth = 8;
        b.colBytes = planar ? 1 : 3;
        b.rowBytes = kWidth * 3;
        b.planeBytes = planar ? kWidth : 1;
        Set_colorCodes_To_RGBA(b.colorCodes);
        info.planesList.count = 3;
        for (int16_t p = 0; p < 3; ++p) info.planesList.plane[p] = p;
        int32_t status = 0;
        for (int top = 0; top < kHeight && status == 0; top += kBand) {
            b.bounds[0] = top, b.bounds[1] = 0, b.bounds[2] = top + kBand, b.bounds[3] = kWidth;
            info.isReading = true;
            status = info.readOrWriteStrip(&info);
            info.isReading = false;
            if (status == 0) status = info.readOrWriteStrip(&info);
        }
        (void)info.firstCallAfterStripLoop(&info, status);
        (void)info.destroyStrips(&info);
        if (status != 0) state.SkipWithError("strip request failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
    state.counters["ms_per_MPix"] = benchmark::Counter(
        double(kWidth) * kHeight / 1e6 / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StripsInterleavedRGB(benchmark::State& state) { run_strips(state, false); }
void BM_StripsPlanarRGB(benchmark::State& state) { run_strips(state, true); }

// pixman: the same pixels from 32-bit ARGB to packed 24-bit RGB and back.
void BM_PixmanARGBToRGB24AndBack(benchmark::State& state) {
    std::vector<uint32_t> argb(size_t(kWidth) * kHeight, 0xFF406080u);
    const int stride24 = ((kWidth * 3 + 3) / 4) * 4;
    std::vector<uint32_t> rgb(size_t(stride24 / 4) * kHeight);
    pixman_image_t* a = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, argb.data(), kWidth * 4);
    pixman_image_t* r = pixman_image_create_bits(PIXMAN_r8g8b8, kWidth, kHeight, rgb.data(), stride24);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, a, nullptr, r, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        pixman_image_composite32(PIXMAN_OP_SRC, r, nullptr, a, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(a);
    pixman_image_unref(r);
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
    state.counters["ms_per_MPix"] = benchmark::Counter(
        double(kWidth) * kHeight / 1e6 / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_StripsInterleavedRGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripsPlanarRGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanARGBToRGB24AndBack)->Unit(benchmark::kMillisecond);

} // namespace image_strips_bench
