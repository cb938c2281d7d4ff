// The selection tools' side of a selection: which combination style and mode
// a press chooses, what reaches the selection operations in which phase, the
// layer move with command, the refused press, modifier keys during a drag,
// the cursors, and the lasso's clicks, double clicks, closing and cancelling.
#include "tools_fixture.h"

#include "document/edit_commands.h"
#include "document/overlay.h"
#include "tools/selection_tools.h"

#include <array>
#include <memory>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace tools_test;
using Zantiq::Orvella::Document::GetSelectionMode;
using Zantiq::Orvella::Document::SetSelectionMode;

// The selection operations as the test sees them: every drag step recorded,
// the outline kept as a list of picture points.
class RecordingOperations : public ISelectionToolOperations {
public:
    // One SelectionDown call as the tool made it. In these tests phase 0 is the press, 1 a move, 2
    // the release and 3 a modifier key change during the drag.
    struct Step {
        bool oval;
        short style;
        int phase;
        uint32_t modifiers;
        DocPoint at;
    };
    // Fills the preview with the box between the anchor and the current point in either drag
    // direction, with bottom and right one past the larger coordinate. An anchor at h 10, v 10 and
    // a point at h 30, v 20 give top 10, left 10, bottom 21, right 31, so even a bare press has a
    // one-pixel preview.
    int16_t SelectionDown(bool oval, const DocEvent& e, short style, int phase, Rect* preview) override {
        // The modifiers are masked before they are stored, so a test can compare them with
        // kShiftKey or 0 exactly, whatever other bits the event carries.
        steps.push_back({oval, style, phase, e.modifiers & Zantiq::Orvella::Tools::kModifierMask, e.picturePoint});
        // Only the press moves the anchor; the later phases measure from it, so a drag has to
        // begin with phase 0.
        if (phase == 0) anchor = e.picturePoint;
        *preview = Rect{int16_t(std::min(anchor.v, e.picturePoint.v)), int16_t(std::min(anchor.h, e.picturePoint.h)),
                        int16_t(std::max(anchor.v, e.picturePoint.v) + 1),
                        int16_t(std::max(anchor.h, e.picturePoint.h) + 1)};
        // The same result is returned for every phase. A test sets it to 0 to have the press
        // refused.
        return pressResult;
    }
    bool IsSelection(Picture::canvas*) override { return hasSelection; }
    void SetSelStyle(short s) override { style = s; }
    void QuickCurveStart(const DocEvent& e) override {
        ++starts;
        points.clear();
        Add(e);
    }
    // Adds the point and hands it back unchanged, so no snapping happens here and the corners a
    // test sees are the ones its events gave.
    DocPoint QuickCurveCollect(const DocEvent& e, int, bool) override {
        Add(e);
        return e.picturePoint;
    }
    // Notes the size of the outline before emptying it. It adds no point of its own, so a release
    // point counts only if the tool collected it first.
    void QuickCurveFinalize(const DocEvent&, bool) override {
        finished.push_back(int(points.size() / 2));
        points.clear();
    }
    void QuickCurveCancel() override {
        ++cancels;
        points.clear();
    }
    int EntryPointCount() override { return int(points.size() / 2); }
    const int32_t* EntryPoints() override { return points.data(); }

    // Stores the point as an x, y pair in 16.16 fixed point, so 10 becomes 655360. Two entries
    // make one point, which is why the counts elsewhere are halved.
    void Add(const DocEvent& e) {
        const int32_t x = e.picturePoint.h * 65536, y = e.picturePoint.v * 65536;
        const size_t n = points.size();
        // A point equal to the last one is dropped, so a press and release on the same spot count
        // as one corner. Without this the expected point counts would depend on how many events a
        // click sends.
        if (n >= 2 && points[n - 2] == x && points[n - 1] == y) return;
        points.push_back(x);
        points.push_back(y);
    }

    std::vector<Step> steps;
    DocPoint anchor{0, 0};
    int16_t pressResult = 1;
    bool hasSelection = false;
    // -1 means that SetSelStyle has not been called; the tools under test send 0, 1 or 2.
    short style = -1;
    int starts = 0;
    int cancels = 0;
    std::vector<int> finished; // the point count of each finished outline
    std::vector<int32_t> points;
};

// Keeps the last cursor number and fixes the double-click time at 30 ticks. The event times in the
// tests are chosen against that number: 100 ticks apart is two clicks, 5 apart can be a double
// click.
class CursorEnvironment : public IToolEnvironment {
public:
    void SetCursor(int n) override { cursor = n; }
    uint32_t DoubleClickTicks() override { return 30; }
    int cursor = -1;
};

// Stands in for the layer move and keeps only the order of the phases; a whole drag reads 0, 1, 2.
class LayerMoves : public ILayerHandles {
public:
    void HandleDrag(const DocEvent&, ReplacementMouseEvent phase) override { phases.push_back(phase); }
    std::vector<int> phases;
};

// Owns the recording objects and installs them behind the tools' service pointers for the length
// of one test.
class SelectionTools : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        SelectionToolOperations::set(&ops);
        ToolEnvironment::set(&environment);
        LayerHandles::set(&layers);
        NewDocument(64);
        // The selection mode is shared state outside the tools, and 2 is the mode in which the
        // modifiers alone decide. It is set here and again in TearDown so that a mode chosen by
        // one test doesn't reach the next.
        SetSelectionMode(2);
    }
    void TearDown() override {
        SetSelectionMode(2);
        // The services point at members of this fixture, so they are unhooked before the fixture
        // goes away.
        ToolEnvironment::set(nullptr);
        LayerHandles::set(nullptr);
        SelectionToolOperations::set(nullptr);
        ToolTest::TearDown();
    }
    // Adds a time in ticks to the fixture's event. The default of 0 will do where double clicks
    // play no part; the lasso tests pass real differences.
    DocEvent At(int h, int v, uint32_t modifiers = 0, uint32_t when = 0) const {
        DocEvent e = Event(h, v, modifiers);
        e.when = when;
        return e;
    }
    RecordingOperations ops;
    CursorEnvironment environment;
    LayerMoves layers;
};

TEST_F(SelectionTools, TheSelectorMakesEachToolByNumber) {
    EXPECT_NE(dynamic_cast<CSelRectTool*>(CToolSelector::CreateTool(kRectSelectionToolNumber).get()), nullptr);
    EXPECT_NE(dynamic_cast<CSelOvalTool*>(CToolSelector::CreateTool(kOvalSelectionToolNumber).get()), nullptr);
    auto lasso = CToolSelector::CreateTool(kLassoToolNumber);
    ASSERT_NE(dynamic_cast<CLassoTool*>(lasso.get()), nullptr);
    EXPECT_FALSE(static_cast<CLassoTool*>(lasso.get())->straightSegments);
    auto polygon = CToolSelector::CreateTool(kPolygonSelectionToolNumber);
    ASSERT_NE(dynamic_cast<CPolygonSelectionTool*>(polygon.get()), nullptr);
    auto* p = static_cast<CPolygonSelectionTool*>(polygon.get());
    // With mixed mode off, the polygon tool must still draw straight segments; the plain lasso
    // above starts without them.
    p->SetMixedMode(false);
    EXPECT_TRUE(p->straightSegments);
}

// Style is what reaches the selection operations, mode is what the tool remembers. They differ
// when adding with no selection: shift gives mode 1 but style 0, since there is nothing to add to.
// Subtracting keeps style 2 even then. Mode 4 sends the whole drag to the layer handles.
TEST_F(SelectionTools, APressChoosesTheStyleOrMovesTheLayer) {
    const struct {
        short selectionMode;
        uint32_t modifiers;
        bool hasSelection;
        short style, mode;
    } cases[] = {
        {2, 0, true, 0, 0},                       // new
        {2, kShiftKey, true, 1, 1},               // add
        {2, kShiftKey, false, 0, 1},              // add to nothing: a new selection
        {2, kOptionKey, false, 2, 2},             // subtract
        {1, 0, true, 1, 1},                       // the user's add mode
        {1, 0, false, 0, 1},
        {0, 0, false, 2, 2},                      // the user's subtract mode
        {2, kCommandKey, true, 0, 4},             // command moves the layer
        {2, kCommandKey | kShiftKey, true, 0, 4},
        {-2, 0, true, 0, 4},                      // a mode giving 4 moves the layer too
    };
    for (const bool oval : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.selectionMode) + " " + std::to_string(c.modifiers) + (oval ? " oval" : ""));
            SetSelectionMode(c.selectionMode);
            // Assigning a fresh object clears the records while the address stays the same, so the
            // pointer installed in SetUp still reaches it.
            ops = RecordingOperations{};
            ops.hasSelection = c.hasSelection;
            layers.phases.clear();
            std::unique_ptr<CSelectionTool> tool;
            if (oval)
                tool = std::make_unique<CSelOvalTool>();
            else
                tool = std::make_unique<CSelRectTool>();
            tool->OnMouseDown(At(10, 10, c.modifiers));
            EXPECT_TRUE(tool->busy);
            EXPECT_EQ(tool->mode, c.mode);
            // The animation of the marquee is held from press to release, also when the drag moves
            // the layer, and the flag has to be dropped again at the release.
            EXPECT_TRUE(Zantiq::Orvella::Document::g_bSkipAnimatingSelection);
            tool->OnMouseMove(At(20, 15, c.modifiers));
            tool->OnMouseUp(At(30, 20, c.modifiers));
            EXPECT_FALSE(tool->busy);
            EXPECT_FALSE(Zantiq::Orvella::Document::g_bSkipAnimatingSelection);
            // A layer move must leave the selection operations untouched; the two paths exclude
            // each other, as the empty phases check below shows for the other side.
            if (c.mode == 4) {
                EXPECT_TRUE(ops.steps.empty());
                EXPECT_EQ(layers.phases, (std::vector<int>{0, 1, 2}));
                continue;
            }
            EXPECT_TRUE(layers.phases.empty());
            ASSERT_EQ(ops.steps.size(), 3u);
            // The style is chosen at the press and has to stay the same through the move and the
            // release, so each step is checked and not just the first.
            for (int phase = 0; phase < 3; ++phase) {
                EXPECT_EQ(ops.steps[size_t(phase)].phase, phase);
                EXPECT_EQ(ops.steps[size_t(phase)].style, c.style);
                EXPECT_EQ(ops.steps[size_t(phase)].oval, oval);
            }
            EXPECT_FALSE(tool->previewActive);
        }
    }
}

// A result of 0 at the press means that no drag begins. The move and release that follow are not
// passed on, so the press remains the single recorded step, and the animation flag is not left
// set.
TEST_F(SelectionTools, ARefusedPressLeavesTheToolIdleAndTheMarqueeAnimating) {
    ops.pressResult = 0;
    CSelRectTool tool;
    tool.OnMouseDown(At(10, 10));
    EXPECT_FALSE(tool.busy);
    EXPECT_FALSE(Zantiq::Orvella::Document::g_bSkipAnimatingSelection);
    tool.OnMouseMove(At(20, 20));
    tool.OnMouseUp(At(20, 20));
    EXPECT_EQ(ops.steps.size(), 1u);
}

// A key event carries no position of its own here, so the tool has to repeat the last pointer
// position with the new modifiers, as phase 3. The count runs press 1, move 2, key down 3, key up
// 4, release 5, and stays at 5 for a key after that.
TEST_F(SelectionTools, ModifierKeysDuringADragReshapeAtOnce) {
    CSelRectTool tool;
    tool.OnMouseDown(At(10, 10));
    tool.OnMouseMove(At(30, 20));
    KeyEvent shift;
    shift.modifiers = kShiftKey;
    tool.OnKeyDown(shift);
    ASSERT_EQ(ops.steps.size(), 3u);
    EXPECT_EQ(ops.steps[2].phase, 3);
    EXPECT_EQ(ops.steps[2].modifiers, kShiftKey);
    EXPECT_EQ(ops.steps[2].at.h, 30); // where the pointer last was
    tool.OnKeyUp(KeyEvent{});
    EXPECT_EQ(ops.steps.size(), 4u);
    EXPECT_EQ(ops.steps[3].modifiers, 0u);
    tool.OnMouseUp(At(30, 20));
    // After the release keys change nothing.
    tool.OnKeyDown(shift);
    EXPECT_EQ(ops.steps.size(), 5u);
}

// Records the lines an overlay draws.
class LineRecorder : public Zantiq::Orvella::Document::IOverlayContext {
public:
    void SetPen(uint32_t, int) override {}
    void SetBrush(uint32_t) override {}
    // Only lines are kept, with their direction: start point first, then end point. The tests
    // compare all four numbers, so a line drawn the other way round would not match.
    void DrawLine(int x1, int y1, int x2, int y2) override { lines.push_back({x1, y1, x2, y2}); }
    void FillRect(const Rect&) override {}
    void DrawPoly(const int*, int, bool) override {}
    void DrawText(const std::wstring&, int, int) override {}
    std::vector<std::array<int, 4>> lines;
};

TEST_F(SelectionTools, TheRectangleOutlineFollowsTheDragAndIsErasedAfter) {
    CSelRectTool tool;
    EditArea& area = *window->GetEditArea();
    tool.OnMouseDown(At(10, 10));
    tool.OnMouseMove(At(30, 20));
    LineRecorder drawn;
    tool.DrawOverlay(drawn, area);
    ASSERT_FALSE(drawn.lines.empty());
    Point corners[4];
    // The expected corners come from the tool's own preview rectangle, turned into window points,
    // so the test follows whatever zoom and scroll the edit area has.
    DocRectToPoints(tool.previewRect, area, corners);
    // The white lines under the stripes join the four corners.
    bool joined[4] = {};
    // Side k runs from corner k to the next one, and the remainder by 4 leads the last side back
    // to corner 0. Other recorded lines, such as the stripes, are simply passed over.
    for (const auto& l : drawn.lines)
        for (int k = 0; k < 4; ++k)
            if (l[0] == corners[k].h && l[1] == corners[k].v && l[2] == corners[(k + 1) % 4].h &&
                l[3] == corners[(k + 1) % 4].v)
                joined[k] = true;
    EXPECT_TRUE(joined[0] && joined[1] && joined[2] && joined[3]);
    // What was drawn reaches four pixels beyond the corners.
    EXPECT_EQ(tool.drawnOutlineBounds.left, corners[0].h - 4);
    // The bottom edge is exclusive, which accounts for the extra 1 on top of the four pixels of
    // margin.
    EXPECT_EQ(tool.drawnOutlineBounds.bottom, corners[2].v + 1 + 4);
    tool.OnMouseUp(At(30, 20));
    EXPECT_EQ(tool.drawnOutlineBounds.right, 0); // handed to the invalidation
    LineRecorder after;
    tool.DrawOverlay(after, area);
    EXPECT_TRUE(after.lines.empty());
}

// The cursor is tracked without a press, so it must show what a press would do. Command outranks
// the selection mode and the tool, and option added to it turns the move into a duplicate.
TEST_F(SelectionTools, CursorsFollowTheModifiersAndTheSelectionMode) {
    const struct {
        short selectionMode;
        uint32_t modifiers;
        int rect, lasso;
    } cases[] = {
        {2, 0, kCursorPlainSelect, kCursorLasso},
        {2, kShiftKey, kCursorSelectAdd, kCursorLassoAdd},
        {2, kOptionKey, kCursorSelectSubtract, kCursorLassoSubtract},
        {1, 0, kCursorSelectAdd, kCursorLassoAdd},
        {0, 0, kCursorSelectSubtract, kCursorLassoSubtract},
        {2, kCommandKey, kCursorMoveLayer, kCursorMoveLayer},
        {2, kCommandKey | kOptionKey, kCursorDuplicateLayer, kCursorDuplicateLayer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.selectionMode) + " " + std::to_string(c.modifiers));
        SetSelectionMode(c.selectionMode);
        CSelRectTool rect;
        rect.OnTrackCursor(At(5, 5, c.modifiers));
        EXPECT_EQ(environment.cursor, c.rect);
        CLassoTool lasso;
        lasso.OnTrackCursor(At(5, 5, c.modifiers));
        EXPECT_EQ(environment.cursor, c.lasso);
    }
}

// Press, two moves and the release each give a different point, so the finished outline has 4. The
// release point differs from the last move and would be missing if the tool finished before
// collecting it.
TEST_F(SelectionTools, AFreehandLassoBecomesTheSelectionAtTheRelease) {
    CLassoTool lasso;
    lasso.OnMouseDown(At(10, 10, kShiftKey, 100));
    EXPECT_TRUE(lasso.active);
    // The lasso passes on style 1 for shift even though the fixture reports no selection; the
    // rectangle and oval fall back to 0 in that case.
    EXPECT_EQ(ops.style, 1);
    lasso.OnMouseMove(At(30, 10));
    lasso.OnMouseMove(At(30, 30));
    lasso.OnMouseUp(At(10, 30, 0, 110));
    EXPECT_FALSE(lasso.active);
    EXPECT_FALSE(lasso.busy);
    EXPECT_EQ(ops.finished, (std::vector<int>{4}));
    // A double click (near the last press, soon after) while idle starts nothing.
    lasso.OnMouseDown(At(11, 11, 0, 115));
    EXPECT_FALSE(lasso.active);
    EXPECT_EQ(ops.starts, 1);
}

TEST_F(SelectionTools, PolygonCornersCloseAtTheStartOrByDoubleClick) {
    // A click near the start closes once there are two points; before that it adds a corner.
    CPolygonSelectionTool polygon;
    uint32_t t = 1000;
    auto click = [&](CLassoTool& tool, int h, int v) {
        // 100 ticks is beyond the 30 of CursorEnvironment, so two clicks made through this helper
        // can't pair up, however close together they are.
        t += 100; // far apart in time: no double clicks
        tool.OnMouseDown(At(h, v, 0, t));
        tool.OnMouseUp(At(h, v, 0, t));
    };
    click(polygon, 10, 10);
    EXPECT_TRUE(polygon.active);
    click(polygon, 12, 11); // within 3 pixels of the start, one point so far: a corner
    EXPECT_TRUE(polygon.active);
    // The start and this corner are two points; from here on a click near the start closes the
    // outline.
    EXPECT_EQ(ops.EntryPointCount(), 2);
    click(polygon, 40, 10);
    click(polygon, 40, 40);
    // The rubber band follows the pointer between clicks.
    polygon.OnMouseMove(At(20, 40));
    EXPECT_EQ(polygon.rubberBandEnd.h, 20);
    LineRecorder drawn;
    polygon.DrawOverlay(drawn, *window->GetEditArea());
    bool rubberBand = false, lastSide = false;
    for (const auto& l : drawn.lines) {
        // The polygon's lines are expected in window coordinates, from the last corner at 40, 40
        // to the pointer at 20, 40.
        rubberBand = rubberBand || (l == std::array<int, 4>{40, 40, 20, 40});
        lastSide = lastSide || (l == std::array<int, 4>{40, 10, 40, 40});
    }
    EXPECT_TRUE(rubberBand) << "from the last corner to the pointer";
    EXPECT_TRUE(lastSide) << "the outline so far";
    click(polygon, 11, 12);
    EXPECT_FALSE(polygon.active);
    // The closing click at 11, 12 adds no corner: 10,10, 12,11, 40,10 and 40,40 make the 4.
    EXPECT_EQ(ops.finished, (std::vector<int>{4}));

    // Two presses less than 4 window pixels apart within the double-click time end it.
    ops.finished.clear();
    click(polygon, 10, 10);
    click(polygon, 40, 10);
    polygon.OnMouseDown(At(40, 40, 0, t += 100));
    polygon.OnMouseUp(At(40, 40, 0, t));
    // One pixel away and 5 ticks later, so it counts as a double click. It ends the outline
    // already at the press, and its own position is not collected, which leaves 3 points.
    polygon.OnMouseDown(At(41, 41, 0, t + 5));
    EXPECT_FALSE(polygon.active);
    EXPECT_EQ(ops.finished, (std::vector<int>{3}));
    polygon.OnMouseUp(At(41, 41, 0, t + 6));

    // Any key released without option between clicks ends the polygon.
    ops.finished.clear();
    click(polygon, 10, 10);
    click(polygon, 40, 10);
    click(polygon, 40, 40);
    polygon.OnKeyUp(KeyEvent{});
    EXPECT_FALSE(polygon.active);
    EXPECT_EQ(ops.finished, (std::vector<int>{3}));
}

// Pressing option during a freehand drag keeps the outline open past the release, and each click
// then extends it. Letting go of option finishes the selection and returns the lasso to freehand.
TEST_F(SelectionTools, OptionGivesTheLassoStraightSegmentsUntilReleased) {
    CLassoTool lasso;
    lasso.OnMouseDown(At(10, 10, 0, 100));
    KeyEvent option;
    option.modifiers = kOptionKey;
    lasso.OnKeyDown(option);
    EXPECT_TRUE(lasso.straightSegments);
    lasso.OnMouseUp(At(30, 10, kOptionKey, 110));
    EXPECT_TRUE(lasso.active); // between clicks
    // Almost 200 ticks after the last event, so this is a new click and not a double click that
    // would end the outline.
    lasso.OnMouseDown(At(30, 30, kOptionKey, 300));
    lasso.OnMouseUp(At(30, 30, kOptionKey, 310));
    EXPECT_TRUE(lasso.active);
    lasso.OnKeyUp(KeyEvent{});
    EXPECT_FALSE(lasso.active);
    EXPECT_FALSE(lasso.straightSegments);
    ASSERT_EQ(ops.finished.size(), 1u);
    // The corners 10,10, 30,10 and 30,30 are the least the outline can hold; the exact number is
    // left open.
    EXPECT_GE(ops.finished[0], 3);
}

TEST_F(SelectionTools, CommandMovesTheLayerAndTheCursorShowsWhereTheOutlineCloses) {
    CLassoTool lasso;
    lasso.OnMouseDown(At(10, 10, kCommandKey, 100));
    EXPECT_FALSE(lasso.active);
    EXPECT_EQ(ops.starts, 0);
    lasso.OnMouseMove(At(20, 20, kCommandKey));
    lasso.OnMouseUp(At(30, 30, kCommandKey, 110));
    EXPECT_EQ(layers.phases, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(ops.finished.empty());

    CPolygonSelectionTool polygon;
    uint32_t t = 1000;
    for (const auto& [h, v] : {std::pair{10, 10}, std::pair{40, 10}}) {
        polygon.OnMouseDown(At(h, v, kOptionKey, t += 100));
        polygon.OnMouseUp(At(h, v, kOptionKey, t));
    }
    EXPECT_EQ(ops.style, 2); // option at the start subtracts
    // Two pixels across and one up from the start, with two points already set, so a click here
    // would close the outline and the cursor says so.
    polygon.OnTrackCursor(At(12, 9));
    EXPECT_EQ(environment.cursor, kCursorLassoClose);
    polygon.OnTrackCursor(At(30, 30));
    // No modifier is held now, yet the cursor still shows subtract: the operation chosen when the
    // outline began holds until it ends.
    EXPECT_EQ(environment.cursor, kCursorLassoSubtract);
}

TEST_F(SelectionTools, ChoosingAnotherToolCancelsTheLasso) {
    ASSERT_TRUE(set_tool(kLassoToolNumber));
    CTool* tool = g_Tool().GetCurrentTool();
    tool->OnMouseDown(At(10, 10, 0, 100));
    tool->OnMouseMove(At(30, 10));
    ASSERT_TRUE(static_cast<CLassoTool*>(tool)->active);
    // The button counts as up while the outline is still open, the state a lasso is in between
    // clicks. The switch must then cancel the outline, not finish it into a selection.
    tool->busy = false;
    ASSERT_TRUE(set_tool(kBrushToolNumber));
    EXPECT_EQ(ops.cancels, 1);
    EXPECT_TRUE(ops.finished.empty());
}

} // namespace
