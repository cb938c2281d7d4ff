// Image-hose items stamped per second: 128 x 128 items of a 2 x 2 nozzle,
// turned and scaled by 1.3, laid over a 2048 x 2048 layer through the
// program's placement (affine stepper, bilinear samples, the normal
// method's mask procedure), beside pixman compositing the same items over
// the same pixels with the same transform and its bilinear filter, on one
// core. Reports items per second of both and the ratio ours / pixman.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <omp.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "brush/engine/brush_host.h"
#include "brush/engine/hose_placement.h"
#include "brush/engine/image_hose.h"
#include "layers/layers_model.h"
#include "layers/mask_procs.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace image_hose_bench {

constexpr int kItem = 128, kNozzle = 2 * kItem, kTarget = 2048, kItemsPerRun = 64;
constexpr double kScale = 1.3;

using HoseClock = std::chrono::steady_clock;

// What the program's brush host does with an item row (no undo entry here:
// the cells are only made resident).
class BenchBrushHost : public Brush::IBrushHost {
public:
    bool main_drawing_undo() override { return false; }
    void composite_item_row(uint32_t* dst, const uint32_t* src, int count, int, bool, unsigned short) override {
        Layers::fc_max_mask_flat(dst, const_cast<uint32_t*>(src), short(count));
    }
};

// Opaque items with a soft round edge, so both sides mix partly clear pixels.
uint32_t item_word(int x, int y) {
    const int k = (y / kItem) * 2 + x / kItem;
    const double dx = x % kItem - 63.5, dy = y % kItem - 63.5;
    const double r = std::sqrt(dx * dx + dy * dy);
    const int clear = r < 56 ? 0 : r > 64 ? 255 : int((r - 56) * 32);
    return uint32_t(clear) << 24 | uint32_t(60 * k + 40) << 16 | uint32_t(x % kItem * 2) << 8 | uint32_t(y % kItem * 2);
}

struct HosePictures {
    Picture::layer* nozzle = nullptr;
    Picture::layer* target = nullptr;
    std::vector<uint32_t> nozzleWords; // premultiplied a8r8g8b8 for pixman
    std::vector<uint32_t> targetWords;
    HosePictures() : nozzleWords(size_t(kNozzle) * kNozzle), targetWords(size_t(kTarget) * kTarget, 0xFFFFFFFFu) {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        RIP::IRIP::init();
        if (!Layers::composite_init()) return;
        nozzle = Picture::make_picture_scrap(kNozzle, kNozzle, 0, false);
        target = Picture::make_picture_scrap(kTarget, kTarget, 0x00FFFFFFu, false);
        if (nozzle == nullptr || target == nullptr) return;
        std::vector<uint32_t> row(kNozzle);
        for (int y = 0; y < kNozzle; ++y) {
            for (int x = 0; x < kNozzle; ++x) {
                const uint32_t w = item_word(x, y);
                row[size_t(x)] = w;
                const uint32_t a = 255 - (w >> 24);
                const auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
                nozzleWords[size_t(y) * kNozzle + size_t(x)] =
                    a << 24 | pm((w >> 16) & 0xFF) << 16 | pm((w >> 8) & 0xFF) << 8 | pm(w & 0xFF);
            }
            if (!tile_store::put_row(nozzle->pixel_db.get(), y, 0, kNozzle, row.data())) nozzle = nullptr;
            if (nozzle == nullptr) return;
        }
    }
};

HosePictures& hose_pictures() {
    static HosePictures p;
    return p;
}

// Where item i of a run lands and how it is turned.
struct Placement {
    double x, y, turns;
};
Placement placement(int i) {
    return {200.0 + (i % 8) * 220.0 + 0.37, 200.0 + (i / 8) * 220.0 + 0.61, double((i * 7919) % 65536) / 65536.0};
}

// pixman: item i of the nozzle over the target, destination to source
// through the inverse of the turn and scale about the item's centre.
void pixman_item(pixman_image_t* items[4], pixman_image_t* dst, int i) {
    const Placement p = placement(i);
    const double a = p.turns * 2.0 * M_PI;
    pixman_f_transform_t f;
    pixman_f_transform_init_identity(&f);
    pixman_f_transform_translate(&f, nullptr, -p.x, -p.y);
    pixman_f_transform_rotate(&f, nullptr, std::cos(a), std::sin(a));
    pixman_f_transform_scale(&f, nullptr, 1.0 / kScale, 1.0 / kScale);
    pixman_f_transform_translate(&f, nullptr, kItem / 2.0, kItem / 2.0);
    pixman_transform_t t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_t* src = items[i % 4];
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    const int half = int(std::ceil(kItem * kScale * 0.7072)) + 1;
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, int(p.x) - half, int(p.y) - half, 0, 0,
                             int(p.x) - half, int(p.y) - half, 2 * half, 2 * half);
}

void BM_ImageHoseTurnedAndScaledItems(benchmark::State& state) {
    omp_set_num_threads(1);
    HosePictures& pics = hose_pictures();
    if (pics.nozzle == nullptr || pics.target == nullptr) {
        state.SkipWithError("the pictures could not be made");
        return;
    }
    BenchBrushHost host;
    Brush::BrushHost::set(&host);
    // The engine's own hose, which holds its nozzle's pixels in memory.
    Brush::ImageHoseStore& hose = Brush::ActiveBrushOwner::get().engine().hose;
    Brush::NozzleGrid grid{kItem, kItem, 2, 2, 1, {4, 1, 1}};
    if (!hose.install(pics.nozzle, grid, {})) {
        state.SkipWithError("the nozzle could not be made current");
        Brush::BrushHost::set(nullptr);
        return;
    }
    Brush::StructuredCloneParams params = hose.params();
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kTarget, kTarget, pics.targetWords.data(), kTarget * 4);
    pixman_image_t* items[4];
    for (int k = 0; k < 4; ++k)
        items[k] = pixman_image_create_bits(PIXMAN_a8r8g8b8, kItem, kItem,
                                            pics.nozzleWords.data() + size_t(k / 2) * kItem * kNozzle + (k % 2) * kItem,
                                            kNozzle * 4);
    double ours = 0, theirs = 0;
    int placed = 0;
    for (auto _ : state) {
        const auto start = HoseClock::now();
        for (int i = 0; i < kItemsPerRun; ++i) {
            const Placement p = placement(i);
            const int32_t at[2] = {int32_t(p.x * 65536.0), int32_t(p.y * 65536.0)};
            Rect out;
            const int rank = (i % 4) * 16384;
            if (structured_clone_store(engine(), active_brush(), pics.target, at, rank, 0, 0, int(p.turns * 65536.0) & 0xFFFF,
                                       int(kScale * 65536.0), &out, true, params))
                ++placed;
        }
        const auto middle = HoseClock::now();
        for (int i = 0; i < kItemsPerRun; ++i) pixman_item(items, dst, i);
        const auto end = HoseClock::now();
        ours += std::chrono::duration<double>(middle - start).count();
        theirs += std::chrono::duration<double>(end - middle).count();
    }
    for (pixman_image_t* item : items) pixman_image_unref(item);
    pixman_image_unref(dst);
    hose.release();
    Brush::BrushHost::set(nullptr);
    if (placed != kItemsPerRun * int(state.iterations())) state.SkipWithError("an item was not placed");
    const double n = double(state.iterations()) * kItemsPerRun;
    state.counters["ours_items_per_s"] = ours > 0 ? n / ours : 0;
    state.counters["pixman_items_per_s"] = theirs > 0 ? n / theirs : 0;
    state.counters["ours_over_pixman_time"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_ImageHoseTurnedAndScaledItems)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace image_hose_bench
