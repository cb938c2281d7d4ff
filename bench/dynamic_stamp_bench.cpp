// Costs of dynamic stamps: building the speckle table of a thick-disc
// variant (64 size by 64 opacity levels), and composing stamps of radius 40
// from 64 and 512 speckles out of that table (speckles per second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "brush/engine/brush_def_extras.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/dynamic_stamps.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/pen_set.h"
#include "rip/tile_manager.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace {

// Speckles spread over the stamp's disc by a fixed sequence.
class BenchSpeckleSet : public Brush::IDynamicDab {
public:
    // The seed is fixed, so every run gets the same points, and the set of 64 is the beginning of
    // the set of 512.
    explicit BenchSpeckleSet(int count) {
        uint32_t s = 12345;
        // A linear congruential generator that relies on unsigned wrap-around at 32 bits. Its
        // upper 24 bits divided by 2^24 give a float from 0 to just below 1; the first one is
        // about 0.0204.
        auto next = [&] {
            s = s * 1664525u + 1013904223u;
            return (s >> 8) / 16777216.0f;
        };
        for (int i = 0; i < count; ++i) {
            // The square root spreads the points evenly over the area: a draw of 0.25 gives radius
            // 18, half of 36, and that inner disc holds a quarter of the area. Stopping at 36
            // leaves a margin of 4 inside the stamp radius of 40.
            const float a = next() * 6.2831855f, r = std::sqrt(next()) * 36.0f;
            points.push_back({r * std::cos(a), r * std::sin(a), 0.3f + 0.7f * next()});
        }
    }
    // The stamp is centred at zero with a constant radius, and the float arguments are ignored
    // throughout, so each composition does the same work.
    bool OffsetDynamicStamp() const override { return false; }
    void GetDynamicStampBoundingBoxCenter(float, float& x, float& y) const override { x = y = 0; }
    void GetDynamicStampRadius(float, float& r) const override { r = 40; }
    unsigned GetSpeckleCount() const override { return unsigned(points.size()); }
    // The index is not checked; it must be below GetSpeckleCount().
    void GetSpecklePosAndOpacity(unsigned i, float, float& x, float& y, float& o) const override {
        x = points[i].x;
        y = points[i].y;
        o = points[i].o;
    }
    float GetSpeckleRelativeRadius() const override { return 0.1f; }
    float GetCurrentRadius(float, float) const override { return 40; }

    struct point {
        float x, y, o;
    };
    std::vector<point> points;
};

// The engine and brush are reset before the fields are written, since a later reset could undo
// them. The extras are replaced by a default object first, so only the two clumpiness values
// differ from the defaults. The radius of 40 agrees with the one BenchSpeckleSet reports.
void set_up_speckle_variant() {
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    orvella_test::ResetEngineAndBrush();
    active_brush().bdef.dab_type = 48;
    active_brush().bdef.radius = 40.0f;
    active_brush().bdef.profile = 2;
    Brush::ActiveBrushOwner::get().engine().bdef_extras = Brush::brush_def_extras{};
    Brush::ActiveBrushOwner::get().engine().bdef_extras.speckle_thickness_clumpiness = 0.3f;
    Brush::ActiveBrushOwner::get().engine().bdef_extras.speckle_opacity_clumpiness = 0.2f;
}

void BM_DynamicStampSpeckleTable(benchmark::State& state) {
    set_up_speckle_variant();
    BenchSpeckleSet speckles(1);
    for (auto _ : state) {
        // Disposal is inside the timed loop, so its cost is part of each measured build.
        Brush::dispose_brush(Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().pens); // forces the build
        if (build_dynamic_stamp_speckles(engine(), active_brush(), speckles, nullptr) != Brush::kBuildDone) {
            state.SkipWithError("speckle table not built");
            // Leaves the loop rather than the function, so the cleanup at the end still runs.
            break;
        }
        benchmark::ClobberMemory();
    }
    // Read before the pens are disposed of below.
    state.counters["pens"] = Brush::ActiveBrushOwner::get().engine().pens.nvector;
    Brush::dispose_brush(Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().pens);
    Brush::deallocate_brush_buffers(Brush::ActiveBrushOwner::get().engine());
}
BENCHMARK(BM_DynamicStampSpeckleTable)->Unit(benchmark::kMillisecond);

void BM_DynamicStampCompose(benchmark::State& state) {
    set_up_speckle_variant();
    BenchSpeckleSet speckles(int(state.range(0)));
    // The table is built once, ahead of the loop, so that only composing is timed.
    if (build_dynamic_stamp_speckles(engine(), active_brush(), speckles, nullptr) != Brush::kBuildDone) {
        state.SkipWithError("speckle table not built");
        return;
    }
    const double radius = 40.0;
    // The box spans both rounded radii plus 2: 40 + 40 + 2 = 82, so the buffer holds 6724 one-byte
    // pixels.
    const int side = int(std::ceil(radius)) - int(std::floor(-radius)) + 2;
    std::vector<unsigned char> out(size_t(side) * size_t(side));
    int64_t placed = 0;
    for (auto _ : state) {
        Brush::render_dynamic_stamp(engine(), active_brush().bdef, speckles, out.data(), radius, 0.8, 0.9,
                                    32768);
        benchmark::DoNotOptimize(out.data());
        // Counts speckles, not stamps, which makes the item rates of the two sizes comparable.
        placed += state.range(0);
    }
    state.SetItemsProcessed(placed);
    // Pens and buffers belong to the shared engine, so they are released here and the next run
    // builds its own table.
    Brush::dispose_brush(Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().pens);
    Brush::deallocate_brush_buffers(Brush::ActiveBrushOwner::get().engine());
}
BENCHMARK(BM_DynamicStampCompose)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);

} // namespace
