// Frames per second of the document display: a 2048 by 2048 document with five layers composed
// into a 1920 by 1080 view at 100 %, 33 % and 300 %, with high-quality sampling, without and
// with the impasto pass; and a large document, 4000 x 3000 with five layers (two normal, one of
// them at 62 % opacity, multiply, screen and soft light), composed into a 1600 x 1000 view at
// 100 % and at 50 %, without and with the impasto pass, its reduced tiles cached from 1/2 on (the
// cache-levels setting's default) and made in a frame before the timed ones.
#include <benchmark/benchmark.h>

#include <vector>

#include "display_test_rows.h"
#include "picture/canvas_image.h"
#include "picture/memory_info.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace display_bench {

using display_test_rows::FillRows;
using display_test_rows::Rows;

constexpr short kSide = 2048;
constexpr int kViewWidth = 1920, kViewHeight = 1080;
constexpr short kLargeWidth = 4000, kLargeHeight = 3000;
constexpr int kLargeViewWidth = 1600, kLargeViewHeight = 1000;

// An opaque canvas with heights and five full-size layers of the given methods; one layer at
// 0xA000 opacity.
struct Document {
    Document(short width, short height, const short (&methods)[5], int translucent) {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        doc = Picture::make_picture(height, width, "", 0, false, false);
        if (doc == nullptr) return;
        FillRows(doc, 1, Rows::colour);
        Picture::picture_database::new_database(doc->depth_db, doc, width, height, 0, RIP::tile_data_pixels, true,
                                       0, 0);
        FillRows(doc, 1, Rows::heights);
        for (int i = 0; i < 5; ++i) {
            Picture::layer* l = Picture::make_picture_scrap(height, width, 0xFF000000u, false);
            l->bounds = Rect{0, 0, height, width};
            l->opacity = i == translucent ? 0xA000 : 0xFFFF;
            l->composite_method = methods[i];
            FillRows(l, i + 2, Rows::layer);
            append_cruiser(&doc->children, l);
        }
    }
    Picture::canvas* doc = nullptr;
};

Document& Shared() {
    static Document document(kSide, kSide, {8, 11, 12, 0, 18}, 3);
    return document;
}

Document& Large() {
    static Document document(kLargeWidth, kLargeHeight, {8, 8, 11, 12, 14}, 1);
    return document;
}

// Composes the document's centre into a view of width x height at the zoom, frame after frame.
void RunFrames(benchmark::State& state, Picture::canvas* doc, int zoom, int width, int height, bool impasto,
               bool warm) {
    Picture::CanvasTransforms view;
    int anchor[2] = {doc->width / 2 * 65536, doc->height / 2 * 65536};
    int centre[2] = {width / 2 * 65536, height / 2 * 65536};
    int identity[4] = {65536, 0, 0, 65536};
    view.Init(anchor, centre, zoom, identity);
    doc->zoom = zoom;
    Rect window{0, 0, int16_t(height), int16_t(width)};
    std::vector<uint32_t> buffer(size_t(width) * height);
    if (warm) doc->Image(buffer.data(), window, view, false, doc, true);
    for (auto _ : state) {
        doc->Image(buffer.data(), window, view, false, doc, true);
        if (impasto) display_impasto_pass(doc, buffer.data(), window, view, doc, true);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

void BM_ComposeView(benchmark::State& state) {
    Picture::canvas* doc = Shared().doc;
    if (doc == nullptr) return state.SkipWithError("document not made");
    const int zooms[3] = {65536, 21627, 196608};
    // Reduced tiles cached per tile from 1/2 on (the cache-levels setting's
    // default), or rebuilt for every frame (before that setting applies).
    Picture::sZoomFactorCached = state.range(2) ? 2 : 32;
    RunFrames(state, doc, zooms[state.range(0)], kViewWidth, kViewHeight, state.range(1) != 0, false);
}
BENCHMARK(BM_ComposeView)
    ->ArgNames({"zoom", "impasto", "cached"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ComposeLargeView(benchmark::State& state) {
    Picture::canvas* doc = Large().doc;
    if (doc == nullptr) return state.SkipWithError("document not made");
    Picture::sZoomFactorCached = 2;
    RunFrames(state, doc, state.range(0) == 100 ? 0x10000 : 0x8000, kLargeViewWidth, kLargeViewHeight,
              state.range(1) != 0, true);
}
BENCHMARK(BM_ComposeLargeView)
    ->ArgNames({"zoom%", "impasto"})
    ->ArgsProduct({{100, 50}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace display_bench
