// Separating RGB pixels into four inks through the shipped press's device
// tables, per megapixel, beside LittleCMS turning the same pixels into CMYK
// through a printer profile (cmsDoTransform, the same 4000 x 3000 words).
// Two pictures: noise (every pixel a new colour, so the one-entry cache never
// helps) and flat runs of 16 equal pixels (as painted areas are). The ratio
// is the peer's time over ours (above 1: ours is faster).
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "lcms_beside.h"
#include "colormgmt/cm_profile.h"
#include "colormgmt/separations.h"
#include "colormgmt/test_profiles.h"

namespace ColorMgmt = Zantiq::Orvella::ColorMgmt;

namespace {

constexpr size_t kSepWidth = 4000, kSepHeight = 3000;

std::vector<uint32_t> sepBenchPixels(size_t run) {
    std::vector<uint32_t> pixels(kSepWidth * kSepHeight);
    uint32_t seed = 2463534242u;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % run == 0) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
        }
        pixels[i] = seed;
    }
    return pixels;
}

void sepBeside(benchmark::State& state, size_t run) {
    ColorMgmt::Separations seps;
    std::string error;
    if (!ColorMgmt::setupFromStore(seps, std::string(bench_resources_dir()) + "/Orvella Separations.sqlite",
                                   "Coated Offset Press", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<uint8_t> srgbData = cm_test::srgbProfile(), cmykData = cm_test::cmykProfile();
    ColorMgmt::Profile srgb, cmyk;
    if (!srgb.init(srgbData.data(), srgbData.size()) || !cmyk.init(cmykData.data(), cmykData.size())) {
        state.SkipWithError("the profiles did not open");
        return;
    }
    const cmsUInt32Number rgbFormat = std::endian::native == std::endian::little ? TYPE_BGRA_8 : TYPE_ARGB_8;
    cmsHTRANSFORM peer = cmsCreateTransform(static_cast<cmsHPROFILE>(srgb.handle()), rgbFormat,
                                            static_cast<cmsHPROFILE>(cmyk.handle()), TYPE_CMYK_8, 0, 0);
    const std::vector<uint32_t> source = sepBenchPixels(run);
    std::vector<uint32_t> out(source.size());
    double oursMs = 0, peerMs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (size_t row = 0; row < kSepHeight; ++row)
            seps.colorconvert(source.data() + row * kSepWidth, out.data() + row * kSepWidth, kSepWidth);
        oursMs += lcms_beside_milliseconds(start);
        benchmark::DoNotOptimize(out.data());
        start = std::chrono::steady_clock::now();
        cmsDoTransform(peer, source.data(), out.data(), cmsUInt32Number(source.size()));
        peerMs += lcms_beside_milliseconds(start);
        benchmark::DoNotOptimize(out.data());
    }
    cmsDeleteTransform(peer);
    report_beside_lcms(state, oursMs, peerMs, "ours_ms_per_mpx", "lcms_ms_per_mpx", double(source.size()) / 1e6);
}

void BM_SeparationsNoiseBesideLcmsCmyk(benchmark::State& state) { sepBeside(state, 1); }
void BM_SeparationsRunsBesideLcmsCmyk(benchmark::State& state) { sepBeside(state, 16); }

}  // namespace

BENCHMARK(BM_SeparationsNoiseBesideLcmsCmyk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SeparationsRunsBesideLcmsCmyk)->Unit(benchmark::kMillisecond)->Iterations(3);
