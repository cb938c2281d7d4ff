// The reference image panel: one step of a grabber drag over a 6000 x 4000
// picture (kept at 1600 pixels a side once opened), on a 480 x 360 panel at
// 100 % and at the fitted zoom: the view moved, the panel image rendered
// anew and converted to the framework's bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "formats/foreign_files.h"
#include "layers/layers_model.h"
#include "palettes/ref_image_panel.h"
#include "platform/ui/mouse_event_arguments.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Layers = Zantiq::Orvella::Layers;

namespace ref_image_pan_bench {

namespace Pal = Zantiq::Orvella::Palettes;
using Zantiq::Orvella::Framework::MouseEventArguments;

constexpr uint32_t kWidth = 6000, kHeight = 4000;
constexpr int kPanelWidth = 480, kPanelHeight = 360;

// The panel with the picture open, made once.
Pal::RefImageSettings* Panel() {
    static Pal::RefImageSettings* panel = [] () -> Pal::RefImageSettings* {
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        if (RIP::IRIP::FloatCombineSlotCount() == 0) RIP::IRIP::InitializeFloatCombine();
        if (!Layers::composite_init()) return nullptr;
        Zantiq::Orvella::Formats::PictureDescription d;
        d.width = kWidth;
        d.height = kHeight;
        d.rgba.resize(size_t(kWidth) * kHeight * 4);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                uint8_t* p = &d.rgba[(size_t(y) * kWidth + x) * 4];
                p[0] = uint8_t(x * 7 / 100), p[1] = uint8_t(y * 3 / 50), p[2] = uint8_t((x ^ y) & 0xFF), p[3] = 255;
            }
        const std::string path = bench_scratch_root() + "/ref_image.png";
        if (!Zantiq::Orvella::Formats::WritePictureFile(d, path, Zantiq::Orvella::Formats::FileType::PNG).ok)
            return nullptr;
        d = {};
        Pal::RefImage_Init();
        Pal::RefImageRectSource().setValue(Zantiq::Orvella::Platform::Rect{0, 0, kPanelWidth, kPanelHeight}, nullptr);
        std::string why;
        const bool opened = Pal::RefImage_OpenFile(0, path, why);
        std::filesystem::remove(path);
        if (!opened) return nullptr;
        Pal::RefImage_SetTool(3); // the grabber
        return Pal::RefImagePanel();
    }();
    return panel;
}

void Pan(benchmark::State& state, bool fitted) {
    Pal::RefImageSettings* panel = Panel();
    if (panel == nullptr) {
        state.SkipWithError("the reference picture could not be opened");
        return;
    }
    if (fitted) panel->onPanDoubleClick(nullptr, nullptr);
    else panel->onZoomDoubleClick(nullptr, nullptr);
    Pal::RefImage_SetTool(3);
    const MouseEventArguments down(200, 150);
    panel->onDragStart(nullptr, &down);
    int step = 0;
    for (auto _ : state) {
        // Four panel pixels right, then back, so that the view stays over the picture.
        const MouseEventArguments at((step++ & 1) != 0 ? 204 : 200, 150);
        panel->onDragContinue(nullptr, &at);
        benchmark::DoNotOptimize(panel->panelImage.pixels);
    }
    const MouseEventArguments up(200, 150);
    panel->onDragEnd(nullptr, &up);
    // The panel really shows the picture: many colours, not the background alone.
    std::vector<unsigned> seen;
    for (unsigned long i = 0; i < panel->panelImage.width * panel->panelImage.height; i += 97)
        seen.push_back(panel->panelImage.pixels[i]);
    std::sort(seen.begin(), seen.end());
    state.counters["colours"] = double(std::unique(seen.begin(), seen.end()) - seen.begin());
    state.counters["scale"] = double(panel->scale) / 65536.0;
}

void BM_RefImagePanStep100Percent(benchmark::State& state) { Pan(state, false); }
void BM_RefImagePanStepFitted(benchmark::State& state) { Pan(state, true); }
BENCHMARK(BM_RefImagePanStep100Percent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefImagePanStepFitted)->Unit(benchmark::kMillisecond);

} // namespace ref_image_pan_bench
