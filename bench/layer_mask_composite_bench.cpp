// Speed of the row composite through layer masks: a 4000 x 3000 document of
// ten layers, half of them with a layer mask (a ramp of values over the
// canvas), read row by row from the top on one core, beside the same document
// with no masks. Reported as rows per second.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <cstdint>
#include <vector>

#include "composite_rows.h"
#include "layers/layers_model.h"
#include "masks/channel_services.h"
#include "masks/layer_mask.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace layer_mask_bench {

constexpr int kWidth = 4000, kHeight = 3000, kLayers = 10;

struct MaskedDocument {
    Picture::canvas* doc = nullptr;

    explicit MaskedDocument(bool masked) {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        if (!Layers::composite_init()) return;
        Zantiq::Orvella::Masks::install_channels();
        Picture::canvas* made = Picture::make_picture(kHeight, kWidth, "", 0x00E0D0C0u, false, false);
        if (made == nullptr) return;
        std::vector<unsigned int> row(kWidth);
        std::vector<uint8_t> values(kWidth);
        for (int k = 0; k < kLayers; ++k) {
            Picture::layer* l = Picture::make_picture_scrap(kHeight, kWidth, 0xFF000000u, false);
            if (l == nullptr) return;
            l->opacity = k % 3 == 0 ? 0xC000 : 0xFFFF;
            l->composite_method = 0;
            const int top = k * kHeight / 20, bottom = kHeight - k * kHeight / 40;
            l->bounds = Rect{int16_t(top), 0, int16_t(bottom), int16_t(kWidth)};
            for (int y = top; y < bottom; ++y) {
                for (int x = 0; x < kWidth; ++x)
                    row[size_t(x)] = uint32_t((x + y * 3 + k * 40) & 0x7F) << 24 |
                                     uint32_t((x * 7 + k * 0x1357) & 0xFFFFFF);
                (void)tile_store::put_row(l->pixel_db.get(), y, 0, kWidth, row.data());
            }
            append_cruiser(&made->children, l);
            if (!masked || k % 2 == 1) continue;
            if (!Zantiq::Orvella::Masks::create_layer_mask(l, Rect{0, 0, kHeight, kWidth}, 255)) return;
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) values[size_t(x)] = uint8_t((x / 16 + y / 8 + k * 30) & 0xFF);
                (void)l->mask->database->pb_put_mask_packed(short(y), 0, short(kWidth), values.data());
            }
        }
        doc = made;
    }
};

MaskedDocument& document(bool masked) {
    static MaskedDocument plain(false);
    static MaskedDocument withMasks(true);
    return masked ? withMasks : plain;
}

void Composite(benchmark::State& state, bool masked) {
    omp_set_num_threads(1);
    MaskedDocument& d = document(masked);
    CompositeRows(state, d.doc, kWidth, kHeight);
}

void BM_CompositeTenLayersUnmasked(benchmark::State& state) { Composite(state, false); }
BENCHMARK(BM_CompositeTenLayersUnmasked)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_CompositeTenLayersHalfMasked(benchmark::State& state) { Composite(state, true); }
BENCHMARK(BM_CompositeTenLayersHalfMasked)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace layer_mask_bench
