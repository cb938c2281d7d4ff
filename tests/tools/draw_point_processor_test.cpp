// The draw point processor's merging rules, pinned by tables of queued
// points and the points that reach the stroke driver: straight runs at
// steady pen values collapse to their break points, a turn or a jump or a
// pressure change ends a run, boost 0 merges nothing, and a cleared held
// point is never drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brush/engine/engine_context.h"
#include "support/current_brush.h"
#include "tools/draw_point_processor.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using Zantiq::Orvella::Tools::DrawPointProcessor;
using Zantiq::Orvella::Tools::DrawPointSink;

struct Drawn {
    char kind; // 'F' first point, 'N' next point
    int32_t x, y, pressure;
};
std::vector<Drawn> g_drawn;

Utility::BrushSavePnt Pt(double x, double y, int32_t pressure = 1000) {
    Utility::BrushSavePnt p;
    p.x = int32_t(std::lround(x * 65536.0));
    p.y = int32_t(std::lround(y * 65536.0));
    p.pressure = pressure;
    return p;
}

class Processor : public ::testing::Test {
protected:
    void SetUp() override {
        saved = active_brush().bdef;
        g_drawn.clear();
        DrawPointProcessor::SetSink(
            DrawPointSink{[](Utility::BrushSavePnt* p) {
                              g_drawn.push_back({'F', p->x, p->y, p->pressure});
                              return true;
                          },
                          [](Utility::BrushSavePnt* p) {
                              g_drawn.push_back({'N', p->x, p->y, p->pressure});
                          }});
        // Whatever an earlier stroke left held is forgotten.
        DrawPointProcessor::Instance().Clear();
    }
    void TearDown() override {
        DrawPointProcessor::Instance().Clear();
        DrawPointProcessor::SetSink({});
        active_brush().bdef = saved;
    }
    // Queues the first point, the rest as next points, then draws what is held.
    static std::string Run(std::vector<Utility::BrushSavePnt> points) {
        DrawPointProcessor& dp = DrawPointProcessor::Instance();
        dp.QueueFirst(&points[0]);
        for (size_t i = 1; i < points.size(); ++i) dp.QueueNext(&points[i]);
        dp.DrawRemaining();
        std::string out;
        for (const Drawn& d : g_drawn) {
            for (size_t i = 0; i < points.size(); ++i)
                if (points[i].x == d.x && points[i].y == d.y && points[i].pressure == d.pressure) {
                    if (!out.empty()) out += ' ';
                    out += d.kind + std::to_string(i);
                    break;
                }
        }
        return out;
    }
    brush_def_record saved;
};

struct RunCase {
    const char* what;
    float boost;
    std::vector<Utility::BrushSavePnt> points;
    const char* drawn; // indices of the queued points that reach the driver
};

TEST_F(Processor, MergesStraightSteadyRuns) {
    const double d2 = 10.0 * std::tan(2.0 * M_PI / 180.0);
    const double d15 = 10.0 * std::tan(1.5 * M_PI / 180.0);
    const RunCase cases[] = {
        {"boost 0 passes every point in order", 0.0f,
         {Pt(0, 0), Pt(10, 0), Pt(20, 0), Pt(30, 0), Pt(40, 0)}, "F0 N1 N2 N3 N4"},
        // Radius 4 counts as 25: a step may be up to 25 pixels from the run's previous point.
        {"straight drag keeps only break points", 1.0f,
         {Pt(0, 0), Pt(10, 0), Pt(20, 0), Pt(30, 0), Pt(40, 0), Pt(50, 0)}, "F0 N3 N5"},
        {"a turn of 2 degrees ends the run", 1.0f, {Pt(0, 0), Pt(10, 0), Pt(20, d2)}, "F0 N1 N2"},
        {"a turn of 1.5 degrees continues it", 1.0f, {Pt(0, 0), Pt(10, 0), Pt(20, d15)}, "F0 N2"},
        {"a pressure jump is drawn at once", 1.0f, {Pt(0, 0), Pt(10, 0, 2000), Pt(20, 0, 2000)}, "F0 N1 N2"},
        {"pressure within 2 percent merges", 1.0f,
         {Pt(0, 0), Pt(10, 0, 1015), Pt(20, 0, 990), Pt(30, 0, 1020)}, "F0 N3"},
        {"pressure beyond 2 percent of the anchor breaks", 1.0f,
         {Pt(0, 0), Pt(10, 0, 1015), Pt(20, 0, 1021)}, "F0 N1 N2"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        active_brush().bdef.boost = c.boost;
        active_brush().bdef.radius = 4.0f;
        g_drawn.clear();
        EXPECT_EQ(Run(c.points), c.drawn);
    }
}

TEST_F(Processor, RadiusBoundsTheStepOfARun) {
    active_brush().bdef.boost = 1.0f;
    active_brush().bdef.radius = 500.0f; // counts as 100
    EXPECT_EQ(Run({Pt(0, 0), Pt(50, 0), Pt(100, 0), Pt(150, 0)}), "F0 N3");
    g_drawn.clear();
    active_brush().bdef.boost = 0.25f; // steps up to 50 pixels
    EXPECT_EQ(Run({Pt(0, 0), Pt(50, 0), Pt(100, 0), Pt(151, 0)}), "F0 N2 N3");
}

TEST_F(Processor, SteadyTabletTest) {
    struct Case {
        int32_t reference, value;
        bool steady;
    } const cases[] = {
        {1000, 980, true}, {1000, 1020, true}, {1000, 979, false}, {1000, 1021, false},
        {0, 0, true},      {0, 1, false},      {-1000, -1000, false}, {-1000, -990, false},
    };
    const DrawPointProcessor& dp = DrawPointProcessor::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reference) + " vs " + std::to_string(c.value));
        for (int32_t Utility::BrushSavePnt::*field :
             {&Utility::BrushSavePnt::pressure, &Utility::BrushSavePnt::tilt,
              &Utility::BrushSavePnt::bearing, &Utility::BrushSavePnt::wheel,
              &Utility::BrushSavePnt::rotation}) {
            Utility::BrushSavePnt a{}, b{};
            a.*field = c.reference;
            b.*field = c.value;
            EXPECT_EQ(dp.CheckTabletParams(a, b), c.steady);
        }
    }
    // Time, position and audio level are not compared.
    Utility::BrushSavePnt a = Pt(0, 0), b = Pt(900, 900);
    b.time = 5000;
    b.audio_level = 0.5f;
    EXPECT_TRUE(dp.CheckTabletParams(a, b));
}

TEST_F(Processor, ClearedHeldPointIsNeverDrawn) {
    active_brush().bdef.boost = 1.0f;
    DrawPointProcessor& dp = DrawPointProcessor::Instance();
    Utility::BrushSavePnt p0 = Pt(0, 0), p1 = Pt(10, 0), q0 = Pt(100, 100);
    dp.QueueFirst(&p0);
    dp.QueueNext(&p1);
    EXPECT_TRUE(dp.pending());
    dp.Clear();
    dp.QueueFirst(&q0);
    dp.DrawRemaining();
    ASSERT_EQ(g_drawn.size(), 2u);
    EXPECT_EQ(g_drawn[1].kind, 'F');
    EXPECT_EQ(g_drawn[1].x, q0.x);

    // Clear before DrawRemaining at a stroke's end drops the held point too.
    g_drawn.clear();
    dp.QueueFirst(&p0);
    dp.QueueNext(&p1);
    dp.Clear();
    dp.DrawRemaining();
    ASSERT_EQ(g_drawn.size(), 1u);
    EXPECT_EQ(g_drawn[0].kind, 'F');
}

} // namespace
