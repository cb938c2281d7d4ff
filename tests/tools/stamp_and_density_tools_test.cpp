// Dodge, burn and the rubber stamp on a real document: dodge lightens and
// burn darkens paint under a drag, each with its own built-in brush kept by
// name; the rubber stamp's cloning brush stays in the program-wide
// definition for as long as it is the current tool, its mode chooses the
// hard or soft brush at once, and leaving it brings the main brush back.
#include "tools_fixture.h"

#include "support/current_brush.h"
#include "tools/density_tools.h"
#include "tools/eraser_tool.h"
#include "tools/rubber_stamp_tool.h"

namespace tools_test {
namespace {

using namespace Zantiq::Orvella::Document;

// Records what the stamp asks of its clone points instead of moving any: resets keeps the flag of
// each call in order and corners counts the calls, so a test can tell a repeated call from a
// single one.
class ClonePoints : public ISubstitutedBrushServices {
public:
    void ResetClonePointsOnBrushBuild(bool reset) override { resets.push_back(reset); }
    void CloneSourcePointsToCorners() override { ++corners; }
    std::vector<bool> resets;
    int corners = 0;
};

class SubstitutedTools : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        SubstitutedBrushServices::set(&services);
        // The mode is static and outlives any one tool or test, so it is set to false here and
        // again in TearDown. The services go in first because a change of mode calls them.
        CRubberStampTool::SetMode(false);
    }
    // The order matters: leaving the stamp still calls the services, so the brush tool is chosen
    // while they are set. The pointer is cleared last because services is a member and dies with
    // the fixture.
    void TearDown() override {
        g_Tool().SetNewTool(kBrushToolNumber);
        CRubberStampTool::SetMode(false);
        SubstitutedBrushServices::set(nullptr);
        ToolTest::TearDown();
    }
    // One sample is queued ahead of the press and of each of the 16 moves (x = 15 to 90 in steps
    // of 5), so every one of those events finds its own. The release queues none.
    void Stroke(int y) {
        samples.queue.push_back(Sample(10, y, 0x10000, 0));
        EDI__mouse_down_event(Event(10, y));
        for (int x = 15; x <= 90; x += 5) {
            samples.queue.push_back(Sample(x, y, 0x10000, x));
            EDI__null_event(Event(x, y));
        }
        EDI__mouse_up_event(Event(90, y));
    }
    // Adds the three low bytes and ignores the top one, giving 0 to 765; a larger sum means a
    // lighter pixel.
    static int Sum(uint32_t p) { return int(p & 0xFF) + int((p >> 8) & 0xFF) + int((p >> 16) & 0xFF); }
    orvella_test::ScopedEnv resources{"ORVELLA_RESOURCES", orvella_test::resources_dir()};
    ClonePoints services;
};

TEST_F(SubstitutedTools, DodgeLightensAndBurnDarkensUnderADrag) {
    NewDocument(100, 20.0f);
    Stroke(50);
    const Point on = PicturePixel(50, 50);
    ASSERT_EQ(Pixel(on.h, on.v), kPaint);
    const float mainRadius = active_brush().bdef.radius;
    struct Case {
        short tool;
        int sign; // +1 lighter, -1 darker
    } const cases[] = {{kDodgeToolNumber, +1}, {kBurnToolNumber, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        ASSERT_TRUE(set_tool(c.tool));
        auto* tool = dynamic_cast<CDensityTool*>(g_Tool().GetCurrentTool());
        ASSERT_NE(tool, nullptr);
        EXPECT_FALSE(tool->name().empty()) << "kept by name";
        EXPECT_EQ(tool->brush().version_number, 0.0f);
        EXPECT_EQ(tool->brush().radius, 44.96f);
        // Burn works on the pixel that dodge has already lightened, so the starting sum is read
        // afresh for each tool. Multiplying by the sign lets one check serve both: a burn from 300
        // to 240 gives -1 * -60 = 60, which passes.
        const int before = Sum(Pixel(on.h, on.v));
        for (int pass = 0; pass < 6; ++pass) Stroke(50);
        const int after = Sum(Pixel(on.h, on.v));
        EXPECT_GT(c.sign * (after - before), 0) << before << " -> " << after;
        EXPECT_EQ(active_brush().bdef.radius, mainRadius) << "the main brush is back after each stroke";
    }
    ASSERT_TRUE(set_tool(kBrushToolNumber));
    EXPECT_FALSE(BrushSubstitution::instance()->hasSubstitution());
}

TEST_F(SubstitutedTools, TheDensityBrushesDiffer) {
    CDodgeTool dodge;
    CBurnTool burn;
    BrushDefinition d, b;
    dodge.GetDefault(d);
    burn.GetDefault(b);
    EXPECT_EQ(d.pen_type, 19);
    EXPECT_EQ(b.pen_type, 20);
    EXPECT_EQ(d.radius_animator, 4) << "the dodge brush grows with pressure";
    EXPECT_EQ(b.radius_animator, 1);
    EXPECT_EQ(b.dab_flags, 2);
    EXPECT_EQ(d.dab_flags, 0);
    EXPECT_FLOAT_EQ(d.min_radius_fraction, 0.356f);
    EXPECT_EQ(d.opacity, b.opacity);
    EXPECT_EQ(d.dab_type, 0);
}

TEST_F(SubstitutedTools, TheBuiltInBrushesStartFromOneRoundPen) {
    CDodgeTool dodge;
    CBurnTool burn;
    CRubberStampTool stamp;
    CEraserTool eraser;
    // The four tools are reached through their common base, so one set of checks covers each
    // tool's GetDefault. No document is opened and none of them is made current.
    CSubstitutedBrushTool* const tools[] = {&dodge, &burn, &stamp, &eraser};
    for (CSubstitutedBrushTool* tool : tools) {
        BrushDefinition b;
        b.thinness = b.depth = b.transition_finish = 9.0f; // what a zeroed start clears
        tool->GetDefault(b);
        EXPECT_EQ(b.thinness, 1.0f);
        EXPECT_EQ(b.min_x_squeeze, 1.0f);
        EXPECT_EQ(b.min_y_squeeze, 1.0f);
        EXPECT_EQ(b.max_x_squeeze, 1.0f);
        EXPECT_EQ(b.max_y_squeeze, 1.0f);
        EXPECT_EQ(b.squeeze_log, 2.0f);
        EXPECT_EQ(b.oil_profile, 8) << "soft round";
        EXPECT_EQ(b.bristle_fraction, 0.42f);
        EXPECT_EQ(b.z_drawing_type, 1) << "pen";
        EXPECT_EQ(b.z_drawing_mask, 1) << "colour";
        EXPECT_EQ(b.depth, 1.0f);
        EXPECT_EQ(b.transition_finish, 1.571f);
        // The condition covers both comparisons: dodge and burn expect 24.9, the stamp and the
        // eraser 0.
        EXPECT_EQ(b.base_angle, tool == &dodge || tool == &burn ? 24.9f : 0.0f)
            << "the rest starts at zero";
    }
}

TEST_F(SubstitutedTools, TheRubberStampKeepsItsBrushInWhileCurrent) {
    NewDocument(60, 7.0f);
    // A copy, not a reference, because the cloning brush overwrites this same definition while the
    // stamp is current.
    const BrushDefinition main = active_brush().bdef;
    ASSERT_TRUE(set_tool(kRubberStampToolNumber));
    auto* stamp = dynamic_cast<CRubberStampTool*>(g_Tool().GetCurrentTool());
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->substitutionNumber(), 2);
    EXPECT_EQ(active_brush().bdef.pen_type, 11) << "the cloning brush is in from the start";
    EXPECT_EQ(active_brush().bdef.radius, 25.0f);
    EXPECT_EQ(active_brush().bdef.version_number, 8.0f);
    // Choosing the stamp makes exactly one reset call, with false; leaving it later adds one with
    // true.
    EXPECT_EQ(services.resets, (std::vector<bool>{false}));

    // A stroke's own swaps do nothing while the stamp is current.
    BrushSubstitution::instance()->switchToMain();
    EXPECT_EQ(active_brush().bdef.pen_type, 11);

    // The mode takes the other brush in at once; the same value changes nothing.
    active_brush().bdef.radius = 30.0f; // a change made while the stamp is in
    CRubberStampTool::SetMode(true);
    EXPECT_EQ(stamp->substitutionNumber(), 1);
    EXPECT_EQ(active_brush().bdef.pen_type, 11);
    // Both modes' brushes have radius 25, so the 30 set above is what proves that a fresh brush
    // came in: had the old definition stayed, 30 would still be here.
    EXPECT_EQ(active_brush().bdef.radius, 25.0f);
    EXPECT_EQ(services.corners, 1);
    CRubberStampTool::SetMode(true);
    EXPECT_EQ(services.corners, 1);

    ASSERT_TRUE(set_tool(kBrushToolNumber));
    EXPECT_EQ(active_brush().bdef.pen_type, main.pen_type);
    EXPECT_EQ(active_brush().bdef.radius, main.radius);
    EXPECT_FALSE(BrushSubstitution::instance()->hasSubstitution());
    EXPECT_EQ(services.resets.back(), true);
    // The count was 1 after the change of mode, so leaving the stamp makes one more corner call.
    EXPECT_EQ(services.corners, 2);
}

} // namespace
} // namespace tools_test
