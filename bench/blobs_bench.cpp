// Speed of Blobs on one core. First 50 blobs over a 4000 x 3000 stand-in
// photograph, run through the manager (the copy of the target, the blob
// field walked for every pixel, the supersampled rims, the rows read and
// written through the tile store), beside libvips' vips_mapim with its
// bilinear interpolator handed the same displacement as its index image:
// each pixel's pulled position from the same blob field, less the half pixel
// by which our bilinear samples are placed (a pixel inside a blob reads its
// own place). Processor time per megapixel; vips_ratio above 1 when ours is
// faster. The whole run cannot come level with vips_mapim on that work: the
// field costs each pixel one correctly rounded double division for every
// blob it passes (every later position, and so the pixels, depends on each),
// and at 50 blobs those divisions on the divider's full throughput, with the
// ten other double operations of each step keeping the adders as busy, take
// about three quarters of what libvips' whole resampling takes with 256-bit
// vectors on one core. The divider takes as long over a 128-bit register as
// over a 256-bit one, so in the baseline SSE2 form, two divisions to a
// register, the field alone takes about one and a half times mapim's whole
// resampling. field_over_vips_mapim prints that share (our field walk's time
// over mapim's whole time: above 1, vips_ratio cannot reach 1), and the
// label says so. So the nearest equal work is printed beside it:
// vips_ratio_less_field, the rest of ours (resampling the field it walked,
// with the copy and the rows) beside mapim resampling the same field; and
// field_vips_ratio, the field alone beside the same walk in libvips' own
// arithmetic, field_vips_largest_difference (pixels) between the two walks'
// positions, and vips_ratio_whole, the whole run beside both of libvips'
// (the walk in its arithmetic and mapim resampling its positions). Then the
// Blobs dialog's live preview of a 1000 x 800 document after a slider move,
// in milliseconds per refresh.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "thread_clock.h"
#include "vips_beside.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "effects/effects_manager.h"
#include "effects/esoterica/blobs_dialog.h"
#include "effects/esoterica/blobs_effect.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "utility/random.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace blobs_bench {

namespace Fx = Zantiq::Orvella::Effects;
namespace DB = Zantiq::Orvella::DataBinding;

constexpr int kBlobsWidth = 4000, kBlobsHeight = 3000;
constexpr double kBlobsMegapixels = double(kBlobsWidth) * kBlobsHeight / 1e6;
constexpr const wchar_t* kBlobsSeed = L"1234567";

HeadlessLayerProgram& BlobsProgram() {
    static HeadlessLayerProgram program(
        kBlobsWidth, kBlobsHeight, 521288629u,
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kBlobsWidth, x, y, seed); }, true);
    return program;
}

Fx::BlobsArguments BlobsSettings() {
    Fx::BlobsArguments a;
    a.numberOfBlobs = 50.0f;
    a.blobSeed = kBlobsSeed;
    return a;
}

void BM_BlobsBesideVipsMapim(benchmark::State& state) {
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = BlobsProgram();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    const std::vector<uint32_t>& pixels = program.pixels();
    Fx::EffectsManager* manager = Fx::EffectsManager::getInstance();
    double ours = 0;
    for (auto _ : state) {
        Fx::BlobsArguments args = BlobsSettings();
        // No undo step: every run starts from the same pixels.
        if (!manager->createEffect(Fx::kBlobsName, &args, false, 0)) {
            state.SkipWithError("the effect could not start");
            return;
        }
        const double start = thread_clock::ThreadSeconds();
        const bool applied = manager->executeEffect(&args);
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
        manager->cancelEffect();
        manager->deleteEffect();
        if (!applied) {
            state.SkipWithError("the effect did not run");
            return;
        }
    }
    omp_set_num_threads(threads);
    const double n = double(state.iterations()) * kBlobsMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;

    // The same blob field, and each pixel's pulled position from it.
    Fx::BlobField field;
    ::Zantiq::Orvella::Utility::seed = Fx::blob_seed_value(kBlobsSeed);
    const Rect whole{0, 0, short(kBlobsHeight), short(kBlobsWidth)};
    Fx::place_blobs(field, 50, whole, 0, 0, 50.0, 70.0);
    std::vector<float> index(size_t(kBlobsWidth) * kBlobsHeight * 2);
    for (int y = 0; y < kBlobsHeight; ++y)
        for (int x = 0; x < kBlobsWidth; ++x) {
            int fx = x * 65536, fy = y * 65536;
            const bool inside = field.solve(double(x), double(y), fx, fy) >= 0;
            const size_t i = size_t(y) * kBlobsWidth + size_t(x);
            index[2 * i] = inside ? float(x) : float(fx / 65536.0 - 0.5);
            index[2 * i + 1] = inside ? float(y) : float(fy / 65536.0 - 0.5);
        }
    // The field walked for every pixel's centre as the run walks it (a batch
    // at a time), ours alone: libvips is handed its result. Beside it, the
    // rest of ours is the same work, the samples with the target's copy and
    // rows (and the rims' supersamples).
    std::vector<double> xs(kBlobsWidth), ys(kBlobsWidth);
    std::vector<int> at(kBlobsWidth), fxs(kBlobsWidth), fys(kBlobsWidth);
    const double fieldStart = thread_clock::ThreadSeconds();
    for (int y = 0; y < kBlobsHeight; ++y) {
        for (int x = 0; x < kBlobsWidth; ++x) xs[size_t(x)] = double(x), ys[size_t(x)] = double(y);
        for (int k = 0; k < kBlobsWidth; k += Fx::BlobField::kBlobBatch)
            field.solveBatch(xs.data() + k, ys.data() + k, std::min(Fx::BlobField::kBlobBatch, kBlobsWidth - k),
                             at.data() + k, fxs.data() + k, fys.data() + k);
        benchmark::DoNotOptimize(fxs.data());
    }
    const double fieldPerMp = (thread_clock::ThreadSeconds() - fieldStart) * 1e3 / kBlobsMegapixels;
    const double restPerMp = ours / n - fieldPerMp;
    state.counters["field_ms_per_mp"] = fieldPerMp;
    const std::vector<uint8_t> bytes = vips_beside::interleaved_bands(pixels, 4);
    const double vips = vips_beside::mapim_milliseconds(bytes, kBlobsWidth, kBlobsHeight, 4, index, 3);
    const double vipsPerMpOrZero = vips > 0 ? vips / kBlobsMegapixels : 0;
    if (vips > 0) {
        // Said beside the figures: the peer resamples only, never walking the field.
        state.SetLabel("vips_mapim is handed the walked field: vips_ratio_less_field and vips_ratio_whole are the equal work");
        const double vipsPerMp = vips / kBlobsMegapixels;
        state.counters["vips_ms_per_mp"] = vipsPerMp;
        state.counters["vips_ratio"] = ours > 0 ? vipsPerMp / (ours / n) : 0;
        state.counters["vips_ratio_less_field"] = restPerMp > 0 ? vipsPerMp / restPerMp : 0;
        state.counters["field_over_vips_mapim"] = fieldPerMp / vipsPerMp;
    }
    // The field alone beside the same walk in libvips' arithmetic (per blob:
    // the offsets, the squared distance, the test, the division and the
    // pulled point, each point stopping in the first blob that holds it),
    // whose positions must be the index above: the largest difference is
    // the 16.16 rounding of ours.
    std::vector<vips_beside::pull_disc> discs;
    for (const Fx::Blob& b : field.blobs) discs.push_back({double(b.centerX), double(b.centerY), double(b.radiusSquared)});
    std::vector<float> walked;
    const double vipsField = vips_beside::pull_walk_milliseconds(kBlobsWidth, kBlobsHeight, discs, walked);
    if (vipsField > 0 && walked.size() == index.size()) {
        double largest = 0;
        for (size_t i = 0; i < index.size(); ++i) largest = std::max(largest, double(std::fabs(walked[i] - index[i])));
        state.counters["field_vips_ms_per_mp"] = vipsField / kBlobsMegapixels;
        state.counters["field_vips_ratio"] = fieldPerMp > 0 ? vipsField / kBlobsMegapixels / fieldPerMp : 0;
        state.counters["field_vips_largest_difference"] = largest;
        // The whole of our run's work in libvips: the walk in its arithmetic,
        // then mapim resampling the positions it gives.
        if (vipsPerMpOrZero > 0 && ours > 0)
            state.counters["vips_ratio_whole"] = (vipsField / kBlobsMegapixels + vipsPerMpOrZero) / (ours / n);
    }
}
BENCHMARK(BM_BlobsBesideVipsMapim)->Unit(benchmark::kMillisecond)->MinTime(1.0);

constexpr int kBlobsViewWidth = 1000, kBlobsViewHeight = 800;

HeadlessLayerProgram& BlobsViewProgram() {
    static HeadlessLayerProgram program(
        kBlobsViewWidth, kBlobsViewHeight, 88675123u,
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kBlobsViewWidth, x, y, seed); }, true);
    return program;
}

// The dialog's run begun as the semi-modal host begins it, then each
// iteration a move of the largest-size slider to a value a hair away from
// the last, timed until the manager has put the saved pixels back, rendered
// the blobs and redrawn.
void BM_BlobsPreview1000x800(benchmark::State& state) {
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = BlobsViewProgram();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    Fx::EffectsManager* manager = Fx::EffectsManager::getInstance();
    {
        auto dialog = std::make_unique<Fx::EsotericaBlobsDialog>();
        auto* largest = dynamic_cast<DB::TypedDataSource<float>*>(
            DB::DataSourceRegistry::instance()->find(Fx::EsotericaBlobsDialog::kMaxSizeName, false));
        if (largest == nullptr) {
            state.SkipWithError("the dialog's sources are not registered");
            return;
        }
        largest->setValue(70.0f, nullptr);
        if (!dialog->initialize() || !manager->runOpen()) {
            state.SkipWithError("the Blobs run could not be begun");
            return;
        }
        time_slider_refreshes(state, *largest, 70.0f, 69.99f);
        dialog->cancelEffect();
    }
    omp_set_num_threads(threads);
}
BENCHMARK(BM_BlobsPreview1000x800)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace blobs_bench
