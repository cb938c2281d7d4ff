// Cost of the brush tracking curves along a stroke: each sample's raw
// pressure through the pressure response and its speed through the velocity
// expression, with the default tracking values against the straight curves
// (scale 1, power 1) that leave the inputs as they come. Samples per second.
#include <benchmark/benchmark.h>

#include "brush/engine/animation_fraction.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/engine_context.h"
#include "brushparams/brush_tracking.h"
#include "utility/fixed.h"

#include "support/current_brush.h"
#include <algorithm>

namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

namespace {

namespace bt = Zantiq::Orvella::BrushParams::BrushTracking;

// range(0): 1 with the default tracking values, 0 with the straight curves.
void BM_BrushTrackingStroke(benchmark::State& state) {
    const bt::TrackingValues values =
        state.range(0) ? bt::TrackingValues{} : bt::TrackingValues{0x10000, 0x10000, 0x10000, 0x10000};
    Brush::glbDynamics = Brush::BrushDynamicsContext{};
    Brush::glbDynamics.vscale = values.vscale;
    Brush::glbDynamics.vpower = values.vpower;
    active_brush().bdef.use_brush_tracking = 0;
    active_brush().bdef.velocity_bias = 1.0f;
    Brush::animation_start(engine());
    Brush::OwnedTrackingState dab;
    int32_t raw = 0;
    const Brush::brush_def_record& brush = active_brush().bdef;
    for (auto _ : state) {
        // The pressure response of one sample, as the pen's table holds it.
        const int32_t q = values.pscale > 0 ? int32_t(std::min<int64_t>(int64_t(raw) * 65536 / values.pscale, 0x10000))
                                            : 0x10000;
        dab.pnt.pressure = Utility::FixedPower(q, values.ppower);
        benchmark::DoNotOptimize(dab.pnt.pressure);
        benchmark::DoNotOptimize(get_animation_fraction(engine(), brush, Brush::kAnimatorVelocity,
                                                        false, 0.0f, Brush::kAngleFullTurn, &dab,
                                                        Brush::kControllerSize));
        raw = (raw + 977) & 0xFFFF;
        dab.velocity = (dab.velocity + 0x3000) & 0x7FFFF;
        dab.pnt.x += 0x18000;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_BrushTrackingStroke)->ArgName("tracking")->Arg(0)->Arg(1);

} // namespace
