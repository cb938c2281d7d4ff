// The bevel dialog's re-render of a 1000 x 800 bevel layer after a control
// change, on one core, in processor ms: the value stored in the working copy,
// the preview it shows in drawn again, the layer rendered through the
// plug-in from the copy and its result picture written. The layer is made as
// the menu makes it, over a block inset by a tenth of the document; a shape
// control (the cliff height, with the profile preview) and a light control
// (the light's direction, with the light preview) are measured apart.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "app/edge_options_dialog.h"
#include "databinding/typed_data_source.h"
#include "layers/layers_model.h"
#include "own_plugin_registry.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "plugins/builtin/edge_settings.h"
#include "plugins/host/edge_host_suite.h"
#include "plugins/host/plugin_layer_suite.h"
#include "plugins/host/plugin_layers.h"
#include "plugins/host/plugin_registry.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "thread_clock.h"
#include "utility/queues.h"

#include <omp.h>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace bevel_dialog_bench {

using namespace Zantiq::Orvella;

// A framework dialog that is only there.
struct ShownDialog final : Framework::IDialog {
    int run() override { return 0; }
    void release() override {}
};

// The bevel's dialog as the program builds it, its control changed once per
// iteration while the plug-in waits for the dialog's answer (then Cancel).
struct TimedDialog final : Plugins::Host::IEdgeLayerDialog {
    benchmark::State* state = nullptr;
    const char* control = nullptr;
    float values[2] = {0, 0};
    bool ran = false;

    int32_t show(const XqzEdgeDialogRequest& request) override {
        ShownDialog shown;
        App::EdgeOptionsDialog dialog;
        dialog.setTarget(&request, App::kBevelControls, true);
        dialog.setFloater(std::vector<uint8_t>(request.settings, request.settings + kXqzEdgeSettingsSize));
        dialog.layoutDialog = &shown;
        DataBinding::TypedDataSource<float>* source = dialog.number(control);
        if (!dialog.initialize() || source == nullptr) return kXqzUserCancelled;
        double ms = 0;
        int turn = 0;
        for (auto _ : *state) {
            const double start = thread_clock::ThreadSeconds();
            source->setValue(values[turn], nullptr);
            ms += (thread_clock::ThreadSeconds() - start) * 1e3;
            state->SetIterationTime((thread_clock::ThreadSeconds() - start));
            turn ^= 1;
        }
        state->counters["ms_per_rerender"] = ms / double(state->iterations());
        dialog.layoutDialog = nullptr;
        ran = true;
        return kXqzUserCancelled;
    }
};

void Rerender(benchmark::State& state, const char* control, float a, float b) {
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const int height = 800, width = 1000;
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    if (RIP::IRIP::FloatCombineSlotCount() == 0) RIP::IRIP::InitializeFloatCombine();
    if (!Layers::composite_init()) {
        state.SkipWithError("no compositing");
        return;
    }
    Layers::installed_model()->composite_start();
    Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
    Picture::canvas* doc = Picture::make_picture(int16_t(height), int16_t(width), "", 0x00FFFFFFu, false, false);
    Picture::canvas::SetCanvasMainBuffer(doc);
    // The layer the bevel is made of: an opaque block inset by a tenth.
    Picture::layer* body = Picture::make_picture_scrap(int16_t(height), int16_t(width), 0xFF000000u, false);
    if (doc == nullptr || body == nullptr) {
        state.SkipWithError("no document");
        return;
    }
    body->kind = Picture::kCruiserImage;
    body->opacity = 0xFFFF;
    body->bounds = Rect{0, 0, int16_t(height), int16_t(width)};
    const int inset = height / 10;
    std::vector<uint32_t> block(size_t(width - 2 * inset), 0x00A08060u);
    for (int v = inset; v < height - inset; ++v)
        (void)tile_store::put_row(body->pixel_db.get(), v, inset, int(block.size()), block.data());
    append_cruiser(&doc->children, body);
    doc->selected_cruiser = body;
    TimedDialog timed;
    timed.state = &state;
    timed.control = control;
    timed.values[0] = a;
    timed.values[1] = b;
    Plugins::Host::IEdgeLayerDialog* kept = Plugins::Host::EdgeLayerDialog::set(&timed);
    std::optional<OwnPluginRegistry> plugins;
    plugins.emplace(true);
    const int item = Plugins::Host::getMenuIdByIdentifier(Plugins::Builtin::Edges::kind_identifier(Plugins::Builtin::Edges::kBevel));
    const int32_t made = Plugins::Host::invoke_AIplugin_floater(item);
    if (!timed.ran) state.SkipWithError(made == kXqzNoError ? "the bevel's dialog was not shown" : "no bevel layer");
    while (!emptyqueue(&doc->children)) {
        Utility::queue* first = doc->children.next;
        remqueue(first);
        dispose_cruiser(Picture::cruiser::FromLink(first));
    }
    dispose_picture(doc);
    Picture::canvas::SetCanvasMainBuffer(before);
    plugins.reset();
    Plugins::Host::EdgeLayerDialog::set(kept);
    omp_set_num_threads(threads);
}

void BM_BevelDialogShapeRerender1000x800(benchmark::State& state) {
    Rerender(state, "dovud-ivode-cliff-height", 0.6f, 0.5f);
}
void BM_BevelDialogLightRerender1000x800(benchmark::State& state) {
    Rerender(state, "dovud-ivode-light-direction", 1.0f, 2.0943952f);
}
BENCHMARK(BM_BevelDialogShapeRerender1000x800)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_BevelDialogLightRerender1000x800)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace bevel_dialog_bench
