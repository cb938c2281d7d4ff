// Latency of dragging a handle of a 4000 x 3000 reference layer, on one
// core: a move of the drag (only the live transform follows the pointer)
// and the release that renders the layer again from its source, nearest
// and bilinear, in milliseconds per step. The move is reported beside the
// release as the ratio of the two.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "layerops/reference_handles.h"
#include "layerops/reference_layers.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace reference_handles_bench {

namespace Ops = Zantiq::Orvella::LayerOps;

constexpr int kWidth = 4000, kHeight = 3000;

// A document of 4000 x 3000 whose one layer, as large, is a reference.
struct ReferenceDocument {
    Picture::canvas* doc = nullptr;
    Picture::layer* ref = nullptr;
    ReferenceDocument() {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        if (!Layers::composite_init()) return;
        Picture::canvas* made = Picture::make_picture(kHeight, kWidth, "", 0x00FFFFFFu, false, false);
        if (made == nullptr) return;
        Picture::canvas::SetCanvasMainBuffer(made);
        Picture::layer* source = Picture::make_picture_scrap(kHeight, kWidth, 0xFF000000u, false);
        if (source == nullptr) return;
        std::vector<unsigned int> row(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                row[size_t(x)] = uint32_t(x * 7 + y * 13) & 0xFFFFFFu;
            (void)tile_store::put_row(source->pixel_db.get(), y, 0, kWidth, row.data());
        }
        source->bounds = Rect{0, 0, kHeight, kWidth};
        source->is_floating = true;
        const Picture::ref_trans identity{0, 0, 0x10000, 0, 0, 0x10000, 0x10000, 0, 0, 0x10000, 0, 0};
        ref = Ops::create_reference(source, identity, false);
        if (ref == nullptr) return;
        append_cruiser(&made->children, ref);
        ref->selected = true;
        made->set_selected_cruiser(ref);
        doc = made;
    }
};

ReferenceDocument& document() {
    static ReferenceDocument d;
    return d;
}

// Drags the bottom-right corner by a few pixels each step: the moves alone,
// or the whole drag with its release.
void Drag(benchmark::State& state, bool release, int16_t interpolation) {
    omp_set_num_threads(1);
    ReferenceDocument& d = document();
    if (d.ref == nullptr) {
        state.SkipWithError("the reference layer could not be made");
        return;
    }
    d.ref->reference_aux = interpolation;
    int step = 0;
    double seconds = 0;
    for (auto _ : state) {
        int32_t points[Ops::kReferenceHandles][2];
        if (!Ops::reference_handle_points(d.ref, points)) {
            state.SkipWithError("no handles");
            return;
        }
        Ops::ReferenceHandleDrag drag;
        const auto start = std::chrono::steady_clock::now();
        if (!drag.press(d.doc, Ops::ReferenceHandleDrag::Kind::Scale, 6, points[6], false)) {
            state.SkipWithError("no drag");
            return;
        }
        // Small steps that grow and shrink the layer in turn.
        const int32_t by = ((step++ & 1) != 0 ? -3 : 3) << 16;
        const int32_t to[2] = {points[6][0] + by, points[6][1] + by};
        drag.move(to, false);
        if (release) (void)drag.release();
        const auto done = std::chrono::steady_clock::now();
        seconds += std::chrono::duration<double>(done - start).count();
        if (!release) (void)drag.release();
    }
    state.counters["ms_per_step"] =
        benchmark::Counter(seconds * 1000.0 / double(state.iterations()));
}

void BM_ReferenceHandleMove(benchmark::State& state) {
    Drag(state, false, 0);
}
void BM_ReferenceHandleRelease(benchmark::State& state) {
    Drag(state, true, 0);
}
void BM_ReferenceHandleReleaseBilinear(benchmark::State& state) {
    Drag(state, true, 1);
}

BENCHMARK(BM_ReferenceHandleMove)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferenceHandleRelease)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferenceHandleReleaseBilinear)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace reference_handles_bench
