// Cost of drawing the golden-ratio grid and the layout grid over a 4000 x 3000
// view of a 4000 x 3000 document at 100 %: each grid alone (default settings,
// the golden-ratio grid with its 15 levels of arcs) and both at once. The time
// per frame is the redraw cost in ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "palettes/composition_grids.h"
#include "picture/canvas.h"
#include "picture/composition_grids_neighbour.h"
#include "picture/guide_overlay.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

constexpr int kGridViewWidth = 4000, kGridViewHeight = 3000;

class BenchGrids final : public Picture::ICompositionGrids {
public:
    void draw_golden_grid(const Picture::canvas& c, Picture::guide_draw_context& context, Picture::guide_line_proc line) override {
        Zantiq::Orvella::Palettes::draw_golden_grid(c, context, line);
    }
    void draw_layout_grid(const Picture::canvas& c, Picture::guide_draw_context& context, Picture::guide_line_proc line) override {
        Zantiq::Orvella::Palettes::draw_layout_grid(c, context, line);
    }
};

void GridView(Picture::canvas& c) {
    c.width = kGridViewWidth;
    c.height = kGridViewHeight;
    c.bounds = {0, 0, kGridViewHeight, kGridViewWidth};
    c.zoom = 0x10000;
    Picture::canvas::rotation_matrix_for(0, c.rotation_matrix);
    c.picture_centre[0] = c.window_centre[0] = kGridViewWidth / 2 * 0x10000;
    c.picture_centre[1] = c.window_centre[1] = kGridViewHeight / 2 * 0x10000;
    c.update_transforms();
}

void BM_CompositionGridRedraw(benchmark::State& state) {
    static BenchGrids grids;
    Registered<Picture::ICompositionGrids>::set(&grids);
    Picture::global_grid_data() = Picture::grid_record{};
    Picture::canvas c(false);
    GridView(c);
    c.golden_grid_enabled = state.range(0) & 1;
    c.layout_grid_enabled = (state.range(0) & 2) != 0;
    std::vector<uint32_t> view(size_t(kGridViewWidth) * kGridViewHeight, 0xFF808080u);
    const Rect rect = {0, 0, kGridViewHeight, kGridViewWidth};
    for (auto _ : state) {
        render_grid(c, view.data(), rect);
        benchmark::DoNotOptimize(view.data());
    }
    state.SetItemsProcessed(state.iterations());
    Registered<Picture::ICompositionGrids>::set(nullptr);
}
// 1 golden-ratio grid, 2 layout grid, 3 both.
BENCHMARK(BM_CompositionGridRedraw)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
