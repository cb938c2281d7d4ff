// The magic wand on one core, contiguous and global, on a 4000 x 3000
// photograph-like picture (a sky gradient, hills, a lake and fine grain, the
// same on every run): megapixels per second and the ratio, one plain read
// pass over the same pixels timed over the wand (the read does less work, so
// it stays below 1). No peer library selects by a colour cube.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "masks/magic_wand.h"
#include "masks/wand_settings.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/tile_manager.h"
#include "selection/selections.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace {

using WandClock = std::chrono::steady_clock;

constexpr int kWandWidth = 4000, kWandHeight = 3000;

double wand_seconds(WandClock::time_point a, WandClock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A small hash for the grain, fixed by position.
uint32_t Grain(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

uint32_t PhotoPixel(int x, int y) {
    const double fx = double(x) / kWandWidth, fy = double(y) / kWandHeight;
    const double ridge = 0.45 + 0.08 * std::sin(fx * 9.0) + 0.04 * std::sin(fx * 23.0 + 1.0);
    int r, g, b;
    if (fy < ridge) { // sky: blue fading to haze
        r = int(90 + 110 * fy);
        g = int(140 + 80 * fy);
        b = int(235 - 30 * fy);
    } else if (fx > 0.55 && fy > 0.7) { // lake
        r = 40;
        g = int(80 + 20 * std::sin(fx * 40.0));
        b = 150;
    } else { // hills
        r = int(70 + 60 * fx);
        g = int(120 - 40 * fy);
        b = 50;
    }
    const int n = int(Grain(x, y) % 9) - 4;
    auto clamp = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return 0xFF000000u | clamp(r + n) << 16 | clamp(g + n) << 8 | clamp(b + n);
}

void WandOnAPhotograph(benchmark::State& state, bool contiguous) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    Zantiq::Orvella::Selection::selection_init();
    Picture::canvas* doc = Picture::make_picture(kWandHeight, kWandWidth, "", 0xFFFFFFFFu, false, false);
    if (doc == nullptr) {
        state.SkipWithError("document not made");
        return;
    }
    Picture::canvas::SetCanvasMainBuffer(doc);
    std::vector<uint32_t> row(kWandWidth);
    for (int y = 0; y < kWandHeight; ++y) {
        for (int x = 0; x < kWandWidth; ++x) row[size_t(x)] = PhotoPixel(x, y);
        if (!tile_store::put_row(doc->pixel_db.get(), y, 0, kWandWidth, row.data())) {
            state.SkipWithError("picture not written");
            Picture::canvas::SetCanvasMainBuffer(nullptr);
            dispose_picture(doc);
            return;
        }
    }
    Masks::wand_init();
    Masks::reset_wand_internals();
    Masks::set_wand_tolerance(32 << 16);
    Masks::set_wand_color_feather(0);
    Masks::set_wand_antialias(true);
    Masks::set_wand_contiguous(contiguous);
    double wand = 0, read = 0;
    uint64_t sum = 0;
    int selected = 0;
    for (auto _ : state) {
        const auto t0 = WandClock::now();
        // A click in the sky.
        if (Masks::wand_select_at(kWandWidth / 3, kWandHeight / 8, 0) != Masks::wand_outcome::selected) {
            state.SkipWithError("wand refused");
            break;
        }
        const auto t1 = WandClock::now();
        for (int y = 0; y < kWandHeight; ++y) {
            (void)tile_store::get_row(doc->pixel_db.get(), y, 0, kWandWidth, row.data());
            for (uint32_t p : row) sum += p & 0xFF;
        }
        const auto t2 = WandClock::now();
        benchmark::DoNotOptimize(sum);
        wand += wand_seconds(t0, t1);
        read += wand_seconds(t1, t2);
        state.SetIterationTime(wand_seconds(t0, t1));
    }
    // How much of the picture the click took (a check that it did work).
    for (int y = 0; y < kWandHeight; y += 10) {
        (void)tile_store::get_row(doc->pixel_db.get(), y, 0, kWandWidth, row.data());
        for (uint32_t p : row) selected += (p >> 24) == 0;
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    const double megapixels = double(kWandWidth) * kWandHeight / 1e6;
    state.counters["wand_MP_per_s"] = wand > 0 ? megapixels * n / wand : 0;
    state.counters["read_MP_per_s"] = read > 0 ? megapixels * n / read : 0;
    state.counters["ratio_to_read"] = wand > 0 ? read / wand : 0;
    state.counters["selected_share"] = double(selected) / (double(kWandWidth) * kWandHeight / 10);
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    dispose_picture(doc);
}

void BM_WandContiguous(benchmark::State& state) { WandOnAPhotograph(state, true); }
void BM_WandGlobal(benchmark::State& state) { WandOnAPhotograph(state, false); }
BENCHMARK(BM_WandContiguous)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WandGlobal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
