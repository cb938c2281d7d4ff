// Cost of capturing a 1000 x 1000 selection as a dab (the pixel rows held in
// memory, so the grey conversion and the square are what is measured), and
// of the 128 x 128 dab preview redrawn after a size slider change, in each
// of its three types.
#include <benchmark/benchmark.h>

#include <vector>

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "brushpanels/dab_preview.h"
#include "brushparams/brush_parameters.h"
#include "brushparams/dab_capture.h"
#include "support/current_brush.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace {

namespace Orvella = Zantiq::Orvella;

void BM_CaptureThousandSquareSelection(benchmark::State& state) {
    std::vector<uint32_t> row(1000);
    for (size_t x = 0; x < row.size(); ++x) row[x] = 0xFF000000u | uint32_t(x * 0x010101u % 0xFFFFFFu);
    const Orvella::BrushParams::PixelRowReader read = [&row](int, int, int count, uint32_t* out) {
        std::copy(row.begin(), row.begin() + count, out);
        return true;
    };
    std::vector<uint8_t> picture;
    int16_t side = 0;
    for (auto _ : state) {
        const auto result = Orvella::BrushParams::make_pen_picture(Rect{0, 0, 1000, 1000}, read, picture, side);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(picture.data());
    }
}
BENCHMARK(BM_CaptureThousandSquareSelection)->Unit(benchmark::kMillisecond);

// The size slider's redraw reaches the preview as the program's controls do.
class PreviewControls : public IBrushControls {
public:
    explicit PreviewControls(Orvella::BrushPanels::BrushDabPreview& preview) : mPreview(preview) {}
    void invalidate_brush_preview() override { mPreview.InvalidateBrushPreview(true); }

private:
    Orvella::BrushPanels::BrushDabPreview& mPreview;
};

void BM_DabPreviewRedrawAfterSizeChange(benchmark::State& state) {
    brush_init();
    active_brush().bdef = Brush::engine_start_brush();
    active_brush().bdef.profile = 3;
    update_brush_globals();
    set_build_brush_enabled(false);
    Orvella::BrushPanels::BrushDabPreview preview;
    preview.OnBrushDabPreviewLoaded(nullptr, nullptr);
    preview.SetPreviewMode(Orvella::BrushPanels::BrushPreviewType(state.range(0)));
    PreviewControls controls(preview);
    IBrushControls* before = Registered<IBrushControls>::set(&controls);
    int32_t radius = 20 << 16;
    for (auto _ : state) {
        radius = radius == (20 << 16) ? (40 << 16) : (20 << 16);
        set_max_radius(radius);
        benchmark::DoNotOptimize(preview.Image());
    }
    Registered<IBrushControls>::set(before);
    set_build_brush_enabled(true);
    brush_terminate();
}
BENCHMARK(BM_DabPreviewRedrawAfterSizeChange)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
