// One fixed stroke for the particle brushes' benchmarks: a 4000-pixel path (a point every 2
// pixels) through the started headless program with a shipped variant of the "Particles"
// category, on a new white 2048 x 2048 document per stroke; beside it libmypaint paints the
// same path with its default round brush at the variant's radius. Reported: our and
// libmypaint's strokes per second and their ratio (ours / libmypaint's), the points our tool
// painted, the dabs each side stored (a line-drawing particle brush stores none; a thick one
// stores its stamps). Include from a source built outside the unity batches, and run pinned to
// one core (taskset).
//
// libmypaint's round brush puts one round dab down per step and simulates nothing; ours moves
// every particle at every point and draws each one's move. Beside the headline the nearest
// equal work is reported as `equal_work_ratio` (the peer's processor time over ours for the
// whole stroke), with what it was made of:
//  - a line-drawing variant: Cairo strokes as many antialiased one-pixel segments as ours drew
//    (`segments`), each of our segments' mean length (`segment_length`, in pixels),
//    each with a colour and opacity of its own composited over a white 2048 x 2048 image,
//    spread about the same path. Our segments also interpolate colour and opacity along their
//    length, which Cairo's solid ones do not, and our side also runs the simulation and the
//    colour wells: Cairo's side is the drawing alone.
//  - a thick variant: libmypaint paints one round dab per speckle our stamps composed
//    (`speckles`), at our speckles' mean radius (`speckle_radius`), spaced along the same path
//    so the counts match. Ours composes its speckles into one stamp a step and stores that;
//    libmypaint's dabs go to its surface one by one, and ours also runs the simulation.
//
//   void BM_FlowStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Flow Particles"); }
//   BENCHMARK(BM_FlowStroke)->UseManualTime()->Unit(benchmark::kMillisecond);
#pragma once

#include "libmypaint_beside.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/headless_documents.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/store_procs.h"
#include "picture/canvas.h"
#include "script/stroke_driver.h"
#include "support/current_brush.h"

namespace particle_bench {

using namespace libmypaint_beside;

constexpr short kSide = 2048;

// The path: 2000 pixels right along row 700, 400 down, 1600 back left along row 1100.
inline std::vector<Pt> StrokePath() {
    std::vector<Pt> out;
    for (double d = 0; d < 2000.0; d += 2.0) out.push_back({24.0 + d, 700.0});
    for (double d = 0; d < 400.0; d += 2.0) out.push_back({2024.0, 700.0 + d});
    for (double d = 0; d <= 1600.0; d += 2.0) out.push_back({2024.0 - d, 1100.0});
    return out;
}

// Makes `variant` of the shipped "Particles" category current through a script line; false
// when the program refused it.
inline bool SelectVariant(const char* variant) {
    Program& program = Program::get();
    if (!program.started()) return false;
    const std::string path = program.folder() + "/particle_variant.txt";
    {
        std::ofstream out(path);
        out << "is_orvella_3\nscript_version_number version 15\nvariant \"Orvella Brushes\" \"Particles\" \""
            << variant << "\"\n";
        if (!out) return false;
    }
    return program.shell()->handle({"play", path}).empty();
}

struct OurParticleStroke {
    int64_t points = 0;
    int64_t dabs = 0;
    double seconds = 0;
    double cpu_seconds = 0;
    // The work inside the stroke, as the store counted it.
    int64_t segments = 0, speckles = 0, speckle_widths = 0;
    double segment_length = 0;
};

// The path through the stroke driver on a new document, timed.
inline OurParticleStroke PaintOurs(const std::vector<Pt>& path) {
    OurParticleStroke out;
    Zantiq::Orvella::Picture::canvas* doc = NewHeadlessDocument(kSide, kSide);
    if (doc == nullptr) return out;
    std::vector<Zantiq::Orvella::Utility::BrushSavePnt> stroke = StrokePoints(path, 0xC000);
    const OurStrokeTiming timed = DriveOurStroke(stroke);
    out.seconds = timed.seconds;
    out.cpu_seconds = timed.cpu_seconds;
    out.points = int64_t(stroke.size());
    out.dabs = timed.dabs;
    const Zantiq::Orvella::Brush::store_report& report = Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().report;
    out.segments = report.segments;
    out.segment_length = report.segment_length;
    out.speckles = report.speckles;
    out.speckle_widths = int64_t(report.speckle_widths);
    CloseHeadlessDocument(doc);
    return out;
}

// Cairo's side of the line-drawing equal work: `count` antialiased one-pixel segments of
// `length` pixels, each of its own direction, colour and opacity, about `path` (within a
// `spread` of its points) over a white `side` x `side` image; the thread's processor seconds.
inline double CairoSegments(int64_t count, double length, const std::vector<Pt>& path, double spread, int side) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    uint32_t seed = 0x5EEDu;
    auto unit = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    const double c0 = ThreadSeconds();
    for (int64_t i = 0; i < count; ++i) {
        const Pt& p = path[size_t(i * int64_t(path.size()) / count)];
        const double x = p.x + (unit() - 0.5) * 2 * spread, y = p.y + (unit() - 0.5) * 2 * spread;
        const double a = unit() * 6.283185307179586;
        cairo_set_source_rgba(cr, unit(), unit(), unit(), 0.2 + 0.6 * unit());
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + length * std::cos(a), y + length * std::sin(a));
        cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
    const double seconds = ThreadSeconds() - c0;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return seconds;
}

// The peer's processor seconds for the nearest equal work of one of our strokes (see the
// header), the counters saying what it was made of; negative when it cannot be made.
inline double EqualWorkSeconds(benchmark::State& state, const OurParticleStroke& a, const std::vector<Pt>& path,
                               float radius) {
    constexpr int kRuns = 3;
    double seconds = 0;
    if (a.segments > 0) {
        const double length = a.segment_length / double(a.segments);
        for (int i = 0; i < kRuns; ++i) seconds += CairoSegments(a.segments, length, path, 2.0 * radius, kSide);
        state.counters["segments"] = double(a.segments);
        state.counters["segment_length"] = length;
        return seconds / kRuns;
    }
    if (a.speckles > 0) {
        const double r = std::max(0.5, double(a.speckle_widths) / double(a.speckles) / 2.0);
        double length = 0;
        for (size_t i = 1; i < path.size(); ++i)
            length += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
        const float per_radius = float(double(a.speckles) * r / length);
        int64_t dabs = 0;
        for (int i = 0; i < kRuns; ++i) {
            const TheirStroke b = PaintTheirs(float(r), path, kSide, 0.0f, 0.0f, per_radius);
            if (!TheirDabsOff(b).empty()) return -1;
            seconds += b.cpu_seconds;
            dabs = b.dabs;
        }
        state.counters["speckles"] = double(a.speckles);
        state.counters["speckle_radius"] = r;
        state.counters["libmypaint_speckle_dabs"] = double(dabs);
        return seconds / kRuns;
    }
    return -1;
}

// The benchmark body: `variant` of the "Particles" category beside libmypaint.
inline void StrokeBeside(benchmark::State& state, const char* variant) {
    if (!Program::get().started()) return state.SkipWithError("the program did not start");
    if (!SelectVariant(variant)) return state.SkipWithError("the variant could not be selected");
    const float radius = std::max(1.0f, active_brush().bdef.radius);
    const std::vector<Pt> path = StrokePath();
    double ours = 0, theirs = 0, our_cpu = 0;
    int64_t our_dabs = 0, their_dabs = 0;
    OurParticleStroke last;
    for (auto _ : state) {
        const OurParticleStroke a = PaintOurs(path);
        const TheirStroke b = PaintTheirs(radius, path, kSide);
        if (a.points == 0) return state.SkipWithError("our stroke did not paint");
        if (const std::string off = TheirDabsOff(b); !off.empty()) return state.SkipWithError(off.c_str());
        ours += a.seconds;
        our_cpu += a.cpu_seconds;
        last = a;
        theirs += b.seconds;
        our_dabs += a.dabs;
        their_dabs += b.dabs;
        state.SetIterationTime(a.seconds + b.seconds);
    }
    const double n = double(state.iterations());
    state.counters["ours_strokes/s"] = n / ours;
    state.counters["libmypaint_strokes/s"] = n / theirs;
    state.counters["ratio"] = theirs / ours;
    state.counters["points"] = double(path.size());
    state.counters["ours_dabs"] = double(our_dabs) / n;
    state.counters["libmypaint_dabs"] = double(their_dabs) / n;
    state.counters["radius"] = radius;
    if (const double peer = EqualWorkSeconds(state, last, path, radius); peer > 0 && our_cpu > 0)
        state.counters["equal_work_ratio"] = peer / (our_cpu / n);
}

} // namespace particle_bench
