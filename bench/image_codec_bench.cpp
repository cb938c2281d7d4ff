// Speed of PNG encoding and decoding of a 4096 x 4096 image buffer, in pixels
// per second: encoding into memory, and loading the encoded file back. The
// argument picks the picture: 0 smooth gradients, 1 the same with grain.
#include "bench_paths.h"
#include "platform/image/image_buffer.h"
#include "platform/strings/kvo_string.h"

#include <benchmark/benchmark.h>

#include "thread_clock.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using Zantiq::Orvella::Platform::ImageBuffer;

// Builds two synthetic paintings once per process and times the image buffer's own PNG encoder and
// decoder on them, first alone and then against direct libpng calls. The encode benchmarks work
// from memory to memory, while the decode ones first write the picture to a temporary file, load
// it in every iteration and delete it after the loop. The comparisons run our side and then
// libpng's within one iteration, and add up wall time and thread processor time separately for
// each. The side length is shared by the picture maker, the pixel counts and the libpng encoder's
// header, so all of them must agree on it.
constexpr unsigned long kCodecSide = 4096;

// Smooth gradients, with or without a little pseudo-random grain (like paper
// texture), opaque, so that the codec meets something like a painting.
ImageBuffer MakePicture(bool grainy) {
    // The pixels are then indexed as y * side + x, so rows must lie back to back without padding;
    // the libpng encoder below relies on the same layout.
    ImageBuffer b;
    b.makeSolidPicture(kCodecSide, kCodecSide, 0);
    uint32_t seed = 12345;
    for (unsigned long y = 0; y < kCodecSide; ++y)
        for (unsigned long x = 0; x < kCodecSide; ++x) {
            // The generator steps even for the smooth picture, which then ignores it. The fixed
            // starting seed gives the same grain in every run, so encoded sizes can be compared
            // between runs.
            seed = seed * 1664525u + 1013904223u;
            const unsigned grain = grainy ? (seed >> 28) & 0x7 : 0;
            const unsigned r = (unsigned)(x * 255 / (kCodecSide - 1));
            const unsigned g = (unsigned)(y * 255 / (kCodecSide - 1));
            // Blue forms diagonal bands 32 pixels wide in steps of 8, wrapping every 1024: x + y =
            // 1000 gives 31 * 8 = 248, and 1024 gives 256, masked to 0. Grain of 0 to 7 fills just
            // the three low bits, so it never spills into the next band's value.
            const unsigned bl = ((x + y) / 32 * 8 + grain) & 0xFF;
            // Red sits in the lowest byte, so on a little-endian machine the bytes in memory run
            // red, green, blue, alpha.
            b.pixels[y * kCodecSide + x] = 0xFF000000u | bl << 16 | g << 8 | r;
        }
    return b;
}

const ImageBuffer& TestPicture(int grainy) {
    // The first call builds both pictures, whichever is asked for, at 64 MiB each. Callers fetch
    // the picture before their timing loop so that this cost isn't measured.
    static const ImageBuffer smooth = MakePicture(false), grain = MakePicture(true);
    return grainy ? grain : smooth;
}

// Writes the benchmark's test picture as a PNG in a new temporary file; false
// (with the benchmark skipped) when it can't.
bool PngOnDisk(benchmark::State& state, std::string& path, TKvoStringUTF8& file) {
    std::string scratch = bench_scratch_root() + "/image_codec-XXXXXX";
    char* name = scratch.data();
    // mkstemp replaces the X's inside scratch itself, so name holds the real path from here on and
    // is valid only while scratch lives; path gets its own copy.
    const int fd = ::mkstemp(name);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return false;
    }
    ::close(fd);
    path = name;
    file.FromUTF8(name);
    if (!TestPicture((int)state.range(0)).saveToPNG(file)) {
        state.SkipWithError("encoding failed");
        std::remove(name);
        return false;
    }
    // From here the caller owns the file and must remove it.
    return true;
}

void BM_PngEncode4096(benchmark::State& state) {
    const ImageBuffer& picture = TestPicture((int)state.range(0));
    unsigned long length = 0;
    for (auto _ : state) {
        unsigned char* bytes = nullptr;
        // The encoder hands over an array that the caller frees with delete[], inside the timed
        // loop. Resetting the pointer each time keeps an earlier iteration's array from being
        // freed twice.
        if (!picture.saveToPNG(&bytes, &length)) state.SkipWithError("encoding failed");
        delete[] bytes;
    }
    state.counters["bytes"] = (double)length;
    state.SetItemsProcessed(state.iterations() * int64_t(kCodecSide) * int64_t(kCodecSide));
}
BENCHMARK(BM_PngEncode4096)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PngDecode4096(benchmark::State& state) {
    std::string path;
    TKvoStringUTF8 file;
    if (!PngOnDisk(state, path, file)) return;
    for (auto _ : state) {
        // Declared inside the loop, so each iteration starts with an empty buffer and its release
        // counts towards the time.
        ImageBuffer loaded;
        if (!loaded.fromFile(file)) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(loaded.pixels);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t(kCodecSide) * int64_t(kCodecSide));
}
BENCHMARK(BM_PngDecode4096)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

// ---- Beside plain libpng: the same picture, the same work, timed back to back.

#include <png.h>

#include <chrono>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Plain libpng: the file decoded into one RGBA buffer (8 bits, filler for opaque images).
bool PlainLibpngDecode(const char* path, std::vector<unsigned char>& pixels) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, which releases its structures and the file
    // before returning false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // These requests must come before png_read_update_info, which works out the row layout after
    // conversion. Expansion turns palette entries into colours, 16-bit samples are scaled to 8,
    // and the filler supplies alpha 255 where the file has none.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Widening before multiplying keeps the size out of 32-bit arithmetic; the test picture needs
    // 67,108,864 bytes.
    pixels.resize(size_t(w) * h * 4);
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + size_t(y) * w * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

void MemoryWrite(png_structp png, png_bytep bytes, png_size_t count) {
    // The pointer is the vector registered through png_set_write_fn. Its growth is part of
    // libpng's measured encoding time.
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + count);
}
// Memory needs no flushing, but a function must be given: with null, libpng would fall back to its
// own flush, which treats the vector as a FILE.
void MemoryFlush(png_structp) {}

// Plain libpng: the RGBA buffer encoded into memory with the same filter and level as ours.
bool PlainLibpngEncode(const unsigned char* pixels, std::vector<unsigned char>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    out.clear();
    png_set_write_fn(png, &out, MemoryWrite, MemoryFlush);
    // Fixing Paeth for every row spares libpng from trying several filters and choosing between
    // them.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_IHDR(png, info, kCodecSide, kCodecSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (unsigned long y = 0; y < kCodecSide; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + y * kCodecSide * 4));
    // Writes the closing chunk, without which the PNG is incomplete.
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

void BM_PngDecodeVsLibpng(benchmark::State& state) {
    std::string path;
    TKvoStringUTF8 file;
    if (!PngOnDisk(state, path, file)) return;
    double ours = 0, plain = 0, oursCpu = 0, plainCpu = 0;
    std::vector<unsigned char> reference;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const double c0 = thread_clock::ThreadSeconds();
        {
            // The inner scope destroys the loaded image before the clock is read, so both sides
            // pay for releasing their pixels.
            ImageBuffer loaded;
            if (!loaded.fromFile(file)) state.SkipWithError("decoding failed");
            benchmark::DoNotOptimize(loaded.pixels);
        }
        auto t1 = std::chrono::steady_clock::now();
        const double c1 = thread_clock::ThreadSeconds();
        {
            std::vector<unsigned char> pixels;
            if (!PlainLibpngDecode(path.c_str(), pixels)) state.SkipWithError("libpng failed");
            benchmark::DoNotOptimize(pixels.data());
        }
        auto t2 = std::chrono::steady_clock::now();
        plainCpu += thread_clock::ThreadSeconds() - c1;
        oursCpu += c1 - c0;
        ours += Seconds(t0, t1);
        plain += Seconds(t1, t2);
        // The reported time covers both decoders together; the separate speeds appear only in the
        // counters.
        state.SetIterationTime(Seconds(t0, t2));
    }
    std::remove(path.c_str());
    const double mpix = double(state.iterations()) * double(kCodecSide * kCodecSide) / 1e6;
    state.counters["ours_Mpix/s"] = mpix / ours;
    state.counters["libpng_Mpix/s"] = mpix / plain;
    // Time over time, so above 1 means ours is faster: 3 s for libpng against 2 s for ours gives
    // 1.5.
    state.counters["ratio"] = plain / ours;
    // The same on the thread's processor time, which a busy machine disturbs less.
    state.counters["cpu_ratio"] = plainCpu / oursCpu;
}
BENCHMARK(BM_PngDecodeVsLibpng)->Arg(0)->Arg(1)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PngEncodeVsLibpng(benchmark::State& state) {
    const ImageBuffer& picture = TestPicture((int)state.range(0));
    double ours = 0, plain = 0, oursCpu = 0, plainCpu = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const double c0 = thread_clock::ThreadSeconds();
        unsigned char* bytes = nullptr;
        unsigned long length = 0;
        if (!picture.saveToPNG(&bytes, &length)) state.SkipWithError("encoding failed");
        delete[] bytes;
        auto t1 = std::chrono::steady_clock::now();
        const double c1 = thread_clock::ThreadSeconds();
        std::vector<unsigned char> out;
        // Viewing the pixels as bytes matches libpng's RGBA order on a little-endian machine: at x
        // = 4095, y = 0 the value 0xFFF800FF is read as FF 00 F8 FF.
        if (!PlainLibpngEncode(reinterpret_cast<const unsigned char*>(picture.pixels), out))
            state.SkipWithError("libpng failed");
        auto t2 = std::chrono::steady_clock::now();
        plainCpu += thread_clock::ThreadSeconds() - c1;
        oursCpu += c1 - c0;
        ours += Seconds(t0, t1);
        plain += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t2));
    }
    const double mpix = double(state.iterations()) * double(kCodecSide * kCodecSide) / 1e6;
    state.counters["ours_Mpix/s"] = mpix / ours;
    state.counters["libpng_Mpix/s"] = mpix / plain;
    state.counters["ratio"] = plain / ours;
    state.counters["cpu_ratio"] = plainCpu / oursCpu;
}
// The fixed count makes both pictures run the same number of encodes, and manual time makes the
// benchmark report what SetIterationTime was given.
BENCHMARK(BM_PngEncodeVsLibpng)->Arg(0)->Arg(1)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
