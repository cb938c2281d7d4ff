// Speed of Brightness and Contrast, Equalize, Sharpen and Express in Image on one core over a
// 4000 x 3000 document of colour noise, processor time per megapixel, each
// beside MagickCore on the same 8-bit pixels with the same values:
// BrightnessContrastImage (brightness 30, contrast 20), EqualizeImage (ours:
// the histogram, its automatic points and the pass through the table) and
// UnsharpMaskImage (the Gaussian aperture of radius 5 at full strength, the
// cascade's spread as sigma, gain 1) and ClutImage (every channel through the
// gradient's 4097 ramp colours; ours maps each pixel's brightness through the
// same ramp, turned by a bias of 0.3). A ratio above 1: ours is faster.
#include <benchmark/benchmark.h>

#include "cascade_bench_picture.h"
#include "magick_tonal_beside.h"
#include "thread_clock.h"

#include <omp.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "content/content_library.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_item.h"
#include "content/types/gradient_ramp.h"
#include "effects/tonal/equalize_effect.h"
#include "effects/tonal/gradient_express_effect.h"
#include "effects/tonal/brightness_contrast_effect.h"
#include "imaging/pixel_database.h"
#include "imaging/transfer_tables.h"
#include "picture/tile_store.h"
#include "resources/progress.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace tonal_focus_bench {

namespace Fx = Zantiq::Orvella::Effects;
namespace Im = Zantiq::Orvella::Imaging;

// Width and height feed the document, the rectangles and the MagickCore calls alike, so both sides
// always work on the same 12 megapixels.
constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;
constexpr float kSharpenRadius = 5.0f;

// Built on the first call and kept for the process, so the benchmarks here share one document. The
// fixed seed is the same for each run of the program, and whoever changes the pixels relies on the
// reset in Measure to undo it.
NoiseDocument& Document() {
    static NoiseDocument document(kWidth, kHeight, 31122026u);
    return document;
}

// Times `run` over the document, reset before each pass, and sets the
// counters beside MagickCore's milliseconds for the whole picture.
void Measure(benchmark::State& state, const std::function<bool(RIP::IPictureDatabase*)>& run,
             const std::function<double(const std::vector<uint32_t>&)>& magick) {
    // The OpenMP thread count outlives this call, so the old value is kept and put back on both
    // ways out, the early return included.
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    wk_suppress_progress = true;
    NoiseDocument& document = Document();
    if (document.doc == nullptr) {
        state.SkipWithError("the document could not be made");
        omp_set_num_threads(before);
        return;
    }
    double ours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The pass writes its result into the document, so without a reset the second iteration
        // would start from the first one's output. It sits between PauseTiming and ResumeTiming to
        // stay out of the library's time.
        if (!document.reset()) {
            state.SkipWithError("the document could not be reset");
            break;
        }
        state.ResumeTiming();
        // A second clock beside the library's own: it counts this thread's processor time around
        // the pass alone, and the counters come from it. Seconds become milliseconds when they are
        // added to the sum.
        const double start = thread_clock::ThreadSeconds();
        if (!run(document.doc->pixel_db.get())) {
            state.SkipWithError("the pass did not finish");
            break;
        }
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
    }
    // Megapixels over all iterations: 3 passes make 36, so 1800 ms in total would give 50 ms per
    // megapixel.
    const double n = double(state.iterations()) * kMegapixels;
    state.counters["ours_ms_per_mp"] = n > 0 ? ours / n : 0;
    // Called once, after the loop, with the pixels the document keeps as a plain vector. Its
    // result is for one whole picture, so it is divided by kMegapixels and not by n: 1200 ms gives
    // 100 per megapixel, and beside 50 for ours a ratio of 2.
    const double theirs = magick(document.pixels);
    if (theirs > 0 && ours > 0) {
        state.counters["magick_ms_per_mp"] = theirs / kMegapixels;
        state.counters["magick_ratio"] = (theirs / kMegapixels) / (ours / n);
    }
    omp_set_num_threads(before);
}

void BM_BrightnessContrastBesideMagick(benchmark::State& state) {
    Measure(
        state,
        [](RIP::IPictureDatabase* db) {
            Fx::BrightnessContrastEffect effect;
            Fx::BrightnessContrastArgs args;
            args.brightness = 30.0f;
            args.contrast = 20.0f;
            args.database = db;
            // Rect takes top, left, bottom, right, so the height comes before the width.
            Rect whole{0, 0, kHeight, kWidth};
            return effect.execute(&args, &whole, true, false, false);
        },
        [](const std::vector<uint32_t>& pixels) {
            return magick_tonal_beside::brightness_contrast_milliseconds(pixels, kWidth, kHeight, 30.0, 20.0, 3);
        });
}
// With a minimum time the library may call the function several times with growing iteration
// counts; the setup and the MagickCore run in Measure are then repeated for each call.
BENCHMARK(BM_BrightnessContrastBesideMagick)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_EqualizeBesideMagick(benchmark::State& state) {
    Measure(
        state,
        [](RIP::IPictureDatabase* db) {
            // The histogram is counted inside the timed pass, because the peer's equalize has to
            // build its own too. The counts start at zero in every pass.
            std::array<uint64_t, 256> counts{};
            std::vector<uint32_t> row(static_cast<size_t>(kWidth));
            for (int y = 0; y < kHeight; ++y) {
                // A row that can't be read ends the pass with false, which Measure turns into a
                // skipped benchmark.
                if (!tile_store::get_row(db, y, 0, kWidth, row.data())) return false;
                for (uint32_t v : row) ++counts[Im::histogram_luminance(v)];
            }
            // The points depend on the whole histogram, so this has to follow the last row.
            const Im::EqualizePoints points = Im::equalize_automatic_points(counts);
            Fx::EqualizeEffect effect;
            Fx::EqualizeArgs args;
            args.black = points.black;
            args.white = points.white;
            args.database = db;
            Rect whole{0, 0, kHeight, kWidth};
            return effect.execute(&args, &whole, true, false, false);
        },
        [](const std::vector<uint32_t>& pixels) {
            return magick_tonal_beside::equalize_milliseconds(pixels, kWidth, kHeight, 3);
        });
}
BENCHMARK(BM_EqualizeBesideMagick)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SharpenGaussianRadius5BesideMagickUnsharp(benchmark::State& state) {
    Measure(
        state,
        [](RIP::IPictureDatabase* db) {
            Im::SharpenArguments args;
            args.width = kWidth;
            args.height = kHeight;
            args.main_canvas = true;
            args.target = db;
            // The same constant goes into cascade_sigma for the peer below, so a changed radius
            // moves both sides together.
            args.amount = kSharpenRadius;
            args.aperture_type = Im::kGaussianAperture;
            args.highlight = 1.0f;
            args.shadow = 1.0f;
            args.red = args.green = args.blue = 1;
            const Rect whole{0, 0, kHeight, kWidth};
            Im::CPixelDatabase processor;
            // Any status other than done counts as a failed pass.
            return processor.imageEffectProcessor(Im::kImageSharpen, args, whole, false) == Im::FilterStatus::done;
        },
        [](const std::vector<uint32_t>& pixels) {
            return magick_tonal_beside::unsharp_mask_milliseconds(
                pixels, kWidth, kHeight, cascade_sigma(kWidth, kHeight, kSharpenRadius), 1.0, 2);
        });
}
BENCHMARK(BM_SharpenGaussianRadius5BesideMagickUnsharp)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ExpressInImageBesideMagickClut(benchmark::State& state) {
    namespace Content = Zantiq::Orvella::Content;
    Content::GradientRampState ramp;
    // The program's ramp is swapped for a local one, and the previous pointer is kept. The local
    // lives on this stack frame, so it must be swapped out again before the function returns.
    Content::GradientRampState* before = Content::ContentOfProgram().gradientRamp.lend(&ramp);
    Content::Gradient& edit = Content::GetEditItem();
    edit.Revision = Content::kGradientSampled;
    edit.GradOrder = 0;
    edit.SetColourSamples({0xE62814u, 0x1E5ADCu, 0xFAF078u});
    // The flag is raised before the update, and the table is read only after it, so that the
    // samples set above are the ones in it.
    ramp.changed = true;
    Content::test_update_ramp();
    const uint32_t* table = Content::sample_ramp();
    // A copy of all 4097 entries for the peer; a null table gives an empty vector instead of a
    // read through null.
    const std::vector<uint32_t> colours = table != nullptr ? std::vector<uint32_t>(table, table + 4097)
                                                           : std::vector<uint32_t>{};
    Measure(
        state,
        [](RIP::IPictureDatabase* db) {
            Fx::GradExpEffect effect;
            Fx::GradExpArguments args;
            args.bias = 0.3f;
            args.database = db;
            Rect whole{0, 0, kHeight, kWidth};
            return effect.execute(&args, &whole, true, false, false);
        },
        [&colours](const std::vector<uint32_t>& pixels) {
            // Capturing by reference is fine here, since Measure calls this before it returns and
            // colours outlives that call.
            return magick_tonal_beside::clut_milliseconds(pixels, kWidth, kHeight, colours, 3);
        });
    // Undone only after Measure, whose passes still need the gradient: first the samples are
    // cleared, then the earlier ramp goes back in.
    edit.SetColourSamples({});
    Content::ContentOfProgram().gradientRamp.lend(before);
}
BENCHMARK(BM_ExpressInImageBesideMagickClut)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace tonal_focus_bench
