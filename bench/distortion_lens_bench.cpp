// Speed of the kaleidoscope and liquid lens layers' renders on one core: a
// 4000 x 3000 layer over a stand-in photograph of its size, beside libvips'
// vips_mapim given the same mapping as its index image. The kaleidoscope's
// fold only copies pixels, so libvips maps with its nearest interpolator;
// the liquid lens samples bilinearly at each pixel displaced by a smooth
// field that is nowhere zero (a zero vector would be a transparent pixel,
// which libvips has no way to skip), so libvips maps with its bilinear one,
// pixel centres at whole numbers as our positions are. Processor time per
// megapixel; vips_ratio above 1 when ours is faster. Each is timed twice:
// the kernel over pictures held in memory, and the layer's render in the
// started program (the plug-in made from its Plugins item, the render sent
// to it as the display sends it, its pixels read and written through the
// picture suite): program_ms_per_mp and program_vips_ratio.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "thread_clock.h"
#include "vips_beside.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "commands/command_table.h"
#include "document/guide_options_dialog.h"
#include "picture/tile_store.h"
#include "plugins/builtin/kaleidoscope_fold.h"
#include "plugins/host/picture_suite.h"
#include "plugins/host/plugin_layers.h"
#include "support/data_source_lookup.h"
#include "plugins/builtin/liquid_lens_field.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace lens_layers_bench {

constexpr int kLensWidth = 4000, kLensHeight = 3000;
constexpr double kLensMegapixels = double(kLensWidth) * kLensHeight / 1e6;

const std::vector<uint32_t>& Photograph() {
    static const std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(size_t(kLensWidth) * kLensHeight);
        uint32_t seed = 2463534242u;
        for (int y = 0; y < kLensHeight; ++y)
            for (int x = 0; x < kLensWidth; ++x) p[size_t(y) * kLensWidth + size_t(x)] = photograph_pixel(kLensWidth, x, y, seed);
        return p;
    }();
    return pixels;
}

std::vector<uint8_t> Bytes(const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> bytes(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int b = 0; b < 4; ++b) bytes[i * 4 + size_t(b)] = uint8_t(pixels[i] >> (8 * b));
    return bytes;
}

// The program with a 4000 x 3000 photograph as its canvas.
HeadlessLayerProgram& LensProgram() {
    static HeadlessLayerProgram program(
        kLensWidth, kLensHeight, 2463534242u,
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kLensWidth, x, y, seed); }, false);
    return program;
}

// The kaleidoscope's dialog answered with a side.
struct SideTyped : Zantiq::Orvella::Document::IDocumentDialogs {
    float side = 0;
    int runModal(const std::string&) override {
        auto* size = orvella_test::registered_source<float>("kaleidoscope-plugins-size");
        if (size == nullptr) return -1;
        size->setValue(side, nullptr);
        return 1;
    }
};

// A lens made from its Plugins item over the canvas; null when it was not.
Picture::cruiser_plugin* MakeLens(benchmark::State& state, const char* item) {
    Picture::canvas* c = LensProgram().makeCurrent(state);
    if (c == nullptr) return nullptr;
    c->set_selected_cruiser(nullptr);
    if (!execute_command(item, CMDParams())) return nullptr;
    return dynamic_cast<Picture::cruiser_plugin*>(c->selected_cruiser);
}

// Processor milliseconds of `runs` whole-layer renders, as the display asks.
double TimeRenders(Picture::cruiser_plugin* lens, int runs) {
    double ms = 0;
    for (int i = 0; i < runs; ++i) {
        Rect all{0, 0, lens->height, lens->width};
        const double start = thread_clock::ThreadSeconds();
        Zantiq::Orvella::Plugins::Host::pf_render(lens, &all);
        ms += (thread_clock::ThreadSeconds() - start) * 1e3;
    }
    return ms / runs;
}

void SetRatio(benchmark::State& state, double ours_per_mp, double vips_ms) {
    state.counters["ours_ms_per_mp"] = ours_per_mp;
    if (vips_ms > 0) {
        const double vips_per_mp = vips_ms / kLensMegapixels;
        state.counters["vips_ms_per_mp"] = vips_per_mp;
        state.counters["vips_ratio"] = ours_per_mp > 0 ? vips_per_mp / ours_per_mp : 0;
    }
}

void BM_KaleidoscopeRenderBesideVipsMapim(benchmark::State& state) {
    const std::vector<uint32_t>& beneath = Photograph();
    std::vector<uint32_t> out(beneath.size());
    double ours = 0;
    for (auto _ : state) {
        const double start = thread_clock::ThreadSeconds();
        kaleido_fold_picture(beneath.data(), kLensWidth, kLensHeight, kLensWidth, kLensWidth, kLensHeight, out.data(),
                             kLensWidth);
        benchmark::DoNotOptimize(out.data());
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
    }
    // The fold as a map: each output pixel's source column and row.
    const int half = kLensWidth / 2;
    std::vector<float> index(size_t(kLensWidth) * kLensHeight * 2);
    for (int r = 0; r < kLensHeight; ++r) {
        const int j = r <= kLensHeight / 2 ? r : kLensHeight - r;
        for (int c = 0; c < kLensWidth; ++c) {
            const int x = c < half ? c : kLensWidth - 1 - c;
            const size_t i = size_t(r) * kLensWidth + size_t(c);
            index[2 * i] = float(std::max(x, j));
            index[2 * i + 1] = float(std::min(x, j));
        }
    }
    const double vips = vips_beside::mapim_milliseconds_with(Bytes(beneath), kLensWidth, kLensHeight, 4, index, 3,
                                                             "nearest");
    SetRatio(state, ours / (double(state.iterations()) * kLensMegapixels), vips);

    // In the program the layer is square: 3000 by 3000, the canvas's smaller side.
    SideTyped typed;
    typed.side = float(kLensHeight);
    auto* was = Zantiq::Orvella::Document::DocumentDialogs::set(&typed);
    Picture::cruiser_plugin* lens = MakeLens(state, "Plugins|Kaleidoscope");
    Zantiq::Orvella::Document::DocumentDialogs::set(was);
    if (lens == nullptr) {
        state.SkipWithError("the kaleidoscope layer was not made");
        return;
    }
    state.counters["program_side"] = lens->width;
    const double program = TimeRenders(lens, 2) / (double(lens->width) * lens->height / 1e6);
    state.counters["program_ms_per_mp"] = program;
    if (vips > 0) state.counters["program_vips_ratio"] = (vips / kLensMegapixels) / program;
}
BENCHMARK(BM_KaleidoscopeRenderBesideVipsMapim)->Unit(benchmark::kMillisecond)->MinTime(1.0);

float FieldX(int v, int h) { return float(6.0 * std::sin(v / 53.0) + 0.25 + 0.001 * h); }
float FieldY(int v, int h) { return float(5.0 * std::cos(h / 71.0) + 0.25 + 0.001 * v); }

void BM_LiquidLensRenderBesideVipsMapim(benchmark::State& state) {
    const std::vector<uint32_t>& photograph = Photograph();
    std::vector<uint32_t> beneath = photograph, dx(beneath.size()), dy(beneath.size()), pixels(beneath.size());
    for (int v = 0; v < kLensHeight; ++v)
        for (int h = 0; h < kLensWidth; ++h) {
            const float x = FieldX(v, h), y = FieldY(v, h);
            std::memcpy(&dx[size_t(v) * kLensWidth + size_t(h)], &x, 4);
            std::memcpy(&dy[size_t(v) * kLensWidth + size_t(h)], &y, 4);
        }
    LiquidMemoryPicture base{}, result{}, under{};
    base.planes[kLiquidDxPlane] = dx.data();
    base.planes[kLiquidDyPlane] = dy.data();
    result.planes[0] = pixels.data();
    under.planes[0] = beneath.data();
    base.rows = result.rows = under.rows = kLensHeight;
    base.columns = result.columns = under.columns = kLensWidth;
    std::vector<uint32_t> rows(3 * size_t(kLensWidth));
    LiquidLensBinding b{};
    liquid_bind_memory(&b, &base, &result, &under, 0, 0, rows.data());
    double ours = 0;
    for (auto _ : state) {
        const double start = thread_clock::ThreadSeconds();
        if (liquid_render_rect(&b, &b.clip) != kXqzNoError) {
            state.SkipWithError("the render failed");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
    }
    std::vector<float> index(size_t(kLensWidth) * kLensHeight * 2);
    for (int v = 0; v < kLensHeight; ++v)
        for (int h = 0; h < kLensWidth; ++h) {
            const size_t i = size_t(v) * kLensWidth + size_t(h);
            index[2 * i] = float(h + double(FieldX(v, h)));
            index[2 * i + 1] = float(v + double(FieldY(v, h)));
        }
    const double vips = vips_beside::mapim_milliseconds(Bytes(beneath), kLensWidth, kLensHeight, 4, index, 3);
    SetRatio(state, ours / (double(state.iterations()) * kLensMegapixels), vips);

    // In the program: the same field written into the layer's base picture.
    Picture::cruiser_plugin* lens = MakeLens(state, "Plugins|Liquid_Lens");
    Picture::picture* field = lens != nullptr ? Zantiq::Orvella::Plugins::Host::floater_base_picture(lens) : nullptr;
    if (field == nullptr || !field->wet_db.valid() || lens->width != kLensWidth) {
        state.SkipWithError("the liquid lens layer was not made");
        return;
    }
    for (int v = 0; v < kLensHeight; ++v) {
        (void)tile_store::put_row(field->pixel_db.get(), v, 0, kLensWidth, dx.data() + size_t(v) * kLensWidth);
        (void)tile_store::put_row(field->wet_db.get(), v, 0, kLensWidth, dy.data() + size_t(v) * kLensWidth);
    }
    const double program = TimeRenders(lens, 1) / kLensMegapixels;
    state.counters["program_ms_per_mp"] = program;
    if (vips > 0) state.counters["program_vips_ratio"] = (vips / kLensMegapixels) / program;
}
BENCHMARK(BM_LiquidLensRenderBesideVipsMapim)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace lens_layers_bench
