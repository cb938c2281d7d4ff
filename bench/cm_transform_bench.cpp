// Converting a 4000 x 3000 picture through the colour-management transforms
// (RGB to another RGB profile, and RGB to CMYK) beside LittleCMS's own
// cmsDoTransform on the same pixels, profiles, formats and intent. The ratio
// is the peer's time over ours (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include "lcms_beside.h"
#include <lcms2.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <vector>

#include "colormgmt/cms_manager.h"
#include "colormgmt/test_profiles.h"

namespace ColorMgmt = Zantiq::Orvella::ColorMgmt;

namespace {

// Both benchmarks run through one helper, which takes the destination profile and output format
// from a single flag. Profiles, transforms and source pixels are prepared before the loop, so only
// the conversions are timed. Each iteration runs our transform, then the peer's, over the same
// source into the same output buffer, and the two summed times are reported together at the end.
constexpr size_t kCmWidth = 4000, kCmHeight = 3000;

// A xorshift generator with a fixed seed gives the same noise in each run; the seed must not be
// zero, or every word would be zero. The top byte is noise too, so alpha varies.
std::vector<uint32_t> cmBenchPixels() {
    std::vector<uint32_t> pixels(kCmWidth * kCmHeight);
    uint32_t seed = 2463534242u;
    for (uint32_t& p : pixels) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        p = seed;
    }
    return pixels;
}

void cmBeside(benchmark::State& state, bool toCmyk) {
    const std::vector<uint8_t> srgbData = cm_test::srgbProfile();
    const std::vector<uint8_t> otherData = toCmyk ? cm_test::cmykProfile() : cm_test::wideRgbProfile();
    ColorMgmt::Profile srgb, other;
    if (!srgb.init(srgbData.data(), srgbData.size()) || !other.init(otherData.data(), otherData.size())) {
        state.SkipWithError("the profiles did not open");
        return;
    }
    const uint32_t intent = 0;
    ColorMgmt::Transform ours;
    if (!ours.buildConvertTransform(srgb, other, ColorMgmt::kLittleCmsEngine, intent)) {
        state.SkipWithError("the transform was not built");
        return;
    }
    // The format names byte order in memory: the word 0x80FF0000 lies as 00 00 FF 80 on a
    // little-endian machine, which is B, G, R, A.
    const cmsUInt32Number rgbFormat = std::endian::native == std::endian::little ? TYPE_BGRA_8 : TYPE_ARGB_8;
    const cmsUInt32Number outFormat = toCmyk ? TYPE_CMYK_8 : rgbFormat;
    // Alpha is copied only for RGB output, since the four CMYK bytes leave no room for it.
    cmsHTRANSFORM peer = cmsCreateTransform(static_cast<cmsHPROFILE>(srgb.handle()), rgbFormat,
                                            static_cast<cmsHPROFILE>(other.handle()), outFormat, intent,
                                            cmsFLAGS_HIGHRESPRECALC | (toCmyk ? 0 : cmsFLAGS_COPY_ALPHA));
    const std::vector<uint32_t> source = cmBenchPixels();
    std::vector<uint32_t> out(source.size());
    double oursMs = 0, peerMs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Strides are in bytes, 16000 a row.
        ours.apply(source.data(), kCmWidth * 4, out.data(), kCmWidth * 4, kCmWidth, kCmHeight);
        oursMs += lcms_beside_milliseconds(start);
        benchmark::DoNotOptimize(out.data());
        start = std::chrono::steady_clock::now();
        // The size here counts pixels, 12,000,000, not bytes.
        cmsDoTransform(peer, source.data(), out.data(), cmsUInt32Number(source.size()));
        peerMs += lcms_beside_milliseconds(start);
        benchmark::DoNotOptimize(out.data());
    }
    cmsDeleteTransform(peer);
    report_beside_lcms(state, oursMs, peerMs);
}

void BM_CmConvertRgbToRgbBesideLcms(benchmark::State& state) { cmBeside(state, false); }
void BM_CmConvertRgbToCmykBesideLcms(benchmark::State& state) { cmBeside(state, true); }

}  // namespace

BENCHMARK(BM_CmConvertRgbToRgbBesideLcms)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CmConvertRgbToCmykBesideLcms)->Unit(benchmark::kMillisecond)->Iterations(3);
