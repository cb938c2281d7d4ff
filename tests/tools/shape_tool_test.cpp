// The rectangle, oval and text tools: the selector makes them by number, a
// drag hands the dragged rectangle to the shape creation (grown to the
// pointer's screen pixel, clamped to the canvas, a square with shift), a
// click or a one-pixel drag makes nothing, and with command held every press,
// drag and release goes to the shape pointer instead.
#include "tools_fixture.h"

#include "tools/direct_selection_tool.h"
#include "tools/shape_tool.h"
#include "tools/text_tool_services.h"

#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace tools_test;

// One shape the tool asked for. In these tests kind 101 is the rectangle and 102 the oval.
struct Creation {
    Rect r;
    int16_t kind;
};

// Records what the shape tools ask for and always reports success, so the tests see the rectangle
// handed over and no real shape is made.
class RecordingShapeServices : public IShapeToolServices {
public:
    bool CreateShape(Picture::canvas*, const Rect& r, int16_t kind) override {
        made.push_back({r, kind});
        return true;
    }
    // A simple square for the tests: the side is the larger of the two distances, laid right and
    // down from the press whatever the drag direction. Distances of 30 across and 10 down give a
    // side of 30. The bounds and slack are only recorded, not applied.
    Rect SquareRect(Point press, Point current, const Rect& bounds, short slack) override {
        squares.push_back(bounds);
        slacks.push_back(slack);
        const int side = std::max(std::abs(current.h - press.h), std::abs(current.v - press.v));
        return Rect{press.v, press.h, int16_t(press.v + side), int16_t(press.h + side)};
    }
    void ShowRectInfo(const Rect&) override { ++infos; }
    void ClearCornerInfo() override { ++cleared; }
    std::vector<Creation> made;
    std::vector<Rect> squares;
    std::vector<short> slacks;
    int infos = 0, cleared = 0;
};

// The text tool's presses, as the text area would take them.
class RecordingTextPresses : public ITextToolServices {
public:
    bool TextPress(const DocEvent& e) override {
        texts.push_back(e.picturePoint);
        return true;
    }
    std::vector<DocPoint> texts;
};

// Writes the gesture as a string of letters. PointerDown returns state 2, and the tool has to hand
// that value back with each move and the release; any other state shows up as a question mark.
class RecordingGestures : public IShapeGestures {
public:
    uint8_t PointerDown(const DocEvent&) override {
        calls.push_back('D');
        return 2;
    }
    void PointerMove(const DocEvent&, uint8_t state) override { calls.push_back(state == 2 ? 'M' : '?'); }
    void PointerUp(const DocEvent&, uint8_t state) override { calls.push_back(state == 2 ? 'U' : '?'); }
    std::string calls;
};

class ShapeTools : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        ShapeToolServices::set(&services);
        TextToolServices::set(&textPresses);
        ShapeGestures::set(&gestures);
        // The document comes after the services, and its side of 64 is the limit the clamping
        // tests count on.
        NewDocument(64);
    }
    void TearDown() override {
        ShapeGestures::set(nullptr);
        TextToolServices::set(nullptr);
        ShapeToolServices::set(nullptr);
        ToolTest::TearDown();
    }
    // A press, moves through the points and a release, through the selector.
    void Drag(std::initializer_list<std::pair<int, int>> points, uint32_t modifiers = 0) {
        // The list must hold at least one point. The first is pressed, the others are moves, and
        // the release repeats the last one, so a single point is a click and three points give a
        // press, two moves and a release.
        auto at = points.begin();
        g_Tool().OnMouseDown(Event(at->first, at->second, modifiers));
        for (++at; at != points.end(); ++at) g_Tool().OnMouseMove(Event(at->first, at->second, modifiers));
        const auto& last = *(points.end() - 1);
        g_Tool().OnMouseUp(Event(last.first, last.second, modifiers));
    }
    RecordingShapeServices services;
    RecordingTextPresses textPresses;
    RecordingGestures gestures;
};

TEST_F(ShapeTools, TheSelectorMakesTheRectangleOvalAndTextTools) {
    const struct {
        short number;
        int16_t kind; // 0: no shape tool
    } cases[] = {{kRectangleShapeToolNumber, 101}, {kOvalShapeToolNumber, 102}, {kTextToolNumber, 0}, {12, 0}};
    // The kind is read in two ways, from the mode lookup and from the tool that set_tool makes
    // current, so the two can't drift apart. A null tool and a tool of another class both count as
    // 0.
    for (const auto& each : cases) {
        const auto forMode = CShapeTool::ShapeToolForMode(each.number);
        EXPECT_EQ(forMode ? forMode->Kind() : 0, each.kind) << each.number;
        ASSERT_TRUE(set_tool(each.number)) << each.number;
        auto* shapeTool = dynamic_cast<CShapeTool*>(g_Tool().GetCurrentTool());
        EXPECT_EQ(shapeTool ? shapeTool->Kind() : 0, each.kind) << each.number;
    }
    EXPECT_NE(dynamic_cast<CTextTool*>(CToolSelector::CreateTool(kTextToolNumber).get()), nullptr);
}

TEST_F(ShapeTools, ADragMakesOneShapeOfItsRectangle) {
    // The expected edges are taken through the same window to picture conversion as the events, so
    // they hold for the view's own offset and zoom.
    const Point a = PicturePixel(10, 12), b = PicturePixel(30, 20);
    const struct {
        short tool;
        std::initializer_list<std::pair<int, int>> path;
        uint32_t modifiers;
        bool made;
        Rect r; // top, left, bottom, right
    } cases[] = {
        // Right and bottom reach the pointer's pixel.
        {kRectangleShapeToolNumber, {{10, 12}, {20, 16}, {30, 20}}, 0, true,
         Rect{a.v, a.h, int16_t(b.v + 1), int16_t(b.h + 1)}},
        // Dragged up and left: the same rectangle.
        {kOvalShapeToolNumber, {{30, 20}, {10, 12}}, 0, true, Rect{a.v, a.h, int16_t(b.v + 1), int16_t(b.h + 1)}},
        // Beyond the canvas: clamped inside it.
        {kRectangleShapeToolNumber, {{50, 50}, {300, -40}}, 0, true,
         Rect{0, PicturePixel(50, 50).h, int16_t(PicturePixel(50, 50).v + 1), 64}},
        // A click, and a drag that stays on one pixel: nothing.
        {kRectangleShapeToolNumber, {{10, 10}}, 0, false, {}},
        {kOvalShapeToolNumber, {{10, 10}, {10, 10}}, 0, false, {}},
    };
    for (const auto& each : cases) {
        // Fresh records for each case; the installed pointer keeps working because the object
        // itself stays in place.
        services = RecordingShapeServices{};
        textPresses.texts.clear();
        ASSERT_TRUE(set_tool(each.tool));
        Drag(each.path, each.modifiers);
        EXPECT_FALSE(g_Tool().GetCurrentTool()->busy);
        ASSERT_EQ(services.made.size(), each.made ? 1u : 0u) << each.tool;
        if (!each.made) {
            // A press that makes no shape still has to clear the readout, once.
            EXPECT_EQ(services.cleared, 1) << "the corner readout is cleared";
            continue;
        }
        const Creation& c = services.made[0];
        EXPECT_EQ(c.kind, each.tool == kOvalShapeToolNumber ? 102 : 101);
        EXPECT_EQ(c.r.top, each.r.top);
        EXPECT_EQ(c.r.left, each.r.left);
        EXPECT_EQ(c.r.bottom, each.r.bottom);
        EXPECT_EQ(c.r.right, each.r.right);
        EXPECT_GE(services.infos, 1) << "the Info readout follows the drag";
    }
}

// The square is asked for once in a drag of press, one move and release. The canvas edges go along
// as bounds, so the service can keep the square inside the 64 by 64 document.
TEST_F(ShapeTools, ShiftAsksForASquareInsideTheCanvas) {
    ASSERT_TRUE(set_tool(kOvalShapeToolNumber));
    Drag({{10, 10}, {40, 20}}, kShiftKey);
    ASSERT_EQ(services.squares.size(), 1u);
    EXPECT_EQ(services.squares[0].right, 64);
    EXPECT_EQ(services.squares[0].bottom, 64);
    EXPECT_EQ(services.slacks[0], 1) << "one screen pixel at 100%";
    ASSERT_EQ(services.made.size(), 1u);
    const Rect& r = services.made[0].r;
    EXPECT_EQ(r.right - r.left, r.bottom - r.top) << "a circle's bound";
}

// Zoom is 16.16 fixed point, so 0x10000 is 100%. Below that, one screen pixel covers several
// picture pixels: 0x8000 is a half and gives 2, 0x4000 a quarter and gives 4. 0x5555 is a hair
// under a third and must give 3, not 4, so plain rounding up would fail. From 100% upwards the
// width stays 1.
TEST_F(ShapeTools, BelowActualPixelsTheRectangleGrowsByOneScreenPixel) {
    const struct {
        int32_t zoom;
        int grow;
    } cases[] = {{0x10000, 1}, {0x20000, 1}, {0x8000, 2}, {0x4000, 4}, {0x5555, 3}};
    for (const auto& each : cases) EXPECT_EQ(CShapeTool::ScreenPixelWidth(each.zoom), each.grow) << each.zoom;
}

TEST_F(ShapeTools, CommandMakesEveryToolTheShapePointer) {
    for (short tool : {kRectangleShapeToolNumber, kOvalShapeToolNumber, kTextToolNumber}) {
        services = RecordingShapeServices{};
        textPresses.texts.clear();
        gestures.calls.clear();
        ASSERT_TRUE(set_tool(tool));
        Drag({{10, 10}, {20, 20}, {30, 30}}, kCommandKey);
        // One letter for the press, one for each of the two moves and one for the release. It also
        // proves that state 2 came back each time.
        EXPECT_EQ(gestures.calls, "DMMU") << tool;
        EXPECT_TRUE(services.made.empty()) << tool;
        EXPECT_TRUE(textPresses.texts.empty()) << tool;
        EXPECT_FALSE(g_Tool().GetCurrentTool()->busy) << tool;
    }
}

// A path of one point, so the text tool is asked once, with the picture position of the click and
// not the window position.
TEST_F(ShapeTools, TheTextToolAsksForATextLayerAtTheClick) {
    ASSERT_TRUE(set_tool(kTextToolNumber));
    Drag({{21, 9}});
    ASSERT_EQ(textPresses.texts.size(), 1u);
    EXPECT_EQ(textPresses.texts[0].h, PicturePixel(21, 9).h);
    EXPECT_EQ(textPresses.texts[0].v, PicturePixel(21, 9).v);
    EXPECT_TRUE(gestures.calls.empty());
}

// Option has to be the only modifier held: together with shift or command it no longer calls the
// replacement. The result is compared with 0 because only whether there is a replacement matters
// here, not which one.
TEST_F(ShapeTools, OnlyOptionAloneCallsTheReplacementTool) {
    const struct {
        uint32_t modifiers;
        bool replaced;
    } cases[] = {{kOptionKey, true},
                 {kOptionKey | kShiftKey, false},
                 {kOptionKey | kCommandKey, false},
                 {0, false},
                 {kShiftKey, false}};
    CShapeTool rectangle(101);
    CTextTool text;
    for (const auto& each : cases) {
        EXPECT_EQ(rectangle.CheckToolReplacement(Event(5, 5, each.modifiers)) != 0, each.replaced) << each.modifiers;
        EXPECT_EQ(text.CheckToolReplacement(Event(5, 5, each.modifiers)) != 0, each.replaced) << each.modifiers;
    }
}

} // namespace
