// Band-by-band display of the edit area: a 2048 by 2048 document with three
// layers shown in a 1920 by 1080 view at 100 % and 400 % zoom, upright and
// turned by 30 degrees, every band of the view rendered per iteration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "document/doc_window.h"
#include "display_test_rows.h"
#include "document/edit_area.h"
#include "document/zoom.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace document_display_bench {

using display_test_rows::FillRows;
using display_test_rows::Rows;

using namespace Zantiq::Orvella::Document;

constexpr short kSide = 2048;
constexpr int kViewWidth = 1920, kViewHeight = 1080;

// Memory for the tile manager and the RIP start come before the first picture is made. If the
// document cannot be made, the constructor stops with both doc and window null, so a caller has to
// test doc before touching window.
struct Shown {
    Shown() {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        doc = Picture::make_picture(kSide, kSide, "", 0, false, false);
        if (doc == nullptr) return;
        FillRows(doc, 1, Rows::colour);
        // The layer seeds are 2, 3 and 4, so the transparent cells of FillRows fall differently on
        // each: cell (0, 0) gives remainders 2, 0 and 1, and is clear on the middle layer alone.
        // Every cell is thus clear on exactly one layer and painted on the other two.
        for (int i = 0; i < 3; ++i) {
            Picture::layer* l = Picture::make_picture_scrap(kSide, kSide, 0xFF000000u, false);
            l->bounds = Rect{0, 0, kSide, kSide};
            l->opacity = i == 1 ? 0xA000 : 0xFFFF;
            FillRows(l, i + 2, Rows::layer);
            append_cruiser(&doc->children, l);
        }
        // The window is larger than the view by one scroll bar each way, which leaves 1920 by 1080
        // for the picture.
        const int s = DocWindow::kScrollBarWidth;
        window = std::make_unique<DocWindow>(
            Zantiq::Orvella::Platform::Rect{0, 0, kViewWidth + s, kViewHeight + s});
        window->CreateControls(*doc);
        window->resize_window();
    }
    Picture::canvas* doc = nullptr;
    std::unique_ptr<DocWindow> window;
};

// Built on the first call and kept for all four runs, so each run has to set zoom, rotation and
// centre itself.
Shown& Shared() {
    static Shown shown;
    return shown;
}

void BM_BandDisplay(benchmark::State& state) {
    Shown& shown = Shared();
    if (shown.doc == nullptr) {
        state.SkipWithError("document not made");
        return;
    }
    EditArea* area = shown.window->GetEditArea();
    Picture::canvas& c = *shown.doc;
    // Zoom is 16.16 fixed point: 0x10000 is 1.0 and 0x40000 is 4.0. The first argument is an index
    // into this table.
    const int zooms[2] = {0x10000, 0x40000};
    c.zoom = zooms[state.range(0)];
    const double angle = state.range(1) ? 30.0 * std::numbers::pi / 180.0 : 0.0;
    // The angle in radians, also 16.16 and rounded: 30 degrees is 0.5236, stored as 34315.
    c.rotation = int32_t(angle * 65536.0 + 0.5);
    rotation_matrix_of(angle, c.rotation_matrix);
    c.picture_centre[0] = kSide / 2 * 65536;
    c.picture_centre[1] = kSide / 2 * 65536;
    // Called once all the view fields are written, so that the bands are not laid out for the
    // previous run's view.
    area->set_view_transform_canvas();
    size_t pixels = 0;
    for (auto _ : state) {
        for (auto it = area->begin(nullptr); it != area->end(); ++it) {
            benchmark::DoNotOptimize(it->spanBuffer());
            pixels += size_t(it->spanRect().bottom - it->spanRect().top) * it->ss_width();
        }
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()),
                                               benchmark::Counter::kIsRate);
    // Pixels per displayed frame; the maximum with 1 guards the division when no iteration ran.
    state.counters["pixels"] = double(pixels) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_BandDisplay)
    ->ArgNames({"zoom400", "rot30"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace document_display_bench
