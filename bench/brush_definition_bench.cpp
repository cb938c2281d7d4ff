// Brush definition documents: 1,000 brush variants written as their XML
// documents, and 1,000 such documents read back into records.
#include "brushdef/brush_definition.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

// 1,000 variants that differ in their sizes, methods and expressions.
std::vector<BrushDef::BrushDefinition> variants() {
    // The count must match the 1000 items per iteration that both benchmarks report.
    std::vector<BrushDef::BrushDefinition> v(1000);
    for (int i = 0; i < 1000; ++i) {
        BrushDef::BrushDefinition& d = v[size_t(i)];
        // The differing moduli keep most fields from repeating together. For i = 250 the radius is
        // 26, the opacity 0.5, the dab type 38, the pen type 21 and the radius animator 9.
        d.radius = 1.0f + float(i % 200) * 0.5f;
        d.opacity = float(i % 100) / 100.0f;
        d.dab_type = i % 53;
        d.pen_type = int16_t(1 + i % 46);
        d.radius_animator = int8_t(1 + i % 11);
        d.behavior_flags = i * 37;
        d.brush_control_flags = i * 7919;
    }
    return v;
}

void BM_WriteBrushDocuments(benchmark::State& state) {
    std::vector<BrushDef::BrushDefinition> v = variants();
    size_t bytes = 0;
    for (auto _ : state) {
        // Reset on each pass, so after the loop it holds the size of one full set, which is then
        // multiplied by the iteration count.
        bytes = 0;
        for (BrushDef::BrushDefinition& d : v) {
            // A new stream for each document keeps its text separate; making the stream and
            // copying its string out are part of the measured time.
            std::ostringstream out;
            d.save_to_XML(out, false, true);
            bytes += out.str().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_WriteBrushDocuments)->Unit(benchmark::kMillisecond);

void BM_ReadBrushDocuments(benchmark::State& state) {
    std::vector<std::string> documents;
    // The documents are written before timing starts, with the same arguments as in the write
    // benchmark, so only reading is measured.
    for (BrushDef::BrushDefinition& d : variants()) {
        std::ostringstream out;
        d.save_to_XML(out, false, true);
        documents.push_back(out.str());
    }
    size_t bytes = 0;
    for (const std::string& s : documents) bytes += s.size();
    for (auto _ : state) {
        for (const std::string& s : documents) {
            // A fresh record for each document, so no value read from the previous one carries
            // over.
            BrushDef::BrushDefinition d;
            std::istringstream in(s);
            if (!d.open_from_XML(in, L"bench.xml")) state.SkipWithError("a document was refused");
            benchmark::DoNotOptimize(d.radius);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_ReadBrushDocuments)->Unit(benchmark::kMillisecond);

} // namespace
