// Frames per second of a large document in the display: 8000 x 8000 with ten full-size layers
// (normal, one at 62 % opacity, multiply, screen, soft light), composed into a 1600 x 1000 and a
// 2560 x 1440 view at 100 %, 50 %, 25 %, 12.5 % and 12 %, without and with the impasto pass, and
// while a layer's opacity is dragged (the middle one, and in the larger view the second from the
// bottom), each drag started after another layer's, with the first and the slowest frame of each
// drag; and the time from a 64 x 64 patch painted on a middle layer to the window rectangle it covers
// composed again, at each zoom. Run it on one core (taskset): the figures are per core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace compose_huge_view_bench {

using display_test_rows::FillRows;
using display_test_rows::Rows;

constexpr short kSide = 8000;
constexpr int kLayers = 10;
constexpr short kMethods[kLayers] = {0, 0, 8, 11, 0, 12, 14, 0, 8, 0};
// Zooms in 16.16: 100 %, 50 %, 25 %, 12.5 % and 12 %.
constexpr int kZooms[5] = {0x10000, 0x8000, 0x4000, 0x2000, 7864};
constexpr int kViews[2][2] = {{1600, 1000}, {2560, 1440}};

struct Document {
    Document() {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        // Reduced tiles cached from 1/2 on, the cache-levels setting's default.
        Picture::sZoomFactorCached = 2;
        doc = Picture::make_picture(kSide, kSide, "", 0, false, false);
        if (doc == nullptr) return;
        // As a document window keeps them for its canvas.
        doc->keep_display_levels(true);
        FillRows(doc, 1, Rows::colour);
        Picture::picture_database::new_database(doc->depth_db, doc, kSide, kSide, 0, RIP::tile_data_pixels, true, 0, 0);
        FillRows(doc, 1, Rows::heights);
        for (int i = 0; i < kLayers; ++i) {
            Picture::layer* l = Picture::make_picture_scrap(kSide, kSide, 0xFF000000u, false);
            l->bounds = Rect{0, 0, kSide, kSide};
            l->opacity = i == 4 ? 0xA000 : 0xFFFF;
            l->composite_method = kMethods[i];
            FillRows(l, i + 2, Rows::layer, 96, 80);
            append_cruiser(&doc->children, l);
            if (i == kLayers / 2) painted = l;
            if (i == 1) second = l;
        }
    }
    Picture::canvas* doc = nullptr;
    Picture::layer* painted = nullptr;
    // The second layer from the bottom: eight layers lie over it.
    Picture::layer* second = nullptr;
};

Document& Shared() {
    static Document document;
    return document;
}

// The view of the document's centre in a width x height window at the zoom.
Picture::CanvasTransforms ViewAt(Picture::canvas* doc, int zoom, int width, int height) {
    Picture::CanvasTransforms view;
    int anchor[2] = {doc->width / 2 * 65536, doc->height / 2 * 65536};
    int centre[2] = {width / 2 * 65536, height / 2 * 65536};
    int identity[4] = {65536, 0, 0, 65536};
    view.Init(anchor, centre, zoom, identity);
    doc->zoom = zoom;
    return view;
}

double Percent(int zoom) { return double(zoom) * 100.0 / 65536.0; }

void BM_ComposeHugeView(benchmark::State& state) {
    Picture::canvas* doc = Shared().doc;
    if (doc == nullptr) return state.SkipWithError("document not made");
    const int zoom = kZooms[state.range(1)];
    const int width = kViews[state.range(0)][0], height = kViews[state.range(0)][1];
    const bool impasto = state.range(2) != 0;
    Picture::CanvasTransforms view = ViewAt(doc, zoom, width, height);
    Rect window{0, 0, int16_t(height), int16_t(width)};
    std::vector<uint32_t> buffer(size_t(width) * height);
    // One frame first: what a view keeps between frames is made.
    doc->Image(buffer.data(), window, view, false, doc, true);
    if (impasto) display_impasto_pass(doc, buffer.data(), window, view, doc, true);
    for (auto _ : state) {
        doc->Image(buffer.data(), window, view, false, doc, true);
        if (impasto) display_impasto_pass(doc, buffer.data(), window, view, doc, true);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["zoom%"] = Percent(zoom);
}
BENCHMARK(BM_ComposeHugeView)
    ->ArgNames({"view2560", "zoom", "impasto"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A layer's opacity dragged: every frame (with impasto) shows the layer at a new
// opacity, as while its slider moves; frames per second at each zoom and view.
void DragOpacity(benchmark::State& state, Picture::layer* Document::*dragged) {
    Document& d = Shared();
    Picture::canvas* doc = d.doc;
    if (doc == nullptr || d.*dragged == nullptr) return state.SkipWithError("document not made");
    Picture::layer* layer = d.*dragged;
    const int zoom = kZooms[state.range(1)];
    const int width = kViews[state.range(0)][0], height = kViews[state.range(0)][1];
    Picture::CanvasTransforms view = ViewAt(doc, zoom, width, height);
    Rect window{0, 0, int16_t(height), int16_t(width)};
    std::vector<uint32_t> buffer(size_t(width) * height);
    // Another layer's opacity dragged first (two frames), then set back: the timed drag's first
    // frame changes which layer is dragged, as when the user goes from one layer's slider to
    // another's. Done in every run of the benchmark, so that each starts with such a frame.
    Picture::layer* before = layer == d.painted ? d.second : d.painted;
    const uint16_t beforeSaved = before->opacity;
    for (uint16_t o : {uint16_t(0x6000), uint16_t(0x6100), beforeSaved}) {
        before->opacity = o;
        doc->Image(buffer.data(), window, view, false, doc, true);
        display_impasto_pass(doc, buffer.data(), window, view, doc, true);
    }
    const uint16_t saved = layer->opacity;
    int step = 0;
    double first = -1, worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A slider's steps: 1/256 of the range each, back and forth.
        layer->opacity = uint16_t(0x4000 + ((step < 128 ? step : 255 - step) << 8));
        step = (step + 1) & 255;
        doc->Image(buffer.data(), window, view, false, doc, true);
        display_impasto_pass(doc, buffer.data(), window, view, doc, true);
        benchmark::DoNotOptimize(buffer.data());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (first < 0) first = ms;
        worst = std::max(worst, ms);
    }
    layer->opacity = saved;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The drag's first frame (the first at a new opacity: the layer becomes the one dragged after
    // another was) and its slowest.
    state.counters["first_frame_ms"] = std::max(first, 0.0);
    state.counters["worst_frame_ms"] = worst;
    state.counters["zoom%"] = Percent(zoom);
}

void BM_ComposeHugeViewOpacityDrag(benchmark::State& state) { DragOpacity(state, &Document::painted); }
BENCHMARK(BM_ComposeHugeViewOpacityDrag)
    ->ArgNames({"view2560", "zoom"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same with the second layer from the bottom dragged: every layer over it
// is composed again at each frame.
void BM_ComposeHugeViewSecondLayerOpacityDrag(benchmark::State& state) { DragOpacity(state, &Document::second); }
BENCHMARK(BM_ComposeHugeViewSecondLayerOpacityDrag)
    ->ArgNames({"view2560", "zoom"})
    ->ArgsProduct({{1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A 64 x 64 patch painted on the middle layer at a new place each time, then the window
// rectangle it covers composed (with impasto), as the view redraws a dab: milliseconds from the
// paint to the composed rectangle.
void BM_ComposeHugeViewStrokeToScreen(benchmark::State& state) {
    Document& d = Shared();
    Picture::canvas* doc = d.doc;
    if (doc == nullptr || d.painted == nullptr) return state.SkipWithError("document not made");
    const int zoom = kZooms[state.range(0)];
    const int width = kViews[0][0], height = kViews[0][1];
    Picture::CanvasTransforms view = ViewAt(doc, zoom, width, height);
    Rect whole{0, 0, int16_t(height), int16_t(width)};
    std::vector<uint32_t> buffer(size_t(width) * height);
    doc->Image(buffer.data(), whole, view, false, doc, true);
    display_impasto_pass(doc, buffer.data(), whole, view, doc, true);
    Rect shown;
    view.window_rect_to_picture_rect(&whole, &shown);
    const int spanX = std::max(1, std::min<int>(shown.right, kSide) - std::max<int>(shown.left, 0) - 64);
    const int spanY = std::max(1, std::min<int>(shown.bottom, kSide) - std::max<int>(shown.top, 0) - 64);
    std::vector<unsigned int> patch(64);
    double worst = 0, total = 0;
    int step = 0;
    for (auto _ : state) {
        const int left = std::max<int>(shown.left, 0) + (step * 977) % spanX;
        const int top = std::max<int>(shown.top, 0) + (step * 613) % spanY;
        ++step;
        const auto start = std::chrono::steady_clock::now();
        for (int y = 0; y < 64; ++y) {
            std::fill(patch.begin(), patch.end(), 0x20000000u | (unsigned(step * 40503 + y) & 0xFFFFFFu));
            (void)tile_store::put_row(d.painted->pixel_db.get(), top + y, left, 64, patch.data());
        }
        Rect changed{int16_t(top), int16_t(left), int16_t(top + 64), int16_t(left + 64)};
        Rect dirty;
        view.picture_rect_to_window_rect(&changed, &dirty);
        dirty = Rect{int16_t(std::max<int>(dirty.top - 1, 0)), int16_t(std::max<int>(dirty.left - 1, 0)),
                     int16_t(std::min<int>(dirty.bottom + 1, height)), int16_t(std::min<int>(dirty.right + 1, width))};
        const int w = dirty.right - dirty.left;
        std::vector<uint32_t> part(size_t(std::max(1, w)) * size_t(std::max(1, dirty.bottom - dirty.top)));
        doc->Image(part.data(), dirty, view, false, doc, true);
        display_impasto_pass(doc, part.data(), dirty, view, doc, true);
        benchmark::DoNotOptimize(part.data());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, ms);
        total += ms;
    }
    state.counters["paint_to_screen_ms"] = total / double(std::max<int64_t>(1, state.iterations()));
    state.counters["worst_ms"] = worst;
    state.counters["zoom%"] = Percent(zoom);
}
BENCHMARK(BM_ComposeHugeViewStrokeToScreen)
    ->ArgName("zoom")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace compose_huge_view_bench
