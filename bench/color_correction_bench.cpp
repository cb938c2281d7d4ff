// Speed of Correct Colours on one core. Its application: the tables of four
// edited curves (the master raised by a curve drag, red brightened, green's
// contrast raised, blue drawn through its black and white points) burnt into
// a 4000 x 3000 document of colour noise, processor time per megapixel,
// beside libvips' vips_maplut with the same three tables on the same 8-bit
// pixels (a ratio above 1: ours is faster). Its preview: the started program,
// headless, with a 1000 x 800 document; the dialog open as the semi-modal host
// opens it on the canvas, the master pressed on, and each iteration a drag of the pointer on
// the curve control, timed until the dialog has run the effect, published the
// curve and the view of the whole document is composed again through the new
// tables; in milliseconds per refresh.
#include <benchmark/benchmark.h>

#include "cascade_bench_picture.h"
#include "headless_layer_program.h"
#include "thread_clock.h"
#include "vips_beside.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/effects_manager.h"
#include "effects/tonal/color_correction_dialog.h"
#include "effects/tonal/transfer_correction.h"
#include "imaging/color_correction_curves.h"
#include "imaging/transfer_tables.h"
#include "picture/canvas.h"
#include "picture/canvas_image.h"
#include "picture/tile_store.h"
#include "platform/ui/mouse_event_arguments.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace color_correction_bench {

namespace Fx = Zantiq::Orvella::Effects;
namespace Im = Zantiq::Orvella::Imaging;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kMegapixels = double(kWidth) * kHeight / 1e6;
constexpr int kViewWidth = 1000, kViewHeight = 800;

NoiseDocument& CorrectionDocument() {
    static NoiseDocument document(kWidth, kHeight, 20261230u);
    return document;
}

// The tables of curves edited every way but freehand.
Im::CorrectionTables EditedTables() {
    Im::CorrectionCurves curves;
    for (auto& c : curves) Im::set_unit_curve(c);
    Im::CurveEditor editor;
    (void)editor.drag(curves[Im::kCurveMaster], Im::CurveEditor::kDown, 100, 155, 128);
    (void)editor.drag(curves[Im::kCurveMaster], Im::CurveEditor::kDrag, 100, 110, 128);
    curves[Im::kCurveRed].brightness = 70;
    Im::set_bc_curve(curves[Im::kCurveRed]);
    curves[Im::kCurveGreen].contrast = 65;
    Im::set_bc_curve(curves[Im::kCurveGreen]);
    Im::draw_black_white_points(curves, 0x00000020u, 0x00FFFFE0u);
    return Im::correction_tables(curves);
}

void BM_CorrectColorsBesideVipsMaplut(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    NoiseDocument& document = CorrectionDocument();
    if (document.doc == nullptr) {
        state.SkipWithError("the document could not be made");
        return;
    }
    const Im::CorrectionTables tables = EditedTables();
    Im::TransferTables& into = Im::transfer_tables();
    Im::TransferTables::Table* loaded[4] = {&into.red, &into.green, &into.blue, &into.alpha};
    Fx::TransferCorrectionEffect effect;
    Rect whole{0, 0, kHeight, kWidth};
    double ours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!document.reset()) {
            state.SkipWithError("the document could not be reset");
            break;
        }
        state.ResumeTiming();
        const double start = thread_clock::ThreadSeconds();
        for (size_t i = 0; i < 4; ++i) std::copy(tables.table[i].begin(), tables.table[i].end(), loaded[i]->begin());
        Fx::TransferCorrectionArgs args;
        args.database = document.doc->pixel_db.get();
        if (!effect.execute(&args, &whole, true, false, false)) {
            state.SkipWithError("the pass did not finish");
            break;
        }
        ours += (thread_clock::ThreadSeconds() - start) * 1e3;
    }
    into.set_unity();
    const double n = double(state.iterations()) * kMegapixels;
    state.counters["ours_ms_per_mp"] = ours / n;
    std::vector<uint8_t> bandTables;
    for (size_t i = 0; i < 3; ++i) bandTables.insert(bandTables.end(), tables.table[i].begin(), tables.table[i].end());
    const std::vector<uint8_t> bytes = vips_beside::interleaved_bands(document.pixels, 3);
    const double vips = vips_beside::maplut_milliseconds(bytes, kWidth, kHeight, 3, bandTables, 3);
    if (vips > 0) {
        state.counters["vips_ms_per_mp"] = vips / kMegapixels;
        state.counters["vips_ratio"] = ours > 0 ? (vips / kMegapixels) / (ours / n) : 0;
    }
    omp_set_num_threads(before);
}
BENCHMARK(BM_CorrectColorsBesideVipsMaplut)->Unit(benchmark::kMillisecond)->MinTime(1.0);

HeadlessLayerProgram& PreviewProgram() {
    static HeadlessLayerProgram program(
        kViewWidth, kViewHeight, 362436069u,
        [](int x, int y, uint32_t& seed) { return photograph_pixel(kViewWidth, x, y, seed); }, false);
    return program;
}

void BM_CorrectColorsPreview1000x800AfterACurveDrag(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    Picture::canvas* c = PreviewProgram().makeCurrent(state);
    if (c == nullptr) return;
    // The picture on the canvas itself, the layer out of the view: Correct
    // Colours then works on the canvas, as on a document of one picture.
    Picture::layer* l = PreviewProgram().image();
    std::vector<uint32_t> row(static_cast<size_t>(kViewWidth));
    for (int y = 0; y < kViewHeight; ++y)
        if (!tile_store::get_row(l->pixel_db.get(), y, 0, kViewWidth, row.data()) ||
            !tile_store::put_row(c->pixel_db.get(), y, 0, kViewWidth, row.data())) {
            state.SkipWithError("the canvas could not be painted");
            return;
        }
    l->flags |= Picture::kCruiserHidden;
    c->set_selected_cruiser(nullptr);
    Fx::EffectsManager* manager = Fx::EffectsManager::getInstance();
    Picture::CanvasTransforms view;
    int anchor[2] = {kViewWidth / 2 * 65536, kViewHeight / 2 * 65536};
    int centre[2] = {kViewWidth / 2 * 65536, kViewHeight / 2 * 65536};
    int identity[4] = {65536, 0, 0, 65536};
    view.Init(anchor, centre, 65536, identity);
    c->zoom = 65536;
    Rect window{0, 0, int16_t(kViewHeight), int16_t(kViewWidth)};
    std::vector<uint32_t> plain(size_t(kViewWidth) * kViewHeight), shown(plain.size());
    (void)c->Image(plain.data(), window, view, false, c, true);
    {
        auto dialog = std::make_unique<Fx::ColorCorrectionDialog>();
        if (!dialog->initialize() || !manager->runOpen()) {
            state.SkipWithError("the Correct Colours run could not be begun");
            return;
        }
        const Zantiq::Orvella::Framework::MouseEventArguments press(128, 127);
        dialog->onPickCurveLine(nullptr, &press);
        bool up = true;
        double total = 0;
        for (auto _ : state) {
            const Zantiq::Orvella::Framework::MouseEventArguments drag(128, up ? 60 : 61);
            up = !up;
            const auto start = Clock::now();
            dialog->onMouseDrag(nullptr, &drag);
            (void)c->Image(shown.data(), window, view, false, c, true);
            total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            benchmark::DoNotOptimize(shown.data());
        }
        if (shown == plain) state.SkipWithError("the view did not show the curve");
        state.counters["ms_per_refresh"] = state.iterations() > 0 ? total / double(state.iterations()) : 0;
        dialog->onCancel();
    }
    omp_set_num_threads(before);
}
BENCHMARK(BM_CorrectColorsPreview1000x800AfterACurveDrag)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace color_correction_bench
