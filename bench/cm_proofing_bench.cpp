// Soft proofing on one core: the proofed display of a 1000 x 800 view (the
// document's proof transform asked for and applied in bands of 32 rows, as
// an edit area's display cache does) beside cmsDoTransform over the same
// words with a LittleCMS proofing transform of the same profiles, intents
// and flags; and the latency of turning proofing on for a document (the
// proofing profile opened and the transform built) and of a view refresh
// while it is on, in milliseconds.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "lcms_beside.h"
#include "colormgmt/cm_proofing.h"
#include "colormgmt/cm_profile.h"
#include "colormgmt/cm_settings.h"
#include "colormgmt/cms_manager.h"
#include "colormgmt/test_profiles.h"
#include "databinding/data_source_registry.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace ColorMgmt = Zantiq::Orvella::ColorMgmt;

namespace cm_proofing_bench {

constexpr size_t kViewWidth = 1000, kViewHeight = 800, kBand = 32;

// A press profile in a folder of its own, the proofing settings over it and
// a document to proof.
struct ProofingSetup {
    std::string folder, pressPath;
    std::unique_ptr<ColorMgmt::CMSManager> manager;
    std::unique_ptr<ColorMgmt::SettingsDialogData> settings;
    std::unique_ptr<ColorMgmt::ProofingDialogData> data;
    std::unique_ptr<ColorMgmt::DocumentProofing> proofing;
    Picture::canvas* doc = nullptr;
    ProofingSetup() {
        folder = bench_user_folders("cm-proofing-bench");
        if (folder.empty()) return;
        const std::string icc = folder + "/icc";
        std::filesystem::create_directories(icc);
        pressPath = cm_test::putProfile(icc, "press.icc", cm_test::cmykProfile());
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->initialize();
        manager = std::make_unique<ColorMgmt::CMSManager>(std::vector<std::string>{icc});
        settings = std::make_unique<ColorMgmt::SettingsDialogData>(*manager);
        data = std::make_unique<ColorMgmt::ProofingDialogData>(*manager);
        proofing = std::make_unique<ColorMgmt::DocumentProofing>(data.get(), settings.get());
        doc = Picture::make_picture(int16_t(kViewHeight), int16_t(kViewWidth), "", 0x00FFFFFFu, false, false);
    }
};

ProofingSetup& setup() {
    static ProofingSetup s;
    return s;
}

std::vector<uint32_t> viewPixels() {
    std::vector<uint32_t> pixels(kViewWidth * kViewHeight);
    uint32_t seed = 2463534242u;
    for (uint32_t& p : pixels) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        p = seed | 0xFF000000u;
    }
    return pixels;
}

void BM_ProofedViewBesideLcms(benchmark::State& state) {
    ProofingSetup& s = setup();
    if (s.doc == nullptr || !s.proofing->setProofing(s.doc, true)) {
        state.SkipWithError("proofing could not be turned on");
        return;
    }
    ColorMgmt::Profile press;
    if (!press.init(s.pressPath)) {
        state.SkipWithError("the press profile did not open");
        return;
    }
    const cmsUInt32Number format = TYPE_BGRA_8;
    cmsHTRANSFORM peer = cmsCreateProofingTransform(
        ColorMgmt::displayProfile().handle(), format, ColorMgmt::displayProfile().handle(), format, press.handle(),
        cmsUInt32Number(ColorMgmt::getRenderingIntent(s.settings.get())),
        cmsUInt32Number(ColorMgmt::getProofingRenderingIntent(s.data.get())),
        cmsFLAGS_HIGHRESPRECALC | cmsFLAGS_COPY_ALPHA | cmsFLAGS_SOFTPROOFING);
    const std::vector<uint32_t> source = viewPixels();
    std::vector<uint32_t> view(source.size());
    double oursMs = 0, peerMs = 0;
    for (auto _ : state) {
        view = source;
        auto start = std::chrono::steady_clock::now();
        for (size_t row = 0; row < kViewHeight; row += kBand)
            if (const ColorMgmt::Transform* transform = s.proofing->transformFor(s.doc))
                transform->apply(view.data() + row * kViewWidth, kViewWidth * 4, kViewWidth,
                                 std::min(kBand, kViewHeight - row));
        oursMs += lcms_beside_milliseconds(start);
        benchmark::DoNotOptimize(view.data());
        view = source;
        start = std::chrono::steady_clock::now();
        cmsDoTransform(peer, view.data(), view.data(), cmsUInt32Number(view.size()));
        peerMs += lcms_beside_milliseconds(start);
        benchmark::DoNotOptimize(view.data());
    }
    cmsDeleteTransform(peer);
    report_beside_lcms(state, oursMs, peerMs);
}

void BM_ProofingTurnOnLatency(benchmark::State& state) {
    ProofingSetup& s = setup();
    if (s.doc == nullptr) {
        state.SkipWithError("no document");
        return;
    }
    double onMs = 0;
    for (auto _ : state) {
        s.proofing->setProofing(s.doc, false);
        const auto start = std::chrono::steady_clock::now();
        if (!s.proofing->setProofing(s.doc, true)) {
            state.SkipWithError("proofing could not be turned on");
            return;
        }
        onMs += lcms_beside_milliseconds(start);
    }
    state.counters["turn_on_ms"] = onMs / double(state.iterations());
}

// Registered inside the namespace, so that the names carry no qualifier.
BENCHMARK(BM_ProofedViewBesideLcms)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ProofingTurnOnLatency)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace cm_proofing_bench
