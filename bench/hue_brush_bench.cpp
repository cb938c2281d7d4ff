// The built-in hue, saturation, value, glow, overlay, add grain, confusion, scratch remover,
// graphic print, blur, comb, relief, sharpen and liquid brushes beside libmypaint: the same zig-zag of 4,000 points over a 2048 x 2048 document, at radius 10
// and 60, dabs a quarter of the radius apart.
//
// Ours runs as the program does: the program started headless (its built-in plug-ins started
// with it), a new document filled with an orange paint for every stroke (untimed), the default
// brush at the radius with the hue brush's method chosen by its identifier, so that the
// plug-in is locked and its span procedure installed; the points through the stroke driver
// with undo on. Per dab the engine stamps the dab and hands each span to the plug-in, which
// takes every covered pixel to 8-bit hue, saturation and value, moves them and writes it back
// (glow and overlay rework each covered pixel's channels in integer arithmetic instead;
// confusion, scratch remover and the filter brushes paint the whole dab through the picture
// suite's rows, their dabs counted as the engine's own stores count theirs; the liquid brushes
// read the paint the dab's samples can reach once, compute the dab into the engine's work
// buffer, one interpolated sample of that paint per covered pixel, then write it back).
//
// After a benchmark that starts a program of its own (the lens layers' renders) these strokes
// hand the plug-ins as many spans, but with no coverage: the document stays as it was and the
// figures mean nothing. Run them in a process of their own.
//
// BM_LiquidBrushPasses times the liquid brushes' two passes of one dab apart, in microseconds: the
// compute pass (each row read through the picture suite, each covered pixel's sample point and
// interpolated fetch) and the write-back pass (each row written through the suite), for a round
// dab of the radius moved along the same zig-zag.
//
// libmypaint 1.6 paints the same points with its default round brush on a new surface (see
// libmypaint_stroke_bench.cpp for what it does per dab), set to the dab nearest in work to
// each brush's (`libmypaint_dab` names it): for the hue, saturation and value brushes, which
// take each covered pixel into another colour model and back, its colour blend (colorize 1:
// each covered pixel recoloured keeping its own luminosity); for Confusion, Scratch Remover,
// the filter brushes and the liquid brushes, which rework each pixel from the paint around
// it, its smudging dab (smudge 1: the paint under the dab read and averaged, then mixed back);
// for glow, overlay and add grain, which rework each pixel's own channels, its plain dab.
//
// Reported: our and libmypaint's dabs per second and their ratio (ours / libmypaint's), also on
// each side's thread processor time; where the dab is not the plain one, also the processor-time
// ratio beside the plain dab (`plain_dab_cpu_ratio`). Run pinned to one core (taskset) with
// OMP_NUM_THREADS=1.
//
// Scratch Remover and the liquid brushes take interpolated samples of the paint around each
// pixel (two a pixel and one), which no libmypaint dab does: its smudging dab averages one colour
// for the whole dab. Beside them the nearest equal work is also reported (`equal_work_ratio`,
// processor time per dab, peer's over ours): libmypaint's plain dab, whose mask and blend over
// every pixel stand for our coverage-weighted blend, plus libvips' bicubic interpolator (the
// same kind of interpolation ours is, four by four pixels a sample) taking a sample at each of
// the points the brush samples. Those points are the brush's own rule's, worked out by the
// benchmark for dabs a quarter of the radius apart along the same zig-zag with a round dab of
// the radius: for the liquid brushes through liquid_span itself (its fetch recording the point),
// for Scratch Remover through its draw and its cross-stroke step. `libvips_samples_per_dab`
// says how many samples a dab came to.
#include "libmypaint_beside.h"
#include "vips_beside.h"

#include <string>
#include <vector>

#include <chrono>
#include <cmath>

#include "app/headless_documents.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "plugins/builtin/liquid_brush.h"
#include "plugins/builtin/liquid_kernels.h"
#include "plugins/builtin/transp_kernels.h"
#include "plugins/host/picture_suite.h"
#include "plugins/host/plugin_brushes.h"
#include "support/current_brush.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace hue_brush_bench {

using namespace libmypaint_beside;
namespace Plugins = Zantiq::Orvella::Plugins::Host;

constexpr short kSide = 2048;
constexpr int kPoints = 4000;

const char* const kIdentifiers[] = {
    "XQZ VKJ Hue Brush",       "XQZ VKJ Hue Add Brush",        "XQZ VKJ Hue Sat Brush",
    "XQZ VKJ Sat Add Brush",   "XQZ VKJ Val Add Brush",        "XQZ VKJ Val Add Sat Sub Brush",
    "XQZ VKJ Glow Brush",      "XQZ VKJ Overlay Brush",        "XQZ WQK Add Grain Brush",
    "XQZ WQK Confusion Brush", "XQZ WQK Scratch Remover Brush", "XQZ WQK Graphic Print Brush",
    "XQZ WQK Blur Brush",      "XQZ WQK Comb Brush",           "XQZ WQK Relief Brush",
    "XQZ WQK Sharpen Brush"};

Pt ZigZag(int i) {
    const int phase = i % 400;
    return {24.0 + i * (2000.0 / kPoints), 24.0 + 10.0 * (phase < 200 ? phase : 400 - phase)};
}

OurStrokeTiming PaintOurs(float radius, const char* identifier,
                          const std::vector<Utility::BrushSavePnt>& points) {
    OurStrokeTiming out;
    canvas* doc = NewHeadlessDocument(kSide, kSide);
    if (doc == nullptr) return out;
    const std::vector<unsigned int> row(kSide, 0x00C86440u);
    for (int y = 0; y < kSide; ++y) (void)tile_store::put_row(doc->pixel_db.get(), y, 0, kSide, row.data());
    Program::get().choose_default_brush();
    active_brush().bdef.radius = radius;
    active_brush().bdef.pen_type = 2;
    Plugins::update_plugin_brushes(Brush::ActiveBrushOwner::get());
    if (build_brush(Brush::ActiveBrushOwner::get().engine(), Brush::ActiveBrushOwner::get().brush(),
                    nullptr, nullptr) != Brush::kBuildDone ||
        !Plugins::set_plugin_brush_by_identifier(Brush::ActiveBrushOwner::get(), identifier)) {
        CloseHeadlessDocument(doc);
        return out;
    }
    std::vector<Utility::BrushSavePnt> stroke = points;
    out = DriveOurStroke(stroke);
    active_brush().bdef.pen_type = 2;
    Plugins::update_plugin_brushes(Brush::ActiveBrushOwner::get());
    CloseHeadlessDocument(doc);
    return out;
}

// libmypaint's dab beside a brush: the plain one, its colour blend or its smudging dab.
enum class TheirDab { plain, colorize, smudge };

// The interpolated samples a brush takes: none, Scratch Remover's two a pixel, or a liquid
// brush's one (its plug-in number).
struct Sampled {
    bool scratch = false;
    int32_t liquid = 0;
};

// A round dab of radius r (pixels) with a soft edge, 2r + 1 pixels a side.
std::vector<uint8_t> RoundCoverage(int r) {
    const int side = 2 * r + 1;
    std::vector<uint8_t> coverage(size_t(side * side));
    for (int v = 0; v < side; ++v)
        for (int h = 0; h < side; ++h) {
            const double d = std::hypot(h - r, v - r);
            coverage[size_t(v * side + h)] = uint8_t(d >= r ? 0 : d > r - 2 ? 255 * (r - d) / 2 : 255);
        }
    return coverage;
}

// The points sampled, in libvips' coordinates (pixel centres at whole numbers).
struct SamplePoints {
    std::vector<float> xy;
    void add(int32_t x, int32_t y) {
        xy.push_back(float(double(x) / 65536.0 - 0.5));
        xy.push_back(float(double(y) / 65536.0 - 0.5));
    }
};

// The liquid dab both benchmarks paint: brush `brush`, radius r pixels, an
// opaque blue, the colour channels kept, a fixed stroke seed.
LiquidDab BenchDab(int brush, int r) {
    LiquidDab dab{};
    dab.brush = brush;
    dab.mode = 1;
    dab.opacity = 257;
    dab.colour = 0x002060C0u;
    dab.radius = r * 65536;
    dab.keep_mask = 0x00FFFFFFu;
    dab.stroke_seed = 12345;
    return dab;
}

uint32_t RecordSample(void* points, int32_t x, int32_t y) {
    static_cast<SamplePoints*>(points)->add(x, y);
    return 0x00C86440u;
}

// libvips' bicubic interpolator taking the samples `brush` takes over the zig-zag at radius r:
// its processor seconds, the dabs and the samples; seconds negative when libvips failed.
struct VipsSampling {
    double seconds = -1;
    int64_t dabs = 0, samples = 0;
};

VipsSampling VipsSamplesOfStroke(Sampled brush, int r) {
    VipsSampling out;
    static const std::vector<uint8_t> paint =
        vips_beside::interleaved_bands(std::vector<uint32_t>(size_t(kSide) * kSide, 0x00C86440u), 4);
    const int side = 2 * r + 1;
    const std::vector<uint8_t> coverage = RoundCoverage(r);
    std::vector<uint32_t> row(static_cast<size_t>(side));
    SamplePoints points;
    double milliseconds = 0;
    // Hands the points gathered to libvips once there are enough for a few of its maps.
    const auto sample = [&](bool all) {
        if (points.xy.size() < (all ? 2u : 2u * 262144u)) return true;
        const double ms = vips_beside::sample_points_milliseconds(paint, kSide, kSide, 4, points.xy, "bicubic");
        out.samples += int64_t(points.xy.size() / 2);
        points.xy.clear();
        milliseconds += ms;
        return ms >= 0;
    };
    const double step = r / 4.0;
    double travelled = 0, next = 0;
    for (int i = 1; i < kPoints; ++i) {
        const Pt a = ZigZag(i - 1), b = ZigZag(i);
        const double length = std::hypot(b.x - a.x, b.y - a.y), angle = std::atan2(b.y - a.y, b.x - a.x);
        for (; next <= travelled + length; next += step) {
            const double t = (next - travelled) / length;
            const double cx = a.x + t * (b.x - a.x), cy = a.y + t * (b.y - a.y);
            const int left = int(cx) - r, top = int(cy) - r;
            const int32_t direction = int32_t(angle * 65536.0);
            ++out.dabs;
            if (brush.scratch) {
                // The radius turned across the stroke, as Scratch Remover steps.
                const int32_t dy = int32_t(r * std::sin(angle) * 65536.0 * 65536.0 / 65280.0);
                const int32_t dx = int32_t(r * std::cos(angle) * 65536.0 * 65536.0 / 65280.0);
                for (int v = 0; v < side; ++v)
                    for (int h = 0; h < side; ++h) {
                        if (coverage[size_t(v * side + h)] == 0) continue;
                        const int32_t X = (left + h) * 65536 + 32768, Y = (top + v) * 65536 + 32768;
                        const int64_t draw = scratch_draw(12345, uint32_t(out.dabs), left + h, top + v);
                        const int32_t u = int32_t(int64_t(dy) * draw / 65536), w = int32_t(int64_t(dx) * draw / 65536);
                        points.add(X - u, Y + w);
                        points.add(X + u, Y - w);
                    }
            } else {
                LiquidDab dab = BenchDab(brush.liquid, r);
                dab.dab_number = uint32_t(out.dabs);
                dab.centre_x = int32_t(cx * 65536);
                dab.centre_y = int32_t(cy * 65536);
                // Only these four drag, as their store sets it.
                if (brush.liquid == kLiquidLiquid || brush.liquid == kLiquidPinch ||
                    brush.liquid == kLiquidDiffuseMotion || brush.liquid == kLiquidDiffusePull)
                    liquid_drag_vector(dab.radius, direction, 32768, 1,
                                       brush.liquid == kLiquidLiquid || brush.liquid == kLiquidPinch, &dab.drag_x,
                                       &dab.drag_y);
                for (int v = 0; v < side; ++v) {
                    std::fill(row.begin(), row.end(), 0x00C86440u);
                    liquid_span(&dab, coverage.data() + size_t(v * side), side, left, top + v, row.data(), row.data(),
                                RecordSample, &points);
                }
            }
            if (!sample(false)) return out;
        }
        travelled += length;
    }
    if (sample(true)) out.seconds = milliseconds / 1000.0;
    return out;
}

// The zig-zag painted by the brush `identifier` and by libmypaint's dab `dab` at the radius range(1).
void BesideLibmypaint(benchmark::State& state, const char* identifier, TheirDab dab, Sampled sampled = {}) {
    if (!Program::get().started()) return state.SkipWithError("the program did not start");
    const float radius = float(state.range(1));
    std::vector<Pt> path(kPoints);
    for (int i = 0; i < kPoints; ++i) path[size_t(i)] = ZigZag(i);
    const std::vector<Utility::BrushSavePnt> ours = StrokePoints(path, 0x10000);
    const float smudge = dab == TheirDab::smudge ? 1.0f : 0.0f, colorize = dab == TheirDab::colorize ? 1.0f : 0.0f;
    BesideTotals totals;
    if (!TimeBeside(
            state, [&] { return PaintOurs(radius, identifier, ours); },
            [&] { return PaintTheirs(radius, path, kSide, smudge, colorize); }, totals))
        return;
    if (dab != TheirDab::plain) {
        // The plain dab's strokes, as many as were timed, for the ratio beside it.
        int64_t dabs = 0;
        double cpu = 0;
        for (int64_t i = 0; i < int64_t(state.iterations()); ++i) {
            const TheirStroke plain = PaintTheirs(radius, path, kSide);
            dabs += plain.dabs;
            cpu += plain.cpu_seconds;
        }
        if (dabs > 0 && cpu > 0)
            state.counters["plain_dab_cpu_ratio"] = (double(totals.our_dabs) / totals.our_cpu) / (double(dabs) / cpu);
        if ((sampled.scratch || sampled.liquid != 0) && dabs > 0 && cpu > 0) {
            const VipsSampling vips = VipsSamplesOfStroke(sampled, int(state.range(1)));
            if (vips.seconds >= 0 && vips.dabs > 0) {
                const double peer = cpu / double(dabs) + vips.seconds / double(vips.dabs);
                state.counters["equal_work_ratio"] = peer / (totals.our_cpu / double(totals.our_dabs));
                state.counters["libvips_samples_per_dab"] = double(vips.samples) / double(vips.dabs);
            }
        }
    }
    state.counters["libmypaint_dab"] = double(int(dab)); // 0 plain, 1 colour blend, 2 smudging
    state.SetLabel(identifier);
}

// Brushes 0 to 5 recolour through hue, saturation and value; 6 to 8 rework each pixel's own
// channels; 9 on rework each pixel from the paint around it.
TheirDab DabBeside(int64_t brush) {
    return brush <= 5 ? TheirDab::colorize : (brush <= 8 ? TheirDab::plain : TheirDab::smudge);
}

void BM_HueBrushBesideLibmypaint(benchmark::State& state) {
    Sampled sampled;
    sampled.scratch = state.range(0) == 10; // Scratch Remover
    BesideLibmypaint(state, kIdentifiers[state.range(0)], DabBeside(state.range(0)), sampled);
}
BENCHMARK(BM_HueBrushBesideLibmypaint)
    ->ArgNames({"brush", "radius"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {10, 60}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LiquidBrushBesideLibmypaint(benchmark::State& state) {
    const auto& brush = Zantiq::Orvella::Plugins::Builtin::LiquidBrush::kBrushes[state.range(0)];
    Sampled sampled;
    sampled.liquid = int32_t(brush.number);
    BesideLibmypaint(state, brush.identifier, TheirDab::smudge, sampled);
}
BENCHMARK(BM_LiquidBrushBesideLibmypaint)
    ->ArgNames({"brush", "radius"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {10, 60}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

uint32_t FetchInterpolated(void* picture, int32_t x, int32_t y) {
    uint32_t value = 0;
    (void)Plugins::picture_suite_functions().GetPicturePixelInterp(picture, kPictureLayerColor, &value, x, y);
    return value;
}

void BM_LiquidBrushPasses(benchmark::State& state) {
    if (!Program::get().started()) return state.SkipWithError("the program did not start");
    const int brush = int(state.range(0));
    const int r = int(state.range(1)), side = 2 * r + 1;
    canvas* doc = NewHeadlessDocument(kSide, kSide);
    if (doc == nullptr) return state.SkipWithError("no document");
    const XqzPictureSuite& pictures = Plugins::picture_suite_functions();
    int16_t height = 0, width = 0;
    if (pictures.GetPictureSize(doc, &height, &width) != kXqzNoError) {
        CloseHeadlessDocument(doc);
        return state.SkipWithError("the document is not the current one");
    }
    for (int y = 0; y < kSide; ++y) {
        std::vector<uint32_t> row(kSide);
        for (int x = 0; x < kSide; ++x) row[size_t(x)] = 0x00C86440u ^ uint32_t((x * 7 + y * 13) & 0x3F);
        (void)pictures.PutPictureRow(doc, kPictureLayerColor, int16_t(y), 0, kSide, row.data());
    }
    const std::vector<uint8_t> coverage = RoundCoverage(r);
    std::vector<uint32_t> work(size_t(side * side));
    LiquidDab dab = BenchDab(brush, r);
    liquid_drag_vector(dab.radius, 40000, 32768, 1, brush == kLiquidLiquid || brush == kLiquidPinch, &dab.drag_x,
                       &dab.drag_y);
    using Clock = std::chrono::steady_clock;
    double compute = 0, write_back = 0;
    int64_t dabs = 0;
    for (auto _ : state) {
        const Pt at = ZigZag(int(dabs % kPoints));
        const int left = int(at.x) - r, top = int(at.y) - r;
        dab.centre_x = int32_t(at.x * 65536);
        dab.centre_y = int32_t(at.y * 65536);
        dab.dab_number = uint32_t(++dabs);
        const auto start = Clock::now();
        for (int v = 0; v < side; ++v) {
            uint32_t* row = work.data() + size_t(v * side);
            (void)pictures.GetPictureRow(doc, kPictureLayerColor, int16_t(top + v), int16_t(left), int16_t(side), row);
            liquid_span(&dab, coverage.data() + size_t(v * side), side, left, top + v, row, row, FetchInterpolated,
                        doc);
        }
        const auto computed = Clock::now();
        for (int v = 0; v < side; ++v)
            (void)pictures.PutPictureRow(doc, kPictureLayerColor, int16_t(top + v), int16_t(left), int16_t(side),
                                         work.data() + size_t(v * side));
        const auto written = Clock::now();
        compute += std::chrono::duration<double, std::micro>(computed - start).count();
        write_back += std::chrono::duration<double, std::micro>(written - computed).count();
        benchmark::DoNotOptimize(work.data());
    }
    CloseHeadlessDocument(doc);
    state.counters["compute_us"] = compute / double(dabs);
    state.counters["write_back_us"] = write_back / double(dabs);
    state.SetLabel(Zantiq::Orvella::Plugins::Builtin::LiquidBrush::kBrushes[brush - 1].identifier);
}
BENCHMARK(BM_LiquidBrushPasses)
    ->ArgNames({"brush", "radius"})
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {10, 60}})
    ->Unit(benchmark::kMicrosecond);

} // namespace hue_brush_bench
