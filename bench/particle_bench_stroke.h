// One fixed stroke for the particle brushes' benchmarks: a 4000-pixel path (a point every 2
// pixels) through the started headless program with a shipped variant of the "Particles"
// category, on a new white 2048 x 2048 document per stroke; beside it libmypaint paints the
// same path with its default round brush at the variant's radius. Reported: our and
// libmypaint's strokes per second and their ratio (ours / libmypaint's), the points our tool
// painted, the dabs each side stored (a line-drawing particle brush stores none; a thick one
// stores its stamps). Include from a source built outside the unity batches, and run pinned to
// one core (taskset).
//
//   void BM_FlowStroke(benchmark::State& s) { particle_bench::StrokeBeside(s, "Flow Particles"); }
//   BENCHMARK(BM_FlowStroke)->UseManualTime()->Unit(benchmark::kMillisecond);
#pragma once

#include "libmypaint_beside.h"

#include <algorithm>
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
};

// The path through the stroke driver on a new document, timed.
inline OurParticleStroke PaintOurs(const std::vector<Pt>& path) {
    OurParticleStroke out;
    Zantiq::Orvella::Picture::canvas* doc = NewHeadlessDocument(kSide, kSide);
    if (doc == nullptr) return out;
    std::vector<Zantiq::Orvella::Utility::BrushSavePnt> stroke = StrokePoints(path, 0xC000);
    const OurStrokeTiming timed = DriveOurStroke(stroke);
    out.seconds = timed.seconds;
    out.points = int64_t(stroke.size());
    out.dabs = timed.dabs;
    CloseHeadlessDocument(doc);
    return out;
}

// The benchmark body: `variant` of the "Particles" category beside libmypaint.
inline void StrokeBeside(benchmark::State& state, const char* variant) {
    if (!Program::get().started()) return state.SkipWithError("the program did not start");
    if (!SelectVariant(variant)) return state.SkipWithError("the variant could not be selected");
    const float radius = std::max(1.0f, active_brush().bdef.radius);
    const std::vector<Pt> path = StrokePath();
    double ours = 0, theirs = 0;
    int64_t our_dabs = 0, their_dabs = 0;
    for (auto _ : state) {
        const OurParticleStroke a = PaintOurs(path);
        const TheirStroke b = PaintTheirs(radius, path, kSide);
        if (a.points == 0) return state.SkipWithError("our stroke did not paint");
        if (const std::string off = TheirDabsOff(b); !off.empty()) return state.SkipWithError(off.c_str());
        ours += a.seconds;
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
}

} // namespace particle_bench
