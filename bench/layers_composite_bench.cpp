// Speed of the layers model's row composite: a 4000 x 3000 document of ten
// layers (normal, opacity, multiply, screen, overlay and colour methods, opacities from a quarter to
// full, two in a group, a companion-free stack as export reads it), read row by
// row from the top. Reported as rows per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "composite_rows.h"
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

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kLayers = 10;

struct TenLayerDocument {
    Picture::canvas* doc = nullptr;

    TenLayerDocument() {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        if (!Layers::composite_init()) return;
        doc = Picture::make_picture(kHeight, kWidth, "", 0x00E0D0C0u, false, false);
        if (doc == nullptr) return;
        // Method and opacity of each layer, bottom up.
        const struct {
            short method;
            uint16_t opacity;
        } kinds[kLayers] = {{8, 0xFFFF}, {11, 0xC000}, {0, 0x8000}, {13, 0x4000}, {12, 0xFFFF},
                            {8, 0xA000}, {11, 0xFFFF}, {23, 0xFFFF}, {8, 0x6000}, {12, 0x9000}};
        Picture::cruiser_group* group = nullptr;
        std::vector<unsigned int> row(kWidth);
        for (int k = 0; k < kLayers; ++k) {
            Picture::layer* l = Picture::make_picture_scrap(kHeight, kWidth, 0xFF000000u, false);
            if (l == nullptr) return;
            l->opacity = kinds[k].opacity;
            l->composite_method = kinds[k].method;
            // Each layer covers a band of the document, partly transparent.
            const int top = k * kHeight / 20, bottom = kHeight - k * kHeight / 40;
            l->bounds = Rect{int16_t(top), 0, int16_t(bottom), int16_t(kWidth)};
            for (int y = top; y < bottom; ++y) {
                for (int x = 0; x < kWidth; ++x)
                    row[size_t(x)] = uint32_t((x + y * 3 + k * 40) & 0xFF) << 24 |
                                     uint32_t((x * 7 + k * 0x1357) & 0xFFFFFF);
                (void)tile_store::put_row(l->pixel_db.get(), y, 0, kWidth, row.data());
            }
            if (k == 6) {
                group = Layers::make_empty_cruiser_group();
                append_cruiser(&doc->children, group);
            }
            append_cruiser(k >= 6 && k < 8 ? &group->children : &doc->children, l);
        }
    }
};

TenLayerDocument& document() {
    static TenLayerDocument d;
    return d;
}

void BM_CompositeTenLayers(benchmark::State& state) {
    TenLayerDocument& d = document();
    CompositeRows(state, d.doc, kWidth, kHeight);
}
BENCHMARK(BM_CompositeTenLayers)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
