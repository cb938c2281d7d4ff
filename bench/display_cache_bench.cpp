// The display cache of the edit area and its blit through the drawing layer:
// a 4000 by 3000 document shown in a 1920 by 1080 view at 100 %. Measured:
// a dirty 256 x 256 rectangle composited and blitted (the way a dab reaches
// the screen), a full refresh of the view, and a pan of 16 pixels per frame
// (the kept pixels moved in place, the uncovered strip composited, the whole
// view blitted).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <memory>
#include <vector>

#include "document/doc_window.h"
#include "document/edit_area.h"
#include "document/neutral/neutral_cache.h"
#include "document/neutral/neutral_cairo.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace display_cache_bench {

using namespace Zantiq::Orvella::Document;
using namespace Zantiq::Neutral;
using Zantiq::Neutral::DisplayCache::CNDisplayCache;

constexpr short kWidth = 4000, kHeight = 3000;
constexpr int kViewWidth = 1920, kViewHeight = 1080;

struct Shown {
    Shown() {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        doc = Picture::make_picture(kHeight, kWidth, "", 0, false, false);
        if (doc == nullptr) return;
        std::vector<unsigned int> row(static_cast<size_t>(kWidth));
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                row[size_t(x)] = 0xFF000000u | (unsigned(x * 7 + y * 3) & 0xFF) << 16 |
                                 (unsigned(x ^ y) & 0xFF) << 8 | (unsigned(y) & 0xFF);
            (void)tile_store::put_row(doc->pixel_db.get(), y, 0, kWidth, row.data());
        }
        const int s = DocWindow::kScrollBarWidth;
        window = std::make_unique<DocWindow>(
            Zantiq::Orvella::Platform::Rect{0, 0, kViewWidth + s, kViewHeight + s});
        window->CreateControls(*doc);
        window->resize_window();
        window->GetEditArea()->set_view_transform_canvas();
        screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kViewWidth, kViewHeight);
        target = CNDrawingSurface_Cairo(screen);
    }
    Picture::canvas* doc = nullptr;
    std::unique_ptr<DocWindow> window;
    cairo_surface_t* screen = nullptr;
    CNDrawingSurface_Cairo target;
};

Shown& Shared() {
    static Shown shown;
    return shown;
}

// A cache brought up to date once, as the view has it between frames.
struct Cache {
    explicit Cache(Shown& shown) {
        cache.SetEditArea(shown.window->GetEditArea());
        CNDrawingContext_Cairo ctx(&shown.target);
        ok = cache.UpdateCache(ctx);
    }
    CNDisplayCache cache;
    bool ok = false;
};

// One drawing pass of the view over `damage` (window pixels).
void Pass(Shown& shown, CNDisplayCache& cache, const CNRect& damage) {
    CNDrawingContext_Cairo ctx(&shown.target);
    ctx.SetUpdateRect(damage);
    ctx.SetClipRect(damage);
    cache.UpdateCache(ctx);
    cache.Draw(ctx);
    cairo_surface_flush(shown.screen);
}

void BM_DirtyRect256(benchmark::State& state) {
    Shown& shown = Shared();
    if (shown.doc == nullptr) return state.SkipWithError("document not made");
    Cache c(shown);
    if (!c.ok) return state.SkipWithError("cache not made");
    int step = 0;
    for (auto _ : state) {
        // Dabs wander over the view so no two frames hit the same place.
        const CNRect dab(float(100 + (step * 97) % (kViewWidth - 456)),
                         float(100 + (step * 61) % (kViewHeight - 456)), 256, 256);
        ++step;
        c.cache.AddDirtyRect(dab);
        Pass(shown, c.cache, dab);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DirtyRect256)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullRefresh1920x1080(benchmark::State& state) {
    Shown& shown = Shared();
    if (shown.doc == nullptr) return state.SkipWithError("document not made");
    Cache c(shown);
    if (!c.ok) return state.SkipWithError("cache not made");
    const CNRect all(0, 0, kViewWidth, kViewHeight);
    for (auto _ : state) {
        c.cache.InvalidateAll();
        Pass(shown, c.cache, all);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullRefresh1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pan16(benchmark::State& state) {
    Shown& shown = Shared();
    if (shown.doc == nullptr) return state.SkipWithError("document not made");
    Cache c(shown);
    if (!c.ok) return state.SkipWithError("cache not made");
    EditArea* area = shown.window->GetEditArea();
    const CNRect all(0, 0, kViewWidth, kViewHeight);
    const bool vertical = state.range(0) != 0;
    int step = 0;
    for (auto _ : state) {
        // Back and forth over 40 frames, so the view stays on the picture.
        const int d = (step++ / 40) % 2 == 0 ? 16 : -16;
        const int dx = vertical ? 0 : d, dy = vertical ? d : 0;
        area->move_window(dx, dy, false);
        c.cache.Scroll(float(dx), float(dy));
        Pass(shown, c.cache, all);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pan16)->ArgName("vertical")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace display_cache_bench
