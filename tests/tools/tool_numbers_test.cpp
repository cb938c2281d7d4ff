// Choosing tools by number: the fixed tool sets, the checks of a change (a
// refusing tool, a drag under way), the toolbox and data sources told after
// it, the sub-tool groups, the double-click actions, and the "new_tool" and
// "sub_tool" script commands: written when a tool changes, parsed, refused
// when out of range, and replayed so that the replayed choice changes what a
// drag on the document does.
#include "tools_fixture.h"

#include "databinding/events.h"
#include "document/zoom.h"
#include "tools/navigation_tools.h"
#include "tools/tool_numbers.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tools_test {
namespace {

using namespace Zantiq::Orvella::Document;

// What the tools tell the toolbox and the palettes.
class ToolboxProbe : public IToolChangeServices {
public:
    // The index counts toolbox buttons from 0 and is not the tool number: the tests below see 25
    // for tool 26 and 15 for tool 34.
    void ShowCurrentTool(short index) override { shown.push_back(index); }
    void PrepareTool(short n) override { prepared.push_back(n); }
    void ToolSwitching(short from, short to) override { switches.push_back({from, to}); }
    void SelectionDoubleClick() override { ++selectionClicks; }
    void ResetRotateDocument() override { ++rotateResets; }
    std::vector<short> shown, prepared;
    std::vector<std::pair<short, short>> switches;
    int selectionClicks = 0, rotateResets = 0;
};

// A tool that may refuse to end.
class StubbornTool : public CTool {
public:
    // The selector builds the tool through a factory, so a test has no object to configure
    // beforehand and sets the static answer instead. It outlives the test and must be put back to
    // false by whoever changes it.
    bool QueryEndTool() override { return agree; }
    static inline bool agree = false;
};

// The toolbox probe registered and the sub-tool memory cleared around a test.
template <class Base> class WithToolboxProbe : public Base {
protected:
    // The probe is registered after the base set-up, so tool changes made there are not recorded.
    // The remembered sub-tools are reached through free functions and would carry over from an
    // earlier test, hence the reset of these groups to 0.
    void SetUp() override {
        Base::SetUp();
        ToolChangeServices::set(&probe);
        for (ToolGroup g : {ToolGroup::Pointer, ToolGroup::Rect, ToolGroup::Pen, ToolGroup::Oval, ToolGroup::Scissors,
                            ToolGroup::Page})
            set_group_subtool(g, 0);
    }
    // The registry is given the address of a member of the fixture, so it has to be cleared before
    // the fixture goes away.
    void TearDown() override {
        ToolChangeServices::set(nullptr);
        Base::TearDown();
    }
    ToolboxProbe probe;
};
using ToolNumbers = WithToolboxProbe<ToolTest>;
using ToolScripts = WithToolboxProbe<ScriptedToolTest>;

// The two answers are separate: tools 2, 3 and 10 can be nudged but show no control points, while
// 11, 16, 20 and 34 do both. Numbers that name no tool, such as -1 and 0, must simply give false.
TEST(ToolSets, ControlPointsAndNudging) {
    struct Case {
        short n;
        bool points, nudge;
    } const cases[] = {
        {-1, false, false}, {0, false, false}, {1, false, false}, {2, false, true},   {3, false, true},
        {9, false, false},  {10, false, true}, {11, true, true},  {15, false, false}, {16, true, true},
        {20, true, true},   {21, false, false}, {34, true, true}, {35, false, false}, {63, false, false},
        {64, false, false}, {100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(shows_control_points(c.n), c.points);
        EXPECT_EQ(tool_allows_nudge(c.n), c.nudge);
    }
    EXPECT_TRUE(is_shape_display_tool(15));
    EXPECT_FALSE(is_text_editing_tool(2));
}

// Follows one tool change after another, because each choice must also clear what the previous one
// set: the cloner source is true after tool 26 and false again after the dropper.
TEST_F(ToolNumbers, AChangeIsPreparedShownAndSetsTheDataSources) {
    ToolDataSources& sources = tool_data_sources();
    ASSERT_TRUE(set_tool(26));
    EXPECT_EQ(probe.prepared, (std::vector<short>{26}));
    EXPECT_EQ(probe.shown.back(), 25);
    EXPECT_TRUE(sources.clonerTool.getValue());
    EXPECT_FALSE(sources.anyBrushTool.getValue());
    ASSERT_TRUE(set_tool(kDropperToolNumber));
    EXPECT_TRUE(sources.dropperTool.getValue());
    EXPECT_FALSE(sources.clonerTool.getValue());
    ASSERT_TRUE(set_tool(34));
    EXPECT_EQ(probe.shown.back(), 15) << "tool 34 shows on the button of tool 16";
    // get_tool() counts from 0, so tool 34 reads as 33, whereas g_Tool().number() gives the tool
    // number itself.
    EXPECT_EQ(get_tool(), 33);
    ASSERT_TRUE(set_tool(kBrushToolNumber));
    EXPECT_TRUE(sources.anyBrushTool.getValue());
    EXPECT_FALSE(sources.anyBrushToolUsingGrain.getValue());
    // The switch notice carries tool numbers, not button indices: from 34 to 1, although the
    // button shown for 34 was 15.
    EXPECT_EQ(probe.switches.back(), (std::pair<short, short>{34, 1}));

    // The current number again changes nothing and prepares nothing.
    probe.prepared.clear();
    // Choosing the current tool counts as success. The list was cleared just before, so one entry
    // in it would mean the tool had been prepared a second time.
    EXPECT_TRUE(set_tool(kBrushToolNumber));
    EXPECT_TRUE(probe.prepared.empty());
    // Numbers that name no tool are refused.
    EXPECT_FALSE(set_tool(0));
    EXPECT_FALSE(new_mode(38));
    EXPECT_EQ(g_Tool().number(), kBrushToolNumber);
}

// There are two ways to be kept waiting. A tool that answers false to QueryEndTool loses the
// request, while a tool that agrees but is busy has the new number stored as pending, to be
// applied by ValidateTool once busy is false.
TEST_F(ToolNumbers, ARefusingOrBusyToolKeepsItsPlace) {
    CToolSelector::RegisterToolFactory(3, [] { return std::unique_ptr<CTool>(new StubbornTool()); });
    ASSERT_TRUE(set_tool(3));
    // Cleared so that the list holds just what the refused change shows: button 2, which is tool 3
    // counted from 0.
    probe.shown.clear();
    EXPECT_FALSE(set_tool(kDropperToolNumber));
    EXPECT_EQ(g_Tool().number(), 3);
    EXPECT_EQ(probe.shown, (std::vector<short>{2})) << "the toolbox goes back to the current tool";
    StubbornTool::agree = true;
    g_Tool().GetCurrentTool()->busy = true;
    EXPECT_FALSE(set_tool(kDropperToolNumber));
    EXPECT_EQ(g_Tool().number(), 3);
    EXPECT_EQ(g_Tool().PendingTool(), kDropperToolNumber);
    g_Tool().GetCurrentTool()->busy = false;
    g_Tool().ValidateTool();
    EXPECT_EQ(g_Tool().number(), kDropperToolNumber);
    // Both the static answer and the factory for number 3 belong to the whole process; left as
    // they are here, they would reach later tests that choose tool 3.
    StubbornTool::agree = false;
    CToolSelector::RegisterToolFactory(3, nullptr);
}

// In the rectangle group, sub-index 1 is tool 5 and sub-index 2 is tool 6. set_subtool picks the
// group from the current tool, so the same call with 1 means the rotate tool once tool 25 is
// current.
TEST_F(ToolNumbers, SubToolGroupsRememberTheirMember) {
    ASSERT_TRUE(set_tool(5));
    set_subtool(1);
    EXPECT_EQ(g_Tool().number(), 5);
    EXPECT_EQ(get_group_subtool(ToolGroup::Rect), 0) << "the member already current is not stored";
    set_subtool(2);
    EXPECT_EQ(g_Tool().number(), 6);
    EXPECT_EQ(get_subtool(), 2);
    // The grid enters the page group: its members are the hand and rotate tools.
    ASSERT_TRUE(set_tool(25));
    set_subtool(1);
    EXPECT_EQ(g_Tool().number(), kRotateToolNumber);
    EXPECT_EQ(get_group_subtool(ToolGroup::Page), 1);
    // A tool of no group ignores sub-tools.
    ASSERT_TRUE(set_tool(kBrushToolNumber));
    set_subtool(1);
    EXPECT_EQ(g_Tool().number(), kBrushToolNumber);
    EXPECT_EQ(get_subtool(), 0);
    // Switching by number leaves the memory alone.
    EXPECT_EQ(get_group_subtool(ToolGroup::Rect), 2);
}

TEST_F(ToolNumbers, DoubleClicksOnTheToolbox) {
    NewDocument(100);
    EditArea* area = window->GetEditArea();
    EditArea::SetCurrent(area);
    Picture::canvas& c = *area->GetCanvas();
    // Zoom is 16.16 fixed point, so 0x20000 is 200 %. Together with a centre moved to 10, it gives
    // the double-click two things to restore: 100 % and the middle of the 100 pixel picture, 50.
    zoom_window(0x20000, area, false, nullptr, false);
    c.picture_centre[0] = 10 << 16;
    area->set_view_transform();
    tool_double_click("Zoom Tool");
    EXPECT_EQ(c.zoom, 0x10000);
    EXPECT_EQ(c.picture_centre[0], 50 << 16);
    tool_double_click(short(3));
    tool_double_click(short(4));
    tool_double_click("Rotate Tool");
    tool_double_click("Airbrush Tool");
    tool_double_click(short(0));
    // The counts cover the five calls above together: two selection clicks and one rotate reset,
    // with the remaining calls leaving both counts alone.
    EXPECT_EQ(probe.selectionClicks, 2);
    EXPECT_EQ(probe.rotateResets, 1);
    // The current area is a static pointer, so it is cleared before the test ends; the last call
    // then shows that a double-click without an area is harmless.
    EditArea::SetCurrent(nullptr);
    tool_double_click("Pan Tool"); // no current area: nothing
}

TEST_F(ToolNumbers, ToolboxDoubleClickEventsAreAnsweredByName) {
    NewDocument(100);
    EditArea* area = window->GetEditArea();
    EditArea::SetCurrent(area);
    // The object is not used by name afterwards. It is there for what its construction sets up, as
    // the responders below are looked up by event name alone.
    DoubleClickHandler handler;
    struct Case {
        const char* event;
        int selectionClicks, rotateResets;
    } const cases[] = {
        {"onSelectionDoubleClick", 1, 0},
        {"onRotateDoubleClick", 1, 1},
        {"onBrushDoubleClick", 1, 1},
    };
    // The probe is not reset between rows, so the expected counts are running totals: the brush
    // row repeats 1 and 1 because that event adds nothing to either.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        auto* responder = Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find(c.event);
        ASSERT_NE(responder, nullptr);
        responder->onEvent(nullptr, nullptr, nullptr);
        EXPECT_EQ(probe.selectionClicks, c.selectionClicks);
        EXPECT_EQ(probe.rotateResets, c.rotateResets);
    }
    zoom_window(0x20000, area, false, nullptr, false);
    auto* magnify = Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find("onMagnifyDoubleClick");
    ASSERT_NE(magnify, nullptr);
    magnify->onEvent(nullptr, nullptr, nullptr);
    EXPECT_EQ(area->GetCanvas()->zoom, 0x10000);
    EditArea::SetCurrent(nullptr);
}

// ---- scripts

TEST_F(ToolScripts, LinesTurnIntoTokensAndBack) {
    // The limits can be read from the rows here and in the refused list below: new_tool takes 0
    // but not -1 or 38, tool 4 takes sub-index 2 but not 3, and tool 16 takes 4 but not 5. Zero
    // parses although it names no tool; that is dealt with at playback.
    struct Case {
        const char* line;
        std::vector<unsigned char> token;
    } const cases[] = {
        {"new_tool 29\n", {0, 42, 0, 0, 0, 0, 0, 10, 0, 29}},
        {"new_tool 0\n", {0, 42, 0, 0, 0, 0, 0, 10, 0, 0}},
        {"sub_tool tool 4 subindex 2\n", {0, 237, 0, 0, 0, 0, 0, 12, 0, 4, 0, 2}},
        {"sub_tool tool 16 subindex 4\n", {0, 237, 0, 0, 0, 0, 0, 12, 0, 16, 0, 4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool ok = false;
        const auto bytes = orvella_test::session_from_text(k.line, &ok);
        ASSERT_TRUE(ok);
        ASSERT_GE(bytes.size(), k.token.size());
        // Only the beginning is compared, since a session may hold more than the one token. The
        // size check before it keeps the iterator range valid.
        EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(k.token.size())), k.token);
        EXPECT_NE(orvella_test::session_to_text(bytes).find(k.line), std::string::npos);
    }
    for (const char* bad : {"new_tool 38\n", "new_tool -1\n", "new_tool 5 6\n", "new_tool\n", "sub_tool tool 4 subindex 3\n",
                            "sub_tool tool 16 subindex 5\n", "sub_tool tool 9 subindex 1\n", "sub_tool subindex 1\n"}) {
        SCOPED_TRACE(bad);
        // Starts as true, the opposite of the value expected, so a parser that forgets to report
        // the failure is noticed.
        bool ok = true;
        orvella_test::session_from_text(bad, &ok);
        EXPECT_FALSE(ok);
    }
}

// Three choices give two lines: the second choice of the hand finds it already current and records
// nothing.
TEST_F(ToolScripts, AChangeIsRecordedOnce) {
    orvella_test::RecordingChannel channel;
    ASSERT_TRUE(set_tool(kHandToolNumber));
    ASSERT_TRUE(set_tool(kHandToolNumber));
    ASSERT_TRUE(set_tool(kBrushToolNumber));
    EXPECT_EQ(channel.text(), "new_tool 32\nnew_tool 1\n");
}

// Below version 7, numbers from 25 up are raised by one, so 25 becomes 26 while 24 stays. A script
// without a version line is treated as old, which turns 29 into 30. The last row relies on tool 25
// left by the row before it.
TEST_F(ToolScripts, OldScriptsNumberTheLaterToolsOneLower) {
    struct Case {
        const char* script;
        short tool;
    } const cases[] = {
        {"new_tool 29\n", 30},
        {"script_version_number version 6\nnew_tool 25\n", 26},
        {"script_version_number version 6\nnew_tool 24\n", 24},
        {"script_version_number version 7\nnew_tool 25\n", 25},
        {"new_tool 0\n", 25}, // names no tool: the current one stays
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        EXPECT_TRUE(Play(k.script));
        EXPECT_EQ(g_Tool().number(), k.tool);
    }
}

// The tool number in the command does not choose the group: the line names 16, but tool 4 is
// current, so sub-index 2 selects tool 6 in the rectangle group.
TEST_F(ToolScripts, SubToolPlaybackUsesTheGroupOfTheCurrentTool) {
    ASSERT_TRUE(set_tool(4));
    EXPECT_TRUE(Play("sub_tool tool 16 subindex 2\n"));
    EXPECT_EQ(g_Tool().number(), 6);
    EXPECT_EQ(get_group_subtool(ToolGroup::Rect), 2);
}

// A recorded choice of tool, replayed, changes what a drag does: with the
// hand the drag scrolls and paints nothing; with the brush it paints.
TEST_F(ToolScripts, AReplayedToolTakesTheNextDrag) {
    NewDocument(100);
    EditArea* area = window->GetEditArea();
    zoom_window(0x20000, area, false, nullptr, false);
    std::string script;
    {
        // The channel lives just for this block, so the switch back to the brush and the playback
        // itself stay out of the recorded script.
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(set_tool(kHandToolNumber));
        script = channel.text();
    }
    ASSERT_TRUE(set_tool(kBrushToolNumber));
    // A recording starts with the program's script version.
    ASSERT_TRUE(Play("script_version_number version " + std::to_string(GetScriptVersionNumber()) + "\n" + script));
    ASSERT_EQ(g_Tool().number(), kHandToolNumber);
    const int32_t before = doc->picture_centre[0];
    samples.queue.push_back(Sample(50, 50));
    EDI__mouse_down_event(Event(50, 50));
    // The pointer goes left, from 50 to 40, and the picture follows it, so the centre moves right
    // and its coordinate grows.
    EDI__null_event(Event(40, 50));
    EDI__mouse_up_event(Event(40, 50));
    EXPECT_EQ(PaintedPixels(), 0);
    EXPECT_EQ(doc->picture_centre[0], before + (5 << 16)) << "10 window pixels at 200 % are 5 picture pixels";

    ASSERT_TRUE(Play("script_version_number version 7\nnew_tool 1\n"));
    samples.queue.push_back(Sample(50, 50));
    EDI__mouse_down_event(Event(50, 50));
    // The second sample is queued before the null event, giving the brush a new position to paint
    // towards while the button is down.
    samples.queue.push_back(Sample(60, 50));
    EDI__null_event(Event(60, 50));
    EDI__mouse_up_event(Event(60, 50));
    EXPECT_GT(PaintedPixels(), 0);
}

} // namespace
} // namespace tools_test
