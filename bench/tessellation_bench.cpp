// A tessellated mosaic of 10,000 tiles on one core: sites of the random
// layout on a 2000 x 1500 canvas (the seeded generator, the same every
// run), one centroid cell per site inset by half the grout width, each
// outline carved by the tile outline rasteriser into a coverage plane,
// beside MagickCore's DrawImage filling the same polygons with their colours
// into a picture of the same size. The ratio is MagickCore's time over ours;
// the building of the tessellation and its outlines is reported apart. Ours
// carves coverage only: the blend of each tile's colour belongs to the
// mosaic's render.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "effects/esoterica/tess_cells.h"
#include "effects/esoterica/tess_panel.h"
#include "imaging/tile_outline.h"
#include "imaging/tile_outline_render.h"
#include "magick_polygon_beside.h"
#include "picture/tile_store.h"
#include "rip/picture_database.h"
#include "rip/tile_manager.h"
#include "thread_clock.h"

namespace {

namespace TessBench = Zantiq::Orvella::Effects::Tessellation;
namespace TessIm = Zantiq::Orvella::Imaging;

constexpr int kTessBenchWidth = 2000;
constexpr int kTessBenchHeight = 1500;
constexpr int kTessBenchTiles = 10000;

struct TessBenchMosaic {
    std::vector<TessIm::TileOutlinePtr> outlines;
    std::vector<magick_polygon_beside::Polygon> polygons;
    double build_seconds = 0;
    int sites = 0;
    int shapes = 0;
};

TessBenchMosaic TessBenchTiles() {
    TessBenchMosaic m;
    const double start = thread_clock::ThreadSeconds();
    TessBench::TessellationPanel panel;
    panel.init_data(kTessBenchWidth, kTessBenchHeight);
    panel.onComboBoxChanged(TessBench::kTessRandomLayout, TessBench::kTessSpaceListName);
    // Presses of Add Points until the canvas holds enough cells; the first
    // 10,000 tiles are kept.
    while (panel.point_count() < kTessBenchTiles + 800)
        panel.on_add_points_button({});
    TessIm::TileOutlinePool pool;
    m.sites = panel.point_count();
    for (const TessBench::TessShape& s :
         TessBench::tess_shapes(*panel.subdivision(), TessBench::kTessCentroidCells)) {
        TessBench::TessTileGeometry g;
        if (m.outlines.size() == size_t(kTessBenchTiles)) break;
        if (TessBench::tess_tile_geometry(pool, s, 2 << 16, kTessBenchWidth, kTessBenchHeight, g) !=
            TessBench::TessTileOutcome::kKept)
            continue;
        magick_polygon_beside::Polygon p;
        p.colour = (uint32_t(s.colour_point.x) * 7 & 0xFF) << 16 |
                   (uint32_t(s.colour_point.y) * 5 & 0xFF) << 8 | 0x80;
        for (int i = 0; i < g.outline->count; ++i)
            p.corners.emplace_back(g.outline->points[size_t(i)].x / 65536.0,
                                   g.outline->points[size_t(i)].y / 65536.0);
        m.polygons.push_back(std::move(p));
        m.outlines.push_back(std::move(g.outline));
    }
    m.shapes =
        int(TessBench::tess_shapes(*panel.subdivision(), TessBench::kTessCentroidCells).size());
    m.build_seconds = thread_clock::ThreadSeconds() - start;
    return m;
}

void BM_tessellated_mosaic_beside_magick_draw(benchmark::State& state) {
    const TessBenchMosaic mosaic = TessBenchTiles();
    ITileManager::instance()->SetPhysicalMemoryUsage(75);
    IPictureDatabase* plane =
        tile_store::create(kTessBenchWidth, kTessBenchHeight, 0xFF000000u, tile_data_pixels, 0, 0);
    TessIm::TileOutlineRenderer renderer;
    if (!tile_store::live(plane) || !renderer.setup(kTessBenchWidth, kTessBenchHeight)) {
        state.SkipWithError("the coverage plane could not be made");
        return;
    }
    const std::vector<uint32_t> clear(kTessBenchWidth, 0xFF000000u);
    double ours = 0;
    long failures = 0;
    for (auto _ : state) {
        for (int y = 0; y < kTessBenchHeight; ++y)
            if (!tile_store::put_row(plane, y, 0, kTessBenchWidth, clear.data()))
                state.SkipWithError("clearing failed");
        const double start = thread_clock::ThreadSeconds();
        for (const TessIm::TileOutlinePtr& o : mosaic.outlines) {
            Rect written{};
            if (renderer.render(*plane, *o, written) != 1) ++failures;
        }
        ours += thread_clock::ThreadSeconds() - start;
    }
    tile_store::dispose(plane);
    const std::vector<uint32_t> grout(size_t(kTessBenchWidth) * kTessBenchHeight, 0xFF203040u);
    const double theirs_ms = magick_polygon_beside::fill_milliseconds(
        grout, kTessBenchWidth, kTessBenchHeight, mosaic.polygons, 3);
    const double ours_ms = 1000 * ours / double(state.iterations());
    state.counters["tiles"] = double(mosaic.outlines.size());
    state.counters["sites"] = mosaic.sites;
    state.counters["cells"] = mosaic.shapes;
    state.counters["tessellation_ms"] = 1000 * mosaic.build_seconds;
    state.counters["ours_ms"] = ours_ms;
    state.counters["magick_ms"] = theirs_ms;
    state.counters["magick_over_ours"] = ours_ms > 0 ? theirs_ms / ours_ms : 0;
    // Tiles whose inset outline falls wholly in the margin outside the plane.
    state.counters["outside_tiles"] = double(failures) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_tessellated_mosaic_beside_magick_draw)->Unit(benchmark::kMillisecond);
