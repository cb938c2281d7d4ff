// The bitmap tools' stroke cycle: which of the two paint operations a sample
// reaches, the deformable media steps around them, and what reaches the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brush/engine/brush_tool_host.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/media/bitmap_brush.h"

namespace {

class CountingHost : public IBrushToolHost {
public:
    void output_point_update(const Rect& r, short, bool) override { updates.push_back(r); }
    std::vector<Rect> updates;
};

// Logs each call with the number of simulation steps taken before it.
class LoggingBitmapTool : public CBitmapBrush {
public:
    LoggingBitmapTool() : CBitmapBrush(5, nullptr) {}
    void SetUpStroke(picture*, canvas*, mask_entry*) override {}
    CPixel GetColor() override { return CPixel(0); }
    void SetColor(CPixel) override {}
    void Reset(int) override {}
    void DoSetUp() override { log.push_back("setup@" + std::to_string(dm_steps())); }
    void ComputeBristles(BrushTrackingState*, BrushTrackingState*, bool flag) override {
        log.push_back(std::string("bristles") + (flag ? "+" : "-") + "@" + std::to_string(dm_steps()));
    }
    void PaintFirstPoint(BrushTrackingState* previous, BrushTrackingState*) override {
        log.push_back(std::string("first") + (previous ? "!" : "") + "@" + std::to_string(dm_steps()));
    }
    void PaintNextPoint(BrushTrackingState*, BrushTrackingState*, BlendMode, CRect& changed) override {
        log.push_back("next@" + std::to_string(dm_steps()));
        changed = next_rect;
    }
    std::vector<std::string> log;
    CRect next_rect;
};

bool g_straight_lines = false;
bool straight_line_query() { return g_straight_lines; }

// The tool draws straight lines while g_straight_lines is set.
class StraightLineTool : public IEngineToolHost {
public:
    bool draws_segmented_strokes() override { return straight_line_query(); }
};

class BitmapBrushTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_flags = glbOrvella.bdef.behavior_flags;
        saved_dab = glbOrvella.bdef.dab_type;
        BrushToolHost::set(&host);
        tool.next_rect.Nullify();
        p0.x = 10 << 16, p0.y = 12 << 16;
        p1.x = 30 << 16, p1.y = 12 << 16;
        s0.point = &p0;
        s1.point = &p1;
    }
    void TearDown() override {
        BrushToolHost::set(nullptr);
        glbOrvella.bdef.behavior_flags = saved_flags;
        glbOrvella.bdef.dab_type = saved_dab;
        EngineToolHost::set(nullptr);
        deformable_bdef = {};
        g_straight_lines = false;
    }
    void stroke() {
        PaintVectorArgs args;
        tool.PaintVector(0, nullptr, &s0, true, BlendMode(1), true, nullptr, args);
        tool.PaintVector(0, &s0, &s1, false, BlendMode(0), false, nullptr, args);
        CRect end;
        end.Nullify();
        tool.EndStroke(end);
        EXPECT_TRUE(end.IsEmpty());
    }

    int32_t saved_flags = 0, saved_dab = 0;
    bool (*saved_query)() = nullptr;
    CountingHost host;
    LoggingBitmapTool tool;
    BrushSavePnt p0, p1;
    BrushTrackingState s0, s1;
};

TEST_F(BitmapBrushTest, DeformableMediaStepsTwiceAtTheFirstPointOnceLaterAndTwiceLiftedAtTheEnd) {
    glbOrvella.bdef.behavior_flags = kBehaviorDeformableMedia;
    glbOrvella.bdef.dab_type = 33;
    deformable_bdef = {4, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
    EXPECT_EQ(tool.SetUp(), 0);
    ASSERT_TRUE(tool.dm_active());
    EXPECT_EQ(tool.dm_dab_type(), 33);
    EXPECT_EQ(tool.dm_settings().oil_profile, 4);
    EXPECT_DOUBLE_EQ(tool.dm_settings().rigidity, 0.5);
    EXPECT_DOUBLE_EQ(tool.dm_settings().height_min, 0.7);

    stroke();
    const std::vector<std::string> want = {"setup@0", "bristles+@0", "first@2", "bristles-@2", "next@3"};
    EXPECT_EQ(tool.log, want);
    EXPECT_EQ(tool.dm_steps(), 5);
    EXPECT_EQ(tool.dm_lifted_steps(), 2);
    // The tip followed the samples, not the lifted steps.
    EXPECT_EQ(tool.dm_tip_x(), p1.x);
    EXPECT_EQ(tool.dm_tip_y(), p1.y);
}

TEST_F(BitmapBrushTest, WithoutDeformableMediaNoSimulationCallIsMade) {
    struct Case {
        const char* name;
        int32_t flags;
        bool straight_lines;
    };
    const Case cases[] = {
        {"flag off", 0, false},
        // A variant drawing straight lines does not follow the media.
        {"straight lines", kBehaviorDeformableMedia, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoggingBitmapTool fresh;
        glbOrvella.bdef.behavior_flags = c.flags;
        g_straight_lines = c.straight_lines;
        static StraightLineTool straight;
        EngineToolHost::set(&straight);
        EXPECT_EQ(fresh.SetUp(), 0);
        PaintVectorArgs args;
        fresh.PaintVector(0, nullptr, &s0, true, BlendMode(1), false, nullptr, args);
        fresh.PaintVector(0, &s0, &s1, false, BlendMode(0), false, nullptr, args);
        CRect end;
        fresh.EndStroke(end);
        EXPECT_FALSE(fresh.dm_active());
        EXPECT_EQ(fresh.dm_initialisations(), 0);
        EXPECT_EQ(fresh.dm_steps(), 0);
        const std::vector<std::string> want = {"setup@0", "bristles-@0", "first@0", "bristles-@0", "next@0"};
        EXPECT_EQ(fresh.log, want);
    }
}

TEST_F(BitmapBrushTest, OnlyAChangedRectangleReachesTheHost) {
    stroke(); // the next point leaves its rectangle empty
    EXPECT_TRUE(host.updates.empty());

    tool.next_rect = CRect(4, 3, 9, 20); // top, left, bottom, right
    PaintVectorArgs args;
    tool.PaintVector(0, &s0, &s1, false, BlendMode(0), false, nullptr, args);
    ASSERT_EQ(host.updates.size(), 1u);
    EXPECT_EQ(host.updates[0].top, 4);
    EXPECT_EQ(host.updates[0].left, 3);
    EXPECT_EQ(host.updates[0].bottom, 9);
    EXPECT_EQ(host.updates[0].right, 20);
}

TEST_F(BitmapBrushTest, ChangingTheVariantBetweenStrokesTakesEffectAtTheNextSample) {
    glbOrvella.bdef.behavior_flags = kBehaviorDeformableMedia;
    tool.SetUp();
    stroke();
    EXPECT_EQ(tool.dm_steps(), 5);
    glbOrvella.bdef.behavior_flags = 0;
    stroke();
    EXPECT_EQ(tool.dm_steps(), 5);
}

} // namespace
