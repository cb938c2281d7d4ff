// Frames per second of a large document's view: a 4000 x 3000 document (an opaque canvas with
// impasto heights and five full-size layers of islands, soft edges and holes: two normal, one at
// 62 % opacity, multiply, screen and soft light) composed into a 1600 x 1000 view at 100 % and at
// 50 %, without and with the impasto lighting pass. Every frame composes the whole view from
// the tiles (reduced tiles cached from 1/2 on, as the cache-levels setting has it by default,
// and made in a frame before the timed ones).
#include <benchmark/benchmark.h>

#include <vector>

#include "picture/canvas_image.h"
#include "picture/memory_info.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace view_composition_bench {

constexpr short kWidth = 4000, kHeight = 3000;
constexpr int kViewWidth = 1600, kViewHeight = 1000;

// Pixel rows of a layer: in blocks of 128 pixels a third fully transparent, a third opaque and
// a third partly covered; the canvas opaque; heights a gentle ramp.
enum class Fill { canvas, layer, heights };

void FillRows(picture* p, int seed, Fill fill) {
    std::vector<unsigned int> row(size_t(p->width));
    picture_database& db = fill == Fill::heights ? p->depth_db : p->pixel_db;
    for (int y = 0; y < p->height; ++y) {
        for (int x = 0; x < p->width; ++x) {
            unsigned int v = (unsigned(x) * 73856093u ^ unsigned(y) * 19349663u ^ unsigned(seed) * 83492791u) *
                             2654435761u;
            const int block = (x / 128 + y / 128 + seed) % 3;
            switch (fill) {
            case Fill::canvas: row[size_t(x)] = v & 0xFFFFFF; break;
            case Fill::layer:
                row[size_t(x)] = (block == 0 ? 0xFF000000u : block == 1 ? 0u : (v & 0x7F000000u)) | (v & 0xFFFFFF);
                break;
            case Fill::heights: row[size_t(x)] = unsigned((x * 7 + y * 3 + seed) % 64); break;
            }
        }
        (void)tile_store::put_row(db.get(), y, 0, p->width, row.data());
    }
}

struct Document {
    Document() {
        ITileManager::instance()->SetPhysicalMemoryUsage(75);
        IRIP::init();
        doc = make_picture(kHeight, kWidth, "", 0, false, false);
        if (doc == nullptr) return;
        FillRows(doc, 1, Fill::canvas);
        picture_database::new_database(doc->depth_db, doc, kWidth, kHeight, 0, tile_data_pixels, true, 0, 0);
        FillRows(doc, 1, Fill::heights);
        const short methods[5] = {8, 8, 11, 12, 14};
        for (int i = 0; i < 5; ++i) {
            layer* l = make_picture_scrap(kHeight, kWidth, 0xFF000000u, false);
            l->bounds = Rect{0, 0, kHeight, kWidth};
            l->opacity = i == 1 ? 0xA000 : 0xFFFF;
            l->composite_method = methods[i];
            FillRows(l, i + 2, Fill::layer);
            append_cruiser(&doc->children, l);
        }
    }
    canvas* doc = nullptr;
};

Document& Shared() {
    static Document document;
    return document;
}

void ComposeLargeView(benchmark::State& state) {
    canvas* doc = Shared().doc;
    if (doc == nullptr) return state.SkipWithError("document not made");
    const int zoom = state.range(0) == 100 ? 0x10000 : 0x8000;
    const bool impasto = state.range(1) != 0;
    sZoomFactorCached = 2;
    // The document's centre at the view's centre.
    CanvasTransforms view;
    int anchor[2] = {kWidth / 2 * 65536, kHeight / 2 * 65536};
    int centre[2] = {kViewWidth / 2 * 65536, kViewHeight / 2 * 65536};
    int identity[4] = {65536, 0, 0, 65536};
    view.Init(anchor, centre, zoom, identity);
    doc->zoom = zoom;
    Rect window{0, 0, kViewHeight, kViewWidth};
    std::vector<uint32_t> buffer(size_t(kViewWidth) * kViewHeight);
    // One frame first: the reduced tiles are made once, as the view has them between frames.
    doc->Image(buffer.data(), window, view, false, doc, true);
    for (auto _ : state) {
        doc->Image(buffer.data(), window, view, false, doc, true);
        if (impasto) display_impasto_pass(doc, buffer.data(), window, view, doc, true);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ComposeLargeView)
    ->ArgNames({"zoom%", "impasto"})
    ->ArgsProduct({{100, 50}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace view_composition_bench
