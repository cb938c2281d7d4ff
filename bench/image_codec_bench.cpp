// Speed of PNG encoding and decoding of a 4096 x 4096 image buffer, in pixels
// per second: encoding into memory, and loading the encoded file back. The
// argument picks the picture: 0 smooth gradients, 1 the same with grain.
#include "platform/image/image_buffer.h"
#include "platform/strings/kvo_string.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using Zantiq::Orvella::Utility::ImageBuffer;

constexpr unsigned long kCodecSide = 4096;

// Smooth gradients, with or without a little pseudo-random grain (like paper
// texture), opaque, so that the codec meets something like a painting.
ImageBuffer MakePicture(bool grainy) {
    ImageBuffer b;
    b.makeSolidPicture(kCodecSide, kCodecSide, 0);
    uint32_t seed = 12345;
    for (unsigned long y = 0; y < kCodecSide; ++y)
        for (unsigned long x = 0; x < kCodecSide; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const unsigned grain = grainy ? (seed >> 28) & 0x7 : 0;
            const unsigned r = (unsigned)(x * 255 / (kCodecSide - 1));
            const unsigned g = (unsigned)(y * 255 / (kCodecSide - 1));
            const unsigned bl = ((x + y) / 32 * 8 + grain) & 0xFF;
            b.pixels[y * kCodecSide + x] = 0xFF000000u | bl << 16 | g << 8 | r;
        }
    return b;
}

const ImageBuffer& TestPicture(int grainy) {
    static const ImageBuffer smooth = MakePicture(false), grain = MakePicture(true);
    return grainy ? grain : smooth;
}

void BM_PngEncode4096(benchmark::State& state) {
    const ImageBuffer& picture = TestPicture((int)state.range(0));
    unsigned long length = 0;
    for (auto _ : state) {
        unsigned char* bytes = nullptr;
        if (!picture.saveToPNG(&bytes, &length)) state.SkipWithError("encoding failed");
        delete[] bytes;
    }
    state.counters["bytes"] = (double)length;
    state.SetItemsProcessed(state.iterations() * int64_t(kCodecSide) * int64_t(kCodecSide));
}
BENCHMARK(BM_PngEncode4096)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PngDecode4096(benchmark::State& state) {
    char path[] = "/tmp/orvella_bench_XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    ::close(fd);
    TKvoStringUTF8 file;
    file.FromUTF8(path);
    if (!TestPicture((int)state.range(0)).saveToPNG(file)) state.SkipWithError("encoding failed");
    for (auto _ : state) {
        ImageBuffer loaded;
        if (!loaded.fromFile(file)) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(loaded.pixels);
    }
    std::remove(path);
    state.SetItemsProcessed(state.iterations() * int64_t(kCodecSide) * int64_t(kCodecSide));
}
BENCHMARK(BM_PngDecode4096)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
