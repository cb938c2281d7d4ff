// The bitmap tools' stroke cycle: which of the two paint operations a sample
// reaches, where the deformable head moves the samples they paint, and what
// reaches the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "brush/engine/brush_tool_host.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/media/bitmap_brush.h"
#include "brush/particles/deformable/deformable_media.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Keeps every rectangle the tool reports, so a case can tell no report from an empty one.
class CountingHost : public Brush::IBrushToolHost {
public:
    void output_point_update(const Rect& r, short, bool) override { updates.push_back(r); }
    std::vector<Rect> updates;
};

// Logs each call with the number of simulation steps taken before it.
class LoggingBitmapTool : public Brush::CBitmapBrush {
public:
    LoggingBitmapTool() : Brush::CBitmapBrush(5, nullptr) {}
    void SetUpToolStroke(Picture::picture*, Picture::canvas*, mask_entry*) override {}
    CPixel GetColor() override { return CPixel(0); }
    void SetColor(CPixel) override {}
    void Reset(int) override {}
    // The sign tells whether the deformable head exists at this moment. On a tool's first SetUp it
    // is "-" even with the media switched on, so a tool's own set-up must not count on the head
    // being there.
    void DoSetUp() override { log.push_back(std::string("setup") + (media() ? "+" : "-")); }
    void ComputeBristles(Brush::BrushTrackingState*, Brush::BrushTrackingState*,
                         bool flag) override {
        log.push_back(std::string("bristles") + (flag ? "+" : "-"));
    }
    // A "!" would show that a previous sample was handed to the first point, where there is none
    // yet.
    void PaintFirstPoint(Brush::BrushTrackingState* previous,
                         Brush::BrushTrackingState* current) override {
        log.push_back(std::string("first") + (previous ? "!" : ""));
        // Keeps a copy of the sample, not its pointer, because the simulation moves the point in
        // place and a later step would change what was recorded.
        painted.push_back(*current->point);
    }
    void PaintNextPoint(Brush::BrushTrackingState*, Brush::BrushTrackingState* current,
                        Brush::BlendMode, Utility::CRect& changed) override {
        log.push_back("next");
        painted.push_back(*current->point);
        // Stands in for the area a real tool has painted. PaintVector passes it on to the host if
        // it is not empty.
        changed = next_rect;
    }
    std::vector<std::string> log;
    std::vector<Utility::BrushSavePnt> painted;
    Utility::CRect next_rect;
};

// Shared by the whole program, so TearDown sets it back to false for the cases that follow.
bool g_straight_lines = false;
bool straight_line_query() { return g_straight_lines; }

// The tool draws straight lines while g_straight_lines is set.
class StraightLineTool : public Brush::IEngineToolHost {
public:
    bool draws_segmented_strokes() override { return straight_line_query(); }
};

// Runs a tool through whole strokes on the shared active brush, with two samples 20 pixels apart
// on one row. The brush record and the registered hosts are put back after each case.
class BitmapBrushTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_bdef = active_brush().bdef;
        saved_flags = active_brush().bdef.behavior_flags;
        saved_dab = active_brush().bdef.dab_type;
        Brush::BrushToolHost::set(&host);
        // An empty rectangle, so painting reports nothing until a case chooses an area.
        tool.next_rect.Nullify();
        p0.x = 10 << 16, p0.y = 12 << 16;
        p1.x = 30 << 16, p1.y = 12 << 16;
        // The states only point at the samples. When the head moves a sample, p0 or p1 itself
        // changes, and a case that paints a second stroke has to set it again.
        s0.point = &p0;
        s1.point = &p1;
    }
    // Takes out both hosts, as the tool host is a member of this fixture, and writes the whole
    // brush record back.
    void TearDown() override {
        Brush::BrushToolHost::set(nullptr);
        active_brush().bdef.behavior_flags = saved_flags;
        active_brush().bdef.dab_type = saved_dab;
        Brush::EngineToolHost::set(nullptr);
        active_brush().bdef = saved_bdef;
        g_straight_lines = false;
    }
    // One complete stroke: a first sample without a predecessor, one that follows it, and the end.
    // Only the first sample passes true as the sixth argument, which reaches ComputeBristles as
    // its flag. Ending the stroke must not add an area of its own.
    void stroke() {
        Brush::PaintVectorArgs args;
        tool.PaintVector(0, nullptr, &s0, true, Brush::BlendMode(1), true, nullptr, args);
        tool.PaintVector(0, &s0, &s1, false, Brush::BlendMode(0), false, nullptr, args);
        Utility::CRect end;
        end.Nullify();
        tool.EndStroke(end);
        EXPECT_TRUE(end.IsEmpty());
    }

    Brush::brush_def_record saved_bdef;
    int32_t saved_flags = 0, saved_dab = 0;
    bool (*saved_query)() = nullptr;
    CountingHost host;
    LoggingBitmapTool tool;
    Utility::BrushSavePnt p0, p1;
    Brush::BrushTrackingState s0, s1;
};

// Checks first how the brush's settings reach the head, then that the painted samples are exactly
// those of a second head stepped by hand with the same settings.
TEST_F(BitmapBrushTest, DeformableMediaMovesEachPaintedSampleToTheSpineTip) {
    Brush::brush_def_record& b = active_brush().bdef;
    b.behavior_flags = Brush::kBehaviorDeformableMedia;
    b.dab_type = 33;
    b.oil_profile = 4;
    b.radius = 10;
    b.dm_fanness = 0.2f, b.dm_roundness = 0.4f, b.dm_profile = 0.3f, b.dm_length = 2.0f;
    b.dm_rigidity = 0.5f, b.dm_friction = 0.6f, b.dm_height_min = 0.7f;
    EXPECT_EQ(tool.SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush()), 0);
    ASSERT_NE(tool.media(), nullptr);
    const Brush::CDeformableMedia& m = *tool.media();
    EXPECT_EQ(m.m_dabType, 33);
    EXPECT_EQ(m.m_oilProfile, 4);
    EXPECT_EQ(m.m_spineCount, 1);
    EXPECT_EQ(m.InterpolatedSpineCount(), 0);
    // The settings as the head takes them.
    EXPECT_DOUBLE_EQ(m.m_fanness, 0.1 + 0.35 * double(0.2f));
    // Settings from 0 to 1 are mapped into narrower ranges: roundness 0.4 gives 0.46, and height
    // 0.7 gives a rest height of 0.805 with a range of 0.295 above it. The floats are widened to
    // double first, because 0.4f is not exactly 0.4.
    EXPECT_DOUBLE_EQ(m.m_roundness, 0.1 + 0.9 * double(0.4f));
    EXPECT_DOUBLE_EQ(tool.rest_height(), 0.35 + 0.65 * double(0.7f));
    EXPECT_DOUBLE_EQ(tool.height_range(), 1.1 - tool.rest_height());
    // The spine's length is the radius times the length setting, 10 * 2.
    EXPECT_DOUBLE_EQ(m.m_L, 20.0);

    // A twin head stepped by hand as the tool must: twice at the first
    // point (each step moving the sample), once at the next.
    Brush::CDeformableBitmapBrush twin;
    twin.InitializeDeformableMedia(engine(), b, 33, 4, b.dm_fanness, b.dm_roundness, b.dm_profile, b.dm_length,
                                   b.dm_rigidity, b.dm_friction, b.dm_height_min);
    // The twin moves the samples it is given, so it works on copies. On p0 and p1 themselves it
    // would shift the input of the stroke that follows.
    Utility::BrushSavePnt q0 = p0, q1 = p1;
    Brush::BrushTrackingState t0, t1;
    t0.point = &q0;
    t1.point = &q1;
    // The order and number of steps matter, as the head carries its state from one to the next.
    // The second step starts from the sample the first has already moved.
    twin.UpdateDeformableMedia(&t0, false);
    twin.UpdateDeformableMedia(&t0, false);
    twin.UpdateDeformableMedia(&t1, false);

    stroke();
    // The bristles are computed before each paint call. "setup-" shows that the head was built
    // only after DoSetUp had run.
    const std::vector<std::string> want = {"setup-", "bristles+", "first", "bristles-", "next"};
    EXPECT_EQ(tool.log, want);
    ASSERT_EQ(tool.painted.size(), 2u);
    EXPECT_EQ(tool.painted[0].x, q0.x);
    EXPECT_EQ(tool.painted[0].y, q0.y);
    EXPECT_EQ(tool.painted[1].x, q1.x);
    EXPECT_EQ(tool.painted[1].y, q1.y);
    // The spine hangs from the brush: the dab lies within its length of the pen.
    EXPECT_LE(std::abs(q1.x - (30 << 16)), 21 << 16);
    // The bound on both axes is the spine length of 20 pixels and one more to spare.
    EXPECT_LE(std::abs(q1.y - (12 << 16)), 21 << 16);
    twin.TerminateDeformableMedia();
    twin.TerminateDeformableMedia(); // twice is harmless
    EXPECT_EQ(twin.media(), nullptr);
}

// An unchanged brush keeps its head, and with it the state of the simulation. A change to a
// setting the head was built from has to give a head with the new values.
TEST_F(BitmapBrushTest, SetUpKeepsTheHeadUntilASettingChanges) {
    Brush::brush_def_record& b = active_brush().bdef;
    b.behavior_flags = Brush::kBehaviorDeformableMedia;
    b.radius = 8;
    tool.SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    const Brush::CDeformableMedia* first = tool.media();
    ASSERT_NE(first, nullptr);
    tool.SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    // The same address and no change in between: the second SetUp left the head alone.
    EXPECT_EQ(tool.media(), first);
    struct Case {
        const char* name;
        void (*change)(Brush::brush_def_record&);
    };
    const Case cases[] = {
        {"fanness", [](Brush::brush_def_record& d) { d.dm_fanness += 0.25f; }},
        {"length", [](Brush::brush_def_record& d) { d.dm_length += 1.0f; }},
        {"height", [](Brush::brush_def_record& d) { d.dm_height_min = 0.1f; }},
        {"oil profile", [](Brush::brush_def_record& d) { d.oil_profile = 2; }},
        {"dab type", [](Brush::brush_def_record& d) { d.dab_type = 10; }},
        // A size change rebuilds too: a kept head would paint at the old size.
        {"radius", [](Brush::brush_def_record& d) { d.radius = 20; }},
    };
    // The changes add up, since b is not put back between rows. Each row therefore differs from
    // the one before by a single setting.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A mark the head keeps until it is rebuilt or measured again (a new
        // head may well take the old one's address).
        const_cast<Brush::CDeformableMedia*>(tool.media())->m_L = -1.0;
        c.change(b);
        tool.SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        ASSERT_NE(tool.media(), nullptr);
        EXPECT_NE(tool.media()->m_L, -1.0);
        // Worked out from the record as it stands after this row, with the length setting limited
        // to 0.05..10. In the last row the radius 20 has to show up here.
        EXPECT_EQ(tool.media()->m_L, double(b.radius) * std::clamp(double(b.dm_length), 0.05, 10.0));
    }
}

// Feeds the head values far outside its ranges and paints a stroke with them. Each setting has to
// be brought into range on the way in, so that what the simulation works with stays finite.
TEST_F(BitmapBrushTest, HostileDeformableSettingsStayInRange) {
    Brush::brush_def_record& b = active_brush().bdef;
    b.behavior_flags = Brush::kBehaviorDeformableMedia;
    b.radius = 1e30f;
    b.boost = -7;
    // NaN fails every comparison, so std::clamp would hand it through unchanged. It needs a check
    // of its own, which the isfinite test on m_fanness looks for.
    b.dm_fanness = std::numeric_limits<float>::quiet_NaN();
    b.dm_length = 1e9f;
    b.dm_rigidity = -3;
    b.dm_friction = std::numeric_limits<float>::infinity();
    b.dm_height_min = 40;
    tool.SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    ASSERT_NE(tool.media(), nullptr);
    stroke();
    ASSERT_EQ(tool.painted.size(), 2u);
    // The largest height setting counts as 1, which gives 0.35 + 0.65 = 1.0.
    EXPECT_LE(tool.rest_height(), 1.0);
    EXPECT_GE(tool.media()->m_rigidity, 0.0);
    EXPECT_LE(tool.media()->m_friction, 1.0);
    EXPECT_TRUE(std::isfinite(tool.media()->m_fanness));
    EXPECT_TRUE(std::isfinite(tool.media()->m_L));
}

// The head is left out in two cases: when the brush does not ask for it, and when the tool draws
// straight lines although the brush does. Both must leave the samples as they came.
TEST_F(BitmapBrushTest, WithoutDeformableMediaNoSimulationCallIsMade) {
    struct Case {
        const char* name;
        int32_t flags;
        bool straight_lines;
    };
    const Case cases[] = {
        {"flag off", 0, false},
        // A variant drawing straight lines does not follow the media.
        {"straight lines", Brush::kBehaviorDeformableMedia, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tool for each row, so the log starts empty and no head is left from the row
        // before.
        LoggingBitmapTool fresh;
        active_brush().bdef.behavior_flags = c.flags;
        g_straight_lines = c.straight_lines;
        // Static, so the registered pointer outlives the loop body and stays valid until TearDown
        // takes it out.
        static StraightLineTool straight;
        Brush::EngineToolHost::set(&straight);
        EXPECT_EQ(fresh.SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush()), 0);
        Brush::PaintVectorArgs args;
        fresh.PaintVector(0, nullptr, &s0, true, Brush::BlendMode(1), false, nullptr, args);
        fresh.PaintVector(0, &s0, &s1, false, Brush::BlendMode(0), false, nullptr, args);
        Utility::CRect end;
        fresh.EndStroke(end);
        EXPECT_EQ(fresh.media(), nullptr);
        // Here both samples pass false as the sixth argument, so the first entry for the bristles
        // has a "-" as well.
        const std::vector<std::string> want = {"setup-", "bristles-", "first", "bristles-", "next"};
        EXPECT_EQ(fresh.log, want);
        // The samples are painted where the pen was.
        ASSERT_EQ(fresh.painted.size(), 2u);
        EXPECT_EQ(fresh.painted[0].x, p0.x);
        EXPECT_EQ(fresh.painted[1].x, p1.x);
    }
}

TEST_F(BitmapBrushTest, OnlyAChangedRectangleReachesTheHost) {
    tool.SetUp(Brush::ActiveBrushOwner::get().engine(),
               active_brush()); // as the engine sets a tool up before it paints
    stroke(); // the next point leaves its rectangle empty
    EXPECT_TRUE(host.updates.empty());

    tool.next_rect = Utility::CRect(4, 3, 9, 20); // top, left, bottom, right
    Brush::PaintVectorArgs args;
    // With s0 as the previous sample this goes straight to the next-point call, the one that fills
    // in a rectangle.
    tool.PaintVector(0, &s0, &s1, false, Brush::BlendMode(0), false, nullptr, args);
    ASSERT_EQ(host.updates.size(), 1u);
    EXPECT_EQ(host.updates[0].top, 4);
    EXPECT_EQ(host.updates[0].left, 3);
    EXPECT_EQ(host.updates[0].bottom, 9);
    EXPECT_EQ(host.updates[0].right, 20);
}

// The brush's flags are read for each sample and not only at SetUp: between the two strokes the
// media is switched off without setting the tool up again.
TEST_F(BitmapBrushTest, ChangingTheVariantBetweenStrokesTakesEffectAtTheNextSample) {
    active_brush().bdef.behavior_flags = Brush::kBehaviorDeformableMedia;
    tool.SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    p1.x = 30 << 16;
    stroke();
    const Utility::BrushSavePnt moved = tool.painted.back();
    active_brush().bdef.behavior_flags = 0;
    // The first stroke has moved p1 in place, so it goes back to the pen's position before the
    // second.
    p1.x = 30 << 16, p1.y = 12 << 16;
    tool.painted.clear();
    stroke();
    ASSERT_EQ(tool.painted.size(), 2u);
    // Only the second sample is compared, because p0 was moved by the first stroke and has not
    // been set back.
    EXPECT_EQ(tool.painted[1].x, 30 << 16);
    EXPECT_EQ(tool.painted[1].y, 12 << 16);
    (void)moved;
}

} // namespace
