// The program started once, headless as its main starts it, with its data and
// settings in a scratch folder, and one document holding an image layer of a
// given size, current and selected; its pixels come from a function of the
// column, the row and a running seed, and are kept as one buffer on request.
#pragma once

#include "bench_paths.h"
#include "libmypaint_beside.h"
#include "thread_clock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_services_impl.h"
#include "app/headless_documents.h"
#include "app/platform_environment.h"
#include "app/shell.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/image_hose.h"
#include "databinding/typed_data_source.h"
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"

// A pixel of a stand-in photograph `width` pixels wide: a dark left half and a
// light right half with soft bands and grain from the running seed.
// The running seed one xorshift step on.
inline uint32_t next_seed(uint32_t& seed) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
}

// An opaque pixel of random colour: noise, which no effect can skip.
inline uint32_t noise_pixel(int, int, uint32_t& seed) { return 0xFF000000u | (next_seed(seed) & 0x00FFFFFFu); }

inline uint32_t photograph_pixel(int width, int x, int y, uint32_t& seed) {
    next_seed(seed);
    const uint32_t base = x < width / 2 ? 40u : 180u;
    const uint32_t r = base + (y >> 5) % 50 + (seed & 15), g = base + (x >> 6) % 40 + (seed >> 8 & 15),
                   b = base + (seed >> 16 & 31);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// The pixels of a stand-in photograph, row by row, from the seed.
inline std::vector<uint32_t> photograph_pixels(int width, int height, uint32_t seed = 2463534242u) {
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out[size_t(y) * size_t(width) + size_t(x)] = photograph_pixel(width, x, y, seed);
    return out;
}

class HeadlessLayerProgram {
public:
    using PixelOf = std::function<uint32_t(int x, int y, uint32_t& seed)>;

    HeadlessLayerProgram(int width, int height, uint32_t seed, const PixelOf& pixel, bool keepPixels)
        : mWidth(width), mHeight(height) {
        using namespace Zantiq::Orvella;
        // The program is started once per process, for every benchmark that
        // needs it: a second start over the first leaves the brushes of the
        // one started before without their paint. It runs under its own
        // floating-point mode from here on, as its main runs.
        const libmypaint_beside::Program& program = libmypaint_beside::Program::get();
        if (!program.started()) return;
        _mm_setcsr(program.mxcsr());
        Zantiq::Orvella::Picture::canvas* c = App::NewHeadlessDocument(short(width), short(height));
        if (c == nullptr) return;
        Zantiq::Orvella::Picture::layer* l = Zantiq::Orvella::Picture::make_picture_scrap(short(height), short(width), 0xFF000000u, false);
        if (l == nullptr) return;
        std::vector<uint32_t> row(static_cast<size_t>(width));
        if (keepPixels) mPixels.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) row[size_t(x)] = pixel(x, y, seed);
            if (keepPixels) std::copy(row.begin(), row.end(), mPixels.begin() + std::ptrdiff_t(y) * width);
            if (!Zantiq::Orvella::Picture::tile_store::put_row(l->pixel_db.get(), y, 0, width, row.data())) {
                dispose_cruiser(l);
                return;
            }
        }
        l->kind = Zantiq::Orvella::Picture::kCruiserImage;
        l->bounds = Rect{0, 0, int16_t(height), int16_t(width)};
        append_cruiser(&c->children, l);
        l->selected = true;
        c->set_selected_cruiser(l);
        mDocument = c;
        mLayer = l;
    }
    ~HeadlessLayerProgram() {
        // The nozzle picture the program's start loaded goes now, while the
        // services that dispose of a document are still there (the engine
        // that holds it ends after them).
        Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().hose.release();
    }
    HeadlessLayerProgram(const HeadlessLayerProgram&) = delete;
    HeadlessLayerProgram& operator=(const HeadlessLayerProgram&) = delete;

    Zantiq::Orvella::Picture::canvas* document() const { return mDocument; }
    Zantiq::Orvella::Picture::layer* image() const { return mLayer; }
    // Makes the document the main one with its image layer selected, as an
    // effect run on it expects; null, with the benchmark told, when the
    // program or its document could not be started.
    Zantiq::Orvella::Picture::canvas* makeCurrent(benchmark::State& state) const {
        if (mDocument == nullptr) {
            state.SkipWithError("the program or its document could not be started");
            return nullptr;
        }
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(mDocument);
        mDocument->set_selected_cruiser(mLayer);
        return mDocument;
    }
    std::vector<uint32_t>& pixels() { return mPixels; }
    // Puts the kept pixels back into the layer, as a run found them; false
    // when a row cannot be written (or none were kept).
    bool restorePixels() {
        if (mLayer == nullptr || mPixels.size() != size_t(mWidth) * size_t(mHeight)) return false;
        for (int y = 0; y < mHeight; ++y)
            if (!Zantiq::Orvella::Picture::tile_store::put_row(mLayer->pixel_db.get(), y, 0, mWidth, mPixels.data() + size_t(y) * size_t(mWidth)))
                return false;
        return true;
    }

    // Runs `effect` over the whole layer once per iteration (a plain area, or
    // through the selection), the kept pixels put back (outside the timing)
    // after each run and at the end; the processor milliseconds of the runs
    // in all, or -1, with the benchmark told, when a run did not finish.
    double timeEffectPasses(benchmark::State& state, Zantiq::Orvella::Effects::Effect& effect,
                            Zantiq::Orvella::Effects::IEffectArguments& args, bool plainArea = true,
                            bool maskBySelection = false) {
        Rect whole{0, 0, int16_t(mHeight), int16_t(mWidth)};
        double ms = 0;
        for (auto _ : state) {
            args.init(mLayer);
            const double start = thread_clock::ThreadSeconds();
            if (!effect.execute(&args, &whole, plainArea, maskBySelection, false)) {
                state.SkipWithError("the pass did not finish");
                (void)restorePixels();
                return -1;
            }
            ms += (thread_clock::ThreadSeconds() - start) * 1e3;
            state.PauseTiming();
            (void)restorePixels();
            state.ResumeTiming();
        }
        return ms;
    }
    // The kept pixels as bytes, each word's lowest byte first (blue, green,
    // red, mask), as the image libraries take four-band pictures.
    std::vector<uint8_t> pixelBytes() const {
        std::vector<uint8_t> bytes(mPixels.size() * 4);
        for (size_t i = 0; i < mPixels.size(); ++i)
            for (int b = 0; b < 4; ++b) bytes[i * 4 + size_t(b)] = uint8_t(mPixels[i] >> (8 * b));
        return bytes;
    }

private:
    int mWidth, mHeight;
    Zantiq::Orvella::Picture::canvas* mDocument = nullptr;
    Zantiq::Orvella::Picture::layer* mLayer = nullptr;
    std::vector<uint32_t> mPixels;
};

// With an effect dialog's run open: each iteration moves `slider` to `first`
// and `second` in turn, timed until the dialog has previewed again; the mean
// goes to the counter "ms_per_refresh". The benchmark is told when a move ran
// no preview.
inline void time_slider_refreshes(benchmark::State& state, Zantiq::Orvella::DataBinding::TypedDataSource<float>& slider,
                                  float first, float second) {
    Zantiq::Orvella::Effects::EffectsManager* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    bool up = true;
    double total = 0;
    for (auto _ : state) {
        const float value = up ? first : second;
        up = !up;
        const auto start = std::chrono::steady_clock::now();
        slider.setValue(value, nullptr);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!manager->wasExecuted()) {
            state.SkipWithError("the preview did not run");
            break;
        }
    }
    state.counters["ms_per_refresh"] = state.iterations() > 0 ? total / double(state.iterations()) : 0;
}
