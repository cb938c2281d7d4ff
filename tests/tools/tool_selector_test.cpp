// The tool selector as the document's tool: creation by number and name,
// refusals of unknown ones, the postponed change, the state guard, and the
// dropper replacement that stands in for a tool for one press.
#include "tools_fixture.h"

#include <thread>

#include "platform/core/main_thread.h"
#include "tools/adjuster_tool.h"
#include "tools/direct_selection_tool.h"
#include "tools/pen_tool.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

namespace tools_test {
namespace {

// A tool that records its life and can refuse to end or hand over.
class ProbeTool : public CTool {
public:
    // Separates the two kinds of change the guard tests use: kGeneralStateChange needs the tool's
    // consent, and another id, such as 7, does not.
    bool RequiresReset(unsigned int id) const override { return id == kGeneralStateChange; }
    bool QueryEndTool() override {
        ++asked;
        return agree;
    }
    // The two answers work as a pair: this one says whether to hand over at all, and GetNextTool
    // names the tool that takes over.
    bool SwitchToNextTool() override { return handOver; }
    short GetNextTool() override { return kDropperToolNumber; }
    // The whole masked value is compared, not a single bit, so option alone gives replacement 1
    // and option together with shift or command gives 0, which leaves the press with this tool.
    ReplacementTool CheckToolReplacement(const DocEvent& e) override {
        return (e.modifiers & Zantiq::Orvella::Tools::kModifierMask) == kOptionKey ? 1 : 0;
    }
    // Counts just the presses that reach the tool itself; one taken by a replacement leaves the
    // number as it was.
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
    // The pointer is kept to tell a tool left in place from one rebuilt under the same number,
    // which the number alone would not show.
    CTool* before = g_Tool().GetCurrentTool();
    EXPECT_EQ(g_Tool().SetNewTool(kDropperToolNumber), kDropperToolNumber);
    EXPECT_EQ(g_Tool().GetCurrentTool(), before) << "the same number keeps the tool";

    // Checks both levels: set_tool must leave the dropper current, and CreateTool must give null
    // instead of some default tool.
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
    // Asked a second time because the first lookup left the name in the table. It is found now,
    // but with index 0, which is no tool number.
    EXPECT_FALSE(set_tool_by_name("Airbrush Tool"));
    EXPECT_EQ(gToolNamesAndIds().getName(28), "Eyedropper Tool");
    EXPECT_EQ(gToolNamesAndIds().getName(7), "");
    EXPECT_TRUE(set_tool_by_name("Eyedropper Tool"));
    EXPECT_EQ(g_Tool().number(), kDropperToolNumber);
    // Tools without behaviour of their own yet still carry their numbers.
    EXPECT_TRUE(set_tool(33));
    EXPECT_EQ(g_Tool().number(), 33);
}

// DelayToolSwitch only stores the number; the mouse-up event applies it and sets the pending
// number back to 0, meaning none. A stored number that names no tool, such as 40, is dropped in
// the same way without changing the tool.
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
    // The statics are reset before the tool is made, and the factory must be registered before
    // set_tool(3), because that call is what builds the tool.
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

// Nested guards are told apart by a static instance count. The outer one puts the question to the
// tool and keeps the answer, so the second request is refused without asking again and the counter
// stays at 1.
TEST_F(StateGuard, OnlyTheOuterGuardAsksAndARefusalStays) {
    ASSERT_NE(dynamic_cast<ProbeTool*>(g_Tool().GetCurrentTool()), nullptr);
    ProbeTool::agree = false;
    {
        CToolSelector::StateManager outer;
        {
            CToolSelector::StateManager inner;
            // The tool is set to refuse at this moment, so a true result shows that the inner
            // guard answered without consulting it.
            EXPECT_TRUE(inner.AcceptStateChange(kGeneralStateChange)) << "an inner guard never asks";
        }
        EXPECT_FALSE(outer.AcceptStateChange(kGeneralStateChange));
        EXPECT_FALSE(outer.AcceptStateChange(kGeneralStateChange));
        EXPECT_EQ(ProbeTool::asked, 1);
        EXPECT_EQ(g_Tool().number(), 3);
    }
    {
        // A new guard does not inherit the earlier refusal. Id 7 needs no reset, so it is accepted
        // although the tool would still refuse.
        CToolSelector::StateManager other;
        EXPECT_TRUE(other.AcceptStateChange(7)) << "a change the tool survives is not asked about";
    }
    EXPECT_EQ(ProbeTool::asked, 1);
    // The count has to return to 0 when the guards are gone; otherwise the next guard would take
    // itself for an inner one and stop asking.
    EXPECT_EQ(CToolSelector::StateManager::sInstanceCount, 0);
}

// Consent alone does not change the tool. Because SwitchToNextTool also answers true, the guard
// moves on to the number from GetNextTool, the dropper, before it reports success.
TEST_F(StateGuard, AnAgreeingToolHandsOverBeforeTheChange) {
    ProbeTool::handOver = true;
    CToolSelector::StateManager guard;
    EXPECT_TRUE(guard.AcceptStateChange(kGeneralStateChange));
    EXPECT_EQ(g_Tool().number(), kDropperToolNumber);
}

TEST_F(StateGuard, OptionPressGoesToTheDropperReplacement) {
    NewDocument(40);
    // The colour starts at 0 so that the blank colour expected after the press can only have come
    // from the dropper picking it up.
    set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), 0);
    using namespace Zantiq::Orvella::Document;
    EDI__mouse_down_event(Event(10, 10, kOptionKey));
    EXPECT_EQ(ProbeTool::ownPresses, 0);
    // The tool itself is marked busy even though its replacement took the press, so a tool change
    // would be held back until the release.
    EXPECT_TRUE(g_Tool().GetCurrentTool()->busy);
    EXPECT_EQ(DropperColors::get().ActiveColorValue(), kBlank);
    EDI__mouse_up_event(Event(10, 10, kOptionKey));
    EXPECT_FALSE(g_Tool().GetCurrentTool()->busy);
    // The same position without option reaches the tool's own handler, so the replacement lasted
    // for that one press and left nothing behind.
    EDI__mouse_down_event(Event(10, 10));
    EXPECT_EQ(ProbeTool::ownPresses, 1);
    EDI__mouse_up_event(Event(10, 10));
}

// The codes stand for exact combinations, not for single bits: command is 2, but command with
// control is 0. Bits outside the modifier mask, such as caps lock, are ignored, so command with
// caps lock is still 2.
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
    // Tools run earlier in the process may have grown the storage.
    CTool::KillToolTempStorage();
    ASSERT_TRUE(CTool::EnsureStorageForNPoints(10));
    const int capacity = CTool::StoredPointCapacity();
    EXPECT_EQ(capacity, 128) << "storage grows in steps of 128";
    // Fills 120 of the 128 places, leaving eight. The four sides of a rectangle store two points
    // each, eight in all, yet the call wants one place more than that and refuses.
    for (int i = 0; i < capacity - 8; ++i) ASSERT_TRUE(CTool::AppendPoint(int16_t(i), 0));
    // Exactly eight free slots: a rectangle needs nine.
    EXPECT_FALSE(CTool::AppendRectAsLines(Rect{0, 0, 10, 10}));
    // Forgets the points but keeps the storage, so the rectangle fits afterwards without a new
    // request for room.
    CTool::ClearReplacementToolPoints();
    ASSERT_TRUE(CTool::AppendRectAsLines(Rect{1, 2, 3, 4})); // top, left, bottom, right
    const int32_t* p = CTool::StoredPoints();
    // Pairs are x then y, while Rect lists top, left, bottom, right. Rect{1, 2, 3, 4} therefore
    // runs (2,1) to (4,1), (4,1) to (4,3), (4,3) to (2,3) and (2,3) back to (2,1); corners appear
    // twice because the sides are separate lines.
    const int32_t expected[16] = {2, 1, 4, 1, 4, 1, 4, 3, 4, 3, 2, 3, 2, 3, 2, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], expected[i] * 65536) << i;
    // A request beyond one step is met exactly: 1000 gives a capacity of 1000, not the next
    // multiple of 128, which is 1024.
    ASSERT_TRUE(CTool::EnsureStorageForNPoints(1000));
    EXPECT_EQ(CTool::StoredPointCapacity(), 1000);
    CTool::KillToolTempStorage();
    // Appending does not allocate by itself: with the storage gone it returns false, so callers
    // have to ask for room first.
    EXPECT_FALSE(CTool::AppendPoint(1, 1));
}

// Points are taken relative to the origin, turned, then moved back and translated. With origin
// (5,5), (6,5) is (1,0), turns into (0,1) and ends at (6,6) after the shift of 1 in x; (5,7) is
// (0,2), turns into (-2,0) and ends at (4,5).
TEST(ToolBase, BulkTransform) {
    CTool::SetBulkTransformIdentity();
    CTool::SetBulkTransformXFormOriginFixed(5 << 16, 5 << 16);
    // An origin alone moves no point: without a turn or scale, what is subtracted first is added
    // back afterwards.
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
    // The transform is static and shared by the tools, so it is put back for whatever runs next in
    // the process.
    CTool::SetBulkTransformIdentity();
}

// A tool that switches to another from inside its own handlers and then
// still writes to itself: the selector must keep it alive until it returns.
class SwitchingTool : public CTool {
public:
    void OnTrackCursor(const DocEvent&) override {
        (void)new_mode(kDropperToolNumber);
        ++tracked; // this object, after the switch
    }
    // Sets busy after the switch, on the object that has just been replaced. If the selector had
    // destroyed it already, this would write to freed memory; if the flag went to the new tool, a
    // drag would seem to be under way.
    void OnMouseDown(const DocEvent&) override {
        (void)g_Tool().SetNewTool(kDropperToolNumber);
        busy = true;
    }
    int tracked = 0;
};

TEST_F(ToolTest, AToolReplacedInsideItsOwnHandlerLivesUntilItReturns) {
    NewDocument(40);
    // Both handlers are tried because they switch by different routes: cursor tracking through
    // new_mode, the press through SetNewTool.
    for (const bool press : {false, true}) {
        SCOPED_TRACE(press ? "press" : "cursor tracking");
        CToolSelector::RegisterToolFactory(33, [] { return std::unique_ptr<CTool>(new SwitchingTool); });
        ASSERT_TRUE(set_tool(33));
        // The factory is needed only while the tool is being built, so it can go at once; the
        // object stays current, and later tests get the usual tool 33.
        CToolSelector::RegisterToolFactory(33, nullptr);
        if (press)
            g_Tool().OnMouseDown(Event(5, 5));
        else
            g_Tool().OnTrackCursor(Event(5, 5));
        EXPECT_EQ(g_Tool().number(), kDropperToolNumber);
        EXPECT_FALSE(g_Tool().GetCurrentTool()->busy) << "the new tool started no drag";
    }
}

TEST(ToolThreads, TheSelectorRefusesOtherThreads) {
#ifdef NDEBUG
    // The thread check is an assertion, so with NDEBUG defined there is no death to wait for and
    // the test is skipped instead of failing.
    GTEST_SKIP() << "assertions are compiled out";
#else
    (void)g_Tool();
    EXPECT_TRUE(Zantiq::Orvella::Platform::on_main_thread());
    // The threadsafe style runs the test program again for the dying part instead of continuing in
    // a bare fork, which matters here because the statements start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The two expected texts differ, "main thread" here and "main-thread" below, because the
    // selector and the static tool functions each report through their own assertion.
    EXPECT_DEATH(std::thread([] { (void)g_Tool(); }).join(), "main thread");
    EXPECT_DEATH(std::thread([] { CTool::SetBulkTransformIdentity(); }).join(), "main-thread");
#endif
}

// Shape gestures as the test sets them; every call is logged.
class TestGestures : public IShapeGestures {
public:
    uint8_t PointerDown(const DocEvent&) override { return log("pointer down", pointerState); }
    void PointerMove(const DocEvent&, uint8_t s) override { log("pointer move", s); }
    void PointerUp(const DocEvent&, uint8_t s) override { log("pointer up", s); }
    uint8_t ObjectDown(const DocEvent&) override { return log("object down", objectState); }
    void ObjectMove(const DocEvent&, uint8_t s) override { log("object move", s); }
    void ObjectUp(const DocEvent&, uint8_t s) override { log("object up", s); }
    // A corner press reports hit or miss and has no state of its own, so 9 is logged as a marker
    // for a hit and 0 for a miss.
    bool CornerDown(const DocEvent&) override { return log("corner down", cornerHit ? 9 : 0) != 0; }
    void CornerMove(const DocEvent&) override { log("corner move", 9); }
    void CornerUp(const DocEvent&) override { log("corner up", 9); }
    Zantiq::Neutral::CNRect OverlayRect(EditArea*, uint8_t) override { return overlay; }
    void DrawOverlay(Zantiq::Orvella::Document::IOverlayContext&, EditArea*, uint8_t s) override {
        log("draw", s);
    }
    // Returns the state it was given, so the press handlers can log it and answer with it in one
    // expression.
    uint8_t log(const std::string& what, uint8_t state) {
        calls.push_back(what + " " + std::to_string(state));
        return state;
    }
    // The defaults differ so that the log also tells which gesture's state was passed on: 2 comes
    // from the pointer and 6 from the object gesture.
    uint8_t pointerState = 2, objectState = 6;
    bool cornerHit = true;
    Zantiq::Neutral::CNRect overlay{4, 4, 10, 10};
    std::vector<std::string> calls;
};

// Drawing calls are swallowed, because the overlay tests look at whether DrawOverlay of the
// gestures was reached and not at what was painted.
class NoDrawing : public Zantiq::Orvella::Document::IOverlayContext {
public:
    void SetPen(uint32_t, int) override {}
    void SetBrush(uint32_t) override {}
    void DrawLine(int, int, int, int) override {}
    void FillRect(const Rect&) override {}
    void DrawPoly(const int*, int, bool) override {}
    void DrawText(const std::wstring&, int, int) override {}
};

// One object answers for three services, so a single cursor move can be checked for the cursor it
// set, the modifiers passed to the layer tools and the button shown.
class DirectSelectionProbes : public IToolEnvironment, public ILayerHandles, public IToolChangeServices {
public:
    void SetCursor(int n) override { cursor = n; }
    void SetFloaterCursorAndPalettes(const DocEvent& e) override { floaterModifiers.push_back(e.modifiers); }
    void ShowCurrentTool(short index) override { shown.push_back(index); }
    int cursor = 0;
    std::vector<uint32_t> floaterModifiers;
    std::vector<short> shown;
};

class DirectSelection : public ToolTest {
protected:
    // The services are in place before the document is made, so nothing done from then on runs
    // without them.
    void SetUp() override {
        ToolTest::SetUp();
        ShapeGestures::set(&gestures);
        ToolEnvironment::set(&probes);
        LayerHandles::set(&probes);
        ToolChangeServices::set(&probes);
        NewDocument(40);
    }
    // The brush is chosen first, while the services are still registered, so the direct selection
    // tool is not the one left current once they have been cleared.
    void TearDown() override {
        (void)set_tool(kBrushToolNumber);
        ToolChangeServices::set(nullptr);
        LayerHandles::set(nullptr);
        ToolEnvironment::set(nullptr);
        ShapeGestures::set(nullptr);
        ToolTest::TearDown();
    }
    // Gives null when another kind of tool is current, so the tests check the result before using
    // it.
    CDirectSelectionTool* Current() { return dynamic_cast<CDirectSelectionTool*>(g_Tool().GetCurrentTool()); }
    TestGestures gestures;
    DirectSelectionProbes probes;
};

// Cursor tracking picks 34 for exactly the command key and 16 otherwise;
// the toolbox shows both as the same button; during a gesture nothing
// changes.
TEST_F(DirectSelection, CursorTrackingSwitchesBetweenPointsAndShapes) {
    ASSERT_TRUE(set_tool(kDirectSelectionTool));
    // The rows depend on their order, each starting from the tool the previous one left. The
    // repeated first row covers staying on 34, and the later ones show that command with shift or
    // option goes back to 16.
    const struct {
        uint32_t modifiers;
        short tool;
        int cursor;            // 0: the layer tools' cursor was asked for
        uint32_t passedToLayers; // the modifiers the layer cursor is given
    } cases[] = {
        {kCommandKey, kDirectObjectSelectionTool, 0, 0},
        {kCommandKey, kDirectObjectSelectionTool, 0, 0},
        {kCommandKey | kShiftKey, kDirectSelectionTool, 0, kCommandKey | kShiftKey},
        {kCommandKey | kOptionKey, kDirectSelectionTool, 0, kCommandKey | kOptionKey},
        {kCommandKey, kDirectObjectSelectionTool, 0, 0},
        {kOptionKey, kDirectSelectionTool, 204, 0},
        {0, kDirectSelectionTool, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modifiers);
        probes.cursor = 0;
        probes.floaterModifiers.clear();
        probes.shown.clear();
        g_Tool().OnTrackCursor(Event(10, 10, c.modifiers));
        EXPECT_EQ(g_Tool().number(), c.tool);
        ASSERT_NE(Current(), nullptr);
        EXPECT_EQ(probes.cursor, c.cursor);
        // A cursor still at 0 means that SetCursor was not called, so the layer tools must have
        // been asked exactly once. For command alone they receive no modifiers, while command with
        // shift is passed on unchanged.
        if (c.cursor == 0) {
            ASSERT_EQ(probes.floaterModifiers.size(), 1u);
            EXPECT_EQ(probes.floaterModifiers[0] & Zantiq::Orvella::Tools::kModifierMask, c.passedToLayers);
        }
        for (short index : probes.shown) EXPECT_EQ(index, 15) << "one toolbox button";
    }
    // A gesture under way keeps the tool whatever the keys.
    g_Tool().OnMouseDown(Event(10, 10));
    CTool* during = g_Tool().GetCurrentTool();
    g_Tool().OnTrackCursor(Event(12, 12, kCommandKey));
    EXPECT_EQ(g_Tool().GetCurrentTool(), during);
    EXPECT_EQ(g_Tool().number(), kDirectSelectionTool);
    g_Tool().OnMouseUp(Event(12, 12));
}

// A press goes to the gesture the modifiers call for and its moves and
// release follow the state the press started; the overlay is drawn only
// while busy.
TEST_F(DirectSelection, PressesRunPointAndObjectGestures) {
    // A press state of 0 starts nothing, and neither does 6 for the pointer gesture: the log ends
    // after the press. The object gesture does accept 7, so the two ranges are not the same.
    struct Case {
        const char* what;
        short tool;
        uint32_t modifiers;
        uint8_t pointerState, objectState;
        std::vector<std::string> calls;
    } const cases[] = {
        {"points", kDirectSelectionTool, 0, 3, 6, {"pointer down 3", "pointer move 3", "draw 3", "pointer up 3"}},
        {"shapes", kDirectObjectSelectionTool, kCommandKey, 3, 7, {"object down 7", "object move 7", "draw 7", "object up 7"}},
        {"nothing hit", kDirectSelectionTool, 0, 0, 6, {"pointer down 0"}},
        {"a pointer state out of range", kDirectSelectionTool, 0, 6, 6, {"pointer down 6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(set_tool(c.tool));
        gestures.calls.clear();
        gestures.pointerState = c.pointerState;
        gestures.objectState = c.objectState;
        g_Tool().OnMouseDown(Event(10, 10, c.modifiers));
        ASSERT_NE(Current(), nullptr);
        // Holds for the rows that hit nothing as well: the press still belongs to the tool until
        // the release, though no move, drawing or release is passed to the gestures.
        EXPECT_TRUE(Current()->busy);
        g_Tool().OnMouseMove(Event(14, 12, c.modifiers));
        NoDrawing ctx;
        g_Tool().DrawOverlay(ctx, *window->GetEditArea());
        g_Tool().OnMouseUp(Event(14, 12, c.modifiers));
        EXPECT_TRUE(Current()->Selection().IsNoSelection());
        // The second drawing comes after the release and must add no line to the log, which is why
        // the rows with a gesture list a single "draw".
        g_Tool().DrawOverlay(ctx, *window->GetEditArea());
        EXPECT_EQ(gestures.calls, c.calls);
    }
}

// The modifiers changed since the cursor was last tracked: the object that
// takes the press handles it to its end as the tool the keys ask for, and
// the switch happens after the release.
TEST_F(DirectSelection, APressWithOtherKeysKeepsTheObjectAndSwitchesAfterwards) {
    // The expected press shows that the keys decide and not the tool's number: tool 16 pressed
    // with command logs an object gesture, and tool 34 pressed with shift logs a pointer gesture.
    const struct {
        short from;
        uint32_t modifiers;
        short to;
        const char* down;
    } cases[] = {
        {kDirectSelectionTool, kCommandKey, kDirectObjectSelectionTool, "object down 6"},
        {kDirectObjectSelectionTool, kShiftKey, kDirectSelectionTool, "pointer down 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        ASSERT_TRUE(set_tool(c.from));
        gestures.calls.clear();
        CTool* handling = g_Tool().GetCurrentTool();
        g_Tool().OnMouseDown(Event(10, 10, c.modifiers));
        // Compares objects and not numbers, as a tool rebuilt in the middle of the press would
        // have lost the gesture it had started.
        EXPECT_EQ(g_Tool().GetCurrentTool(), handling);
        EXPECT_TRUE(handling->busy);
        g_Tool().OnMouseMove(Event(12, 12, c.modifiers));
        // The release goes through the document's event function instead of the selector, because
        // that is where a postponed change is applied after the tool has handled the release.
        Zantiq::Orvella::Document::EDI__mouse_up_event(Event(12, 12, c.modifiers));
        ASSERT_EQ(gestures.calls.size(), 3u);
        EXPECT_EQ(gestures.calls[0], c.down);
        EXPECT_EQ(g_Tool().number(), c.to) << "switched once the release was handled";
        EXPECT_NE(Current(), nullptr);
    }
}


// The pen's work as the test sees it; every call is logged.
class TestPenPaths : public IPenPaths {
public:
    // Leaves the gesture in a state other than idle, so a press that reached the pen can be told
    // from one that went to the shape pointer.
    void Press(PenGesture& g, const DocEvent&) override {
        calls.push_back("press");
        g.state = PenGesture::kAppending;
    }
    void Drag(PenGesture&, const DocEvent&) override { calls.push_back("drag"); }
    void Release(PenGesture&, const DocEvent&) override { calls.push_back("release"); }
    // Points arrive in 16.16 fixed point and are logged as whole pixels, so a press at 10 reads
    // "add 10".
    void AddPoint(EditArea*, const Utility::CFixedPoint2& p) override { calls.push_back("add " + std::to_string(p.x >> 16)); }
    void RemovePoint(EditArea*, const Utility::CFixedPoint2& p) override {
        calls.push_back("remove " + std::to_string(p.x >> 16));
    }
    bool Replay(const Utility::CFixedPoint2&, const Utility::CFixedPoint2&) override { return replayed; }
    std::vector<std::string> calls;
    bool replayed = true;
};

class PenTools : public DirectSelection {
protected:
    // Builds on the direct selection fixture because the pen tools turn into the shape pointer
    // under command, and that part needs the gesture services too.
    void SetUp() override {
        DirectSelection::SetUp();
        PenPaths::set(&pen);
    }
    void TearDown() override {
        PenPaths::set(nullptr);
        DirectSelection::TearDown();
    }
    TestPenPaths pen;
};

// The pen, add-point and remove-point tools: a plain press goes to their own
// work, a press with command held to the shape pointer, and the pen stays
// idle through the pointer's gesture.
TEST_F(PenTools, CommandMakesEachToolTheShapePointer) {
    // The add and remove tools do their work on the press, so the move and release that follow
    // leave no entry; the pen logs all three steps.
    const struct {
        short tool;
        std::vector<std::string> plain;
    } cases[] = {
        {kPenToolNumber, {"press", "drag", "release"}},
        {kAddPointToolNumber, {"add 10"}},
        {kRemovePointToolNumber, {"remove 10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        ASSERT_TRUE(set_tool(c.tool));
        ASSERT_NE(dynamic_cast<CPathEditingTool*>(g_Tool().GetCurrentTool()), nullptr);
        pen.calls.clear();
        gestures.calls.clear();
        g_Tool().OnMouseDown(Event(10, 10));
        g_Tool().OnMouseMove(Event(14, 12));
        g_Tool().OnMouseUp(Event(14, 12));
        EXPECT_EQ(pen.calls, c.plain);
        EXPECT_TRUE(gestures.calls.empty());

        pen.calls.clear();
        g_Tool().OnMouseDown(Event(10, 10, kCommandKey));
        // The cast gives null for the add and remove tools, which leaves this check to the pen
        // alone.
        if (auto* penTool = dynamic_cast<CShapesPenTool*>(g_Tool().GetCurrentTool()))
            EXPECT_EQ(penTool->Gesture().state, PenGesture::kIdle);
        g_Tool().OnMouseMove(Event(14, 12, kCommandKey));
        g_Tool().OnMouseUp(Event(14, 12, kCommandKey));
        EXPECT_TRUE(pen.calls.empty());
        // The state 2 from the press comes back in the move and the release, so the pointer
        // gesture runs its full course inside a tool that is not the direct selection tool.
        EXPECT_EQ(gestures.calls, (std::vector<std::string>{"pointer down 2", "pointer move 2", "pointer up 2"}));
    }
    pen.replayed = false;
    EXPECT_FALSE(CShapesPenTool::ScriptPenTool(Utility::CFixedPoint2(0, 0), Utility::CFixedPoint2(0, 0)))
        << "a replay that could not be done is not reported as done";
}

// The corner-point tool hands its click to the corner gesture (nothing
// follows a press that hit no point); with command held it is the shape
// pointer.
TEST_F(PenTools, TheCornerPointToolClicksThroughTheCornerGesture) {
    ASSERT_TRUE(set_tool(kCornerPointToolNumber));
    ASSERT_NE(dynamic_cast<CCornerPointTool*>(g_Tool().GetCurrentTool()), nullptr);
    // After a hit the move and release are passed on; after a miss the log must stop at the press,
    // shown by the marker 0.
    for (const bool hit : {true, false}) {
        gestures.cornerHit = hit;
        gestures.calls.clear();
        g_Tool().OnMouseDown(Event(10, 10));
        g_Tool().OnMouseMove(Event(14, 12));
        g_Tool().OnMouseUp(Event(14, 12));
        EXPECT_EQ(gestures.calls, hit ? (std::vector<std::string>{"corner down 9", "corner move 9", "corner up 9"})
                                      : (std::vector<std::string>{"corner down 0"}));
    }
    gestures.calls.clear();
    g_Tool().OnMouseDown(Event(10, 10, kCommandKey));
    g_Tool().OnMouseMove(Event(14, 12, kCommandKey));
    g_Tool().OnMouseUp(Event(14, 12, kCommandKey));
    EXPECT_EQ(gestures.calls, (std::vector<std::string>{"pointer down 2", "pointer move 2", "pointer up 2"}));
    // The pen log is not cleared in this test, so it being empty covers the plain clicks as well
    // as the one with command.
    EXPECT_TRUE(pen.calls.empty());
}

} // namespace
} // namespace tools_test
