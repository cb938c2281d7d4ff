// The tablet spooler's pressure response and packet conversion, over a
// scripted tablet, and the cubic segments of stroke smoothing.
#include "script/cubic_curve.h"
#include "script/spooler.h"

#include "platform/classic/fix_math.h"
#include "platform/tablet/kvo_tablet.h"
#include "utility/fixed.h"

#include <gtest/gtest.h>

#include <deque>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using Zantiq::Orvella::Platform::Kvo::TKvoTablet;
using Zantiq::Orvella::Platform::Kvo::TKvoTabletPacket;

// Feeds the spooler from a queue the test fills beforehand. Each read takes the oldest sample, and
// an empty queue makes the read fail. Hover reads share that queue, so either kind of read uses up
// a sample the other would have had.
class ScriptedTablet : public TKvoTablet {
public:
    explicit ScriptedTablet(uint16_t levels) {
        mPressureLevels = levels;
        mAvailable = true;
    }
    bool SyncOSMouseDown(int, int, int) override { return syncFinds; }
    bool ReadPacket(TKvoTabletPacket& p) override {
        if (queue.empty()) return false;
        p = queue.front();
        queue.pop_front();
        return true;
    }
    bool ReadHoverPacket(TKvoTabletPacket& p) override { return ReadPacket(p); }
    // A tablet sample at (x, y) with the button down, pressure and no tilt.
    void push(int x, int y, uint16_t pressure, bool down = true) {
        // Value-initialised, so the tilt stays zero; the drag test needs that to see the host's
        // mouse tilt and bearing take over.
        TKvoTabletPacket p{};
        p.deviceKind = Zantiq::Orvella::Platform::Kvo::kKvoTabletDeviceTablet;
        p.buttonDown = down;
        p.pressureValid = true;
        p.pressure = pressure;
        p.x = x;
        p.y = y;
        p.ticks = 77;
        queue.push_back(p);
    }
    bool syncFinds = true;
    std::deque<TKvoTabletPacket> queue;
};

class Host : public Zantiq::Orvella::Script::ISpoolerHost {
public:
    TKvoTablet* Tablet() override { return tablet; }
    int32_t PressureScale() override { return scale; }
    int32_t PressurePower() override { return power; }
    float MouseTilt() override { return 0.25f; }
    float MouseBearing() override { return 0.5f; }
    // The spooler adds this origin to a tablet position: (200, 50) becomes (100, 40) in the
    // GetPoint test.
    Point LocalOriginOf(EditArea*) override {
        Point origin{};
        origin.h = -100;
        origin.v = -10;
        return origin;
    }
    TKvoTablet* tablet = nullptr;
    // 0x10000 is 1.0 in 16.16, so by default neither the scale nor the power bends the pressure
    // response.
    int32_t scale = 0x10000;
    int32_t power = 0x10000;
};

class Spooler : public ::testing::Test {
protected:
    void SetUp() override {
        // The host goes in before any spooler is made. The spooler is one shared instance, so
        // disposing it here keeps a table or button state of an earlier test out of this one.
        Zantiq::Orvella::Script::SpoolerHostSlot::set(&host);
        CSpooler::dispose();
    }
    void TearDown() override {
        CSpooler::dispose();
        // The slot points at a member of this fixture, so it is emptied before the fixture is
        // destroyed.
        Zantiq::Orvella::Script::SpoolerHostSlot::set(nullptr);
    }
    Host host;
};

TEST_F(Spooler, PressureTableFollowsScaleAndPower) {
    ScriptedTablet tablet(1024);
    host.tablet = &tablet;
    CSpooler* s = CSpooler::getInstance();
    s->init();
    EXPECT_EQ(s->tableLastIndex(), 1023);
    EXPECT_EQ(s->pressureAt(1023), 0x10000);
    // An entry is level / last index, raised to the power: 512 / 1023 is about 0.5005.
    EXPECT_EQ(s->pressureAt(512), Utility::FixedPower(FixRatio(512, 1023), 0x10000));
    EXPECT_EQ(s->pressureAt(0), 0);
    // Scale 0.5: every level from the middle up is full pressure.
    s->tableCalc(true, 0x8000, 0x10000);
    // The ratio is divided by the scale and capped at 1.0: 512 / 1023 / 0.5 is just over 1, while
    // level 400 below gives about 0.78.
    for (int level : {512, 700, 1023}) EXPECT_EQ(s->pressureAt(level), 0x10000) << level;
    EXPECT_LT(s->pressureAt(400), 0x10000);
    // Without force an existing table of the right size is kept.
    s->tableCalc(false, 0x10000, 0x10000);
    // Level 700 would be about 0.68 at scale 1.0, so full pressure here shows that the table built
    // with scale 0.5 is still in use.
    EXPECT_EQ(s->pressureAt(700), 0x10000);
    // A zero scale gives full pressure instead of dividing by zero.
    s->tableCalc(true, 0, 0x10000);
    EXPECT_EQ(s->pressureAt(1), 0x10000);
}

TEST_F(Spooler, TwoLevelsOrFewerAreFullPressure) {
    for (uint16_t levels : {0, 1, 2}) {
        ScriptedTablet tablet(levels);
        host.tablet = &tablet;
        // The tablet of the previous turn is gone by now, so the spooler is made anew for this
        // one.
        CSpooler::dispose();
        CSpooler* s = CSpooler::getInstance();
        s->init();
        EXPECT_EQ(s->pressureAt(0), 0x10000) << levels;
        EXPECT_EQ(s->pressureAt(1), 0x10000) << levels;
    }
}

TEST_F(Spooler, DragSamplesConvertToStrokeUnitsUntilTheButtonGoesUp) {
    ScriptedTablet tablet(4096);
    host.tablet = &tablet;
    CSpooler* s = CSpooler::getInstance();
    int32_t x, y, p, t, tilt, bearing, wheel, rotation;
    EXPECT_FALSE(s->dragEvent(&x, &y, &p, &t, nullptr, &tilt, &bearing, &wheel, &rotation)); // not down yet
    s->mouseDown(Point{0, 0}, 0);
    ASSERT_FALSE(s->isUp());
    tablet.push(12, 34, 4095);
    // The sample with the button up ends the drag: reading it returns false and sets the spooler
    // up, so (13, 35) is not handed out as a stroke point.
    tablet.push(13, 35, 10, false);
    ASSERT_TRUE(s->dragEvent(&x, &y, &p, &t, nullptr, &tilt, &bearing, &wheel, &rotation));
    EXPECT_EQ(x, 12 << 16);
    EXPECT_EQ(y, 34 << 16);
    EXPECT_EQ(p, 0x10000);
    EXPECT_EQ(t, 77);
    // No tilt on the pen: the variant's mouse values, rounded to 16.16.
    EXPECT_EQ(tilt, 0x4000);
    // 0.5 * 0x10000 = 0x8000, from the host's MouseBearing; the tilt above is 0.25 in the same
    // units.
    EXPECT_EQ(bearing, 0x8000);
    EXPECT_FALSE(s->dragEvent(&x, &y, &p, &t, nullptr, &tilt, &bearing, &wheel, &rotation));
    EXPECT_TRUE(s->isUp());
    EXPECT_FALSE(CSpooler::StillDown());
    // A pressure level past the announced count takes the table's last entry.
    s->mouseDown(Point{0, 0}, 0);
    // The table for 4096 levels ends at index 4095, so 60000 used as it stands would read far
    // beyond it.
    tablet.push(1, 1, 60000);
    ASSERT_TRUE(s->dragEvent(&x, &y, &p, nullptr, nullptr, &tilt, &bearing, &wheel, nullptr));
    EXPECT_EQ(p, 0x10000);
}

TEST_F(Spooler, NoTabletMeansEveryReadFails) {
    CSpooler* s = CSpooler::getInstance();
    s->init();
    s->mouseDown(Point{5, 5}, 0);
    int32_t v[8];
    EXPECT_FALSE(s->dragEvent(&v[0], &v[1], &v[2], &v[3], nullptr, &v[4], &v[5], &v[6], &v[7]));
    EXPECT_FALSE(s->moveEvent(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]));
    Point where;
    EXPECT_FALSE(CSpooler::GetPoint(nullptr, &where, 0));
    // With no tablet the spooler must not stay down, or a caller looping until the button goes up
    // would never finish.
    EXPECT_TRUE(CSpooler::getInstance()->isUp());
}

TEST_F(Spooler, GetPointThinsToEveryNthSampleInWindowCoordinates) {
    ScriptedTablet tablet(1024);
    host.tablet = &tablet;
    tablet.push(0, 0, 0); // the mouse-down's own sample, read by Prepare
    for (int i = 0; i < 7; ++i) tablet.push(200 + i, 50, 100);
    // The document event is only handed on to the host, which this test's
    // host ignores; any storage stands in for it.
    alignas(16) unsigned char storage[64] = {};
    // Prepare has to run before GetPoint: it takes the first queued sample, so the points counted
    // below begin at x = 200.
    CSpooler::Prepare(*reinterpret_cast<const DocEvent*>(storage), Point{0, 0});
    std::vector<int> taken;
    Point where;
    for (int i = 0; i < 7; ++i)
        if (CSpooler::GetPoint(nullptr, &where, 3)) taken.push_back(where.h);
    EXPECT_EQ(taken, (std::vector<int>{100, 103, 106})); // first, fourth, seventh; origin -100
    EXPECT_EQ(where.v, 40);
}

TEST(CubicCurves, CatmullRomBezierAndTheConversionAgree) {
    CubicCurve c;
    c.g0 = 0, c.g1 = 1, c.g2 = 2, c.g3 = 3;
    // The segment runs from g1 to g2, with half of g2 - g0 as its starting slope: d = 1 and c = (2
    // - 0) / 2 = 1. Evenly spaced values give a straight line, so a and b vanish and t = 0.5 gives
    // 1.5.
    c.CatmullGeomToCoef();
    EXPECT_EQ(c.a, 0);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.c, 1);
    EXPECT_EQ(c.d, 1);
    EXPECT_FLOAT_EQ(c.EvaluateAt(0.5f), 1.5f);
    CubicCurve b;
    b.g0 = 0, b.g1 = 0, b.g2 = 1, b.g3 = 1;
    b.BezierGeomToCoef();
    EXPECT_FLOAT_EQ(b.EvaluateAt(0.5f), 0.5f);

    float k[4] = {0.2f, 1.7f, -0.4f, 2.9f};
    CubicCurve catmull;
    catmull.g0 = k[0], catmull.g1 = k[1], catmull.g2 = k[2], catmull.g3 = k[3];
    catmull.CatmullGeomToCoef();
    CubicCurve bezier;
    // The conversion yields only control values, so BezierGeomToCoef must follow before
    // evaluating. Both curves start at k[1] = 1.7 and end at k[2] = -0.4.
    bezier.CatmullToBezierGeom(k);
    bezier.BezierGeomToCoef();
    for (float t : {0.0f, 0.5f, 1.0f}) EXPECT_NEAR(bezier.EvaluateAt(t), catmull.EvaluateAt(t), 1e-5f) << t;

    Utility::CPoint2D pts[4] = {{0, 0}, {1, 10}, {2, 20}, {3, 30}};
    CubicCurve2D path;
    path.CatmullGeomToCoef(pts);
    const Utility::CPoint2D mid = path.EvaluateAt(0.5f);
    EXPECT_FLOAT_EQ(mid.x, 1.5f);
    EXPECT_FLOAT_EQ(mid.y, 15.0f);
    CubicCurve2D bez;
    bez.CatmullToBezierGeom(pts);
    bez.BezierGeomToCoef();
    EXPECT_NEAR(bez.EvaluateAt(0.5f).y, 15.0f, 1e-5f);
}

} // namespace
