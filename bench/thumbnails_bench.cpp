// The thumbnails: from the end of a stroke on a 4000 x 3000 document of ten
// layers to fresh layer and navigator images (the update pass run directly),
// and thumbnail down-scaling per megapixel beside pixman's bilinear scaling of
// the same pixels.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "layers/layers_model.h"
#include "palettes/change_flag.h"
#include "palettes/thumbnails.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace thumbnails_bench {

// These are short because the layer offsets and Rect fields below are; both values fit under
// 32767.
constexpr short kWidth = 4000, kHeight = 3000;
constexpr int kLayers = 10;
constexpr short kLayerThumbnail = 32;

struct Document {
    Picture::canvas* doc = nullptr;
    std::vector<Picture::layer*> layers;
};

// Fills the picture with a pattern computed from position and seed, one row at a time, and stops
// at the first row that cannot be stored. With clear set, the top byte varies along the diagonals;
// otherwise it is 0. For example, seed 40 at x = 10, y = 2 with clear set gives 0x34462A28.
void Paint(Picture::picture* p, uint32_t seed, bool clear) {
    std::vector<uint32_t> row(size_t(p->width));
    for (int y = 0; y < p->height; ++y) {
        for (int x = 0; x < p->width; ++x) {
            const uint32_t alpha = clear ? uint32_t((x + y + seed) & 0xFF) << 24 : 0u;
            row[size_t(x)] = alpha | ((uint32_t(x) * 3 + seed) & 0xFF) << 16 | ((uint32_t(y) + seed) & 0xFF) << 8 | (seed & 0xFF);
        }
        if (!tile_store::put_row(p->pixel_db.get(), y, 0, p->width, row.data())) return;
    }
}

// Builds the document on the first call and hands the same one to both benchmarks. A failed step
// returns what exists so far and is not tried again, so callers must check for a null doc and,
// where they use the layers, for the full count of ten.
Document& document() {
    static Document d = [] {
        Document made;
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        // The slots are shared by the whole process, so they are set up only if nothing has done
        // so before.
        if (RIP::IRIP::FloatCombineSlotCount() == 0) RIP::IRIP::InitializeFloatCombine();
        if (!Layers::composite_init()) return made;
        Zantiq::Orvella::Palettes::InstallThumbnails();
        made.doc = Picture::make_picture(kHeight, kWidth, "", 0x00FFFFFFu, false, false);
        if (made.doc == nullptr) return made;
        Picture::canvas::SetCanvasMainBuffer(made.doc);
        if (made.doc->thumbnails == nullptr) made.doc->thumbnails = CThumbnails::CreateThumbnailContainer();
        Paint(made.doc, 7, false);
        for (int i = 0; i < kLayers; ++i) {
            // Each layer covers half the document each way, 2000 x 1500. The steps of 150 and 100
            // below make the layers overlap, and the last one (i = 9) spans 1350 to 3350 across
            // and 900 to 2400 down, still inside the canvas.
            const short h = short(kHeight / 2), w = short(kWidth / 2);
            Picture::layer* l = Picture::make_picture_scrap(h, w, 0xFF000000u, false);
            if (l == nullptr) return made;
            l->kind = Picture::kCruiserImage;
            l->opacity = 0xFFFF;
            l->h = short(i * 150);
            l->v = short(i * 100);
            // Rect takes top, left, bottom, right, so v comes before h. The bounds must agree with
            // the h and v set just above.
            l->bounds = Rect{l->v, l->h, short(l->v + h), short(l->h + w)};
            // Paint masks each channel to 8 bits, so seeds above 255 wrap: the last layer's 360
            // acts as 104 and the ten layers still differ.
            Paint(l, uint32_t(i * 40), true);
            append_cruiser(&made.doc->children, l);
            made.layers.push_back(l);
        }
        Zantiq::Orvella::Palettes::NavigatorPreviewRectSource() = Zantiq::Orvella::Platform::Rect{0, 0, 240, 180};
        return made;
    }();
    return d;
}

// A stroke has ended on one layer: its flag is raised, and the pass and the
// panel's request give fresh navigator and layer images.
void BM_StrokeEndToFreshThumbnails(benchmark::State& state) {
    // One OpenMP thread keeps the figure from depending on the number of cores.
    omp_set_num_threads(1);
    Document& d = document();
    if (d.doc == nullptr || d.layers.size() != size_t(kLayers)) {
        state.SkipWithError("the document could not be made");
        return;
    }
    Picture::layer* painted = d.layers[4];
    // The painted layer is made the selected one, and the navigator-sized image is asked for once
    // before the loop, so that this first request is not timed.
    d.doc->selected_cruiser = painted;
    (void)d.doc->thumbnails->Get(d.doc, short(CThumbnails::ScaleCanvasToNavigator()));
    for (auto _ : state) {
        // Raised anew in every iteration, so each one stands for a stroke of its own.
        d.doc->changes = true;
        // The work happens in the condition: the update is called until it reports false, and only
        // then are the images read.
        while (CThumbnails::UpdateThumbnailUINow()) {
        }
        benchmark::DoNotOptimize(d.doc->thumbnails->Get(static_cast<Picture::cruiser*>(painted), kLayerThumbnail));
        benchmark::DoNotOptimize(Zantiq::Orvella::Palettes::NavigatorPreviewSource().getValue());
    }
}
BENCHMARK(BM_StrokeEndToFreshThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

// The canvas's own thumbnail at 128 against pixman scaling the same pixels
// bilinearly to the same size; both per megapixel of the document.
void BM_ThumbnailDownscalePerMegapixel(benchmark::State& state) {
    omp_set_num_threads(1);
    Document& d = document();
    if (d.doc == nullptr) {
        state.SkipWithError("the document could not be made");
        return;
    }
    // Holds the whole document, 12 million pixels or 48 MB, read before the loop so that pixman's
    // time includes no tile access.
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        if (!tile_store::get_row(d.doc->pixel_db.get(), y, 0, kWidth, pixels.data() + size_t(y) * kWidth)) {
            state.SkipWithError("a row could not be read");
            return;
        }
    // 4000 / 128 and 3000 / 96 are both 31.25, so the scaled image keeps the document's
    // proportions.
    const int columns = 128, rows = 96;
    std::vector<uint32_t> scaled(size_t(columns) * rows);
    const double megapixels = double(kWidth) * kHeight / 1e6;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Marks the canvas's thumbnail stale, so that Get has to make it again rather than return
        // the one from the iteration before.
        d.doc->thumbnails->Dirty(d.doc);
        benchmark::DoNotOptimize(d.doc->thumbnails->Get(static_cast<Picture::cruiser*>(d.doc), 128));
        ours += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        // The pixman images wrap the two vectors without copying, so the vectors must outlive
        // them. The stride is in bytes, hence the factor 4. The x8 format ignores the top byte,
        // which Paint left at 0 for the canvas.
        pixman_image_t* from = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);
        pixman_image_t* to = pixman_image_create_bits(PIXMAN_x8r8g8b8, columns, rows, scaled.data(), columns * 4);
        pixman_transform_t t;
        // Pixman's transform maps destination to source coordinates, so a reduction needs a factor
        // above 1: here 31.25 each way, in 16.16 fixed point.
        pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kWidth) / columns),
                                    pixman_double_to_fixed(double(kHeight) / rows));
        pixman_image_set_transform(from, &t);
        pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, columns, rows);
        // Frees only the image objects; the pixels belong to the vectors and are used again in the
        // next iteration.
        pixman_image_unref(from);
        pixman_image_unref(to);
        benchmark::DoNotOptimize(scaled.data());
        theirs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // The sums cover all iterations, so they are divided by the count and then by 12 megapixels:
    // an average of 24 ms gives 2 ms per megapixel. In the ratio, a value above 1 means that
    // pixman was faster.
    const double n = double(state.iterations());
    state.counters["ours_ms_per_MP"] = ours / n / megapixels;
    state.counters["pixman_ms_per_MP"] = theirs / n / megapixels;
    state.counters["ours_over_pixman"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_ThumbnailDownscalePerMegapixel)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace thumbnails_bench
