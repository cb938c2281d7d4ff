// Times the installed layers model compositing a document's rows one after
// another, wrapping to the top, as the display and export read them.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "layers/layers_model.h"
#include "picture/canvas.h"

inline void CompositeRows(benchmark::State& state, Zantiq::Orvella::Picture::canvas* doc, int width, int height) {
    if (doc == nullptr) {
        state.SkipWithError("the document could not be made");
        return;
    }
    Zantiq::Orvella::Layers::LayersModel* model = Zantiq::Orvella::Layers::installed_model();
    std::vector<unsigned int> out(width);
    int row = 0;
    model->composite_start();
    for (auto _ : state) {
        if (!model->pb_get_composited(doc, row, 0, width, out.data())) {
            state.SkipWithError("a row could not be composited");
            return;
        }
        benchmark::DoNotOptimize(out.data());
        row = row + 1 == height ? 0 : row + 1;
    }
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * width);
}
