// Offering a 4000 x 3000 layer to other applications as PNG: the layer's
// pixel words turned into RGBA a band at a time and encoded by our PNG
// writer (which calls libpng with the same settings), as the clipboard's renderer does when an application asks, beside
// libpng writing the same RGBA pixels straight from memory with the same
// filter and compression. The `ratio` counter is libpng's time over ours (above 1: ours is faster);
// `cpu_ratio` is the same on the thread's processor time, which a busy machine disturbs less. Our
// side does more: it turns each band of layer words into RGBA first (`convert_ms`, the same
// conversion timed alone over the whole layer); libpng is handed that RGBA ready in memory.
// `equal_work_cpu_ratio` gives libpng's side that conversion too: libpng's processor time plus
// `convert_ms`, over ours.
#include "formats/foreign_files.h"

#include <benchmark/benchmark.h>

#include "thread_clock.h"

#include <chrono>
#include <cstdio>
#include <png.h>
#include <vector>

namespace {

using namespace Zantiq::Orvella::Formats;

constexpr uint32_t kOfferWidth = 4000, kOfferHeight = 3000;

// The layer as it stores pixels: mask byte on top (0 opaque, 255 clear),
// then red, green and blue; gradients with a little grain and a soft edge.
const std::vector<uint32_t>& offerLayer() {
    static const std::vector<uint32_t> words = [] {
        std::vector<uint32_t> w(size_t(kOfferWidth) * kOfferHeight);
        uint32_t seed = 777;
        for (uint32_t y = 0; y < kOfferHeight; ++y)
            for (uint32_t x = 0; x < kOfferWidth; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const uint32_t mask = x < 256 ? 255 - x : 0;
                const uint32_t r = x * 255 / (kOfferWidth - 1), g = y * 255 / (kOfferHeight - 1);
                const uint32_t b = ((x + y) / 32 * 8 + ((seed >> 28) & 7)) & 0xFF;
                w[size_t(y) * kOfferWidth + x] = mask << 24 | r << 16 | g << 8 | b;
            }
        return w;
    }();
    return words;
}

// One layer word as RGBA bytes.
inline void wordToRgba(uint32_t word, uint8_t* out) {
    out[0] = uint8_t(word >> 16);
    out[1] = uint8_t(word >> 8);
    out[2] = uint8_t(word);
    out[3] = uint8_t(255 - (word >> 24));
}

bool encodeOffer(std::vector<uint8_t>& out) {
    const std::vector<uint32_t>& words = offerLayer();
    PictureDescription picture;
    picture.width = kOfferWidth;
    picture.height = kOfferHeight;
    picture.hasAlpha = true;
    WriteOptions options;
    options.giveRows = [&](uint32_t top, uint32_t rows, uint8_t* rgba) {
        const uint32_t* from = &words[size_t(top) * kOfferWidth];
        for (size_t i = 0; i < size_t(rows) * kOfferWidth; ++i) wordToRgba(from[i], rgba + i * 4);
        return true;
    };
    return WritePicture(picture, FileType::PNG, out, options).ok;
}

void pngToMemory(png_structp png, png_bytep from, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), from, from + count);
}

bool libpngWrite(const std::vector<uint8_t>& rgba, std::vector<uint8_t>& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, pngToMemory, nullptr);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, kOfferWidth, kOfferHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (uint32_t y = 0; y < kOfferHeight; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgba[size_t(y) * kOfferWidth * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

void BM_ClipboardOfferPngBesideLibpng(benchmark::State& state) {
    std::vector<uint8_t> rgba(size_t(kOfferWidth) * kOfferHeight * 4);
    const std::vector<uint32_t>& words = offerLayer();
    for (size_t i = 0; i < words.size(); ++i) wordToRgba(words[i], &rgba[i * 4]);
    std::vector<uint8_t> ours, theirs;
    double oursSeconds = 0, libpngSeconds = 0, oursCpu = 0, libpngCpu = 0, convertCpu = 0;
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> converted(rgba.size());
    for (auto _ : state) {
        const double c0 = thread_clock::ThreadSeconds();
        const auto start = Clock::now();
        if (!encodeOffer(ours)) state.SkipWithError("our PNG not written");
        const auto middle = Clock::now();
        const double c1 = thread_clock::ThreadSeconds();
        if (!libpngWrite(rgba, theirs)) state.SkipWithError("libpng's PNG not written");
        const auto end = Clock::now();
        const double c2 = thread_clock::ThreadSeconds();
        for (size_t i = 0; i < words.size(); ++i) wordToRgba(words[i], &converted[i * 4]);
        benchmark::DoNotOptimize(converted.data());
        convertCpu += thread_clock::ThreadSeconds() - c2;
        oursCpu += c1 - c0;
        libpngCpu += c2 - c1;
        oursSeconds += std::chrono::duration<double>(middle - start).count();
        libpngSeconds += std::chrono::duration<double>(end - middle).count();
        benchmark::DoNotOptimize(ours.data());
        benchmark::DoNotOptimize(theirs.data());
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = oursSeconds / n * 1e3;
    state.counters["libpng_ms"] = libpngSeconds / n * 1e3;
    state.counters["ratio"] = oursSeconds > 0 ? libpngSeconds / oursSeconds : 0;
    state.counters["cpu_ratio"] = oursCpu > 0 ? libpngCpu / oursCpu : 0;
    state.counters["convert_ms"] = convertCpu / n * 1e3;
    state.counters["equal_work_cpu_ratio"] = oursCpu > 0 ? (libpngCpu + convertCpu) / oursCpu : 0;
    state.counters["ours_MB"] = double(ours.size()) / 1e6;
    state.counters["libpng_MB"] = double(theirs.size()) / 1e6;
    std::printf("clipboard PNG offer: ours %.1f ms, libpng %.1f ms, ratio %.2f\n", oursSeconds / n * 1e3,
                libpngSeconds / n * 1e3, oursSeconds > 0 ? libpngSeconds / oursSeconds : 0.0);
}
BENCHMARK(BM_ClipboardOfferPngBesideLibpng)->Unit(benchmark::kMillisecond);

} // namespace
