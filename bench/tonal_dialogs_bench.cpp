// The preview refresh of the Posterize, Super Soften, Fade, Brightness and
// Contrast, Equalize, Sharpen, Soften, Depth of Field, Zoom Blur, Motion Blur,
// Glass Distortion, Express in Image, Distress and Sketch dialogs (and of
// Camera Motion Blur, along a straight path of 20 pixels; of Woodcut, its
// colours kept from the opening; of Adjust Selected Colours, changing an
// orange; and of Custom Tile, bricks with grout and smoothing): the started
// program, headless, with a 1000 x 800 photograph on a layer; the dialog set
// up as its entry point does, and each iteration a move of its slider, timed
// until the dialog has run the effect and the view of the whole document is
// composed again; in milliseconds per refresh, on one core.
#include <benchmark/benchmark.h>

#include "bench_paths.h"
#include "cascade_bench_picture.h"
#include "headless_layer_program.h"

#include <omp.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "databinding/data_source.h"
#include "effects/declared_effect_dialog.h"
#include "effects/focus/camera_motion_blur_dialog.h"
#include "effects/focus/motion_blur_effect.h"
#include "effects/focus/super_soften_effect.h"
#include "effects/surface/sketch_effect.h"
#include "effects/tonal/brightness_contrast_effect.h"
#include "effects/focus/depth_of_field_dialog.h"
#include "effects/effects_manager.h"
#include "effects/esoterica/custom_tile_dialog.h"
#include "effects/focus/glass_distortion_dialog.h"
#include "effects/tonal/negative_effect.h"
#include "effects/surface/woodcut_dialog.h"
#include "effects/surface/distress_dialog.h"
#include "databinding/data_source_registry.h"
#include "effects/tonal/adjust_selected_colors_dialog.h"
#include "effects/tonal/equalize_dialog.h"
#include "effects/tonal/express_in_image_dialog.h"
#include "effects/tonal/fade_dialog.h"
#include "effects/tonal/posterize_dialog.h"
#include "effects/tonal/sharpen_dialog.h"
#include "effects/tonal/soften_dialog.h"
#include "effects/tonal/transfer_correction.h"
#include "effects/focus/zoom_blur_dialog.h"
#include "picture/canvas.h"
#include "picture/canvas_image.h"
#include "tools/dropper_tool.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tonal_dialogs_bench {

namespace Fx = Zantiq::Orvella::Effects;
namespace DB = Zantiq::Orvella::DataBinding;
using Clock = std::chrono::steady_clock;

// The dialogs laid out from their effects' declarations.
using PosterizeDialog = Fx::DeclaredEffectDialog<Fx::PosterizeArguments>;
using SuperSoftenDialog = Fx::DeclaredEffectDialog<Fx::SuperSoftenArguments>;
using BrightnessContrastDialog = Fx::DeclaredEffectDialog<Fx::BrightnessContrastArgs, Fx::SwitchedPreviewDialog>;
using MotionBlurDialog = Fx::DeclaredEffectDialog<Fx::MotionBlurArguments, Fx::SwitchedPreviewDialog>;
using SketchDialog = Fx::DeclaredEffectDialog<Fx::SketchArguments, Fx::SwitchedPreviewDialog>;

constexpr int kViewWidth = 1000, kViewHeight = 800;

HeadlessLayerProgram& DialogProgram() {
    static HeadlessLayerProgram program(
        kViewWidth, kViewHeight, 521288629u,
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kViewWidth, x, y, seed); }, false);
    return program;
}

// A move that sets the dialog's own float source `name` to the slider's
// value: the dialog hears it as a move of its own slider.
template <class Dialog> std::function<void(Dialog&, const DB::IDataSource*)> MoveOwnSource(const char* name) {
    return [name](Dialog&, const DB::IDataSource* s) {
        auto* own = dynamic_cast<DB::TypedDataSource<float>*>(
            DB::DataSourceRegistry::instance()->find(std::string(name), false));
        const auto* moved = dynamic_cast<const DB::TypedDataSource<float>*>(s);
        if (own != nullptr && moved != nullptr) own->setValue(moved->getValue(), nullptr);
    };
}

// Sets the dialog up, then times each slider value (taken in turn from
// `values`) through `move` and a composition of the view.
template <class Dialog>
void MeasureRefresh(benchmark::State& state, const std::vector<float>& values,
                    const std::function<void(Dialog&, const DB::IDataSource*)>& move) {
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    Picture::canvas* c = DialogProgram().makeCurrent(state);
    if (c == nullptr) {
        omp_set_num_threads(threads);
        return;
    }
    Picture::CanvasTransforms view;
    int anchor[2] = {kViewWidth / 2 * 65536, kViewHeight / 2 * 65536};
    int centre[2] = {kViewWidth / 2 * 65536, kViewHeight / 2 * 65536};
    int identity[4] = {65536, 0, 0, 65536};
    view.Init(anchor, centre, 65536, identity);
    c->zoom = 65536;
    Rect window{0, 0, int16_t(kViewHeight), int16_t(kViewWidth)};
    std::vector<uint32_t> shown(size_t(kViewWidth) * kViewHeight);
    {
        auto dialog = std::make_unique<Dialog>();
        if (!dialog->initialize() || !Fx::EffectsManager::getInstance()->runOpen()) {
            state.SkipWithError("the dialog's run could not be begun");
            omp_set_num_threads(threads);
            return;
        }
        DB::DataSource<float> slider("tonal-dialogs-bench-slider", values.front(), false);
        size_t next = 0;
        double total = 0;
        for (auto _ : state) {
            slider.setValue(values[next++ % values.size()], nullptr);
            const auto start = Clock::now();
            move(*dialog, &slider);
            (void)c->Image(shown.data(), window, view, false, c, true);
            total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            benchmark::DoNotOptimize(shown.data());
        }
        state.counters["ms_per_refresh"] = state.iterations() > 0 ? total / double(state.iterations()) : 0;
        dialog->cancelEffect();
    }
    omp_set_num_threads(threads);
}

void BM_PosterizePreview1000x800AfterASliderMove(benchmark::State& state) {
    MeasureRefresh<PosterizeDialog>(state, {5.0f, 12.0f}, MoveOwnSource<PosterizeDialog>(Fx::kPosterizeLevelsName));
}
BENCHMARK(BM_PosterizePreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The lens steered by the image's luminance, its size where darkest moved
// about the dialog's first 20 pixels (the lightest stays at 1).
void BM_DepthOfFieldPreview1000x800AfterASliderMove(benchmark::State& state) {
    MeasureRefresh<Fx::DepthOfFieldDialog>(
        state, {19.0f, 20.0f}, MoveOwnSource<Fx::DepthOfFieldDialog>(Fx::DepthOfFieldArguments::kMaximumName));
}
BENCHMARK(BM_DepthOfFieldPreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Zoom out about the middle, the amount moved about the dialog's first 0.1.
void BM_ZoomBlurPreview1000x800AfterASliderMove(benchmark::State& state) {
    MeasureRefresh<Fx::ZoomBlurDialog>(state, {0.1f, 0.15f},
                                       MoveOwnSource<Fx::ZoomBlurDialog>(Fx::ZoomBlurDialog::kAmountName));
}
BENCHMARK(BM_ZoomBlurPreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Refraction by the paper, softened by 3, the amount moved about 0.5 (a scale
// of about 1.4).
void BM_GlassDistortionPreview1000x800AfterASliderMove(benchmark::State& state) {
    MeasureRefresh<Fx::GlassDistortionDialog>(state, {0.5f, 0.6f},
                                              [](Fx::GlassDistortionDialog& d, const DB::IDataSource* s) {
                                                  d.onAmountSliderChanged(s);
                                              });
}
BENCHMARK(BM_GlassDistortionPreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The radius moved about the dialog's first 3 pixels, 4 first so that the
// first move is a change.
void BM_SuperSoftenPreview1000x800AfterASliderMove(benchmark::State& state) {
    MeasureRefresh<SuperSoftenDialog>(state, {4.0f, 3.0f},
                                          MoveOwnSource<SuperSoftenDialog>(Fx::kSuperSoftenPixelsName));
}
BENCHMARK(BM_SuperSoftenPreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FadePreview1000x800AfterASliderMove(benchmark::State& state) {
    // The step to fade: the layer made negative.
    if (DialogProgram().makeCurrent(state) == nullptr) return;
    Fx::NegativeArgs negative;
    if (!Fx::run_tonal_effect(Fx::kNegativeName, negative, Fx::kNegativeToken)) {
        state.SkipWithError("there is no step to fade");
        return;
    }
    MeasureRefresh<Fx::FadeDialog>(state, {0.3f, 0.6f}, MoveOwnSource<Fx::FadeDialog>(Fx::kFadeAmountName));
}
BENCHMARK(BM_FadePreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BrightnessContrastPreview1000x800AfterASliderMove(benchmark::State& state) {
    MeasureRefresh<BrightnessContrastDialog>(
        state, {25.0f, -30.0f}, MoveOwnSource<BrightnessContrastDialog>(Fx::kBrightnessContrastBrightnessName));
}
BENCHMARK(BM_BrightnessContrastPreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ExpressInImagePreview1000x800AfterASliderMove(benchmark::State& state) {
    MeasureRefresh<Fx::GradExpDialog>(state, {0.25f, 0.6f}, MoveOwnSource<Fx::GradExpDialog>(Fx::kGradExpBiasName));
}
BENCHMARK(BM_ExpressInImagePreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_EqualizePreview1000x800AfterASliderMove(benchmark::State& state) {
    // The dialog reads its own gamma source, which the move sets.
    MeasureRefresh<Fx::EqualizeDialog>(state, {0.3f, 0.7f}, MoveOwnSource<Fx::EqualizeDialog>(Fx::kEqualizeGammaName));
}
BENCHMARK(BM_EqualizePreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SharpenPreview1000x800AfterASliderMove(benchmark::State& state) {
    MeasureRefresh<Fx::SharpenDialog>(state, {2.0f, 3.0f}, MoveOwnSource<Fx::SharpenDialog>(Fx::kSharpenAmountName));
}
BENCHMARK(BM_SharpenPreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SoftenPreview1000x800AfterASliderMove(benchmark::State& state) {
    MeasureRefresh<Fx::SoftenDialog>(state, {15.53f, 10.0f}, MoveOwnSource<Fx::SoftenDialog>(Fx::kSoftenAmountName));
}
BENCHMARK(BM_SoftenPreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MotionBlurPreview1000x800AfterASliderMove(benchmark::State& state) {
    MeasureRefresh<MotionBlurDialog>(state, {10.0f, 12.0f},
                                         MoveOwnSource<MotionBlurDialog>(Fx::kMotionBlurRadiusName));
}
BENCHMARK(BM_MotionBlurPreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CameraMotionBlurPreview1000x800AfterASliderMove(benchmark::State& state) {
    Fx::CameraPathStore& path = Fx::camera_path_store();
    path.ensure();
    *path.buffer() = Zantiq::Orvella::Imaging::straight_camera_path(20 << 16, 0, 21);
    MeasureRefresh<Fx::CameraMotionBlurDialog>(
        state, {0.3f, 0.7f}, MoveOwnSource<Fx::CameraMotionBlurDialog>(Fx::kCameraMotionBlurBiasName));
    path.clear();
}
BENCHMARK(BM_CameraMotionBlurPreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first settings, the heaviness moved about its first 0.5: the black cut
// and the colour layer again with the colours the opening computed.
void BM_WoodcutPreview1000x800AfterASliderMove(benchmark::State& state) {
    MeasureRefresh<Fx::WoodcutDialog>(state, {0.4f, 0.6f},
                                      MoveOwnSource<Fx::WoodcutDialog>(Fx::WoodcutArguments::kHeavinessName));
}
BENCHMARK(BM_WoodcutPreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The threshold moved about its first 0.5, the paper grain as texture; the
// dialog reads its own source, which the move sets.
void BM_DistressPreview1000x800AfterASliderMove(benchmark::State& state) {
    MeasureRefresh<Fx::DistressDialog>(state, {0.5f, 0.55f},
                                       MoveOwnSource<Fx::DistressDialog>(Fx::DistressDialog::kThresholdName));
}
BENCHMARK(BM_DistressPreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);
void BM_SketchPreview1000x800AfterASliderMove(benchmark::State& state) {
    MeasureRefresh<SketchDialog>(state, {0.12f, 0.2f},
                                     MoveOwnSource<SketchDialog>(Fx::kSketchThresholdHighName));
}
BENCHMARK(BM_SketchPreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// The hue shift moved about a tenth of a turn, the band round an orange
// (the current colour the dialog starts from) at the dialog's defaults.
void BM_AdjustSelectedColorsPreview1000x800AfterASliderMove(benchmark::State& state) {
    Zantiq::Orvella::Tools::DropperColors::get().SetRGB(0x00D08040u, 0);
    MeasureRefresh<Fx::AdjustSelectedColorsDialog>(
        state, {0.1f, 0.12f},
        MoveOwnSource<Fx::AdjustSelectedColorsDialog>(Fx::AdjustSelectedColorsDialog::kReplaceHueName));
}
BENCHMARK(BM_AdjustSelectedColorsPreview1000x800AfterASliderMove)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
// The first settings (bricks of 12 x 6, black grout one pixel thick, two
// smoothing passes of radius 2), the brick width moved between 12 and 13.
void BM_CustomTilePreview1000x800AfterASliderMove(benchmark::State& state) {
    // The dialog reads its tile list from the shipped resources.
    setenv("ORVELLA_RESOURCES", bench_resources_dir(), 1);
    setenv("LANG", "en_US.UTF-8", 1);
    int tileType = -1;
    MeasureRefresh<Fx::CustomTileDialog>(state, {13.0f, 12.0f}, [&](Fx::CustomTileDialog& d, const DB::IDataSource* s) {
        auto* width = dynamic_cast<DB::TypedDataSource<float>*>(
            DB::DataSourceRegistry::instance()->find(std::string(Fx::CustomTileDialog::kBrickWidthName), false));
        const auto* moved = dynamic_cast<const DB::TypedDataSource<float>*>(s);
        if (width != nullptr && moved != nullptr) width->setValue(moved->getValue(), nullptr);
        tileType = d.arguments().usingSource;
    });
    if (tileType != 0) state.SkipWithError("the dialog did not open on bricks");
}
BENCHMARK(BM_CustomTilePreview1000x800AfterASliderMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace tonal_dialogs_bench
