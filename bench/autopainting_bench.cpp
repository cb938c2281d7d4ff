// Speed of auto-painting on one core: the started program, headless (the
// one the stroke benchmarks share), with a white 4000 x 3000 document and a
// 4000 x 3000 photograph as its clone source; each iteration is one played run at the
// lowest density (6000 strokes), every stroke a transformed copy of the
// built-in stroke painted with a cloning brush that takes the photograph's
// colours, the whole run one undo step. Reported in strokes per second.
// The smart-strokes run paints one pass over the start-position table along
// the photograph's gradients; beside it, libmypaint's round brush of the same
// radius paints the same stroke points (ratio: libmypaint's time over ours,
// above 1 when ours is faster). Ours does more than libmypaint's: each run
// reads the clone source's luminance (luminance_ms) and blurs it
// (blur_ms), grows each stroke along the gradient and plays it with the
// cloning brush, which takes the photograph's colours; libmypaint paints the
// finished points in one colour. ratio_strokes_alone leaves our luminance
// and blur (timed once beside the runs, the same work every run) out of our
// time. libmypaint's surface is made and written whole before its timing;
// our first run paints a new white document, whose tiles get their memory
// and pixels as the strokes reach them, and the second one's undo step takes
// new memory for its copy of every painted tile. ratio_strokes_on_painted
// times three more runs after those (the tiles then hold pixels, as
// libmypaint's do, and the undo copies reuse memory), ours again without its
// luminance and blur: the nearest to equal work, though ours still copies
// the document for its undo step and samples the photograph per dab.
// Auto Clone plays "auto_clone 20000" over the same clone: single cloner dabs
// at random places; beside it, libmypaint stamps a dab of the same radius at
// each of the same places (dabs per second, and the ratio).
// Auto Quorrin plays "auto_quorrin" over the same clone: the blur of the
// source's luminance and a dab at every tiled start position, turned along
// the contours; beside it, libmypaint stamps a dab of the same radius at each
// of the same places (dabs per second of the whole run, and the ratio).
// libmypaint's dabs are plain round ones in one colour at given places; ours
// also read and blur the luminance (luminance_ms, blur_ms: the source's
// composited luminance and the same blur, timed once beside the runs), search
// each dab's contour (contours_ms, the same search alone) and sample the
// photograph's colour for each cloning dab. ratio_dabs_alone leaves the
// first three out of our time: our dabs beside theirs.
#include <benchmark/benchmark.h>

#include "headless_layer_program.h"
#include "libmypaint_beside.h"

#include <omp.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "autopaint/auto_clone.h"
#include "autopaint/auto_quorrin.h"
#include "autopaint/autopainting.h"
#include "autopaint/smart_strokes.h"
#include "brush/engine/engine_context.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "support/current_brush.h"
#include "utility/random.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace autopainting_bench {

namespace AP = Zantiq::Orvella::AutoPaint;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 4000, kHeight = 3000;

// The photograph the strokes take their colours from (closed again by the
// caller, so that the benchmarks after this one have the memory back).
Picture::canvas* Photograph() {
    Picture::canvas* c = Zantiq::Orvella::App::NewHeadlessDocument(short(kWidth), short(kHeight));
    if (c == nullptr) return c;
    std::vector<uint32_t> row(kWidth);
    uint32_t seed = 88172645u;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) row[size_t(x)] = photograph_pixel(kWidth, x, y, seed);
        if (!tile_store::put_row(c->pixel_db.get(), y, 0, kWidth, row.data())) {
            Zantiq::Orvella::App::CloseHeadlessDocument(c);
            return nullptr;
        }
    }
    return c;
}

// The photograph as the clone source of a new document of its size, which
// becomes the main document, painted with clone colour; false (and nothing
// left open) when either could not be made.
bool CloneOfPhotograph(Picture::canvas*& source, Picture::canvas*& c) {
    source = Photograph();
    c = Zantiq::Orvella::App::NewHeadlessDocument(short(kWidth), short(kHeight));
    if (c == nullptr || source == nullptr) {
        for (Picture::canvas* made : {source, c})
            if (made != nullptr) Zantiq::Orvella::App::CloseHeadlessDocument(made);
        return false;
    }
    Picture::canvas::SetCanvasMainBuffer(c);
    Picture::clone_source = source;
    active_brush().bdef.clone_sample = 1;
    return true;
}

// Plays the script at `path` on `c` (one undo step per run, taken away again)
// and stamps libmypaint dabs of `radius` at `places` on a surface of the same
// size, adding each one's thread time to `ours` and `theirs`.
void TimePlayedScriptBesideMypaint(benchmark::State& state, libmypaint_beside::Program& program, Picture::canvas* c,
                                   const std::string& path, const std::vector<libmypaint_beside::Pt>& places,
                                   float radius, double& ours, double& theirs) {
    for (auto _ : state) {
        const int steps = countqueue(&c->undo_queue);
        const double c0 = thread_clock::ThreadSeconds();
        const bool played = program.shell()->handle({"play", path}).empty();
        ours += thread_clock::ThreadSeconds() - c0;
        if (!played || countqueue(&c->undo_queue) != steps + 1) {
            state.SkipWithError("the run left no undo step");
            break;
        }
        MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kWidth, kHeight);
        MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
        const double t0 = thread_clock::ThreadSeconds();
        mypaint_surface_begin_atomic(surface);
        for (const libmypaint_beside::Pt& p : places)
            (void)mypaint_surface_draw_dab(surface, float(p.x), float(p.y), radius, 0.8f, 0.3f, 0.2f, 1.0f, 0.8f, 1.0f,
                                           1.0f, 0.0f, 0.0f, 0.0f);
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(surface, &roi);
        theirs += thread_clock::ThreadSeconds() - t0;
        mypaint_surface_unref(surface);
        state.PauseTiming();
        c->dispose_undo_redo();
        state.ResumeTiming();
    }
}

void BM_AutopaintingStrokesOver4000x3000(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    if (!libmypaint_beside::Program::get().started()) return state.SkipWithError("the program did not start");
    Picture::canvas* source = nullptr;
    Picture::canvas* c = nullptr;
    if (!CloneOfPhotograph(source, c)) return state.SkipWithError("the documents could not be made");
    AP::AutoPainting* engine = AP::AutoPainting::instance();
    AP::AutoPaintingSettings& s = engine->settings();
    s.sourceCopy = s.smartStrokes = s.randomStrokes = false;
    // The current brush, not the style's.
    s.brushCategory[0] = s.brushVariant[0] = 0;
    s.numberOfStrokes = 0; // the least density: 500 strokes per million pixels
    s.speed = 0x10000;
    s.pressure = s.length = 0x10000;
    s.randomness = 0x8000;
    s.randomPressure = s.randomLength = s.randomRotation = true;
    s.rotation = 0x10000;
    const double strokes = std::ceil(AP::AutoPainting::NumberOfRandomStrokes());
    double seconds = 0;
    for (auto _ : state) {
        Utility::seed = 1234567;
        Utility::random_going = true;
        const int steps = countqueue(&c->undo_queue);
        const auto start = Clock::now();
        engine->play();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (countqueue(&c->undo_queue) != steps + 1) {
            state.SkipWithError("the run left no undo step");
            break;
        }
        state.PauseTiming();
        c->dispose_undo_redo();
        state.ResumeTiming();
    }
    if (seconds > 0) state.counters["strokes/s"] = strokes * double(state.iterations()) / seconds;
    state.counters["strokes"] = strokes;
    active_brush().bdef.clone_sample = 0;
    Picture::clone_source = nullptr;
    Zantiq::Orvella::App::CloseHeadlessDocument(source);
    Zantiq::Orvella::App::CloseHeadlessDocument(c);
    omp_set_num_threads(before);
}
BENCHMARK(BM_AutopaintingStrokesOver4000x3000)->Unit(benchmark::kMillisecond)->Iterations(3);

// libmypaint's round brush of `radius` painting each path as its own stroke
// on one surface; its seconds.
double PaintTheirStrokes(float radius, const std::vector<std::vector<libmypaint_beside::Pt>>& paths, int side) {
    MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(side, side);
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
    MyPaintBrush* brush = mypaint_brush_new();
    mypaint_brush_from_defaults(brush);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, std::log(radius));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OPAQUE, 1.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, 4.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0.0f);
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0.0f);
    libmypaint_beside::SettleBrush(brush);
    const double c0 = thread_clock::ThreadSeconds();
    for (const auto& path : paths) {
        mypaint_brush_reset(brush);
        mypaint_brush_new_stroke(brush);
        for (const libmypaint_beside::Pt& p : path) {
            mypaint_surface_begin_atomic(surface);
            mypaint_brush_stroke_to(brush, surface, float(p.x), float(p.y), 1.0f, 0.0f, 0.0f, 0.01);
            MyPaintRectangle roi;
            mypaint_surface_end_atomic(surface, &roi);
        }
    }
    const double seconds = thread_clock::ThreadSeconds() - c0;
    mypaint_brush_unref(brush);
    mypaint_surface_unref(surface);
    return seconds;
}

void BM_SmartStrokesOver4000x3000(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    if (!libmypaint_beside::Program::get().started()) return state.SkipWithError("the program did not start");
    const std::vector<AP::SmartStartPosition> table = AP::SmartStartPositions();
    if (table.empty()) return state.SkipWithError("no start-position table");
    Picture::canvas* source = nullptr;
    Picture::canvas* c = nullptr;
    if (!CloneOfPhotograph(source, c)) return state.SkipWithError("the documents could not be made");
    AP::AutoPainting* engine = AP::AutoPainting::instance();
    AP::AutoPaintingSettings& s = engine->settings();
    const AP::AutoPaintingSettings saved = s;
    s.sourceCopy = s.randomStrokes = false;
    s.smartStrokes = s.smartSettings = true;
    s.brushCategory[0] = s.brushVariant[0] = 0;
    s.speed = 0x10000;
    // One pass, one cycle without jitter, brush radius 6, no detail test.
    constexpr double kRadius = 6;
    AP::SmartStrokesStyle& style = s.smartStrokesStyle;
    style = AP::SmartStrokesStyle{};
    style.passCount = 1;
    style.cloneSourceSmoothing[0] = 4 << 16;
    style.loops[0] = 1 << 16;
    style.brushSize[0] = int32_t(kRadius * 65536);
    style.avgStrokeLength[0] = 5 << 16;
    style.minStrokeLength[0] = 2 << 16;
    style.maxStrokeLength[0] = 8 << 16;
    style.randStrokeLength[0] = 0x4000;
    style.strokeSampling[0] = 0x4000;
    style.gradientThreshold[0] = 15 << 16;
    style.detailsThreshold[0] = 1 << 16;

    // The same strokes grown without painting: libmypaint's points.
    // Its luminance image and blur, timed alone: a part of every run.
    AP::SmartStrokeRun shapes(kHeight, kWidth, table);
    const double p0 = thread_clock::ThreadSeconds();
    shapes.LoadLuminanceFromClone();
    const double p1 = thread_clock::ThreadSeconds();
    (void)shapes.LowPass(4);
    const double p2 = thread_clock::ThreadSeconds();
    state.counters["luminance_ms"] = (p1 - p0) * 1000;
    state.counters["blur_ms"] = (p2 - p1) * 1000;
    shapes.Seed(1);
    std::vector<std::vector<libmypaint_beside::Pt>> paths;
    shapes.painter = [&paths](const Utility::BrushSavePnt* p, int n, int step) {
        std::vector<libmypaint_beside::Pt> path;
        for (int i = 0; i < n; i += step)
            path.push_back({p[i].x / 65536.0, p[i].y / 65536.0});
        if (n > 1) path.push_back({p[n - 1].x / 65536.0, p[n - 1].y / 65536.0});
        paths.push_back(std::move(path));
        return true;
    };
    AP::SmartStrokePass pass;
    pass.loops = 1;
    pass.radius = kRadius;
    pass.details = 1.0;
    bool cancelled = false;
    const double strokes = shapes.DoStrokes(pass, cancelled);

    // One played run beside libmypaint's strokes, each side's thread time
    // added; false when the run left no undo step.
    const auto playOnce = [&](double& our, double& their) {
        Utility::seed = 1234567;
        Utility::random_going = true;
        const int steps = countqueue(&c->undo_queue);
        const double c0 = thread_clock::ThreadSeconds();
        engine->play();
        our += thread_clock::ThreadSeconds() - c0;
        if (countqueue(&c->undo_queue) != steps + 1) return false;
        their += PaintTheirStrokes(float(kRadius), paths, 4096);
        return true;
    };
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        if (!playOnce(ours, theirs)) {
            state.SkipWithError("the run left no undo step");
            break;
        }
        state.PauseTiming();
        c->dispose_undo_redo();
        state.ResumeTiming();
    }
    // Runs after the timed ones, on a document whose tiles hold pixels and
    // with the undo steps' memory given back before: the nearest to equal
    // work without our luminance and blur.
    constexpr int kPaintedRuns = 3;
    double oursPainted = 0, theirsPainted = 0;
    bool painted = !state.error_occurred();
    for (int k = 0; k < kPaintedRuns && painted; ++k) {
        painted = playOnce(oursPainted, theirsPainted);
        c->dispose_undo_redo();
    }
    const double paintedAlone = oursPainted - kPaintedRuns * (p2 - p0);
    if (painted && paintedAlone > 0 && theirsPainted > 0)
        state.counters["ratio_strokes_on_painted"] = theirsPainted / paintedAlone;
    const double n = double(state.iterations());
    if (ours > 0) state.counters["strokes/s"] = strokes * n / ours;
    if (theirs > 0) state.counters["libmypaint_strokes/s"] = strokes * n / theirs;
    if (ours > 0 && theirs > 0) state.counters["ratio"] = theirs / ours;
    const double strokesAlone = ours - n * (p2 - p0);
    if (strokesAlone > 0 && theirs > 0)
        state.counters["ratio_strokes_alone"] = theirs / strokesAlone;
    state.counters["strokes"] = strokes;
    s = saved;
    active_brush().bdef.clone_sample = 0;
    Picture::clone_source = nullptr;
    Zantiq::Orvella::App::CloseHeadlessDocument(source);
    Zantiq::Orvella::App::CloseHeadlessDocument(c);
    omp_set_num_threads(before);
}
BENCHMARK(BM_SmartStrokesOver4000x3000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AutoCloneOver4000x3000(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    libmypaint_beside::Program& program = libmypaint_beside::Program::get();
    if (!program.started()) return state.SkipWithError("the program did not start");
    constexpr int kDabs = 20000, kSeed = 1234567;
    const std::string path = program.folder() + "/auto_clone.txt";
    {
        std::ofstream out(path);
        out << "is_orvella_3\nscript_version_number version 15\nstart_random " << kSeed << "\nauto_clone " << kDabs
            << "\n";
        if (!out) return state.SkipWithError("the script could not be written");
    }
    Picture::canvas* source = nullptr;
    Picture::canvas* c = nullptr;
    if (!CloneOfPhotograph(source, c)) return state.SkipWithError("the documents could not be made");
    const float radius = active_brush().bdef.radius;

    // The places the run stamps, in its order of random numbers.
    Utility::seed = kSeed;
    Utility::random_going = true;
    std::vector<libmypaint_beside::Pt> places;
    for (int i = 0; i < kDabs; ++i) {
        const int32_t x = AP::AutoCloneCoordinate(Utility::FixRand(), 0, kWidth);
        const int32_t y = AP::AutoCloneCoordinate(Utility::FixRand(), 0, kHeight);
        for (int k = 0; k < 5; ++k)
            (void)Utility::FixRand();
        places.push_back({x / 65536.0, y / 65536.0});
    }

    double ours = 0, theirs = 0;
    TimePlayedScriptBesideMypaint(state, program, c, path, places, radius, ours, theirs);
    const double n = double(state.iterations());
    if (ours > 0) state.counters["dabs/s"] = kDabs * n / ours;
    if (theirs > 0) state.counters["libmypaint_dabs/s"] = kDabs * n / theirs;
    if (ours > 0 && theirs > 0) state.counters["ratio"] = theirs / ours;
    state.counters["radius"] = radius;
    active_brush().bdef.clone_sample = 0;
    Picture::clone_source = nullptr;
    Zantiq::Orvella::App::CloseHeadlessDocument(source);
    Zantiq::Orvella::App::CloseHeadlessDocument(c);
    omp_set_num_threads(before);
}
BENCHMARK(BM_AutoCloneOver4000x3000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AutoQuorrinOver4000x3000(benchmark::State& state) {
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    libmypaint_beside::Program& program = libmypaint_beside::Program::get();
    if (!program.started()) return state.SkipWithError("the program did not start");
    const std::string path = program.folder() + "/auto_quorrin.txt";
    {
        std::ofstream out(path);
        out << "is_orvella_3\nscript_version_number version 15\nstart_random 1234567\nauto_quorrin\n";
        if (!out) return state.SkipWithError("the script could not be written");
    }
    Picture::canvas* source = Photograph();
    Picture::canvas* c = Zantiq::Orvella::App::NewHeadlessDocument(short(kWidth), short(kHeight));
    if (c == nullptr || source == nullptr) {
        for (Picture::canvas* made : {source, c})
            if (made != nullptr) Zantiq::Orvella::App::CloseHeadlessDocument(made);
        state.SkipWithError("the documents could not be made");
        return;
    }
    Picture::canvas::SetCanvasMainBuffer(c);
    Picture::clone_source = source;
    active_brush().bdef.clone_sample = 1;
    const auto& b = active_brush().bdef;
    const float radius = b.radius;

    // The places the run stamps: the tiled start positions inside the canvas.
    std::vector<libmypaint_beside::Pt> places;
    {
        const std::vector<AP::SmartStartPosition> positions = AP::SmartStartPositions();
        const AP::AutoQuorrinGrid g =
            AP::AutoQuorrinTiling(kHeight, kWidth, AP::AutoQuorrinDabArea(b.radius, b.profile, b.thinness),
                                  int(positions.size()));
        for (int gy = 0; gy < g.cells; ++gy)
            for (int gx = 0; gx < g.cells; ++gx)
                for (const AP::SmartStartPosition& p : positions) {
                    const double x = p.u / g.scale + gx / g.scale, y = p.v / g.scale + gy / g.scale;
                    if (x < 1 && y < 1) places.push_back({x * kWidth, y * kHeight});
                }
    }
    if (places.empty()) return state.SkipWithError("no start positions");

    // The run's work besides its dabs, timed alone: the luminance of the
    // source, its blur, and the contour search at every place.
    double besides = 0;
    {
        constexpr float kBlurRadius = 4.0f;
        const std::vector<AP::SmartStartPosition> positions = AP::SmartStartPositions();
        AP::SmartStrokeRun luminance(kHeight, kWidth, {});
        const double p0 = thread_clock::ThreadSeconds();
        luminance.LoadLuminanceFromClone();
        const double p1 = thread_clock::ThreadSeconds();
        if (!luminance.LowPass(kBlurRadius)) return state.SkipWithError("the blur did not complete");
        const double p2 = thread_clock::ThreadSeconds();
        luminance.KeepColumns();
        AP::AutoQuorrinRun contours(luminance, positions);
        if (contours.Paint(AP::AutoQuorrinDabArea(b.radius, b.profile, b.thinness)) < 0)
            return state.SkipWithError("the contour search was cancelled");
        const double p3 = thread_clock::ThreadSeconds();
        state.counters["luminance_ms"] = (p1 - p0) * 1000;
        state.counters["blur_ms"] = (p2 - p1) * 1000;
        state.counters["contours_ms"] = (p3 - p2) * 1000;
        besides = p3 - p0;
    }

    double ours = 0, theirs = 0;
    TimePlayedScriptBesideMypaint(state, program, c, path, places, radius, ours, theirs);
    const double n = double(state.iterations()), dabs = double(places.size());
    if (ours > 0) state.counters["dabs/s"] = dabs * n / ours;
    if (theirs > 0) state.counters["libmypaint_dabs/s"] = dabs * n / theirs;
    if (ours > 0 && theirs > 0) state.counters["ratio"] = theirs / ours;
    const double dabsAlone = ours - n * besides;
    if (dabsAlone > 0 && theirs > 0) state.counters["ratio_dabs_alone"] = theirs / dabsAlone;
    state.counters["dabs"] = dabs;
    state.counters["radius"] = radius;
    active_brush().bdef.clone_sample = 0;
    Picture::clone_source = nullptr;
    Zantiq::Orvella::App::CloseHeadlessDocument(source);
    Zantiq::Orvella::App::CloseHeadlessDocument(c);
    omp_set_num_threads(before);
}
BENCHMARK(BM_AutoQuorrinOver4000x3000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace autopainting_bench
