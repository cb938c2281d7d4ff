/*
 * Sends presses, moves, releases, wheel turns and context clicks through the pointer entry
 * functions and checks what reaches the current tool. The fixture installs a logging tool and
 * opens one window on a 200 x 200 canvas; the tool writes a word per handler, so comparing one
 * string checks both the choice of handler and the order. The tests steer by setting fields of the
 * tool or of a substitute host between events. Tool, host and focus count are global state, so the
 * tests set them up beforehand and put back what would otherwise point at a dead local.
 */
#include <string>

#include "document/pointer_entry.h"
#include "document/zoom.h"
#include "document_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace doc_test {
namespace {

// A tool that logs which handler each event reached.
class LoggingTool : public IDocumentTool {
public:
    int number() override { return toolNumber; }
    bool CheckSystemWideReplacement(const DocEvent&) override {
        ++replacementChecks;
        return replaceAll;
    }
    void OnMouseDown(const DocEvent&) override {
        log += "down ";
        // A press has to set this here, because the entry functions read it to tell a running
        // gesture from an idle pointer.
        tracking = true;
    }
    void OnReplacementMouseDown(const DocEvent&) override {
        log += "rdown ";
        tracking = true;
    }
    void OnMouseMove(const DocEvent&) override { log += "move "; }
    void OnReplacementMouseMove(const DocEvent&) override { log += "rmove "; }
    // Leaves tracking set, so a test that finds it false after a release has seen the entry code
    // clear it.
    void OnMouseUp(const DocEvent&) override { log += "up "; }
    void OnReplacementMouseUp(const DocEvent&) override { log += "rup "; }
    void OnTrackCursor(const DocEvent&) override { log += "track "; }
    void RulerHit(const DocEvent&) override { log += "ruler "; }
    void AddCurrentBrushToRecent() override { log += "recent "; }
    void SetCursor(int n) override { cursors.push_back(n); }
    void EraseGhost(EditArea*) override { ++erased; }
    int toolNumber = 5;
    bool replaceAll = false;
    int replacementChecks = 0;
    int erased = 0;
    std::string log;
    std::vector<int> cursors;
};

class PointerEntryTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        DocumentTool::set(&tool);
        // A global counter: without the reset, presses from an earlier test would shift the
        // expected counts.
        g_PaintingFocusCount = 0;
        c = MakeCanvas(200, 200);
        ASSERT_NE(c, nullptr);
        w = OpenWindow(*c, 400, 300); // a 415 x 315 window
        EditArea::SetCurrent(w->GetEditArea());
    }
    void TearDown() override {
        // The tool is a member of this fixture and dies with it, so the global pointer is cleared
        // first.
        DocumentTool::set(nullptr);
        DocumentTest::TearDown();
    }
    // DocPoint takes h before v, while Point and Rect in these tests put the vertical value first.
    DocEvent At(int h, int v, unsigned mods = 0) { return DocEvent(w, DocPoint{h, v}, true, mods); }
    LoggingTool tool;
    Picture::canvas* c = nullptr;
    TestWindow* w = nullptr;
};

TEST_F(PointerEntryTest, PressesReachTheToolOnlyInsideTheScrollBarsAndRulers) {
    struct Case {
        int h, v;
        bool rulers;
        const char* log;
    };
    const Case cases[] = {
        {100, 100, false, "down "},
        {405, 100, false, ""},      // 10 pixels from the right: the scroll bar
        {100, 305, false, ""},      // the bottom scroll bar
        {399, 299, false, "down "}, // the last pixel of the image area
        {5, 100, true, "ruler "},   // the left ruler
        {100, 5, true, "ruler "},   // the top ruler
        {405, 5, true, ""},         // above the scroll bar: neither
        {20, 20, true, "down "},
    };
    for (const Case& k : cases) {
        c->ruler->shown = k.rulers ? 1 : 0;
        tool.log.clear();
        // The "down " handler of the previous case left tracking set; without this the next press
        // would count as a second one and be dropped.
        tool.tracking = false;
        EDI__mouse_down_event(At(k.h, k.v));
        EXPECT_EQ(tool.log, k.log) << k.h << "," << k.v << " rulers " << k.rulers;
    }
    c->ruler->shown = 0;
}

TEST_F(PointerEntryTest, ASecondPressDuringAGestureIsDroppedUncounted) {
    EDI__mouse_down_event(At(100, 100));
    EXPECT_EQ(g_PaintingFocusCount, 1);
    EDI__mouse_down_event(At(110, 100));
    EXPECT_EQ(g_PaintingFocusCount, 1);
    EXPECT_EQ(tool.log, "down ");
    // Wheel events are dropped too while the tool tracks.
    const int zoom = c->zoom;
    HandleMouseWheel(Point{100, 100}, 0, 3);
    EXPECT_EQ(c->zoom, zoom);
    // With a gesture under way, a null event arrives at the tool as a move.
    EDI__null_event(At(120, 100));
    EDI__mouse_up_event(At(120, 100));
    // One "down " for two presses, and the brush goes to the recent ones after the release has
    // been handled.
    EXPECT_EQ(tool.log, "down move up recent ");
    EXPECT_FALSE(tool.tracking);
}

TEST_F(PointerEntryTest, TheReplacementDecisionHoldsForTheWholeGesture) {
    tool.replaceAll = true;
    EDI__mouse_down_event(At(100, 100));
    tool.replaceAll = false; // a change mid-gesture is not asked again
    EDI__null_event(At(101, 100));
    EDI__mouse_up_event(At(102, 100));
    // The release is still "rup " although replaceAll is false by then, and no "recent " follows
    // as it does after an ordinary gesture.
    EXPECT_EQ(tool.log, "rdown rmove rup ");
    EXPECT_EQ(tool.replacementChecks, 1);
}

TEST_F(PointerEntryTest, CursorFollowsThePointerInAndOutOfTheImageArea) {
    EDI__track_cursor(At(100, 100));
    EXPECT_EQ(tool.log, "track ");
    EDI__track_cursor(At(405, 100));
    ASSERT_FALSE(tool.cursors.empty());
    // Beyond the image area the tool is asked for cursor -1 and its ghost is erased.
    EXPECT_EQ(tool.cursors.back(), -1);
    EXPECT_GT(tool.erased, 0);
    // Over a window that is not current, the eyedropper tools show 204.
    Picture::canvas* other = MakeCanvas(50, 50);
    ASSERT_NE(other, nullptr);
    TestWindow* w2 = OpenWindow(*other, 200, 200);
    struct Case {
        int tool;
        unsigned mods;
        int cursor;
    };
    // Tool 29 gets 204 without a modifier, tool 1 needs Option. Adding Shift to Option takes it
    // away again, and Option does nothing for tool 7.
    const Case cases[] = {{29, 0, 204}, {1, kModOption, 204}, {30, kModOption, 204},
                          {1, 0, -1},   {1, kModOption | kModShift, -1}, {7, kModOption, -1}};
    for (const Case& k : cases) {
        tool.toolNumber = k.tool;
        EDI__track_cursor(DocEvent(w2, DocPoint{50, 50}, true, k.mods));
        EXPECT_EQ(tool.cursors.back(), k.cursor) << k.tool << " " << k.mods;
    }
}

TEST_F(PointerEntryTest, HandlesOfARectangleAreFoundClockwise) {
    // 100 % and upright: picture (0, 0) shows at window (100, 50).
    const Rect r{10, 20, 60, 120}; // picture top 10, left 20, bottom 60, right 120
    EditArea& area = *w->GetEditArea();
    struct Case {
        int ph, pv; // picture position
        short tolerance;
        int part;
    };
    // With a tolerance, parts run 1 to 8 from the top left corner clockwise, 9 is the inside and 0
    // a miss. Left 20 with tolerance 3 reaches out to 17 but not to 16. Right and bottom are
    // exclusive: 120 misses at tolerance 0, and 63 misses below bottom 60 at tolerance 3.
    // Tolerance 0 finds no handles, just inside or outside.
    const Case cases[] = {
        {70, 30, 0, 9},  {120, 30, 0, 0}, {20, 10, 3, 1},  {70, 10, 3, 2},  {119, 10, 3, 3},
        {119, 30, 3, 4}, {119, 59, 3, 5}, {70, 59, 3, 6},  {20, 59, 3, 7},  {20, 30, 3, 8},
        {70, 30, 3, 9},  {16, 30, 3, 0},  {17, 30, 3, 8},  {70, 63, 3, 0},
    };
    for (const Case& k : cases) {
        Point wp{int16_t(k.pv + 50), int16_t(k.ph + 100)};
        EXPECT_EQ(point_near_rect(area, wp, r, k.tolerance), k.part) << k.ph << "," << k.pv;
    }
    // An empty rectangle has no parts: this point is picture (50, 10), exactly on its collapsed
    // edge, and still gives 0.
    EXPECT_EQ(point_near_rect(area, Point{60, 150}, Rect{10, 20, 10, 120}, 3), 0);
    // Near top and bottom at once counts as top; near left and right as left.
    const Rect thin{10, 20, 12, 22};
    // Picture (21, 11) lies within 3 pixels of all four edges, so the answer shows which edges are
    // tested first.
    EXPECT_EQ(point_near_rect(area, Point{61, 121}, thin, 3), 1);
}

TEST_F(PointerEntryTest, CursorRequestsAreIgnoredWhileSuppressed) {
    CCursor::set_cursor(128);
    // Requests made from here on are dropped, not kept for later: neither 12 nor the wait cursor
    // turns up in the list once suppression ends.
    CCursor::set_supress_cursor_change(true);
    CCursor::set_cursor(12);
    CCursor::set_wait_cursor();
    CCursor::set_supress_cursor_change(false);
    const int erased = tool.erased;
    CCursor::set_cursor(CCursor::kGhostCursor);
    EXPECT_EQ(tool.erased, erased); // the ghost stands in for the cursor
    CCursor::set_arrow_cursor();
    EXPECT_EQ(tool.erased, erased + 1);
    EXPECT_EQ(tool.cursors, (std::vector<int>{128, CCursor::kGhostCursor, -1}));
}

// The menu and cursor wishes of the context click and the painting cursor.
class MenuHost : public RecordingHost {
public:
    // Answers to one exact name, so a query for another feature can't switch the menus off by
    // accident.
    bool featureEnabled(const char* name) override { return noMenus && std::string(name) == "NoContextMenus"; }
    bool brushTracking() override { return stroking; }
    void hideBrushGhost(EditArea*) override { log += "hide "; }
    void showToolContextMenu(EditArea*, const DocEvent&, int tool) override { log += "menu " + std::to_string(tool) + " "; }
    int paintCursorIndex() override { return cursorIndex; }
    void setPaintCursorIndex(int index) override { cursorIndex = index; }
    bool ghostInsteadOfCursor() override { return ghost; }
    bool noMenus = false, stroking = false, ghost = false;
    int cursorIndex = 0;
    std::string log;
};

TEST_F(PointerEntryTest, AContextClickShowsTheToolsMenuOnlyWhenNothingIsUnderWay) {
    MenuHost menus;
    // Replaces the fixture's host by a local one, which is why the test sets the fixture's host
    // again at its end.
    DocumentHost::set(&menus);
    struct Case {
        bool stroking, toolTracking, noMenus;
        const char* log;
    };
    const Case cases[] = {
        {false, false, false, "hide menu 5 "},
        {true, false, false, ""},
        {false, true, false, ""},
        {false, false, true, ""},
    };
    for (const Case& k : cases) {
        menus.log.clear();
        menus.stroking = k.stroking;
        menus.noMenus = k.noMenus;
        tool.tracking = k.toolTracking;
        // The expected "hide " before "menu " means the brush ghost is removed before the menu
        // opens; in the blocked cases neither happens.
        w->GetEditArea()->ContextClick(At(100, 100, 0x1000));
        EXPECT_EQ(menus.log, k.log) << k.stroking << k.toolTracking << k.noMenus;
    }
    tool.tracking = false;
    menus.noMenus = false;
    menus.log.clear();
    tool.toolNumber = -1; // no tool: the menu of none
    w->GetEditArea()->ContextClick(At(100, 100, 0x1000));
    EXPECT_EQ(menus.log, "hide menu -1 ");
    DocumentHost::set(&host);
}

TEST_F(PointerEntryTest, ThePaintingCursorOrTheGhostInItsPlace) {
    MenuHost prefs;
    DocumentHost::set(&prefs);
    prefs.cursorIndex = 9; // no longer offered
    set_painting_cursor();
    // The index changes through setPaintCursorIndex, so the 0 shows that the unusable 9 was
    // replaced in the preferences too, not just for this call.
    EXPECT_EQ(prefs.cursorIndex, 0);
    EXPECT_EQ(tool.cursors.back(), 128);
    // Index 8 is accepted and stays as it is, even though the ghost is then shown in place of its
    // cursor.
    prefs.cursorIndex = 8;
    const int erased = tool.erased;
    prefs.ghost = true;
    set_painting_cursor();
    EXPECT_EQ(prefs.cursorIndex, 8);
    EXPECT_EQ(tool.cursors.back(), CCursor::kGhostCursor);
    EXPECT_EQ(tool.erased, erased); // the ghost is the cursor: it stays
    DocumentHost::set(&host);
}

} // namespace
} // namespace doc_test
