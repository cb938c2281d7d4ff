// Costs of the deformable bristle solver: one Sqp call on a pressed spine
// of three joints (six angles, three height constraints, the spines' limit
// of 20 iterations and tolerance 1e-4) from a leaning rest pose and from the
// previous pose along a moving stroke, one weights-grid cell fit, and a
// KKT-sized matrix inversion. Further deformable-media figures add a
// function and a BENCHMARK line below.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "brush/engine/engine_context.h"
#include "brush/media/bristle_brush.h"
#include "brush/particles/deformable/deformable_media.h"
#include "brush/particles/deformable/matrix.h"
#include "brush/particles/deformable/sqp.h"
#include "brush/particles/deformable/weights_grid.h"
#include "support/current_brush.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace {

// A bristle hanging from a root at a given height, three segments of one
// length, each joint bent by two angles (in the stroke's plane and across
// it). Its energy is the joints' bending plus the drag of the tip away from
// where the stroke pulls it; every joint must stay at or above the paper.
class PressedSpine : public Brush::CSqp {
public:
    static constexpr int kJoints = 3;
    PressedSpine() { Initialize(2 * kJoints, 0, kJoints, 20, 1e-4); }

    double root_x = 0.0, root_y = 0.0, root_z = 0.8;
    double pull_x = 0.4, pull_y = 0.0;
    double rigidity = 1.0, friction = 0.5, segment = 0.5;

    // Library trigonometry: the table's steps (1e-4 rad) are far wider than
    // the solver's difference step (1e-8), so table lookups would give the
    // solver zero derivatives.
    void ObjectiveFunction(double& f, double* c, const double* a) override {
        double x = root_x, y = root_y, z = root_z;
        double bend = 0.0, theta = 0.0, phi = 0.0;
        for (int j = 0; j < kJoints; ++j) {
            theta += a[2 * j];
            phi += a[2 * j + 1];
            bend += a[2 * j] * a[2 * j] + a[2 * j + 1] * a[2 * j + 1];
            const double st = std::sin(theta);
            x += segment * st * std::cos(phi);
            y += segment * st * std::sin(phi);
            z -= segment * std::cos(theta);
            c[j] = -z; // at or above the paper
        }
        const double dx = x - (root_x + pull_x), dy = y - (root_y + pull_y);
        f = rigidity * bend + friction * (dx * dx + dy * dy);
    }
};

void BM_SpineFromRest(benchmark::State& state) {
    PressedSpine spine;
    int converged = 0;
    for (auto _ : state) {
        double angles[6] = {0.3, 0.0, 0.3, 0.0, 0.3, 0.0};
        converged += spine.Sqp(angles) ? 1 : 0;
        benchmark::DoNotOptimize(angles);
    }
    state.counters["converged"] = benchmark::Counter(double(converged) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}

// The pose of each sample starts from the last one while the root moves and
// presses, as during a stroke.
void BM_SpineAlongStroke(benchmark::State& state) {
    PressedSpine spine;
    double angles[6] = {0.3, 0.0, 0.3, 0.0, 0.3, 0.0};
    int step = 0, converged = 0;
    for (auto _ : state) {
        const double t = 0.05 * double(step++ % 200);
        spine.root_x = t;
        spine.root_z = 0.9 - 0.3 * std::sin(t);
        spine.pull_x = 0.3 + 0.1 * std::cos(3 * t);
        spine.pull_y = 0.2 * std::sin(2 * t);
        double trial[6];
        for (int i = 0; i < 6; ++i) trial[i] = angles[i];
        if (spine.Sqp(trial)) {
            ++converged;
            for (int i = 0; i < 6; ++i) angles[i] = trial[i];
        }
        benchmark::DoNotOptimize(angles);
    }
    state.counters["converged"] = benchmark::Counter(double(converged) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}

// One cell of the weights grid's fit: five weights, two equalities.
class GridCell : public Brush::CWeightsGrid {
public:
    void Fit(double* w) { Sqp(w); }
};

void BM_WeightsGridCellFit(benchmark::State& state) {
    GridCell grid;
    grid.Initialize(); // sizes the problem and leaves the last cell's target
    for (auto _ : state) {
        double w[5] = {};
        grid.Fit(w);
        benchmark::DoNotOptimize(w);
    }
    state.SetItemsProcessed(state.iterations());
}

// The largest KKT system of a spine: six variables and three constraints.
void BM_KktInverse9(benchmark::State& state) {
    Brush::matrix a(9, 9), inverse(9, 9);
    for (uint64_t i = 0; i < 9; ++i)
        for (uint64_t j = 0; j < 9; ++j) a(i, j) = i == j ? 4.0 : 1.0 / double(1 + i + j);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.GetInverse(inverse));
        benchmark::DoNotOptimize(inverse.Values());
    }
    state.SetItemsProcessed(state.iterations());
}

// One step of a whole head as "Deformable Round" builds it (radius 12, boost 1): five spines
// of three joints and 200 interpolated bristles, moved along a pressed, turning stroke. With
// argument 0 each spine runs its solver once per solver period, as when painting; with 1 every
// step runs all five solvers (the step after a reset).
void BM_MediaStep200(benchmark::State& state) {
    const bool solveEveryStep = state.range(0) != 0;
    const float radius = active_brush().bdef.radius, boost = active_brush().bdef.boost;
    active_brush().bdef.radius = 12.0f;
    active_brush().bdef.boost = 1.0f;
    std::vector<Brush::TBristlePoint> bristles(200);
    for (int i = 0; i < 200; ++i) {
        const double r = 11.0 * std::sqrt((i + 0.5) / 200.0), a = 2.399963229728653 * i;
        bristles[size_t(i)].offsetX = float(r * std::cos(a));
        bristles[size_t(i)].offsetY = float(r * std::sin(a));
    }
    Brush::CDeformableMedia media(false);
    media.Initialize(engine().deformable_grid, active_brush().bdef, nullptr, nullptr, 200, bristles.data(), 12.0,
                     0.1 + 0.35 * 0.4, 1.0, 1.0, 2.5, 0.3, 0.8, 5, 3, 8, 1);
    double global[4] = {0, 0, 0, 1};
    int step = 0;
    for (auto _ : state) {
        const double t = 0.02 * double(step % 2000);
        double p[4] = {2.0 * double(step % 2000), 40.0 * std::sin(t), 12.0 * (0.5 + 0.3 * std::cos(3 * t)), 1};
        if (solveEveryStep)
            for (int i = 0; i < media.m_spineCount; ++i) media.m_spines[i].solver_counter = 0;
        media.Update(global, p, 0.1 * std::sin(t), 0.3, 0.05 * t, 1.0, 1.0, true, step == 0);
        benchmark::DoNotOptimize(media.m_brush.position);
        ++step;
    }
    active_brush().bdef.radius = radius;
    active_brush().bdef.boost = boost;
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_SpineFromRest);
BENCHMARK(BM_SpineAlongStroke);
BENCHMARK(BM_WeightsGridCellFit);
BENCHMARK(BM_KktInverse9);
BENCHMARK(BM_MediaStep200)->Arg(0)->Arg(1);
