// Speed of the spot-colour separation on one core: a 4000 x 3000 image layer
// of the started program separated into six inks (distances in L*a*b*,
// softened, turned into coverage and written into a layer), per megapixel,
// beside libvips converting the same pixels to L*a*b* and taking vips_dE76 to
// each ink (ratio_to_vips, libvips' time over ours: above 1, ours is
// faster); and the Serigraphy preview of a 1000 x 800 view redrawn after a
// colour pick, in milliseconds.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "thread_clock.h"
#include "vips_beside.h"

#include <omp.h>

#include <array>
#include <cstdint>
#include <vector>

#include "effects/preview_writer.h"
#include "effects/surface/spot_color_layers.h"
#include "imaging/spot_colour_rows.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace spot_color_bench {

namespace Fx = Zantiq::Orvella::Effects;
namespace Im = Zantiq::Orvella::Imaging;

constexpr int kSeparationWidth = 4000, kSeparationHeight = 3000;
constexpr int kViewWidth = 1000, kViewHeight = 800;
// Six inks picked from the picture's two halves and between them.
constexpr std::array<uint32_t, 6> kSpotInks = {0x3C3C3Cu, 0x503C46u, 0x465A3Cu, 0xB4B4B4u, 0xD2BEC8u, 0xC8D2B4u};

uint32_t SpotPixel(int width, int x, int y, uint32_t& seed) { return photograph_pixel(width, x, y, seed); }

HeadlessLayerProgram& SeparationProgram() {
    static HeadlessLayerProgram program(
        kSeparationWidth, kSeparationHeight, 2463534242u,
        [](int x, int y, uint32_t& seed) { return SpotPixel(kSeparationWidth, x, y, seed); }, true);
    return program;
}

HeadlessLayerProgram& ViewProgram() {
    static HeadlessLayerProgram program(
        kViewWidth, kViewHeight, 88675123u,
        [](int x, int y, uint32_t& seed) { return SpotPixel(kViewWidth, x, y, seed); }, false);
    return program;
}

Fx::SerigraphyArguments SpotArguments(uint32_t ink) {
    Fx::SerigraphyArguments a;
    a.matchColor = a.fillColor = ink;
    a.hueWeighting = 0.25f;
    return a;
}

// libvips' share once per process: the same pixels, best of three runs.
double VipsSeparationMilliseconds(const std::vector<uint32_t>& pixels) {
    static const double ms = [&] {
        std::vector<double> labs;
        for (const uint32_t ink : kSpotInks) {
            const Im::SpotLab lab = Im::spot_lab(ink);
            labs.insert(labs.end(), {double(lab.L), double(lab.a), double(lab.b)});
        }
        return vips_beside::lab_de76_milliseconds(vips_beside::interleaved_bands(pixels, 3), kSeparationWidth,
                                                  kSeparationHeight, labs, 3);
    }();
    return ms;
}

void BM_SpotColorSeparation4000x30006Inks(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = SeparationProgram();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    Picture::layer* ink = Picture::make_picture_scrap(short(kSeparationHeight), short(kSeparationWidth), 0xFF000000u, false);
    if (ink == nullptr) {
        state.SkipWithError("no layer for the ink");
        return;
    }
    const Rect whole{0, 0, short(kSeparationHeight), short(kSeparationWidth)};
    const double megapixels = double(kSeparationWidth) * double(kSeparationHeight) * 1e-6;
    double total = 0;
    for (auto _ : state) {
        const double start = thread_clock::ThreadSeconds() * 1e3;
        for (const uint32_t colour : kSpotInks)
            if (Fx::spot_color_rect(program.image(), ink, whole, false, false, SpotArguments(colour)) !=
                Fx::SpotColorResult::done) {
                state.SkipWithError("a separation failed");
                break;
            }
        total += thread_clock::ThreadSeconds() * 1e3 - start;
    }
    dispose_cruiser(ink);
    const double ours = state.iterations() > 0 ? total / double(state.iterations()) / megapixels : 0;
    const double vips = VipsSeparationMilliseconds(program.pixels()) / megapixels;
    state.counters["ms_per_megapixel"] = ours;
    state.counters["vips_lab_de76_ms_per_megapixel"] = vips;
    state.counters["ratio_to_vips"] = vips > 0 && ours > 0 ? vips / ours : 0;
    omp_set_num_threads(before);
}
BENCHMARK(BM_SpotColorSeparation4000x30006Inks)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SerigraphyPreview1000x800AfterAPick(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    HeadlessLayerProgram& program = ViewProgram();
    Picture::canvas* c = program.makeCurrent(state);
    if (c == nullptr) return;
    const Rect view{0, 0, short(kViewHeight), short(kViewWidth)};
    if (!Fx::prev_init_pix_buf(program.image(), &view, &view, false, true, false)) {
        state.SkipWithError("the preview could not be started");
        return;
    }
    size_t pick = 0;
    double total = 0;
    for (auto _ : state) {
        // Each pick another ink, as a click on the document sets it.
        const Fx::SerigraphyArguments a = SpotArguments(kSpotInks[pick++ % kSpotInks.size()]);
        const double start = thread_clock::ThreadSeconds() * 1e3;
        Picture::picture* shown = nullptr;
        Rect r{0, 0, 0, 0};
        Fx::preview_clip_rect(&shown, &r, false);
        if (shown == nullptr || Fx::spot_color_rect(shown, nullptr, r, false, true, a) != Fx::SpotColorResult::done) {
            state.SkipWithError("the preview did not run");
            break;
        }
        total += thread_clock::ThreadSeconds() * 1e3 - start;
    }
    Fx::prev_term_pix_buf();
    state.counters["ms_per_refresh"] = state.iterations() > 0 ? total / double(state.iterations()) : 0;
    omp_set_num_threads(before);
}
BENCHMARK(BM_SerigraphyPreview1000x800AfterAPick)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace spot_color_bench
