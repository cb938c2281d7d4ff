// A tessellated mosaic of 10,000 tiles or so on one core: sites of the random
// layout on a 2000 x 1500 document of the headless program (the seeded
// generator, the same every run), applied as one centroid cell per site,
// then the whole mosaic drawn again from its tiles by the mosaic's render,
// beside MagickCore's DrawImage filling the same polygons (the tiles' inset
// outlines) with the same colours into a picture of the same size. The ratio
// is MagickCore's time over ours; the tessellation and its application are
// reported apart.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "brush/engine/chosen_brush.h"
#include "effects/esoterica/mosaic_store.h"
#include "effects/esoterica/tess_apply.h"
#include "effects/esoterica/tess_panel.h"
#include "headless_layer_program.h"
#include "magick_polygon_beside.h"
#include "picture/undo_mosaic.h"
#include "platform/core/registered.h"
#include "thread_clock.h"
#include "utility/queues.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

namespace TessBench = Zantiq::Orvella::Effects::Tessellation;

constexpr int kTessBenchWidth = 2000;
constexpr int kTessBenchHeight = 1500;
// About 3 % of the sites fall in the margin the layout draws from; their
// cells give no tile or a clipped one.
constexpr int kTessBenchSites = 10300;

void BM_TessellatedMosaicBesideMagickDraw(benchmark::State& state) {
    static HeadlessLayerProgram program(kTessBenchWidth, kTessBenchHeight, 11, noise_pixel, false);
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;

    double start = thread_clock::ThreadSeconds();
    TessBench::TessellationPanel panel;
    panel.init_data(kTessBenchWidth, kTessBenchHeight);
    panel.onComboBoxChanged(TessBench::kTessRandomLayout, TessBench::kTessSpaceListName);
    while (panel.point_count() < kTessBenchSites)
        panel.on_add_points_button({});
    const double tessellation_seconds = thread_clock::ThreadSeconds() - start;
    start = thread_clock::ThreadSeconds();
    // The tiles take the clone colour as the program's chosen brush says.
    const bool clone_colour = Zantiq::Orvella::Brush::ChosenBrush::get().definition().clone_sample != 0;
    const TessBench::TessApplied applied = TessBench::tess_apply_in_program(panel, c, clone_colour);
    const double apply_seconds = thread_clock::ThreadSeconds() - start;
    if (!applied.applied || applied.tiles == 0) {
        state.SkipWithError("the tessellation could not be applied");
        return;
    }

    // Every tile with its colour, for MagickCore.
    std::vector<magick_polygon_beside::Polygon> polygons;
    for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next) {
        const mosaic_tile* t = Picture::mosaic_tile_of(q);
        magick_polygon_beside::Polygon p;
        p.colour = t->colour & 0x00FFFFFFu;
        for (int i = 0; i < t->outline->count; ++i)
            p.corners.emplace_back(t->outline->points[size_t(i)].x / 65536.0,
                                   t->outline->points[size_t(i)].y / 65536.0);
        polygons.push_back(std::move(p));
    }

    Picture::IMosaicEffect& mosaic = Registered<Picture::IMosaicEffect>::get();
    int32_t whole[4] = {0, 0, kTessBenchWidth << 16, kTessBenchHeight << 16};
    double ours = 0;
    for (auto _ : state) {
        start = thread_clock::ThreadSeconds();
        mosaic.rerender_mosaic_rect(c, whole, false);
        ours += thread_clock::ThreadSeconds() - start;
    }
    const std::vector<uint32_t> grout(size_t(kTessBenchWidth) * kTessBenchHeight,
                                      0xFF000000u | c->paper_color);
    const double theirs_ms = magick_polygon_beside::fill_milliseconds(
        grout, kTessBenchWidth, kTessBenchHeight, polygons, 3);
    const double ours_ms = 1000 * ours / double(state.iterations());
    state.counters["tiles"] = double(polygons.size());
    state.counters["tessellation_ms"] = 1000 * tessellation_seconds;
    state.counters["apply_ms"] = 1000 * apply_seconds;
    state.counters["ours_ms"] = ours_ms;
    state.counters["magick_ms"] = theirs_ms;
    state.counters["magick_over_ours"] = ours_ms > 0 ? theirs_ms / ours_ms : 0;
}

} // namespace

BENCHMARK(BM_TessellatedMosaicBesideMagickDraw)->Unit(benchmark::kMillisecond);
