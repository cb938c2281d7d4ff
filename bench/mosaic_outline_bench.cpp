// Mosaic tiles on one core: 10,000 tile outlines (a 100 x 100 grid of
// jittered convex polygons of 4 to 8 corners, about 18 pixels across, the
// same every run) carved one by one into a 2000 x 2000 coverage plane by the
// tile outline rasteriser, beside Cairo filling the same polygons one by one
// (even-odd, default antialias) into an A8 surface. Both start from a cleared
// plane each iteration, outside the timing; the ratio is Cairo's time over
// ours. The share of pixels whose coverage differs by more than a quarter
// shows both drew the same tiles.
#include "cairo_beside.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "imaging/tile_outline.h"
#include "imaging/tile_outline_render.h"
#include "picture/tile_store.h"
#include "rip/picture_database.h"
#include "rip/tile_manager.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

namespace MosaicIm = Zantiq::Orvella::Imaging;

constexpr int kMosaicSide = 2000;
constexpr int kMosaicGrid = 100;

// The seed is fixed and the random draws come in a fixed order, so each run gets the same tiles.
// Cells are 20 pixels wide and radii stay below 9, so each tile keeps inside its own cell: tiles
// never overlap, and none reaches the edge of the plane.
std::vector<MosaicIm::TileOutline> MosaicBenchTiles() {
    std::mt19937 random(2027);
    std::uniform_real_distribution<double> jitter(-0.15, 0.15), radius(7.0, 9.0);
    std::uniform_int_distribution<int> corners(4, 8);
    const double cell = double(kMosaicSide) / kMosaicGrid;
    std::vector<MosaicIm::TileOutline> tiles;
    for (int gy = 0; gy < kMosaicGrid; ++gy)
        for (int gx = 0; gx < kMosaicGrid; ++gx) {
            const double cx = (gx + 0.5) * cell, cy = (gy + 0.5) * cell;
            const int n = corners(random);
            MosaicIm::TileOutline o;
            o.count = int16_t(n);
            for (int i = 0; i < n; ++i) {
                // Each corner strays at most 0.15 of a step from its even place, so neighbours
                // stay at least 0.7 of a step apart and the corners keep their order round the
                // centre. With 4 corners that is 63 degrees or more.
                const double a = (i + jitter(random)) * 2 * M_PI / n, r = radius(random);
                // Corners are stored in 16.16 fixed point, so 10.5 becomes 688128.
                o.points.push_back({int32_t(std::lround((cx + r * std::cos(a)) * 65536)),
                                    int32_t(std::lround((cy + r * std::sin(a)) * 65536))});
            }
            // The first corner is repeated to close the outline, so points holds count + 1 entries
            // while count stays n.
            o.points.push_back(o.points.front());
            MosaicIm::tile_boundary_bounds(o);
            tiles.push_back(std::move(o));
        }
    return tiles;
}

void BM_MosaicOutlinesBesideCairoFill(benchmark::State& state) {
    const std::vector<MosaicIm::TileOutline> tiles = MosaicBenchTiles();
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    // A top byte of 0xFF means not covered; the tiles lower it. The clearing rows below carry the
    // same value.
    RIP::IPictureDatabase* plane = tile_store::create(kMosaicSide, kMosaicSide, 0xFF000000u, RIP::tile_data_pixels, 0, 0);
    MosaicIm::TileOutlineRenderer renderer;
    if (!tile_store::live(plane) || !renderer.setup(kMosaicSide, kMosaicSide)) {
        state.SkipWithError("the coverage plane could not be made");
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kMosaicSide, kMosaicSide);
    const std::vector<uint32_t> clear(kMosaicSide, 0xFF000000u);
    double oursSeconds = 0, cairoSeconds = 0;
    long failures = 0;
    for (auto _ : state) {
        for (int y = 0; y < kMosaicSide; ++y)
            if (!tile_store::put_row(plane, y, 0, kMosaicSide, clear.data())) state.SkipWithError("clearing failed");
        double start = cairo_beside::ThreadSeconds();
        for (const MosaicIm::TileOutline& t : tiles) {
            Rect written{};
            // A failed tile is counted and reported rather than ending the run, so failed_tiles
            // has to be 0 for the times to be comparable.
            if (renderer.render(*plane, t, written) != 1) ++failures;
        }
        oursSeconds += cairo_beside::ThreadSeconds() - start;

        cairo_t* cr = cairo_create(surface);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        // An A8 surface keeps only alpha, so the colour does not matter, and alpha 1 makes a fully
        // covered pixel 255.
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        // Finishes the clearing before the clock is read, so that it is not charged to Cairo's
        // fills.
        cairo_surface_flush(surface);
        start = cairo_beside::ThreadSeconds();
        for (const MosaicIm::TileOutline& t : tiles) {
            cairo_move_to(cr, t.points[0].x / 65536.0, t.points[0].y / 65536.0);
            // Stops short of the repeated corner, because cairo_close_path draws the last edge.
            for (int i = 1; i < t.count; ++i) cairo_line_to(cr, t.points[size_t(i)].x / 65536.0, t.points[size_t(i)].y / 65536.0);
            cairo_close_path(cr);
            // Filling also empties the path, so the next tile starts afresh.
            cairo_fill(cr);
        }
        // Pending drawing is completed inside the timing, and the flush is also needed before the
        // surface's bytes are read directly.
        cairo_surface_flush(surface);
        cairoSeconds += cairo_beside::ThreadSeconds() - start;
        cairo_destroy(cr);
    }
    // Both planes still hold the last iteration's tiles, so this compares one finished drawing of
    // each.
    const uint8_t* theirs = cairo_image_surface_get_data(surface);
    // Cairo may pad its rows, so they are stepped by the stride and not by the width.
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint32_t> row(kMosaicSide);
    long differing = 0;
    for (int y = 0; y < kMosaicSide; ++y) {
        if (!tile_store::get_row(plane, y, 0, kMosaicSide, row.data())) break;
        for (int x = 0; x < kMosaicSide; ++x) {
            // Turns our inverted byte into coverage like Cairo's: 0xFF gives 0 and 0x40 gives 191.
            // Against 191, a value of 127 differs by 64 and still passes, while 126 is counted.
            const int ours = 255 - int(row[size_t(x)] >> 24);
            if (std::abs(ours - int(theirs[size_t(y) * size_t(stride) + size_t(x)])) > 64) ++differing;
        }
    }
    cairo_surface_destroy(surface);
    tile_store::dispose(plane);
    const double n = double(state.iterations());
    state.counters["ours_ms"] = 1000 * oursSeconds / n;
    state.counters["cairo_ms"] = 1000 * cairoSeconds / n;
    state.counters["cairo_over_ours"] = cairoSeconds / oursSeconds;
    state.counters["failed_tiles"] = double(failures);
    state.counters["differing_share"] = double(differing) / (double(kMosaicSide) * kMosaicSide);
}

} // namespace

BENCHMARK(BM_MosaicOutlinesBesideCairoFill)->Unit(benchmark::kMillisecond);
