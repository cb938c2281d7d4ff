// A lens layer re-rendered after a dab: the built-in sample's lens over a
// 1600 x 1200 document; each round paints a 40 x 40 dab on the canvas beneath
// and makes the stroke's redraw of it, which first renders the lens over the
// dab again from the composite below it.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "layers/layers_model.h"
#include "own_plugin_registry.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "plugins/host/plugin_layer_suite.h"
#include "plugins/host/plugin_layers.h"
#include "plugins/host/plugin_registry.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "script/stroke_driver.h"
#include "utility/queues.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

extern "C" int32_t orvella_builtin_sample_main(const char* selector, void* message);

namespace lens_rerender_bench {

using namespace Zantiq::Orvella::Plugins::Host;

constexpr short kWidth = 1600;
constexpr short kHeight = 1200;
constexpr int kDab = 40;

void BM_LensAfterDab(benchmark::State& state) {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    if (RIP::IRIP::FloatCombineSlotCount() == 0) RIP::IRIP::InitializeFloatCombine();
    if (!Layers::composite_init()) {
        state.SkipWithError("no compositing");
        return;
    }
    Layers::installed_model()->composite_start();
    Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
    Picture::canvas* c = Picture::make_picture(kHeight, kWidth, "", 0x00FFFFFFu, false, false);
    Picture::canvas::SetCanvasMainBuffer(c);
    std::optional<OwnPluginRegistry> plugins;
    // The document and its layers go, and the previous document is current again.
    const auto tidy = [&] {
        while (!emptyqueue(&c->children)) {
            Utility::queue* first = c->children.next;
            remqueue(first);
            dispose_cruiser(Picture::cruiser::FromLink(first));
        }
        dispose_picture(c);
        Picture::canvas::SetCanvasMainBuffer(before);
        plugins.reset();
    };
    plugins.emplace(false);
    auto module = std::make_unique<AI_code_module>();
    module->entry = &orvella_builtin_sample_main;
    start_module(std::move(module));
    // Other benchmarks' documents may hold lenses of their own: this one adds one.
    const int lenses = lens_count();
    if (invoke_AIplugin_floater(getMenuIdByIdentifier("sample-lens")) != kXqzNoError || lens_count() != lenses + 1) {
        state.SkipWithError("no lens");
        tidy();
        return;
    }
    std::vector<uint32_t> dab(kDab, 0x002050A0u);
    int step = 0;
    for (auto _ : state) {
        const int left = (step * 37) % (kWidth - kDab), top = (step * 53) % (kHeight - kDab);
        ++step;
        for (int v = top; v < top + kDab; ++v) (void)tile_store::put_row(c->pixel_db.get(), v, left, kDab, dab.data());
        const Rect area{int16_t(top), int16_t(left), int16_t(top + kDab), int16_t(left + kDab)};
        StrokeDisplay::get().redraw(c, area);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    tidy();
}
BENCHMARK(BM_LensAfterDab)->Unit(benchmark::kMillisecond);

} // namespace lens_rerender_bench
