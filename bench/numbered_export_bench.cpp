// Speed of Export Numbered Files on one core: a movie of 100 frames of
// 1000 x 800 (32-bit storage, each frame its own stand-in photograph) written
// as walk_001.png ... walk_100.png through the program's export, beside
// libpng writing the same 100 frames as the same RGB files (Paeth filter,
// zlib level 3, as our writer sets them) from pixels already in memory. Our
// side also reads each frame from the stack file and composites it, which is
// part of the export, and encodes through libpng itself with those settings:
// the encoding is the same work on both sides, so the ratio can only show
// what the export adds around it. Reported in milliseconds for the 100 frames and as the
// ratio, libpng's time over ours (above 1: ours is faster); `cpu_ratio` is the
// same on the thread's processor time, which a busy machine disturbs less.
#include <benchmark/benchmark.h>

#include <png.h>

#include <omp.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "thread_clock.h"
#include "app/frame_stack_commands.h"
#include "fileio/frame_stack_access.h"
#include "headless_layer_program.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace numbered_export_bench {

constexpr int kWidth = 1000, kHeight = 800, kFrames = 100;

// The frame's pixels: the stand-in photograph from a seed of its own.
std::vector<uint32_t> FramePixels(int frame) { return photograph_pixels(kWidth, kHeight, 2463534242u + uint32_t(frame) * 7919u); }

struct Movie {
    Picture::canvas* doc = nullptr;
    std::string folder;
    std::vector<std::vector<uint8_t>> rgb; // each frame as libpng is handed it
    Movie() {
        static HeadlessLayerProgram program(16, 16, 1u, noise_pixel, false);
        if (program.document() == nullptr) return;
        folder = bench_scratch_folder("numbered_export");
        if (folder.empty()) return;
        using namespace Zantiq::Orvella::App;
        NewMovieSettings settings;
        settings.document.width = kWidth;
        settings.document.height = kHeight;
        settings.document.name = "walk";
        settings.frames = kFrames;
        Picture::canvas* c = MakeMovie(settings, folder + "/walk.frm");
        if (c == nullptr || c->frame_stack == nullptr) return;
        for (int k = 0; k < kFrames; ++k) {
            if (!FileIO::goto_frame(c->frame_stack, k, false)) return;
            const std::vector<uint32_t> pixels = FramePixels(k);
            std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 3);
            for (size_t i = 0; i < pixels.size(); ++i) {
                bytes[3 * i] = uint8_t(pixels[i] >> 16);
                bytes[3 * i + 1] = uint8_t(pixels[i] >> 8);
                bytes[3 * i + 2] = uint8_t(pixels[i]);
            }
            rgb.push_back(std::move(bytes));
            for (int y = 0; y < kHeight; ++y)
                if (!tile_store::put_row(c->pixel_db.get(), y, 0, kWidth, pixels.data() + size_t(y) * kWidth)) return;
            c->changes.setSilently(true);
        }
        if (!FileIO::goto_frame(c->frame_stack, 0, false)) return;
        doc = c;
    }
    // The stack file and the pictures go (the stack is some 320 MB); the
    // movie itself stays open with the program, which is never shut down.
    ~Movie() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
};

Movie& movie() {
    static Movie m;
    return m;
}

bool LibpngWrite(const std::vector<uint8_t>& rgb, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < kHeight; ++y) png_write_row(png, const_cast<png_bytep>(&rgb[size_t(y) * kWidth * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
}

void BM_Export100NumberedPngFrames(benchmark::State& state) {
    // The movie is in front only while this runs: a movie left in front would
    // take the scripts and strokes of the benchmarks after it.
    Picture::canvas* const before = Picture::canvas::GetCanvasMainBuffer();
    const int threads = omp_get_max_threads();
    Movie& m = movie();
    if (m.doc == nullptr) {
        Picture::canvas::SetCanvasMainBuffer(before);
        state.SkipWithError("the movie could not be made");
        return;
    }
    omp_set_num_threads(1);
    Picture::canvas::SetCanvasMainBuffer(m.doc);
    double ours = 0, theirs = 0, oursCpu = 0, theirsCpu = 0;
    for (auto _ : state) {
        const double c0 = thread_clock::ThreadSeconds();
        const auto start = std::chrono::steady_clock::now();
        if (!Zantiq::Orvella::App::ExportNumberedFrames(m.folder + "/walk_001.png")) {
            state.SkipWithError("the export failed");
            break;
        }
        const auto middle = std::chrono::steady_clock::now();
        const double c1 = thread_clock::ThreadSeconds();
        char name[32];
        for (int k = 0; k < kFrames; ++k) {
            std::snprintf(name, sizeof name, "/png_%03d.png", k + 1);
            if (!LibpngWrite(m.rgb[size_t(k)], m.folder + name)) state.SkipWithError("libpng could not write");
        }
        const auto end = std::chrono::steady_clock::now();
        oursCpu += c1 - c0;
        theirsCpu += thread_clock::ThreadSeconds() - c1;
        ours += std::chrono::duration<double, std::milli>(middle - start).count();
        theirs += std::chrono::duration<double, std::milli>(end - middle).count();
    }
    Picture::canvas::SetCanvasMainBuffer(before);
    omp_set_num_threads(threads);
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["libpng_ms"] = theirs / n;
    state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
    state.counters["cpu_ratio"] = oursCpu > 0 ? theirsCpu / oursCpu : 0;
    // The two files of a frame hold the same pixels: their sizes are close.
    std::error_code ignored;
    const auto a = std::filesystem::file_size(m.folder + "/walk_050.png", ignored);
    const auto b = std::filesystem::file_size(m.folder + "/png_050.png", ignored);
    state.counters["size_ratio"] = b > 0 ? double(a) / double(b) : 0;
}
BENCHMARK(BM_Export100NumberedPngFrames)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace numbered_export_bench
