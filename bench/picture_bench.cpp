// Costs of the picture model: creating and disposing a 4000 by 3000 document
// with five layers, and filling and copying a 2048 by 2048 layer rectangle.
#include <benchmark/benchmark.h>

#include "picture/picture_create.h"
#include "picture/picture_fill.h"
#include "rip/tile_manager.h"

namespace {

constexpr short kDocHeight = 3000, kDocWidth = 4000;
constexpr short kSide = 2048;

// The tile store as start-up leaves it: its budget drawn from physical memory.
void PrepareStore() { ITileManager::instance()->SetPhysicalMemoryUsage(75); }

void CanvasWithFiveLayers(benchmark::State& state) {
    PrepareStore();
    for (auto _ : state) {
        canvas* doc = make_picture(kDocHeight, kDocWidth, "", 0xFFFFFFFFu, false, false);
        if (doc == nullptr) {
            state.SkipWithError("document not made");
            return;
        }
        for (int i = 0; i < 5; ++i)
            append_cruiser(&doc->children,
                           make_picture_scrap(kDocHeight, kDocWidth, 0xFF000000u, false));
        while (!emptyqueue(&doc->children)) {
            queue* first = doc->children.next;
            remqueue(first);
            dispose_cruiser(cruiser::FromLink(first));
        }
        dispose_picture(doc);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CanvasWithFiveLayers)->Unit(benchmark::kMillisecond);

void LayerFill(benchmark::State& state) {
    PrepareStore();
    layer* l = make_picture_scrap(kSide, kSide, 0xFF000000u, false);
    Rect r = {0, 0, kSide, kSide};
    unsigned int colour = 0;
    for (auto _ : state) {
        if (!fill_picture_rect(l, &r, 0x00102030u + (colour++ & 0xFF), true, false)) {
            state.SkipWithError("fill refused");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
    dispose_picture(l);
}
BENCHMARK(LayerFill)->Unit(benchmark::kMillisecond);

void LayerBlit(benchmark::State& state) {
    PrepareStore();
    layer* source = make_picture_scrap(kSide, kSide, 0xFF000000u, false);
    layer* dest = make_picture_scrap(kSide, kSide, 0xFF000000u, false);
    Rect r = {0, 0, kSide, kSide};
    fill_picture_rect(source, &r, 0x00405060u, true, false);
    const unsigned int mask = state.range(0) ? 0x00FFFFFFu : 0xFFFFFFFFu;
    for (auto _ : state) {
        if (!blit_pd(&r, 0, 0, mask, source, dest)) {
            state.SkipWithError("copy refused");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
    dispose_picture(source);
    dispose_picture(dest);
}
BENCHMARK(LayerBlit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
