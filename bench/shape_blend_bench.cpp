// A blend of 100 steps between two closed shapes of 1,000 curved points
// each (a wavy ring and a wider, rotated one), with the outlines matched by
// arc length and their starts aligned, as the Blend command makes it.
// Reported: the time of one blend in milliseconds (real time), and the
// points of one step after matching (points_per_step).
#include <benchmark/benchmark.h>

#include <cmath>

#include "picture/canvas.h"
#include "picture/picture.h"
#include "platform/classic/memory.h"
#include "shapes/shape_blend.h"
#include "shapes/shape_walk.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_blend_bench {

constexpr int kPoints = 1000;

Picture::shape* Ring(double cx, double cy, double radius, double turn, double wave) {
    using Shapes::control_point;
    auto* s = new Picture::shape;
    s->kind = Picture::kCruiserShape;
    s->flags = Picture::kCruiserHasFill | Picture::kCruiserHasStroke;
    s->point_count = kPoints;
    s->points = NewHandleClear(Size((kPoints + 1) * sizeof(control_point)));
    auto* r = reinterpret_cast<control_point*>(*s->points);
    auto at = [&](double a) {
        const double rr = radius * (1 + wave * std::sin(7 * a));
        return Utility::CFixedPoint2(int32_t((cx + rr * std::cos(a + turn)) * 65536), int32_t((cy + rr * std::sin(a + turn)) * 65536));
    };
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2 * M_PI * i / kPoints, step = 2 * M_PI / kPoints;
        r[i].flags = Shapes::kPointSegmentCubic;
        r[i].point = at(a);
        r[i].wing = at(a + step / 3);
        r[i].handle = at(a + 2 * step / 3);
    }
    r[kPoints] = r[0];
    return s;
}

void BM_Blend100StepsOf1000PointShapes(benchmark::State& state) {
    auto* document = new Picture::canvas(false);
    Picture::shape* a = Ring(500, 500, 300, 0.0, 0.05);
    Picture::shape* b = Ring(900, 600, 200, 0.7, 0.12);
    Shapes::blend_settings& set = Shapes::current_blend_settings();
    set = Shapes::blend_settings{};
    set.count = 100;
    int points = 0;
    for (auto _ : state) {
        Picture::cruiser_group* g = Shapes::tween(a, b, document);
        if (g == nullptr) {
            state.SkipWithError("the blend failed");
            break;
        }
        points = static_cast<Picture::shape*>(Picture::cruiser::FromLink(g->children.next))->point_count;
        remqueue(&g->link);
        dispose_cruiser(g);
    }
    state.counters["points_per_step"] = points;
    delete a;
    delete b;
    document->Dispose();
}
BENCHMARK(BM_Blend100StepsOf1000PointShapes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace shape_blend_bench
