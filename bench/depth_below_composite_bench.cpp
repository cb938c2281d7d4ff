// Speed of the depth composite and of the composite below a layer beside the
// plain row composite, on one 10-layer 2000 x 1500 document with impasto
// heights on the canvas and on three layers (one core). Each is read row by
// row from the top, in rows per second; the last benchmark times the three on
// the same rows in turn and reports each as a ratio to the plain composite.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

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

namespace depth_below_bench {

// make_picture and make_picture_scrap take the height before the width, as the calls below do.
// Both sizes are cast to int16_t for the layer bounds, so neither may go above 32767.
constexpr int kDocWidth = 2000, kDocHeight = 1500, kDocLayers = 10;

// Gives a picture a height plane of its own size and fills it row by row with a repeating ramp.
// Heights run from 0 to 96 * 40 = 3840; x = 10, y = 2 and seed 4 give 44 * 40 = 1760. The seed
// shifts the ramp, so the layers and the canvas do not carry the same relief. False means the
// plane could not be made or a row could not be written.
bool Heights(Picture::picture* p, int seed) {
    if (!Picture::picture_database::new_database(p->depth_db, p, p->width, p->height, 0, RIP::tile_data_pixels, true, 0, 0))
        return false;
    std::vector<unsigned int> row(size_t(p->width));
    for (int y = 0; y < p->height; ++y) {
        for (int x = 0; x < p->width; ++x) row[size_t(x)] = uint32_t(((x * 3 + y * 5 + seed) % 97) * 40);
        if (!tile_store::put_row(p->depth_db.get(), y, 0, p->width, row.data())) return false;
    }
    return true;
}

// The constructor assigns doc last, so a non-null doc means that every step before it succeeded.
// Test doc and not middle, which is already set if a layer above the sixth fails.
struct LitDocument {
    Picture::canvas* doc = nullptr;
    Picture::cruiser* middle = nullptr;  // the composites below stop at the sixth layer

    LitDocument() {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        if (!Layers::composite_init()) return;
        Picture::canvas* c = Picture::make_picture(kDocHeight, kDocWidth, "", 0x00E0D0C0u, false, false);
        if (c == nullptr || !Heights(c, 0)) return;
        const short methods[kDocLayers] = {8, 11, 0, 13, 12, 8, 11, 23, 8, 12};
        std::vector<unsigned int> row(kDocWidth);
        for (int k = 0; k < kDocLayers; ++k) {
            Picture::layer* l = Picture::make_picture_scrap(kDocHeight, kDocWidth, 0xFF000000u, false);
            if (l == nullptr) return;
            // Opacity rises from 0x6000 on the first layer to 0xF000 on the tenth, so none is
            // fully opaque and the sum still fits 16 bits.
            l->opacity = uint16_t(0x6000 + k * 0x1000);
            l->composite_method = methods[k];
            // Each layer starts 75 rows lower than the one before and ends about 37 rows higher.
            // The second covers rows 75 to 1462 and the tenth 675 to 1162, so the number of layers
            // to composite depends on the row.
            const int top = k * kDocHeight / 20, bottom = kDocHeight - k * kDocHeight / 40;
            l->bounds = Rect{int16_t(top), 0, int16_t(bottom), int16_t(kDocWidth)};
            for (int y = top; y < bottom; ++y) {
                // The top byte runs through all 256 values along a row. For k = 1, y = 75, x = 10
                // it is (10 + 225 + 40) & 0xFF = 0x13, and the pixel is 0x1300139D.
                for (int x = 0; x < kDocWidth; ++x)
                    row[size_t(x)] = uint32_t((x + y * 3 + k * 40) & 0xFF) << 24 |
                                     uint32_t((x * 7 + k * 0x1357) & 0xFFFFFF);
                if (!tile_store::put_row(l->pixel_db.get(), y, 0, kDocWidth, row.data())) return;
            }
            // Holds for k = 1, 4 and 7, which get depth methods 1, 0 and 3. Two of these layers
            // come before the sixth and one after it.
            if (k % 3 == 1) {
                l->depth_method = short(k % 4);
                if (!Heights(l, k)) return;
            }
            append_cruiser(&c->children, l);
            if (k == 5) middle = l;
        }
        c->impasto_enabled = true;
        doc = c;
    }
};

// The document is built on the first call and then shared by the benchmarks. Callers fetch it
// before their timed loop, so building it is not measured.
LitDocument& lit_document() {
    static LitDocument d;
    return d;
}

// The order matters: the last benchmark turns 0, 1 and 2 into these values and uses the same
// numbers to index its times.
enum class Form { plain, depth, below };

// Reads one full-width row in the chosen form into out, which must hold kDocWidth pixels. The
// plain form is asked of the model itself, the other two of its rows() object. False means that
// the row was not composited.
bool ReadRow(Form form, Layers::LayersModel* model, LitDocument& d, int row, unsigned int* out) {
    switch (form) {
    case Form::plain: return model->pb_get_composited(d.doc, row, 0, kDocWidth, out);
    case Form::depth: return model->rows().pb_get_depth_composited(d.doc, nullptr, row, 0, kDocWidth, out);
    case Form::below:
        return model->rows().pb_get_composited_below_floater(d.doc, d.middle, row, 0, kDocWidth, out);
    }
    return false;
}

// One iteration composites one row, so the iteration rate is the row rate. composite_start runs
// once, ahead of the loop, and is not timed.
void RowsOf(benchmark::State& state, Form form) {
    LitDocument& d = lit_document();
    if (d.doc == nullptr) {
        state.SkipWithError("the document could not be made");
        return;
    }
    Layers::LayersModel* model = Layers::installed_model();
    std::vector<unsigned int> out(kDocWidth);
    int row = 0;
    model->composite_start();
    for (auto _ : state) {
        if (!ReadRow(form, model, d, row, out.data())) {
            state.SkipWithError("a row could not be composited");
            return;
        }
        benchmark::DoNotOptimize(out.data());
        // After row 1499 the reading starts again at row 0, so a long run averages over rows with
        // few and with many layers.
        row = row + 1 == kDocHeight ? 0 : row + 1;
    }
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainCompositeLitRows(benchmark::State& state) { RowsOf(state, Form::plain); }
void BM_DepthCompositeRows(benchmark::State& state) { RowsOf(state, Form::depth); }
void BM_CompositeBelowLayerRows(benchmark::State& state) { RowsOf(state, Form::below); }
BENCHMARK(BM_PlainCompositeLitRows)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_DepthCompositeRows)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_CompositeBelowLayerRows)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The three forms over the same 200 rows in turn; the counters are the
// time of the depth and the below forms over the plain composite's.
void BM_DepthAndBelowAgainstPlain(benchmark::State& state) {
    LitDocument& d = lit_document();
    if (d.doc == nullptr) {
        state.SkipWithError("the document could not be made");
        return;
    }
    Layers::LayersModel* model = Layers::installed_model();
    std::vector<unsigned int> out(kDocWidth);
    double seconds[3] = {0, 0, 0};
    for (auto _ : state) {
        for (int f = 0; f < 3; ++f) {
            // Each form gets its own composite_start, called before the clock is read so that its
            // cost stays out of the ratios. Running the forms in turn within an iteration spreads
            // slow changes in machine speed over all three.
            model->composite_start();
            const auto start = std::chrono::steady_clock::now();
            // Rows 600 to 674 cross nine layers and rows 675 to 799 all ten.
            for (int row = 600; row < 800; ++row)
                if (!ReadRow(Form(f), model, d, row, out.data())) {
                    state.SkipWithError("a row could not be composited");
                    return;
                }
            seconds[f] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    // These are ratios of summed times: 0.8 s of depth rows against 0.5 s of plain rows gives 1.6.
    state.counters["depth/plain"] = seconds[1] / seconds[0];
    state.counters["below/plain"] = seconds[2] / seconds[0];
}
BENCHMARK(BM_DepthAndBelowAgainstPlain)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace depth_below_bench
