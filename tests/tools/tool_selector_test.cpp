// The tool selector as the document's tool: creation by number and name,
// refusals of unknown ones, the postponed change, the state guard, and the
// dropper replacement that stands in for a tool for one press.
#include "tools_fixture.h"

namespace tools_test {
namespace {

// A tool that records its life and can refuse to end or hand over.
class ProbeTool : public CTool {
public:
    bool RequiresReset(unsigned int id) const override { return id == kGeneralStateChange; }
    bool QueryEndTool() override {
        ++asked;
        return agree;
    }
    bool SwitchToNextTool() override { return handOver; }
    short GetNextTool() override { return kDropperToolNumber; }
    ReplacementTool CheckToolReplacement(const DocEvent& e) override {
        return (e.modifiers & Zantiq::Orvella::Tools::kModifierMask) == kOptionKey ? 1 : 0;
    }
    void OnMouseDown(const DocEvent&) override { ++ownPresses; }
    static inline int asked = 0;
    static inline bool agree = true;
    static inline bool handOver = false;
    static inline int ownPresses = 0;
};

TEST_F(ToolTest, ToolsByNumberAndName) {
    EXPECT_TRUE(set_tool(kDropperToolNumber));
    EXPECT_EQ(g_Tool().number(), kDropperToolNumber);
    EXPECT_NE(dynamic_cast<CDropperTool*>(g_Tool().GetCurrentTool()), nullptr);
    CTool* before = g_Tool().GetCurrentTool();
    EXPECT_EQ(g_Tool().SetNewTool(kDropperToolNumber), kDropperToolNumber);
    EXPECT_EQ(g_Tool().GetCurrentTool(), before) << "the same number keeps the tool";

    for (short bad : {short(0), short(-1), short(38), short(1000)}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(set_tool(bad));
        EXPECT_EQ(g_Tool().number(), kDropperToolNumber);
        EXPECT_EQ(CToolSelector::CreateTool(bad), nullptr);
    }
    EXPECT_TRUE(set_tool_by_name("Move Tool"));
    EXPECT_EQ(g_Tool().number(), 2);
    EXPECT_FALSE(set_tool_by_name("Airbrush Tool"));
    EXPECT_FALSE(set_tool_by_name(""));
    EXPECT_EQ(g_Tool().number(), 2);
    // An unknown name is remembered with index 0 and stays unknown.
    EXPECT_EQ(gToolNamesAndIds().getId("Airbrush Tool"), 0);
    EXPECT_FALSE(set_tool_by_name("Airbrush Tool"));
    EXPECT_EQ(gToolNamesAndIds().getName(28), "Eyedropper Tool");
    EXPECT_EQ(gToolNamesAndIds().getName(7), "");
    EXPECT_TRUE(set_tool_by_name("Eyedropper Tool"));
    EXPECT_EQ(g_Tool().number(), kDropperToolNumber);
    // Tools without behaviour of their own yet still carry their numbers.
    EXPECT_TRUE(set_tool(33));
    EXPECT_EQ(g_Tool().number(), 33);
}

TEST_F(ToolTest, PostponedChangeAppliesAtTheRelease) {
    NewDocument(40);
    g_Tool().DelayToolSwitch(kDropperToolNumber);
    Zantiq::Orvella::Document::EDI__mouse_up_event(Event(5, 5));
    EXPECT_EQ(g_Tool().number(), kDropperToolNumber);
    EXPECT_EQ(g_Tool().PendingTool(), 0);
    g_Tool().DelayToolSwitch(40);
    g_Tool().ValidateTool();
    EXPECT_EQ(g_Tool().number(), kDropperToolNumber);
    EXPECT_EQ(g_Tool().PendingTool(), 0);
}

class StateGuard : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        ProbeTool::asked = 0;
        ProbeTool::agree = true;
        ProbeTool::handOver = false;
        ProbeTool::ownPresses = 0;
        CToolSelector::RegisterToolFactory(3, [] { return std::unique_ptr<CTool>(new ProbeTool()); });
        ASSERT_TRUE(set_tool(3));
    }
    void TearDown() override {
        CToolSelector::RegisterToolFactory(3, nullptr);
        ToolTest::TearDown();
    }
};

TEST_F(StateGuard, OnlyTheOuterGuardAsksAndARefusalStays) {
    ASSERT_NE(dynamic_cast<ProbeTool*>(g_Tool().GetCurrentTool()), nullptr);
    ProbeTool::agree = false;
    {
        CToolSelector::StateManager outer;
        {
            CToolSelector::StateManager inner;
            EXPECT_TRUE(inner.AcceptStateChange(kGeneralStateChange)) << "an inner guard never asks";
        }
        EXPECT_FALSE(outer.AcceptStateChange(kGeneralStateChange));
        EXPECT_FALSE(outer.AcceptStateChange(kGeneralStateChange));
        EXPECT_EQ(ProbeTool::asked, 1);
        EXPECT_EQ(g_Tool().number(), 3);
    }
    {
        CToolSelector::StateManager other;
        EXPECT_TRUE(other.AcceptStateChange(7)) << "a change the tool survives is not asked about";
    }
    EXPECT_EQ(ProbeTool::asked, 1);
    EXPECT_EQ(CToolSelector::StateManager::sInstanceCount, 0);
}

TEST_F(StateGuard, AnAgreeingToolHandsOverBeforeTheChange) {
    ProbeTool::handOver = true;
    CToolSelector::StateManager guard;
    EXPECT_TRUE(guard.AcceptStateChange(kGeneralStateChange));
    EXPECT_EQ(g_Tool().number(), kDropperToolNumber);
}

TEST_F(StateGuard, OptionPressGoesToTheDropperReplacement) {
    NewDocument(40);
    set_brush_state_cur_color(0);
    using namespace Zantiq::Orvella::Document;
    EDI__mouse_down_event(Event(10, 10, kOptionKey));
    EXPECT_EQ(ProbeTool::ownPresses, 0);
    EXPECT_TRUE(g_Tool().GetCurrentTool()->busy);
    EXPECT_EQ(DropperColors::get().ActiveColorValue(), kBlank);
    EDI__mouse_up_event(Event(10, 10, kOptionKey));
    EXPECT_FALSE(g_Tool().GetCurrentTool()->busy);
    EDI__mouse_down_event(Event(10, 10));
    EXPECT_EQ(ProbeTool::ownPresses, 1);
    EDI__mouse_up_event(Event(10, 10));
}

TEST(ToolBase, KeyModifierCodes) {
    const struct {
        uint32_t modifiers;
        int code;
    } cases[] = {
        {kCommandKey, 2}, {kShiftKey, 3}, {kCommandKey | kShiftKey, 5}, {kOptionKey, 1},
        {kCommandKey | kOptionKey, 4}, {0, 0}, {kControlKey, 0}, {kControlKey | kCommandKey, 0},
        {kCommandKey | 0x0400 /* caps lock */, 2},
    };
    for (const auto& c : cases) {
        DocEvent e;
        e.modifiers = c.modifiers;
        EXPECT_EQ(CTool::GetKeyModifier(e), c.code) << std::hex << c.modifiers;
    }
}

TEST(ToolBase, PointStorageRefusesWhenFull) {
    ASSERT_TRUE(CTool::EnsureStorageForNPoints(10));
    const int capacity = CTool::StoredPointCapacity();
    EXPECT_EQ(capacity, 128) << "storage grows in steps of 128";
    for (int i = 0; i < capacity - 8; ++i) ASSERT_TRUE(CTool::AppendPoint(int16_t(i), 0));
    // Exactly eight free slots: a rectangle needs nine.
    EXPECT_FALSE(CTool::AppendRectAsLines(Rect{0, 0, 10, 10}));
    CTool::ClearReplacementToolPoints();
    ASSERT_TRUE(CTool::AppendRectAsLines(Rect{1, 2, 3, 4})); // top, left, bottom, right
    const int32_t* p = CTool::StoredPoints();
    const int32_t expected[16] = {2, 1, 4, 1, 4, 1, 4, 3, 4, 3, 2, 3, 2, 3, 2, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], expected[i] * 65536) << i;
    ASSERT_TRUE(CTool::EnsureStorageForNPoints(1000));
    EXPECT_EQ(CTool::StoredPointCapacity(), 1000);
    CTool::KillToolTempStorage();
    EXPECT_FALSE(CTool::AppendPoint(1, 1));
}

TEST(ToolBase, BulkTransform) {
    CTool::SetBulkTransformIdentity();
    CTool::SetBulkTransformXFormOriginFixed(5 << 16, 5 << 16);
    EXPECT_TRUE(CTool::IsBulkTransformIdentity()) << "the origin is not looked at";
    CTool::SetBulkTransformXFormFixed(0, -0x10000, 0x10000, 0); // a quarter turn about the origin
    CTool::SetBulkTransformTranslateFixed(1 << 16, 0);
    EXPECT_FALSE(CTool::IsBulkTransformIdentity());
    const int32_t in[4] = {6 << 16, 5 << 16, 5 << 16, 7 << 16};
    int32_t out[4];
    CTool::BulkTransformPoints(in, 2, out);
    EXPECT_EQ(out[0], 6 << 16);
    EXPECT_EQ(out[1], 6 << 16);
    EXPECT_EQ(out[2], 4 << 16);
    EXPECT_EQ(out[3], 5 << 16);
    CTool::SetBulkTransformIdentity();
}

} // namespace
} // namespace tools_test
