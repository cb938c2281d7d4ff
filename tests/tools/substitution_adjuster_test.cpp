// Brush substitution: a tool's own brush swapped into the program-wide
// definition with the main brush's built dab kept aside and given back; and
// the adjuster base's choice of layer transform, its modifier handling and
// its overlay invalidation.
#include "brush/engine/pen_set.h"
#include "support/current_brush.h"
#include "tools_fixture.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace tools_test {
namespace {

using namespace Zantiq::Orvella::Document;

// Global because the hook that fills it is a lambda without captures, which cannot reach the
// fixture's members. SetUp empties it so that counts start from zero in each test.
std::vector<int32_t> g_sizes;

class Substitution : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        g_sizes.clear();
        BrushSubstitution::SetHooks({nullptr, [](int32_t v) { g_sizes.push_back(v); }, nullptr});
    }
    // The substitution is one shared object, so it is finalized after each test, while the hooks
    // and the document are still there; otherwise a tool brush set by one test would carry over
    // into the next.
    void TearDown() override {
        BrushSubstitution::finalize();
        BrushSubstitution::SetHooks({});
        ToolTest::TearDown();
    }
};

TEST_F(Substitution, SwapsTheToolBrushInAndTheMainPenBack) {
    NewDocument(60, 4.0f);
    BrushSubstitution& s = *BrushSubstitution::instance();
    BrushDefinition eraser = active_brush().bdef;
    eraser.radius = 9.0f;
    s.switchToSubstitution(); // nothing to switch to
    EXPECT_FALSE(s.active());

    // The address and count of the main brush's built dab are kept to prove later that the same
    // dab comes back. An equal dab built anew would have another address and fail the check.
    Brush::aa_pen** mainPen = Brush::pen_set().pen_vector;
    ASSERT_NE(mainPen, nullptr);
    const int32_t mainCount = Brush::pen_set().nvector;
    // Setting a tool brush does not switch to it. The address is kept, not a copy, as
    // getCurrentBrush shows, so eraser has to stay alive while it is set. The size hook runs here,
    // once, with the new brush's size.
    s.setSubstitution(&eraser);
    EXPECT_TRUE(s.hasSubstitution());
    EXPECT_EQ(s.getCurrentBrush(), &eraser);
    EXPECT_EQ(s.getMainBrush(), &active_brush().bdef);
    ASSERT_EQ(g_sizes.size(), 1u);
    EXPECT_EQ(g_sizes[0], brush_size_log(9.0f));

    s.switchToSubstitution();
    EXPECT_TRUE(s.active());
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 9.0f);
    // While the tool's brush is in, the pointers change roles: getMainBrush gives the definition
    // set aside and getSubstitution gives the active one. A pointer obtained before a switch may
    // therefore name the other brush afterwards.
    EXPECT_FLOAT_EQ(s.getMainBrush()->radius, 4.0f);
    EXPECT_EQ(s.getSubstitution(), &active_brush().bdef);
    EXPECT_NE(Brush::pen_set().pen_vector, mainPen) << "the tool's brush has a dab of its own";
    // A change made while the tool's brush is in stays with the tool's brush.
    active_brush().bdef.radius = 12.0f;
    s.switchToMain();
    EXPECT_FALSE(s.active());
    // Switching back writes the active definition into eraser before the main brush returns, so
    // the radius of 12 lands there and the main brush keeps its 4.
    EXPECT_FLOAT_EQ(eraser.radius, 12.0f);
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 4.0f);
    EXPECT_EQ(Brush::pen_set().pen_vector, mainPen);
    EXPECT_EQ(Brush::pen_set().nvector, mainCount);
    EXPECT_FLOAT_EQ(active_brush().built_bdef.radius, 4.0f);

    // Switching is frozen while not allowed, in both directions.
    s.substitutionAllowed(false);
    s.switchToSubstitution();
    EXPECT_FALSE(s.active());
    s.substitutionAllowed(true);
    // The tool's brush has to go in while switching is still allowed; only then can the freeze be
    // tested in the other direction.
    s.switchToSubstitution();
    s.substitutionAllowed(false);
    s.switchToMain();
    EXPECT_TRUE(s.active());
    s.substitutionAllowed(true);

    // Stopping while in gives the main brush and its size back.
    s.stopSubstitution();
    // Unlike switchToMain, stopping also forgets the tool's brush, so hasSubstitution turns false
    // as well.
    EXPECT_FALSE(s.active());
    EXPECT_FALSE(s.hasSubstitution());
    EXPECT_EQ(Brush::pen_set().pen_vector, mainPen);
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 4.0f);
    EXPECT_EQ(g_sizes.back(), brush_size_log(4.0f));
}

TEST_F(Substitution, ANewToolBrushReplacesTheOneSwitchedIn) {
    NewDocument(40, 4.0f);
    BrushSubstitution& s = *BrushSubstitution::instance();
    BrushDefinition first = active_brush().bdef, second = active_brush().bdef;
    first.radius = 6.0f;
    second.radius = 7.0f;
    s.setSubstitution(&first);
    s.switchToSubstitution();
    active_brush().bdef.opacity = 0.25f;
    // Replacing the brush while one is in does three things: the first brush gets its changed
    // opacity back, the second becomes active at once, and the main brush set aside stays
    // untouched. The last check guards that third point, since saving the first brush as the main
    // one would give a radius of 6 instead of 4.
    s.setSubstitution(&second);
    EXPECT_TRUE(s.active());
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 7.0f);
    EXPECT_FLOAT_EQ(first.opacity, 0.25f) << "the old tool brush keeps its changes";
    s.switchToMain();
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 4.0f);
}

TEST_F(Substitution, AStrokePaintsWithTheToolBrushAndEndsOnTheMainOne) {
    NewDocument(80, 2.0f);
    BrushDefinition big = active_brush().bdef;
    big.radius = 10.0f;
    BrushSubstitution::instance()->setSubstitution(&big);
    std::vector<Utility::BrushSavePnt> pen;
    // Nine samples from x = 20 to 60 along y = 40. The first goes with the press and the others
    // with one move each.
    for (int i = 0; i <= 8; ++i) pen.push_back(Sample(20 + 5 * i, 40, 0x10000, i));
    samples.queue.push_back(pen[0]);
    EDI__mouse_down_event(Event(20, 40));
    // The stroke does the switching itself: the press brings the tool's brush in and the release
    // takes it out, with no call from the test.
    EXPECT_TRUE(BrushSubstitution::instance()->active());
    for (size_t i = 1; i < pen.size(); ++i) {
        samples.queue.push_back(pen[i]);
        // A sample's x carries 16 fraction bits, so the shift gives the whole pixel the event
        // needs: 25 is stored as 25 * 65536 and comes back as 25.
        EDI__null_event(Event(pen[i].x >> 16, 40));
    }
    EDI__mouse_up_event(Event(60, 40));
    EXPECT_FALSE(BrushSubstitution::instance()->active());
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 2.0f);
    // Paint 6 pixels off the stroke's line shows the wide tool brush.
    const Point wide = PicturePixel(40, 46);
    // At y = 46 the pixel lies beyond the main brush's radius of 2 but well within the tool
    // brush's 10, so paint here can only come from the tool's brush.
    EXPECT_NE(Pixel(wide.h, wide.v), kBlank);
}

// Layers under the pointer as the test sets them.
class TestHandles : public ILayerHandles {
public:
    // A handle of -1 stands for a miss: it is still written to h, but the result is false.
    bool HitHandle(const DocEvent&, short& h) override {
        h = handle;
        return handle >= 0;
    }
    int CurrentLayerClass() override { return layerClass; }
    // Keeps the modifiers as they arrive, after the tool has taken off those it does not pass on.
    void HandleDrag(const DocEvent& e, ReplacementMouseEvent phase) override {
        drags.push_back({e.modifiers, phase});
    }
    void Transform(int mode, const DocEvent&, ReplacementMouseEvent phase, short h) override {
        transforms.push_back({mode, phase, h});
    }
    Zantiq::Neutral::CNRect HandlesRect(EditArea*, int) override { return rect; }
    void InvalidateOverlay(EditArea*, const Zantiq::Neutral::CNRect& r) override { invalidated.push_back(r); }
    int32_t Zoom(EditArea*) override { return zoom; }
    short handle = -1;
    int layerClass = 0;
    int32_t zoom = 0x10000;
    Zantiq::Neutral::CNRect rect{10, 10, 20, 20};
    std::vector<std::pair<uint32_t, int>> drags;
    // The phase is 0 for a press, 1 for a move and 2 for a release; drags uses the same numbers in
    // its second value.
    struct T {
        int mode, phase;
        short handle;
    };
    std::vector<T> transforms;
    std::vector<Zantiq::Neutral::CNRect> invalidated;
};

class Adjuster : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        LayerHandles::set(&handles);
    }
    // The pointer is cleared before the fixture, and handles with it, goes away.
    void TearDown() override {
        LayerHandles::set(nullptr);
        ToolTest::TearDown();
    }
    TestHandles handles;
};

TEST_F(Adjuster, HandlePressChoosesTheTransform) {
    NewDocument(40);
    // Layer class 2 selects the text modes, 1 the shape modes and 0 the plain layer modes. With
    // the command key the even handles in these rows rotate and the odd ones skew; without it they
    // scale, and shift does not change that.
    const struct {
        int layerClass;
        short handle;
        uint32_t modifiers;
        int mode;
    } cases[] = {
        {2, 2, kCommandKey, CBaseAdjusterTool::kRotateText}, {2, 3, kCommandKey, CBaseAdjusterTool::kSkewText},
        {2, 3, 0, CBaseAdjusterTool::kScaleText},           {1, 0, 0, CBaseAdjusterTool::kScaleShapes},
        {1, 6, kCommandKey, CBaseAdjusterTool::kRotateShapes}, {0, 5, kCommandKey, CBaseAdjusterTool::kSkewLayer},
        {0, 4, kShiftKey, CBaseAdjusterTool::kScaleLayer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CBaseAdjusterTool tool;
        // A fresh recorder for each row keeps the counts exact; otherwise the second row would
        // find six transforms instead of three.
        handles = TestHandles{};
        handles.layerClass = c.layerClass;
        handles.handle = c.handle;
        tool.AdjustLayerDown(Event(5, 5, c.modifiers));
        EXPECT_EQ(tool.adjustMode, c.mode);
        EXPECT_TRUE(tool.busy);
        EXPECT_TRUE(tool.handlesShown);
        // The move and the release carry no modifiers, yet the mode must stay as the press chose
        // it. Letting go of the command key in the middle of a drag therefore does not turn a
        // rotation into a scaling.
        tool.AdjustLayerMove(Event(6, 6));
        tool.AdjustLayerUp(Event(7, 7));
        EXPECT_EQ(tool.adjustMode, CBaseAdjusterTool::kIdle);
        EXPECT_FALSE(tool.busy);
        ASSERT_EQ(handles.transforms.size(), 3u);
        for (int phase = 0; phase < 3; ++phase) {
            EXPECT_EQ(handles.transforms[phase].mode, c.mode);
            EXPECT_EQ(handles.transforms[phase].phase, phase);
            EXPECT_EQ(handles.transforms[phase].handle, c.handle);
        }
        EXPECT_TRUE(handles.drags.empty());
    }
}

TEST_F(Adjuster, ModifiersOfALayerMove) {
    NewDocument(40);
    // With layerAdjust set the command key is removed before the drag, so command and shift arrive
    // as shift alone. Without it command and shift pass unchanged, while control, option and shift
    // together pass nothing.
    const struct {
        bool layerAdjust;
        uint32_t modifiers;
        uint32_t passed;
    } cases[] = {
        {true, kCommandKey | kShiftKey, kShiftKey},
        {true, kCommandKey, 0},
        {false, kCommandKey | kShiftKey, kCommandKey | kShiftKey},
        {false, kControlKey | kOptionKey | kShiftKey, 0},
        {false, kShiftKey, kShiftKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.modifiers) + (c.layerAdjust ? " adjusting" : ""));
        CBaseAdjusterTool tool;
        handles = TestHandles{};
        tool.layerAdjust = c.layerAdjust;
        tool.AdjustLayerDown(Event(5, 5, c.modifiers));
        // The fresh recorder reports no handle under the pointer, which is what makes the press a
        // layer move rather than a transform.
        EXPECT_EQ(tool.adjustMode, CBaseAdjusterTool::kMoveLayers);
        ASSERT_EQ(handles.drags.size(), 1u);
        EXPECT_EQ(handles.drags[0].first & 0x1B00u, c.passed);
        // The flag serves one press only. If it stayed set, the next press would lose its command
        // key too.
        EXPECT_FALSE(tool.layerAdjust);
        tool.AdjustLayerUp(Event(5, 5));
        ASSERT_EQ(handles.drags.size(), 2u);
        EXPECT_EQ(handles.drags[1].second, 2);
    }
    // Shift and option pick a colour and start no drag.
    CBaseAdjusterTool tool;
    handles = TestHandles{};
    set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), 0);
    tool.AdjustLayerDown(Event(5, 5, kShiftKey | kOptionKey));
    EXPECT_EQ(tool.adjustMode, CBaseAdjusterTool::kIdle);
    // The tool is busy although its mode is idle, so the press counts as taken and the move that
    // follows must not start a drag.
    EXPECT_TRUE(tool.busy);
    EXPECT_TRUE(handles.drags.empty());
    tool.AdjustLayerMove(Event(6, 6));
    EXPECT_TRUE(handles.drags.empty());
    // The flag is static and this press is never released, so it is cleared by hand to keep it
    // from reaching later tests.
    CDropperTool::droppering = false;
}

TEST_F(Adjuster, InvalidationMarginFollowsTheZoom) {
    NewDocument(40);
    // The margin is 2 at a zoom of 0x10000 and grows with it, but does not drop below 2: 0x40000
    // is four times as large and gives 8, while 0x8000 still gives 2.
    const struct {
        int32_t zoom;
        float margin;
    } cases[] = {{0x8000, 2.0f}, {0x10000, 2.0f}, {0x40000, 8.0f}};
    for (const auto& c : cases) {
        CBaseAdjusterTool tool;
        handles.zoom = c.zoom;
        tool.currentOverlay = Zantiq::Neutral::CNRect(10, 10, 20, 20);
        // An empty previous rectangle has to be left out of the union. Joined in, it would pull
        // the left edge to 0 or beyond instead of 10 less the margin.
        tool.previousOverlay = Zantiq::Neutral::CNRect::ZeroRect;
        const Zantiq::Neutral::CNRect r = tool.UpdatedInvalidationRect(window->GetEditArea());
        EXPECT_FLOAT_EQ(r.x, 10 - c.margin);
        EXPECT_FLOAT_EQ(r.width, 20 + 2 * c.margin);
        tool.previousOverlay = Zantiq::Neutral::CNRect(0, 0, 5, 5);
        const Zantiq::Neutral::CNRect u = tool.UpdatedInvalidationRect(window->GetEditArea());
        // The margin widens the current rectangle but not the previous one. At margin 8 the
        // current one spans 2 to 38; joined with 0 to 5 that gives 0 to 38, a width of 30 + 8.
        // Widening both would put x at -8.
        EXPECT_FLOAT_EQ(u.x, 0);
        EXPECT_FLOAT_EQ(u.width, 30 + c.margin);
    }
    CBaseAdjusterTool tool;
    tool.currentOverlay = Zantiq::Neutral::CNRect(10, 10, 20, 20);
    // Without an edit area there is no zoom to read, and the margin is the smallest one: 10 - 2 =
    // 8.
    EXPECT_FLOAT_EQ(tool.UpdatedInvalidationRect(nullptr).x, 8.0f);
}

// Keeps the polygons and filled squares an overlay draws.
class ShapeContext : public Zantiq::Orvella::Document::IOverlayContext {
public:
    void SetPen(uint32_t, int) override {}
    void SetBrush(uint32_t argb) override { brush = argb; }
    void DrawLine(int, int, int, int) override {}
    void FillRect(const Rect& r) override { fills.push_back(r); }
    // The count is in points, so twice as many numbers are copied. Whether the shape is filled is
    // taken from the brush set at that moment, where 0 means none.
    void DrawPoly(const int* xy, int count, bool) override {
        polys.emplace_back(xy, xy + 2 * count);
        filled.push_back(brush != 0);
    }
    void DrawText(const std::wstring&, int, int) override {}
    uint32_t brush = 0;
    std::vector<Rect> fills;
    std::vector<std::vector<int>> polys;
    std::vector<bool> filled;
};

TEST_F(Adjuster, CornerMarksNeedBothEdgesAtLeast32PixelsLong) {
    using Zantiq::Neutral::CNPoint;
    // The limit is inclusive and one short edge is enough to drop all four marks. With arms 16
    // long, an edge of 32 is just long enough for the two arms on it to meet without overlapping.
    const struct {
        float width, height;
        size_t marks;
    } cases[] = {{40, 100, 4}, {30, 100, 0}, {32, 32, 4}};
    for (const auto& c : cases) {
        ShapeContext ctx;
        CBaseAdjusterTool::display_boundingbox(ctx, CNPoint(10, 10), CNPoint(10 + c.width, 10),
                                               CNPoint(10, 10 + c.height), CNPoint(10 + c.width, 10 + c.height));
        EXPECT_EQ(ctx.polys.size(), c.marks) << c.width << " x " << c.height;
    }
    // The top-left bracket: arms 16 long along the edges, 3 thick inside.
    ShapeContext ctx;
    // The corner itself is the middle point; the other two only give the directions of its arms.
    CBaseAdjusterTool::DrawCornerHandles(ctx, CNPoint(0, 100), CNPoint(0, 0), CNPoint(100, 0));
    ASSERT_EQ(ctx.polys.size(), 1u);
    EXPECT_EQ(ctx.polys[0], (std::vector<int>{0, 16, 0, 0, 16, 0, 16, 3, 3, 3, 3, 16}));
    // A side mark: a bar 32 long, only on sides of 64 or more.
    ShapeContext side;
    CBaseAdjusterTool::DrawRectHandles(side, CNPoint(0, 0), CNPoint(63, 0));
    EXPECT_TRUE(side.polys.empty());
    CBaseAdjusterTool::DrawRectHandles(side, CNPoint(0, 0), CNPoint(100, 0));
    ASSERT_EQ(side.polys.size(), 1u);
    // The bar is centred on the side: the middle is 50, so it runs from 34 to 66 and is 3 thick.
    // On a side of 64 it would run from 16 to 48, just touching the corner arms at both ends.
    EXPECT_EQ(side.polys[0], (std::vector<int>{34, 0, 34, 3, 66, 3, 66, 0}));
}

// Layers as the indicators see them, with their selection count and options.
class IndicatorHandles : public TestHandles {
public:
    std::vector<indicator_layer> IndicatorLayers(EditArea*) override { return layers; }
    int SelectedLayerCount(EditArea*) override { return selected; }
    bool DisplayItemMarquee() override { return itemMarquee; }
    bool DisplayShapeMarquee() override { return shapeMarquee; }
    std::vector<indicator_layer> layers;
    int selected = 0;
    bool itemMarquee = true, shapeMarquee = true;
};

// The square has edges of 100, long enough for corner marks, so a missing mark comes from the
// layer's kind, flags or options and not from its size.
indicator_layer IndicatorLayer(indicator_layer::Kind kind, bool selected) {
    indicator_layer l;
    l.kind = kind;
    l.selected = selected;
    l.topLeft = Zantiq::Neutral::CNPoint(100, 100);
    l.topRight = Zantiq::Neutral::CNPoint(200, 100);
    l.bottomLeft = Zantiq::Neutral::CNPoint(100, 200);
    l.bottomRight = Zantiq::Neutral::CNPoint(200, 200);
    return l;
}

TEST_F(Adjuster, SelectionIndicatorsFollowTheKindsAndOptions) {
    NewDocument(40);
    IndicatorHandles layers;
    LayerHandles::set(&layers);
    CBaseAdjusterTool tool;
    tool.handlesShown = true;
    // Each call draws into a new context, so the counts are those of one drawing. It also rolls
    // the tool's overlay rectangles over, which the last checks rely on.
    const auto draw = [&] {
        ShapeContext ctx;
        tool.DrawOverlay(ctx, *window->GetEditArea());
        return ctx;
    };
    // Two selected pixel layers with the item marquee off: nothing.
    layers.layers = {IndicatorLayer(indicator_layer::kPixel, true), IndicatorLayer(indicator_layer::kPixel, true)};
    layers.selected = 2;
    layers.itemMarquee = false;
    EXPECT_TRUE(draw().polys.empty());
    // With it on, corner marks on each.
    layers.itemMarquee = true;
    // Two layers with four corner marks each.
    EXPECT_EQ(draw().polys.size(), 8u);
    // A selected reference layer alone shows eight handles whatever the
    // options; the top-left one moved a pixel up and left.
    layers.layers = {IndicatorLayer(indicator_layer::kReference, true)};
    layers.selected = 1;
    layers.itemMarquee = layers.shapeMarquee = false;
    ShapeContext shown = draw();
    ASSERT_EQ(shown.fills.size(), 8u);
    const Rect first = shown.fills[0];
    // The corner at 100 moves to 99, and a square of 7 pixels is centred there: 99 - 3 = 96 up to
    // 103, with the far edge left out.
    EXPECT_EQ((std::vector<int>{first.top, first.left, first.bottom, first.right}),
              (std::vector<int>{96, 96, 103, 103}));
    EXPECT_EQ(shown.polys.size(), 8u); // each framed
    // ...but not beside another selected layer.
    layers.selected = 2;
    EXPECT_TRUE(draw().fills.empty());
    // An open group's members are drawn, hidden and unselected ones are not.
    indicator_layer group = IndicatorLayer(indicator_layer::kGroup, true);
    group.open = true;
    indicator_layer hidden = IndicatorLayer(indicator_layer::kShapes, true);
    hidden.hidden = true;
    group.members = {IndicatorLayer(indicator_layer::kText, true), hidden,
                     IndicatorLayer(indicator_layer::kShapes, false)};
    layers.layers = {group};
    layers.itemMarquee = true;
    // Eight squares are the handles of one layer. More would mean that the hidden or the
    // unselected member had been drawn too.
    EXPECT_EQ(draw().fills.size(), 8u);
    // No indicators while the handles are not shown; the overlay rolls over.
    tool.handlesShown = false;
    tool.currentOverlay = Zantiq::Neutral::CNRect(1, 2, 3, 4);
    EXPECT_TRUE(draw().fills.empty());
    // Even when nothing is drawn, the current rectangle becomes the previous one and is emptied,
    // so the area drawn last can still be invalidated.
    EXPECT_FLOAT_EQ(tool.previousOverlay.x, 1);
    EXPECT_FLOAT_EQ(tool.currentOverlay.width, 0);
    // The local recorder ends with this test, so the fixture's own goes back in before that.
    LayerHandles::set(&handles);
}

// The path-selection side as the path adjuster sees it: which hot spot lies
// under the point, and the replacement a press would start.
class TestPathSelections : public IReplacementServices {
public:
    // The cursor pointer may be null and is then left alone. Both the count and the flag are kept,
    // so a test can tell that the path selections were not asked at all.
    ReplacementTool FrisketPressOperation(const DocEvent&, bool hotSpots, int* cursor) override {
        askedWithHotSpots = hotSpots;
        ++pressesAsked;
        if (cursor) *cursor = pressCursor;
        return pressCode;
    }
    bool FrisketHotSpotAt(const DocEvent&, int* which) override {
        if (hotSpot < 0) return false;
        *which = hotSpot;
        return true;
    }
    void SelectionToPathForAdjuster(EditArea* area) override { begunOn.push_back(area); }
    int hotSpot = -1;
    ReplacementTool pressCode = 0;
    int pressCursor = -1;
    int pressesAsked = 0;
    bool askedWithHotSpots = false;
    std::vector<EditArea*> begunOn;
};

class CursorRecorder : public IToolEnvironment {
public:
    void SetCursor(int n) override { cursor = n; }
    int cursor = 0;
};

class AdjusterTools : public Adjuster {
protected:
    void SetUp() override {
        Adjuster::SetUp();
        ReplacementServices::set(&paths);
        ToolEnvironment::set(&env);
    }
    // The brush tool is chosen first, so that the adjuster is left while its services are still
    // set; the base then removes the layer handles.
    void TearDown() override {
        (void)set_tool(kBrushToolNumber);
        ToolEnvironment::set(nullptr);
        ReplacementServices::set(nullptr);
        Adjuster::TearDown();
    }
    TestPathSelections paths;
    CursorRecorder env;
};

// The command combinations away from the path selections' hot spots make
// the path adjuster a layer adjuster for the press; every other press is
// offered to the path selections, whose answer (and cursor) stands.
TEST_F(AdjusterTools, PathAdjusterHandsPressesToPathSelectionsOrToTheLayers) {
    NewDocument(40);
    const struct {
        const char* what;
        uint32_t modifiers;
        int hotSpot;
        ReplacementTool offered; // what the path selections would start
        ReplacementTool replacement;
        bool movesLayers;
        uint32_t dragModifiers; // what the layer move is given
    } cases[] = {
        {"command away from the hot spots", kCommandKey, -1, 4, 0, true, 0},
        {"command and shift", kCommandKey | kShiftKey, -1, 4, 0, true, kShiftKey},
        {"command and option", kCommandKey | kOptionKey, -1, 11, 0, true, kOptionKey},
        {"command on a corner hot spot", kCommandKey, 2, 6, 6, false, 0},
        {"plain press on a path selection", 0, -1, 4, 4, false, 0},
        {"plain press on a hot spot", 0, 5, 7, 7, false, 0},
        {"command and control are no combination", kCommandKey | kControlKey, -1, 8, 8, false, 0},
        {"plain press on nothing", 0, -1, 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(set_tool(10));
        auto* tool = dynamic_cast<CPathAdjusterTool*>(g_Tool().GetCurrentTool());
        ASSERT_NE(tool, nullptr);
        handles = TestHandles{};
        paths.hotSpot = c.hotSpot;
        paths.pressCode = c.offered;
        // The offered cursor is derived from the code, so offer 6 shows as 306. It may be taken
        // over only together with a replacement: the row offering 0 suggests 300, yet the cursor
        // stays at 0.
        paths.pressCursor = 300 + c.offered;
        paths.pressesAsked = 0;
        env.cursor = 0;
        const DocEvent press = Event(10, 10, c.modifiers);
        EXPECT_EQ(tool->CheckToolReplacement(press), c.replacement);
        EXPECT_EQ(paths.pressesAsked, c.movesLayers ? 0 : 1);
        if (!c.movesLayers) EXPECT_TRUE(paths.askedWithHotSpots) << "the adjuster's hot spots are live";
        EXPECT_EQ(env.cursor, c.replacement != 0 ? 300 + c.offered : 0);
        // A replacement means that another tool takes the press, so the adjuster's own mouse
        // handlers are run only for the rows that return 0.
        if (c.replacement != 0) continue;
        tool->OnMouseDown(press);
        tool->OnMouseMove(Event(12, 14, c.modifiers));
        tool->OnMouseUp(Event(12, 14, c.modifiers));
        // A layer move reports the press, the move and the release. The plain press on nothing
        // also gets this far, but must leave the layers alone.
        ASSERT_EQ(handles.drags.size(), c.movesLayers ? 3u : 0u);
        if (!c.movesLayers) continue;
        EXPECT_EQ(handles.drags[0].first & Zantiq::Orvella::Tools::kModifierMask, c.dragModifiers) << "the command key is taken off";
        EXPECT_EQ(handles.drags[2].second, 2);
        EXPECT_FALSE(tool->busy);
        EXPECT_EQ(tool->adjustMode, CBaseAdjusterTool::kIdle);
    }
    // A command press on a layer's side handle skews that layer.
    handles = TestHandles{};
    handles.handle = 3;
    paths.hotSpot = -1;
    auto* tool = static_cast<CBaseAdjusterTool*>(g_Tool().GetCurrentTool());
    tool->OnMouseDown(Event(10, 10, kCommandKey));
    EXPECT_EQ(tool->adjustMode, CBaseAdjusterTool::kSkewLayer);
    tool->OnMouseUp(Event(10, 10, kCommandKey));
    // Only the press and the release, since no move was sent.
    EXPECT_EQ(handles.transforms.size(), 2u);
}

// The adjusters' cursors by what lies under the pointer.
TEST_F(AdjusterTools, AdjusterCursorsFollowTheHandleUnderThePointer) {
    NewDocument(40);
    // Hot spots and layer handles are numbered separately: hot spot 0 gives cursor 117, but layer
    // handle 0 gives 120. With the path adjuster the layer handle counts only when command is held
    // and no hot spot is hit.
    const struct {
        short tool;
        uint32_t modifiers;
        short layerHandle; // -1: none
        int hotSpot;       // -1: none
        int cursor;        // 0: left as it was
    } cases[] = {
        // Path adjuster over the path selections' hot spots.
        {10, 0, -1, 0, 117},           {10, 0, -1, 2, 120},  {10, 0, -1, 6, 116},
        {10, 0, -1, 3, 119},           {10, kShiftKey, -1, 4, 121},
        {10, kCommandKey, -1, 4, 217}, {10, kCommandKey, -1, 5, 123}, {10, kCommandKey, -1, 7, 122},
        // ...and away from them.
        {10, kOptionKey, -1, -1, 405}, {10, kShiftKey, -1, -1, 0}, {10, 0, -1, -1, 216},
        // The command key away from the hot spots tracks the layers' handles.
        {10, kCommandKey, 1, -1, 118}, {10, kCommandKey, -1, -1, 224},
        {10, kCommandKey | kOptionKey, -1, -1, 402},
        // Layer adjuster.
        {2, 0, 0, -1, 120},            {2, 0, 4, -1, 116},   {2, kCommandKey, 0, -1, 217},
        {2, kCommandKey, 3, -1, 122},  {2, kOptionKey, -1, -1, 402},
        {2, kShiftKey | kOptionKey, -1, -1, 204}, {2, 0, -1, -1, 224},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tool) + " modifiers " + std::to_string(c.modifiers) + " handle " +
                     std::to_string(c.layerHandle) + " hot spot " + std::to_string(c.hotSpot));
        ASSERT_TRUE(set_tool(c.tool));
        handles.handle = c.layerHandle;
        paths.hotSpot = c.hotSpot;
        // Zero marks a cursor that was not touched, so the shift row of the path adjuster proves
        // that no cursor was set at all.
        env.cursor = 0;
        g_Tool().OnTrackCursor(Event(10, 10, c.modifiers));
        EXPECT_EQ(env.cursor, c.cursor);
        // Tracking with the command key can borrow the layer behaviour, but the flag must not
        // outlast it, or the next press would lose its command key.
        EXPECT_FALSE(g_Tool().GetCurrentTool()->layerAdjust) << "cleared by the layer tracking";
    }
}

// The layer adjuster shows its indicators as soon as it is chosen and hides
// them while layers move; the path adjuster turns a pixel selection into a
// path selection of the current edit area when chosen.
TEST_F(AdjusterTools, ChoosingTheAdjustersPreparesTheirHandles) {
    NewDocument(40);
    // The path adjuster takes the current edit area when it is chosen, so it has to be set before
    // the tool changes.
    EditArea::SetCurrent(window->GetEditArea());
    ASSERT_TRUE(set_tool(2));
    auto* layers = dynamic_cast<CFloaterAdjusterTool*>(g_Tool().GetCurrentTool());
    ASSERT_NE(layers, nullptr);
    EXPECT_TRUE(layers->handlesShown);
    g_Tool().OnMouseDown(Event(10, 10));
    // No handle lies under the pointer, so the press moves layers, the case in which the
    // indicators are hidden until the release.
    EXPECT_EQ(layers->adjustMode, CBaseAdjusterTool::kMoveLayers);
    EXPECT_FALSE(layers->handlesShown);
    g_Tool().OnMouseUp(Event(12, 12));
    EXPECT_TRUE(layers->handlesShown);
    EXPECT_TRUE(paths.begunOn.empty());

    ASSERT_TRUE(set_tool(10));
    ASSERT_EQ(paths.begunOn.size(), 1u);
    EXPECT_EQ(paths.begunOn[0], window->GetEditArea());
    // Choosing the path adjuster does not show the layer handles, unlike choosing the layer
    // adjuster above.
    EXPECT_FALSE(static_cast<CBaseAdjusterTool*>(g_Tool().GetCurrentTool())->handlesShown);
}

} // namespace
} // namespace tools_test
