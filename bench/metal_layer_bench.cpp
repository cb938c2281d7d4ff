// The metal layer on one core: the redraw after a metaball edit of a
// 1000 x 800 layer (one metaball moved: taken out of the field, added in at
// its new place, and the union of its two areas drawn again), and the whole
// layer drawn as the host asks for it in the program after paint beneath.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "layers/layers_model.h"
#include "own_plugin_registry.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "plugins/builtin/liquid_lens_field.h"
#include "plugins/builtin/metaball_draw.h"
#include "plugins/builtin/metaball_field.h"
#include "plugins/builtin/metaball_layer.h"
#include "plugins/host/metaball_host_suite.h"
#include "plugins/host/plugin_layer_suite.h"
#include "plugins/host/plugin_layers.h"
#include "plugins/host/plugin_registry.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "utility/queues.h"

#include <omp.h>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace Layers = Zantiq::Orvella::Layers;

namespace metal_layer_bench {

using namespace Zantiq::Orvella;
namespace Metal = Plugins::Builtin::DodoviVarud;

// The smallest rectangle that holds both a and b, found edge by edge: the lesser top and left, the
// greater bottom and right. Any gap between the two is included. Rows 10 to 50 joined with rows 13
// to 53 give rows 10 to 53. Neither rectangle is tested for being empty, so an empty one at 0, 0
// would still stretch the result to the origin.
XqzRect united(const XqzRect& a, const XqzRect& b) {
    return XqzRect{a.top < b.top ? a.top : b.top, a.left < b.left ? a.left : b.left,
                   a.bottom > b.bottom ? a.bottom : b.bottom, a.right > b.right ? a.right : b.right};
}

void BM_MetalEditRedraw1000x800(benchmark::State& state) {
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const int16_t rows = 800, columns = 1000;
    std::vector<uint32_t> field(size_t(rows) * columns), pixels(field.size(), kMetaballClearPixel);
    LiquidMemoryPicture base, result;
    // Working memory for metaball_bind_memory: three rows, each one word longer than the layer is
    // wide, so 3 * 1001 = 3003 words. Like field and pixels, it must outlive the canvas that is
    // bound to it.
    std::vector<uint32_t> rows3(3 * (size_t(columns) + 1));
    MetaballLinks balls;
    metaball_list_init(&balls);
    Metaball start[Metal::kStartingMetaballs];
    Metal::starting_metaballs(rows, columns, start);
    MetaballCanvas c;
    metaball_bind_memory(&c, &base, &result, field.data(), pixels.data(), rows, columns, rows3.data(), &balls);
    (void)metaball_clear_field(&c.field, c.rowval1);
    // The loop variable has to be a reference. A copy would hand the list the address of an object
    // that dies at the end of each turn, and the later edit of start[1] would not reach the ball
    // that was added.
    for (Metaball& b : start) {
        metaball_list_append(&balls, &b);
        (void)metaball_add_in(&c.field, &b, c.rowval1);
    }
    const std::vector<uint32_t>& map_pixels = Plugins::Host::metal_map_pixels(1);
    const MetaballMap map{Plugins::Host::kMetalMapSize, Plugins::Host::kMetalMapSize, map_pixels.data()};
    // The canvas is given the address of a local map, which itself points into map_pixels, so both
    // must stay alive until the last draw.
    c.map = &map;
    const MetaballSettings s = metaball_initial_settings();
    const XqzRect whole{0, 0, rows, columns};
    (void)metaball_draw(&c, &s, &whole);
    // The drop's second splash moves back and forth by 3 pixels.
    Metaball& moved = start[1];
    float step = 3.0f;
    for (auto _ : state) {
        // Copied before the ball moves, because the pixels it covered at the old place must be
        // redrawn as well.
        const XqzRect before = moved.outer_rect;
        (void)metaball_take_out(&c.field, &moved, c.rowval1);
        // The centre changes only after the ball has been taken out: taking it out at a new centre
        // would remove a different amount from the field than was added.
        moved.center_x += step;
        step = -step;
        // Has to run between the change of centre and the adding in, so that the field and the
        // redraw area are worked out from the new place.
        metaball_calc_dependents(&moved);
        (void)metaball_add_in(&c.field, &moved, c.rowval1);
        const XqzRect area = united(before, moved.outer_rect);
        (void)metaball_draw(&c, &s, &area);
        benchmark::DoNotOptimize(pixels.data());
    }
    // Taken from the last outer_rect grown by 3 in each direction, not summed over the run: a 100
    // x 100 rectangle gives 103 * 103 = 10609.
    state.counters["area_pixels"] = double(moved.outer_rect.bottom - moved.outer_rect.top + 3) *
                                    double(moved.outer_rect.right - moved.outer_rect.left + 3);
    omp_set_num_threads(threads);
}
BENCHMARK(BM_MetalEditRedraw1000x800)->Unit(benchmark::kMillisecond);

// The layer made by its menu item over a 1000 x 800 document, then drawn
// whole as the host asks after a change beneath.
void BM_MetalLayerRender1000x800(benchmark::State& state) {
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    // Done only when there are no slots yet, since another benchmark in the same process may
    // already have set them up.
    if (RIP::IRIP::FloatCombineSlotCount() == 0) RIP::IRIP::InitializeFloatCombine();
    if (!Layers::composite_init()) {
        state.SkipWithError("no compositing");
        return;
    }
    Layers::installed_model()->composite_start();
    Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
    Picture::canvas* doc = Picture::make_picture(800, 1000, "", 0x00FFFFFFu, false, false);
    // The menu command below is given no document, so the new one has to be the main canvas before
    // it is invoked.
    Picture::canvas::SetCanvasMainBuffer(doc);
    std::optional<OwnPluginRegistry> plugins;
    plugins.emplace(true);
    Picture::cruiser_plugin* layer = nullptr;
    if (Plugins::Host::invoke_AIplugin_floater(Plugins::Host::getMenuIdByIdentifier(Metal::kIdentifier)) == kXqzNoError)
        layer = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
    if (layer == nullptr) {
        state.SkipWithError("no layer");
    } else {
        // Rect goes top, left, bottom, right, so the 800 rows come before the 1000 columns.
        Rect whole{0, 0, 800, 1000};
        for (auto _ : state) Plugins::Host::pf_render(layer, &whole);
    }
    while (!emptyqueue(&doc->children)) {
        Utility::queue* first = doc->children.next;
        // Unlinked before disposal, because the link is part of the cruiser that FromLink recovers
        // from it.
        remqueue(first);
        dispose_cruiser(Picture::cruiser::FromLink(first));
    }
    dispose_picture(doc);
    Picture::canvas::SetCanvasMainBuffer(before);
    // The registry goes after the document, so the plugin layer is disposed of while its plugin is
    // still registered.
    plugins.reset();
    omp_set_num_threads(threads);
}
BENCHMARK(BM_MetalLayerRender1000x800)->Unit(benchmark::kMillisecond);

} // namespace metal_layer_bench
