// Union and subtraction of two path selections of 10,000 points each, on one
// core: two wavy rings of 10,000 points whose outlines cross many times.
// Neither Cairo nor pixman combines polygons, so ours is timed alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "masks/frisket.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_orient.h"
#include "masks/outline_set_ops.h"
#include "platform/classic/memory.h"
#include "thread_clock.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Masks = Zantiq::Orvella::Masks;

namespace {

constexpr int kSetOpPoints = 10000;

// A closed ring of kSetOpPoints points around (cx, cy), its radius waving
// by `wave` pixels, counter-clockwise on the screen (the op codes' form).
frisket* set_op_ring(double cx, double cy, double radius, double wave, int waves) {
    frisket* f = new frisket;
    f->point_count = kSetOpPoints;
    f->points = NewHandle(Size((kSetOpPoints + 1) * sizeof(frisket_point)));
    frisket_point* p = f->point_array();
    for (int i = 0; i < kSetOpPoints; ++i) {
        const double a = 2 * M_PI * i / kSetOpPoints;
        const double r = radius + wave * std::sin(a * waves);
        p[i] = {int32_t((cx + r * std::cos(a)) * 65536), int32_t((cy - r * std::sin(a)) * 65536)};
    }
    p[kSetOpPoints] = p[0];
    orient_frisket(f, kFriCounterClockwise);
    frisket_bounds(f);
    return f;
}

void OutlineSetOp(benchmark::State& state, int16_t op) {
    frisket* a = set_op_ring(2000, 1500, 1000, 25, 150);
    frisket* b = set_op_ring(2600, 1500, 1000, 25, 170);
    Utility::queue out;
    initqueue(&out);
    double seconds = 0;
    for (auto _ : state) {
        bool crossed = false;
        const double t0 = thread_clock::ThreadSeconds();
        const bool ok = Masks::set_op(op, a, b, &out, crossed);
        seconds += thread_clock::ThreadSeconds() - t0;
        if (!ok || !crossed || emptyqueue(&out)) state.SkipWithError("the rings did not combine");
        free_frisket_queue(&out);
    }
    state.counters["ms"] = 1000 * seconds / double(state.iterations());
    freefrisket(a);
    freefrisket(b);
}

void BM_OutlineUnion(benchmark::State& state) { OutlineSetOp(state, Masks::kSetUnion); }
void BM_OutlineSubtraction(benchmark::State& state) { OutlineSetOp(state, Masks::kSetDifference); }

BENCHMARK(BM_OutlineUnion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineSubtraction)->Unit(benchmark::kMillisecond);

} // namespace
