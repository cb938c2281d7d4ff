// Costs of the brush engine's smooth noise and per-dab dynamics: each noise
// function per call (two- and three-dimensional gradient and simplex noise,
// and their four-octave sums), and one expression per dab (pressure with
// plain jitter, speed, direction of travel, smooth jitter) along a moving
// point.
#include <benchmark/benchmark.h>

#include "brush/engine/animation_fraction.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/perlin_noise.h"
#include "support/current_brush.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace {

using Zantiq::Orvella::Brush::PerlinNoise;
using Zantiq::Orvella::Brush::SimplexNoise;

// Points walk a slanted line so successive calls land in different cells.
template <class F>
void noise_calls(benchmark::State& state, F&& f) {
    float x = 0.37f, y = 11.2f, z = 3.9f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(x, y, z));
        x += 0.173f;
        y += 0.091f;
        z += 0.057f;
        if (x > 1000.0f) x -= 1000.0f, y -= 500.0f, z -= 300.0f;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Perlin2D(benchmark::State& s) {
    noise_calls(s, [](float x, float y, float) { return PerlinNoise::Noise(x, y); });
}
void BM_Perlin3D(benchmark::State& s) {
    noise_calls(s, [](float x, float y, float z) { return PerlinNoise::Noise(x, y, z); });
}
void BM_Perlin3DFourOctaves(benchmark::State& s) {
    noise_calls(s, [](float x, float y, float z) { return PerlinNoise::Noise(4, 0.5f, x, y, z); });
}
void BM_Simplex2D(benchmark::State& s) {
    noise_calls(s, [](float x, float y, float) { return SimplexNoise::Noise(x, y); });
}
void BM_Simplex3D(benchmark::State& s) {
    noise_calls(s, [](float x, float y, float z) { return SimplexNoise::Noise(x, y, z); });
}
void BM_Simplex3DFourOctaves(benchmark::State& s) {
    noise_calls(s, [](float x, float y, float z) { return SimplexNoise::Noise(4, 0.5f, x, y, z); });
}

BENCHMARK(BM_Perlin2D);
BENCHMARK(BM_Perlin3D);
BENCHMARK(BM_Perlin3DFourOctaves);
BENCHMARK(BM_Simplex2D);
BENCHMARK(BM_Simplex3D);
BENCHMARK(BM_Simplex3DFourOctaves);

// One expression per dab: range(0) is the animator, range(1) the jitter
// smoothness in hundredths (0: plain random jitter from the token ring).
void BM_AnimationFractionPerDab(benchmark::State& state) {
    Brush::glbDynamics = Brush::BrushDynamicsContext{};
    active_brush().bdef.radius_jitter = 0.3f;
    active_brush().bdef.radius_jitter_scale = float(state.range(1)) / 100.0f;
    Brush::animation_start(engine());
    Brush::OwnedTrackingState dab;
    dab.velocity = 0x8000;
    dab.dir_x = 46341;
    dab.dir_y = 46341;
    const int animator = int(state.range(0));
    const Brush::brush_def_record& brush = active_brush().bdef;
    for (auto _ : state) {
        benchmark::DoNotOptimize(get_animation_fraction(engine(), brush, animator, false, 0.5f,
                                                        Brush::kAngleFullTurn, &dab,
                                                        Brush::kControllerSize));
        dab.pnt.x += 0x18000;
        dab.pnt.y += 0x8000;
        dab.pnt.pressure = (dab.pnt.pressure + 977) & 0xFFFF;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_AnimationFractionPerDab)
    ->ArgNames({"animator", "smooth"})
    ->Args({Brush::kAnimatorPressure, 0})
    ->Args({Brush::kAnimatorVelocity, 0})
    ->Args({Brush::kAnimatorAngle, 0})
    ->Args({Brush::kAnimatorPressure, 50});

} // namespace
