// The deformable bristle head's cost. BM_DeformableRoundStroke: the shipped "Bristle Oils"
// variant "Deformable Round" paints the fixed 4000-pixel stroke of the particle benchmarks
// (a point every 2 pixels) through the started headless program, beside libmypaint's default
// round brush painting the same path at the variant's radius; reported: our samples per second
// (each one media step and one painted bristle segment per bristle), libmypaint's dabs per
// second, the strokes per second of both and their ratio (libmypaint's time over ours). Built outside
// the unity batches (libmypaint's GLib headers); run pinned to one core (taskset).
#include "particle_bench_stroke.h"

#include "brush/media/bitmap_brush.h"

#include "support/current_brush.h"
#include <fstream>
#include <string>

namespace Brush = Zantiq::Orvella::Brush;

namespace deformable_bristle_bench {

using namespace libmypaint_beside;

// Makes a shipped variant current through a script line; false when the program refused it.
bool SelectShipped(const char* category, const char* variant) {
    Program& program = Program::get();
    if (!program.started()) return false;
    const std::string path = program.folder() + "/deformable_variant.txt";
    {
        std::ofstream out(path);
        out << "is_orvella_3\nscript_version_number version 15\nvariant \"Orvella Brushes\" \""
            << category << "\" \"" << variant << "\"\n";
        if (!out) return false;
    }
    return program.shell()->handle({"play", path}).empty();
}

void BM_DeformableRoundStroke(benchmark::State& state) {
    if (!Program::get().started()) return state.SkipWithError("the program did not start");
    if (!SelectShipped("Bristle Oils", "Deformable Round"))
        return state.SkipWithError("the variant could not be selected");
    if ((active_brush().bdef.behavior_flags & Brush::kBehaviorDeformableMedia) == 0)
        return state.SkipWithError("the variant does not use the deformable head");
    const float radius = std::max(1.0f, active_brush().bdef.radius);
    const std::vector<Pt> path = particle_bench::StrokePath();
    double ours = 0, theirs = 0;
    int64_t their_dabs = 0;
    for (auto _ : state) {
        const particle_bench::OurParticleStroke a = particle_bench::PaintOurs(path);
        const TheirStroke b = PaintTheirs(radius, path, particle_bench::kSide);
        if (a.points == 0) return state.SkipWithError("our stroke did not paint");
        if (const std::string off = TheirDabsOff(b); !off.empty()) return state.SkipWithError(off.c_str());
        ours += a.seconds;
        theirs += b.seconds;
        their_dabs += b.dabs;
        state.SetIterationTime(a.seconds + b.seconds);
    }
    const double n = double(state.iterations());
    state.counters["ours_samples/s"] = n * double(path.size()) / ours;
    state.counters["libmypaint_dabs/s"] = double(their_dabs) / theirs;
    state.counters["ours_strokes/s"] = n / ours;
    state.counters["libmypaint_strokes/s"] = n / theirs;
    state.counters["ratio"] = theirs / ours;
    state.counters["points"] = double(path.size());
    state.counters["libmypaint_dabs"] = double(their_dabs) / n;
    state.counters["radius"] = radius;
}

// Registered inside the namespace, so that the names carry no qualifier.
BENCHMARK(BM_DeformableRoundStroke)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace deformable_bristle_bench
