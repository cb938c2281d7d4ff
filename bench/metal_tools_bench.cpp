// The metal layer's dialog on one core over a 1000 x 800 layer made by its
// menu item, with the dialog kept open as it stays beside the document: the
// redraw after one drag step of the brush (6 pixels, size 20, spacing 0.5)
// and of the move tool (the whole drop selected, one update per five
// readings), and the dialog's re-render after a move of its relief slider
// (every metaball's area drawn again).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/metaball_dialog.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "layers/layers_model.h"
#include "own_plugin_registry.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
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

namespace metal_tools_bench {

using namespace Zantiq::Orvella;

// Takes the place of the real dialog without showing anything. It keeps the layer, the settings
// handle and the callbacks it is given, and answers that it is still open, so the benchmarks can
// go on calling those callbacks as a dialog would.
struct KeptMetalDialog final : Plugins::Host::IMetalLayerDialog {
    int32_t show(void* shown, char** copy, bool, const XqzMetalDialogTools& edits) override {
        layer = shown;
        settings = copy;
        tools = edits;
        return kXqzMetalDialogStillOpen;
    }
    void* layer = nullptr;
    char** settings = nullptr;
    XqzMetalDialogTools tools{};
};

// A 1000 x 800 document with a metal layer made by its menu item and its
// dialog kept open.
class MetalDocument {
public:
    // The order matters: the kept dialog is installed before the menu item is invoked, because
    // show() is what fills in kept. If compositing can't start, the constructor returns early with
    // doc_ null and kept empty, which ready() then reports as false.
    MetalDocument() {
        threads_ = omp_get_max_threads();
        omp_set_num_threads(1);
        before_dialog_ = Plugins::Host::MetalLayerDialog::set(&kept);
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        if (RIP::IRIP::FloatCombineSlotCount() == 0) RIP::IRIP::InitializeFloatCombine();
        if (!Layers::composite_init()) return;
        Layers::installed_model()->composite_start();
        before_ = Picture::canvas::GetCanvasMainBuffer();
        doc_ = Picture::make_picture(800, 1000, "", 0x00FFFFFFu, false, false);
        Picture::canvas::SetCanvasMainBuffer(doc_);
        plugins_.emplace(true);
        (void)Plugins::Host::invoke_AIplugin_floater(
            Plugins::Host::getMenuIdByIdentifier(Plugins::Builtin::DodoviVarud::kIdentifier));
    }
    // Undoes the constructor. Finish comes first, while the layer still exists, then the layers
    // and their document, then the registry. The former dialog is put back last, since kept is a
    // member and is about to go.
    ~MetalDocument() {
        // Finish is null when show() was never called, so there is no open dialog to close.
        if (kept.tools.Finish != nullptr) kept.tools.Finish(kept.tools.context, kept.layer, 0);
        if (doc_ != nullptr) {
            while (!emptyqueue(&doc_->children)) {
                Utility::queue* first = doc_->children.next;
                remqueue(first);
                dispose_cruiser(Picture::cruiser::FromLink(first));
            }
            dispose_picture(doc_);
            Picture::canvas::SetCanvasMainBuffer(before_);
        }
        plugins_.reset();
        Plugins::Host::MetalLayerDialog::set(before_dialog_);
        omp_set_num_threads(threads_);
    }
    bool ready() const { return kept.tools.Track != nullptr && kept.layer != nullptr; }
    // Sends one pointer reading to the host. The callers use phase 0 to press, 1 to drag and 2 to
    // let go. Whole pixels become 16.16 fixed point, so x = 100 is passed as 6553600; a coordinate
    // above 32767 would overflow the int.
    int32_t track(int16_t tool, int16_t phase, int x, int y) {
        return kept.tools.Track(kept.tools.context, kept.layer, tool, phase, x * 65536, y * 65536, 65536, 0);
    }
    KeptMetalDialog kept;

private:
    int threads_ = 1;
    Picture::canvas* doc_ = nullptr;
    Picture::canvas* before_ = nullptr;
    Plugins::Host::IMetalLayerDialog* before_dialog_ = nullptr;
    std::optional<OwnPluginRegistry> plugins_;
};

// Writes v with its highest byte first, whatever the byte order of the machine: 20 * 65536 is
// 0x00140000 and is stored as 00 14 00 00. The cast to unsigned keeps the shifts well defined for
// negative values.
void put32(char* at, int32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = char(uint32_t(v) >> (24 - 8 * i));
}

void BM_MetalBrushDragStep1000x800(benchmark::State& state) {
    MetalDocument document;
    if (!document.ready()) {
        state.SkipWithError("no layer or no dialog");
        return;
    }
    // These are the layer's live settings, not a private copy, and the sizes command below follows
    // the two writes so that they are in place before the brush is pressed.
    char* copy = *document.kept.settings;
    put32(copy + 20, 20 * 65536); // size
    put32(copy + 28, 32768);      // spacing 0.5
    const XqzMetalDialogTools& t = document.kept.tools;
    (void)t.Command(t.context, document.kept.layer, kXqzMetalSizes, 0, 0);
    int x = 100;
    (void)document.track(kXqzMetalToolBrush, 0, x, 200);
    for (auto _ : state) {
        x += 6;
        // Ends the stroke, clears the layer and presses again at 100, so metaballs don't pile up
        // over a long run. From 100, 133 steps reach 898 and the 134th gives 904, so about one
        // iteration in 134 is this restart. It is timed like the others.
        if (x > 900) {
            (void)document.track(kXqzMetalToolBrush, 2, x, 200);
            x = 100;
            (void)t.Command(t.context, document.kept.layer, kXqzMetalClear, 0, 0);
            (void)document.track(kXqzMetalToolBrush, 0, x, 200);
            continue;
        }
        (void)document.track(kXqzMetalToolBrush, 1, x, 200);
    }
    (void)document.track(kXqzMetalToolBrush, 2, x, 200);
}
BENCHMARK(BM_MetalBrushDragStep1000x800)->Unit(benchmark::kMillisecond);

void BM_MetalMoveDragStep1000x800(benchmark::State& state) {
    MetalDocument document;
    if (!document.ready()) {
        state.SkipWithError("no layer or no dialog");
        return;
    }
    // The whole starting drop selected, then moved to and fro.
    (void)document.track(kXqzMetalToolSelect, 0, 0, 0);
    (void)document.track(kXqzMetalToolSelect, 1, 999, 799);
    (void)document.track(kXqzMetalToolSelect, 2, 999, 799);
    int x = 500, step = 1;
    (void)document.track(kXqzMetalToolMove, 0, x, 400);
    for (auto _ : state) {
        // Five readings: one update of the field and the pixels.
        for (int k = 0; k < 5; ++k) {
            x += step;
            (void)document.track(kXqzMetalToolMove, 1, x, 400);
        }
        // Tested once per five readings, so x turns at 565 and at 435. The next turn brings it
        // back to 560 or 440, which is not past the limit, so the direction can't flip twice in a
        // row.
        if (x > 560 || x < 440) step = -step;
    }
    (void)document.track(kXqzMetalToolMove, 2, x, 400);
}
BENCHMARK(BM_MetalMoveDragStep1000x800)->Unit(benchmark::kMillisecond);

// A layout dialog that does nothing. It lives on the stack of the benchmark, so release() must not
// delete it.
struct ShownDialog final : Framework::IDialog {
    int run() override { return 0; }
    void release() override {}
};

void BM_MetalDialogRerender1000x800(benchmark::State& state) {
    MetalDocument document;
    if (!document.ready()) {
        state.SkipWithError("no layer or no dialog");
        return;
    }
    // Declared outside the block below so that it outlives the dialog that points to it.
    ShownDialog shown;
    {
        App::MetalLayerDialog dialog;
        dialog.setTarget(document.kept.layer, document.kept.settings, document.kept.tools);
        char* copy = *document.kept.settings;
        dialog.setFloater(std::vector<uint8_t>(copy, copy + 40));
        dialog.layoutDialog = &shown;
        // Looked up before initialize(), so the source has to exist once the dialog is constructed
        // and filled. The cast gives null if the name is not found or its source does not hold a
        // float.
        auto* relief = dynamic_cast<DataBinding::TypedDataSource<float>*>(
            DataBinding::DataSourceRegistry::instance()->find(App::kMetalReliefName, false));
        if (!dialog.initialize() || relief == nullptr) {
            state.SkipWithError("no dialog");
            return;
        }
        float value = 0.5f;
        for (auto _ : state) {
            relief->setValue(value, nullptr);
            // Runs through the 11 values from 0.5 to 3.0 and starts over. Quarters are exact in a
            // float, so the limit is hit exactly, and successive values always differ, so no call
            // repeats the one before.
            value = value >= 3.0f ? 0.5f : value + 0.25f;
        }
        // Detached before the dialog is destroyed, so its teardown does not reach the stack
        // object.
        dialog.layoutDialog = nullptr;
    }
}
BENCHMARK(BM_MetalDialogRerender1000x800)->Unit(benchmark::kMillisecond);

} // namespace metal_tools_bench
