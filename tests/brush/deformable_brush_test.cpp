// The bristle tools' deformable mixin: the head kept while its settings stay,
// the pressure ramp and its length from "boost", the touch-down first sample,
// which sample paints first, the click that still paints, the lag and its cap,
// the blade held to the paper and the bristles' opacity in the air.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brush/engine/engine_context.h"
#include "brush/media/bristle_brush.h"
#include "brush/particles/deformable/deformable_media.h"
#include "brush/particles/deformable_brush.h"
#include "support/current_brush.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

namespace deformable_brush_test {

// Records each paint call with the counter and the pressure it saw.
class RecordingMixin : public Brush::CDeformableBristleBrush {
public:
    // What a paint call saw at the moment it was made. The values are copied, since the mixin
    // changes its counter and the sample's pressure as the stroke goes on.
    struct Call {
        char kind;
        int counter;
        int32_t pressure;
    };
    // Neither override calls its base, so a stroke leaves only these records: 'F' for the first
    // paint, 'N' for the following ones. The pressure is read through the current state, so it is
    // the value a real painter would have been given.
    void PaintFirstPoint(Brush::BrushTrackingState*, Brush::BrushTrackingState* cur, int) override {
        calls.push_back({'F', point_counter(), cur->point->pressure});
    }
    void PaintNextPoint(Brush::BrushTrackingState*, Brush::BrushTrackingState* cur,
                        Brush::BlendMode, Utility::CRect&, int) override {
        calls.push_back({'N', point_counter(), cur->point->pressure});
    }
    std::vector<Call> calls;
};

// Sets up a known brush definition and 32 bristles for each test. The mixin reads its settings
// through a pointer to the shared active brush, so a test may change boost before it starts a
// stroke, and the whole definition is put back afterwards.
class DeformableBrushTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = active_brush().bdef;
        active_brush().bdef.radius = 10.0f;
        active_brush().bdef.boost = 0.0f;
        bristles.resize(32);
        // Spreads the bristles in a spiral on four rings of radius 2.25, 4.5, 6.75 and 9, so they
        // all lie inside the brush radius of 10. For example, i = 5 gives r = 9 * 2 / 4 = 4.5.
        for (int i = 0; i < 32; ++i) {
            const double r = 9.0 * double(i % 4 + 1) / 4.0, a = 2.399963 * i;
            bristles[size_t(i)].offsetX = float(r * std::cos(a));
            bristles[size_t(i)].offsetY = float(r * std::sin(a));
        }
    }
    void TearDown() override { active_brush().bdef = saved; }
    // Built anew for each call, because a test may resize the vector: a stored set would keep the
    // old count.
    Brush::DeformableBristleSet Set() {
        return {bristles.data(), int32_t(bristles.size()), &active_brush().bdef, &engine()};
    }
    // The base settings. The order after the oil profile is fanness, roundness, profile, length,
    // rigidity, friction, height, the same as in the Case rows of the first test.
    void Init(RecordingMixin& m, int dabType = 8, double rigidity = 0.5, double friction = 0.6) {
        m.InitializeDeformableMedia(engine(), Set(), dabType, 1, 0.3, 0.6, 0.5, 2.0, rigidity, friction, 0.4);
    }
    // Makes a sample in 16.16 fixed point. The conversion cuts off the fraction: a pressure of 0.8
    // becomes 52428, not 52428.8, so tests that need the exact pressure read it back from the
    // sample.
    static Brush::OwnedTrackingState Sample(double x, double y, double pressure, double tilt = 0,
                                            double bearing = 0) {
        Brush::OwnedTrackingState s;
        s.pnt.x = int32_t(x * 65536);
        s.pnt.y = int32_t(y * 65536);
        s.pnt.pressure = int32_t(pressure * 65536);
        s.pnt.tilt = int32_t(tilt * 65536);
        s.pnt.bearing = int32_t(bearing * 65536);
        return s;
    }
    // The stroke's next sample: previous and current as the tool hands them.
    void Next(RecordingMixin& m, Brush::OwnedTrackingState& prev, Brush::OwnedTrackingState& cur) {
        // The changed area is required by the call but not looked at here, so it starts empty at
        // each step and is dropped.
        Utility::CRect changed;
        changed.Nullify();
        m.DeformableMediaNextPoint(Set(), &prev, &cur, Brush::BlendMode(0), changed, 0);
    }
    // A value that a freshly built head is expected not to have in m_L, so finding it again means
    // the head was kept.
    static constexpr double kHeadMark = -1.0;
    // media() only gives a const pointer, so the mark has to be written through a cast. The head
    // is not usable for a stroke afterwards, as m_L scales its heights.
    static void MarkHead(RecordingMixin& m) {
        const_cast<Brush::CDeformableMedia*>(m.media())->m_L = kHeadMark;
    }
    Brush::brush_def_record saved;
    std::vector<Brush::TBristlePoint> bristles;
};

TEST_F(DeformableBrushTest, TheHeadIsKeptUntilASettingOrTheBristleCountChanges) {
    RecordingMixin m;
    Init(m);
    const Brush::CDeformableMedia* first = m.media();
    ASSERT_NE(first, nullptr);
    // Five spines are simulated whatever the bristle count, while the interpolated ones match the
    // bristles one to one.
    EXPECT_EQ(first->m_spineCount, 5);
    EXPECT_EQ(first->InterpolatedSpineCount(), 32);
    Init(m);
    EXPECT_EQ(m.media(), first) << "the same settings keep the head";
    struct Case {
        const char* name;
        int dab, profile;
        double fanness, roundness, prof, length, rigidity, friction, height;
    };
    // Each row differs from the base settings of Init in exactly one value, so a rebuild can only
    // come from that value.
    const Case cases[] = {
        {"dab type", 9, 1, 0.3, 0.6, 0.5, 2.0, 0.5, 0.6, 0.4},
        {"oil profile", 8, 2, 0.3, 0.6, 0.5, 2.0, 0.5, 0.6, 0.4},
        {"fanness", 8, 1, 0.4, 0.6, 0.5, 2.0, 0.5, 0.6, 0.4},
        {"roundness", 8, 1, 0.3, 0.7, 0.5, 2.0, 0.5, 0.6, 0.4},
        {"profile", 8, 1, 0.3, 0.6, 0.6, 2.0, 0.5, 0.6, 0.4},
        {"length", 8, 1, 0.3, 0.6, 0.5, 2.5, 0.5, 0.6, 0.4},
        {"rigidity", 8, 1, 0.3, 0.6, 0.5, 2.0, 0.4, 0.6, 0.4},
        {"friction", 8, 1, 0.3, 0.6, 0.5, 2.0, 0.5, 0.7, 0.4},
        {"height", 8, 1, 0.3, 0.6, 0.5, 2.0, 0.5, 0.6, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes back to the base settings first. The head left by the previous row was built with
        // another value, and comparing against it would change two settings at once.
        Init(m);
        // A mark only the head made before carries (a new head may well take
        // the old one's address).
        MarkHead(m);
        m.InitializeDeformableMedia(engine(), Set(), c.dab, c.profile, c.fanness, c.roundness, c.prof, c.length,
                                    c.rigidity, c.friction, c.height);
        ASSERT_NE(m.media(), nullptr);
        EXPECT_NE(m.media()->m_L, kHeadMark);
    }
    // The settings are the base ones both before and after the resize. Shrinking a vector does not
    // move its data either, so the count is the only thing that differs.
    Init(m);
    MarkHead(m);
    bristles.resize(20);
    Init(m);
    EXPECT_NE(m.media()->m_L, kHeadMark) << "another bristle count";
    EXPECT_EQ(m.media()->InterpolatedSpineCount(), 20);
    m.TerminateDeformableMedia();
    // Terminating twice must be harmless: the second call finds no head.
    m.TerminateDeformableMedia();
    EXPECT_EQ(m.media(), nullptr);
}

TEST_F(DeformableBrushTest, TheRampLengthFollowsBoostExceptForTheDynamicStamps) {
    struct Case {
        int dab;
        float boost;
        int ramp;
    };
    // The ramp is 50 - 40 * boost with boost held to 0..1: 0.25 gives 50 - 10 = 40, 9 counts as 1
    // and gives 10, -3 counts as 0 and gives 50. NaN also ends up at 50. Dab types 48, 49, 50 and
    // 52 get a ramp of 1 whatever the boost.
    const Case cases[] = {{8, 0.0f, 50},  {8, 1.0f, 10},  {8, 0.5f, 30},   {8, 0.25f, 40},
                          {48, 0.0f, 1},  {49, 0.0f, 1},  {50, 0.7f, 1},   {52, 0.0f, 1},
                          {8, 9.0f, 10},  {8, -3.0f, 50}, {8, float(NAN), 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dab " << c.dab << " boost " << c.boost);
        // Boost is set before the mixin is initialized and the stroke begun, and the length is
        // read only after the first point.
        active_brush().bdef.boost = c.boost;
        RecordingMixin m;
        Init(m, c.dab);
        Brush::OwnedTrackingState first = Sample(50, 50, 0.8);
        m.DeformableMediaFirstPoint(Set(), &first);
        EXPECT_EQ(m.ramp_length(), c.ramp);
    }
}

TEST_F(DeformableBrushTest, AStrokeTouchesDownThenRampsThePressureIn) {
    RecordingMixin m;
    Init(m);
    Brush::OwnedTrackingState first = Sample(50, 50, 0.8);
    m.DeformableMediaFirstPoint(Set(), &first);
    // The first point writes into the sample it is given, so the copy in prev below starts with
    // zero pressure too.
    EXPECT_EQ(first.pnt.pressure, 0) << "the caller's first sample reads no pressure";
    EXPECT_EQ(m.point_counter(), 0);
    EXPECT_EQ(m.lag(), 0.0);
    const Brush::CDeformableMedia& media = *m.media();
    const double L = media.m_L, rest = m.rest_height(), range = m.height_range();
    // The height is (rest + (1 - P) * range) * L for a pressure P, so P = 0 gives the highest
    // position of the ramp.
    EXPECT_DOUBLE_EQ(media.m_brush.position[2], (rest + range) * L) << "touching down";
    const int N = m.ramp_length();
    ASSERT_EQ(N, 50);
    Brush::OwnedTrackingState prev = first;
    // Three steps more than the ramp, so that the steps at and after its end are covered as well.
    for (int k = 0; k < N + 3; ++k) {
        SCOPED_TRACE(k);
        Brush::OwnedTrackingState cur = Sample(50 + 2 * (k + 1), 50, 0.8);
        // Taken from the stored fixed-point value through float, and before the step, which gets
        // the sample through a writable pointer.
        const double pressure = double(float(cur.pnt.pressure) / 65536.0f);
        Next(m, prev, cur);
        // The ramp is quadratic in the step number. With N = 50, step 0 has no pressure yet, step
        // 25 has 625 / 2500 = a quarter of it, about 0.2 of 0.8, and from step 50 on it is whole.
        const double P = k > N ? pressure : double(k) * k / (double(N) * N) * pressure;
        EXPECT_NEAR(media.m_brush.position[2], (rest + (1 - P) * range) * L, 1e-9);
        prev = cur;
    }
    // The second sample after the first point paints first, the later ones next.
    ASSERT_EQ(m.calls.size(), size_t(N + 2));
    // Of the 53 steps the first paints nothing, which leaves 52 calls: one 'F' with the counter at
    // 1, then 51 'N'.
    EXPECT_EQ(m.calls[0].kind, 'F');
    EXPECT_EQ(m.calls[0].counter, 1);
    for (size_t i = 1; i < m.calls.size(); ++i) EXPECT_EQ(m.calls[i].kind, 'N') << i;
    Utility::CRect changed;
    changed.Nullify();
    m.DeformableMediaEndStroke(Set(), changed);
    EXPECT_EQ(m.calls.size(), size_t(N + 2)) << "a stroke with samples paints nothing more";
}

TEST_F(DeformableBrushTest, AClickPaintsOneDabAtTheFirstSampleWithItsFullPressure) {
    RecordingMixin m;
    Init(m);
    Brush::OwnedTrackingState first = Sample(60, 40, 0.9);
    m.DeformableMediaFirstPoint(Set(), &first);
    Utility::CRect changed;
    changed.Nullify();
    // No sample came between the first point and the end, so ending the stroke has to do the
    // painting itself.
    m.DeformableMediaEndStroke(Set(), changed);
    ASSERT_EQ(m.calls.size(), 2u);
    EXPECT_EQ(m.calls[0].kind, 'F');
    EXPECT_EQ(m.calls[1].kind, 'N');
    // Compared with a fresh sample, because the pressure in first was set to zero by the first
    // point. The mixin must have kept the original value.
    EXPECT_EQ(m.calls[0].pressure, Sample(60, 40, 0.9).pnt.pressure);
    EXPECT_EQ(m.calls[1].pressure, Sample(60, 40, 0.9).pnt.pressure);
    // With the counter at the ramp's length the factor k * k / (N * N) is 1.
    EXPECT_EQ(m.calls[1].counter, m.ramp_length()) << "no ramp on the second step";
    const Brush::CDeformableMedia& media = *m.media();
    // The head ends at the height for the full pressure: about 0.9 leaves a tenth of the range
    // above the rest height.
    const double P = double(float(Sample(60, 40, 0.9).pnt.pressure) / 65536.0f);
    EXPECT_NEAR(media.m_brush.position[2], (m.rest_height() + (1 - P) * m.height_range()) * media.m_L,
                1e-9);
    float most = 0;
    for (const Brush::TBristlePoint& b : bristles) most = std::max(most, b.deformOpacity);
    EXPECT_GT(most, 0.0f) << "the pressed bristles paint";
    // A second end of stroke has no first point left: nothing more.
    m.DeformableMediaEndStroke(Set(), changed);
    EXPECT_EQ(m.calls.size(), 2u);
    // Lifted off, no bristle paints.
    m.UpdateDeformableMedia(Set(), nullptr, false);
    for (const Brush::TBristlePoint& b : bristles) EXPECT_EQ(b.deformOpacity, 0.0f);
}

TEST_F(DeformableBrushTest, TheLagGrowsToItsCapAgainstTheBristlesAndShrinksAlongThem) {
    active_brush().bdef.boost = 1.0f; // a ramp of 10
    RecordingMixin m;
    Init(m, 8, 0.5, 0.6);
    const Brush::CDeformableMedia& media = *m.media();
    // The cap is (1 - 0.5) * 0.6 = 0.3. It is computed from the head's own stored values, so that
    // the comparisons below can be exact.
    const double cap = (1 - media.m_rigidity) * media.m_friction;
    ASSERT_NEAR(cap, 0.3, 1e-6);
    // Tilted along +x: moving toward -x goes against the bristles.
    Brush::OwnedTrackingState prev = Sample(300, 100, 0.7, 0.5, 0.0);
    m.DeformableMediaFirstPoint(Set(), &prev);
    double x = 300;
    // The pressure is whole after 10 steps, and the remaining ones give the lag time to reach its
    // cap.
    for (int k = 0; k < 40; ++k) {
        x -= 12;
        Brush::OwnedTrackingState cur = Sample(x, 100, 0.7, 0.5, 0.0);
        Next(m, prev, cur);
        prev = cur;
    }
    EXPECT_DOUBLE_EQ(m.lag(), cap) << "held at the cap";
    x -= 12;
    Brush::OwnedTrackingState more = Sample(x, 100, 0.7, 0.5, 0.0);
    Next(m, prev, more);
    EXPECT_DOUBLE_EQ(m.lag(), cap) << "stays at the cap";
    prev = more;
    // Only three steps back, since each must still find some lag to take away: a move of 12 takes
    // 0.005 * 12 = 0.06 from at most 0.3.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const double before = m.lag();
        x += 12;
        Brush::OwnedTrackingState cur = Sample(x, 100, 0.7, 0.5, 0.0);
        Next(m, prev, cur);
        const double* at = media.m_brush.position;
        const double* was = media.m_brush.previous_position;
        // The loss is measured on the distance the head itself moved, not on the distance between
        // the samples.
        const double w = 0.005 * std::hypot(at[0] - was[0], at[1] - was[1]);
        EXPECT_NEAR(m.lag(), std::max(0.0, before - w), 1e-12);
        EXPECT_LT(m.lag(), before);
        prev = cur;
    }
}

TEST_F(DeformableBrushTest, ABladeIsHeldToThePaperWhateverThePressure) {
    std::vector<double> heights;
    for (double pressure : {0.1, 0.5, 1.0}) {
        SCOPED_TRACE(pressure);
        RecordingMixin m;
        Init(m, 10);
        ASSERT_TRUE(m.media()->IsKnife());
        Brush::OwnedTrackingState first = Sample(80, 80, pressure, 0.3, 0.2);
        m.DeformableMediaFirstPoint(Set(), &first);
        Brush::OwnedTrackingState prev = first;
        // The first of these steps stays at x = 80, where the stroke began, so a step of zero
        // length is covered too.
        for (int k = 0; k < 5; ++k) {
            Brush::OwnedTrackingState cur = Sample(80 + 3 * k, 80, pressure, 0.3, 0.2);
            Next(m, prev, cur);
            prev = cur;
        }
        heights.push_back(m.media()->m_brush.position[2]);
        EXPECT_GE(heights.back(), 0.0);
    }
    // Compared exactly: the pressure must not enter the height of a blade at all, not even by
    // rounding.
    EXPECT_EQ(heights[0], heights[1]);
    EXPECT_EQ(heights[0], heights[2]);
}

TEST_F(DeformableBrushTest, HostileSettingsAndSamplesLeaveTheBristlesFinite) {
    RecordingMixin m;
    // In order: NaN fanness, negative roundness, huge profile, NaN length, rigidity and friction
    // far outside 0..1, NaN height. A head must still be built.
    m.InitializeDeformableMedia(engine(), Set(), 8, 1, NAN, -5, 1e30, NAN, 1e9, -1e9, NAN);
    ASSERT_NE(m.media(), nullptr);
    Brush::OwnedTrackingState first = Sample(10, 10, 0.5);
    first.pnt.tilt = INT32_MAX;
    first.pnt.bearing = INT32_MIN;
    m.DeformableMediaFirstPoint(Set(), &first);
    Brush::OwnedTrackingState prev = first;
    for (int k = 0; k < 20; ++k) {
        Brush::OwnedTrackingState cur = Sample(10 + 40 * k, 10, 1.0);
        // Swings between about -32768 and 32768 in fixed point, where a normal pressure is 0..1.
        cur.pnt.pressure = k % 2 ? INT32_MAX : INT32_MIN;
        Next(m, prev, cur);
        prev = cur;
        // Checked after each step, so a failure stops at the step that caused it instead of
        // showing up only at the end.
        for (const Brush::TBristlePoint& b : bristles) {
            ASSERT_TRUE(std::isfinite(b.x) && std::isfinite(b.y));
            ASSERT_TRUE(b.deformOpacity >= 0.0f && b.deformOpacity <= 1.0f);
        }
    }
    EXPECT_TRUE(std::isfinite(m.lag()));
}

} // namespace deformable_brush_test
