// The navigation tools and replacements on a real document window: the hand
// drags the view and centres it on a quick double click, the magnifier
// zooms about the clicked point, out with option, and to a dragged marquee,
// within the 1 % to 1600 % limits, the rotate tool turns the view with its
// snapping and a click resets it, and the space bar lends the same
// navigation to the brush tool for one press without painting.
#include "tools_fixture.h"

#include "document/ghost_fixture.h"

#include <cmath>
#include <numbers>

#include "document/zoom.h"
#include "tools/navigation_tools.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tools_test {
namespace {

using namespace Zantiq::Orvella::Document;

class SpaceBar : public IToolEnvironment {
public:
    bool IsSpaceDown() override { return down; }
    void SetCursor(int n) override { cursor = n; }
    bool down = false;
    int cursor = 0;
};

class Navigation : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        ToolEnvironment::set(&env);
        NewDocument(100);
        area = window->GetEditArea();
        CTool::Navigation() = NavigationDrag{};
    }
    void TearDown() override {
        ToolEnvironment::set(nullptr);
        ToolTest::TearDown();
    }
    DocEvent At(int h, int v, uint32_t modifiers = 0, uint32_t when = 0) const {
        DocEvent e = Event(h, v, modifiers);
        e.when = when;
        return e;
    }
    void Drag(std::vector<std::pair<int, int>> path, uint32_t modifiers = 0, uint32_t when = 0) {
        EDI__mouse_down_event(At(path.front().first, path.front().second, modifiers, when));
        for (size_t i = 1; i < path.size(); ++i) EDI__null_event(At(path[i].first, path[i].second, modifiers, when));
        EDI__mouse_up_event(At(path.back().first, path.back().second, modifiers, when));
    }
    void Click(int h, int v, uint32_t modifiers = 0, uint32_t when = 0) { Drag({{h, v}}, modifiers, when); }
    // The picture point (16.16) under a window pixel.
    std::pair<int, int> Under(int h, int v) const {
        int in[2] = {h << 16, v << 16}, out[2];
        area->window_fixed_to_picture_fixed(in, out);
        return {out[0], out[1]};
    }
    SpaceBar env;
    EditArea* area = nullptr;
};

TEST_F(Navigation, HandDragsTheViewAndADoubleClickCentresIt) {
    ASSERT_TRUE(set_tool(kHandToolNumber));
    zoom_window(0x20000, area, false, nullptr, false);
    const auto grabbed = Under(50, 50);
    Drag({{50, 50}, {45, 47}, {30, 40}});
    EXPECT_EQ(Under(30, 40), grabbed) << "the picture point follows the pointer";
    EXPECT_EQ(PaintedPixels(), 0);
    EXPECT_EQ(env.cursor, 205);
    EXPECT_NE(doc->picture_centre[0], 50 << 16);

    // Two quick still clicks centre the picture; slow ones do not.
    Click(20, 20, 0, 1000);
    Click(20, 20, 0, 1100);
    EXPECT_NE(doc->picture_centre[0], 50 << 16);
    Click(20, 20, 0, 2000);
    Click(20, 20, 0, 2010);
    EXPECT_EQ(doc->picture_centre[0], 50 << 16);
    EXPECT_EQ(doc->picture_centre[1], 50 << 16);
}

TEST_F(Navigation, HandAndMagnifierChooseTheirReplacementByModifiers) {
    CHandTool hand;
    CMagnifierTool magnifier;
    struct Case {
        uint32_t modifiers;
        bool pattern;
        ReplacementTool hand, magnifier;
    } const cases[] = {
        {0, false, 28, 25},
        {kCommandKey, false, 25, 14},
        {kCommandKey | kShiftKey, false, 25, 14},
        {kCommandKey | kOptionKey, false, 26, 14},
        {kOptionKey, false, 30, 26},
        {kShiftKey, false, 28, 25},
        {kShiftKey, true, 29, 25},
        {kControlKey | kCommandKey, false, 25, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modifiers);
        doc->is_pattern = c.pattern;
        EXPECT_EQ(hand.CheckToolReplacement(Event(10, 10, c.modifiers)), c.hand);
        EXPECT_EQ(magnifier.CheckToolReplacement(Event(10, 10, c.modifiers)), c.magnifier);
    }
    doc->is_pattern = false;
}

TEST_F(Navigation, MagnifierZoomsAboutTheClickedPointWithinItsLimits) {
    ASSERT_TRUE(set_tool(kMagnifierToolNumber));
    const auto clicked = Under(20, 30);
    Click(20, 30);
    EXPECT_EQ(doc->zoom, 98304) << "one step in from 100 %";
    EXPECT_NEAR(Under(20, 30).first, clicked.first, 0x10000);
    EXPECT_NEAR(Under(20, 30).second, clicked.second, 0x10000);
    Click(20, 30, kOptionKey);
    EXPECT_EQ(doc->zoom, 0x10000);
    Click(20, 30, kCommandKey); // the magnifier does nothing with command
    EXPECT_EQ(doc->zoom, 0x10000);

    zoom_window(0x100000, area, false, nullptr, false);
    Click(50, 50);
    EXPECT_EQ(doc->zoom, 0x100000) << "no zoom beyond 1600 %";
    zoom_window(655, area, false, nullptr, false);
    const int smallest = doc->zoom;
    Click(50, 50, kOptionKey);
    EXPECT_EQ(doc->zoom, smallest) << "no zoom below 1 %";
    EXPECT_EQ(PaintedPixels(), 0);
}

TEST_F(Navigation, AZoomDragBecomesAMarquee) {
    ASSERT_TRUE(set_tool(kMagnifierToolNumber));
    // Within 3 pixels the drag is still a click.
    Drag({{40, 40}, {42, 43}, {42, 43}});
    EXPECT_EQ(doc->zoom, 98304);
    zoom_window(0x10000, area, false, nullptr, false);
    // A marquee under 15 pixels both ways zooms nothing.
    Drag({{40, 40}, {50, 50}});
    EXPECT_EQ(doc->zoom, 0x10000);
    // While the marquee is dragged the tool's overlay outlines it.
    EDI__mouse_down_event(At(20, 20));
    EDI__null_event(At(30, 30));
    EDI__null_event(At(45, 40));
    ghost_test::RecordingContext marquee;
    g_Tool().GetCurrentTool()->DrawOverlay(marquee, *area);
    ASSERT_EQ(marquee.polys.size(), 1u);
    EXPECT_EQ(marquee.polys[0].xy, (std::vector<int>{20, 20, 45, 20, 45, 40, 20, 40}));
    EDI__mouse_up_event(At(45, 40));
    zoom_window(0x10000, area, false, nullptr, false);
    doc->picture_centre[0] = 50 << 16;
    doc->picture_centre[1] = 50 << 16;
    area->set_view_transform();
    auto* recording = static_cast<doc_test::RecordingArea*>(area);
    recording->overlays.clear();
    // A 25 x 25 marquee zooms by the window's size over 25 about its centre.
    const auto a = Under(20, 20), b = Under(45, 45);
    const Rect edit = doc->edit_rect;
    Drag({{20, 20}, {30, 30}, {45, 45}});
    const double expected = std::min(edit.right - edit.left, edit.bottom - edit.top) / 25.0;
    EXPECT_NEAR(doc->zoom / 65536.0, expected, 0.002);
    EXPECT_EQ(doc->picture_centre[0] >> 16, ((a.first + b.first) / 2 + 0x8000) >> 16);
    EXPECT_EQ(doc->picture_centre[1] >> 16, ((a.second + b.second) / 2 + 0x8000) >> 16);
    // The move that starts the marquee draws nothing; the next invalidates
    // the old and new rectangles' union grown by a pixel, not the window.
    ASSERT_FALSE(recording->overlays.empty());
    const Rect& first = recording->overlays.front();
    EXPECT_EQ(first.left, 19);
    EXPECT_EQ(first.top, 19);
    EXPECT_EQ(first.right, 47);
    EXPECT_EQ(first.bottom, 47);
}

TEST_F(Navigation, RotateSnapsAndAClickResets) {
    struct Case {
        double angle;
        bool shift;
        double snapped;
    } const cases[] = {
        {-0.05, false, 0},
        {-0.1, false, 2 * std::numbers::pi - 0.1},
        {3 * std::numbers::pi / 180, false, 0},
        {6 * std::numbers::pi / 180, false, 6 * std::numbers::pi / 180},
        {1.0, true, std::numbers::pi / 2},
        {3.0, true, std::numbers::pi},
        {5.0, true, 3 * std::numbers::pi / 2},
        {6.0, true, 0},
        {7.0, false, 7.0 - 2 * std::numbers::pi},
    };
    for (const Case& c : cases) EXPECT_NEAR(CRotateTool::SnapAngle(c.angle, c.shift), c.snapped, 1e-9) << c.angle;

    ASSERT_TRUE(set_tool(kRotateToolNumber));
    // From right of the centre to below it: a quarter turn the other way.
    Drag({{80, 50}, {70, 60}, {50, 80}});
    EXPECT_NEAR(doc->rotation / 65536.0, 3 * std::numbers::pi / 2, 0.001);
    EXPECT_EQ(env.cursor, 0);
    Click(80, 50);
    EXPECT_EQ(doc->rotation, 0);
    // A press on the centre rotates nothing.
    Drag({{50, 50}, {80, 60}});
    EXPECT_EQ(doc->rotation, 0);
    // Shift snaps to quarter turns.
    Drag({{80, 50}, {60, 90}}, kShiftKey);
    EXPECT_NEAR(doc->rotation / 65536.0, 3 * std::numbers::pi / 2, 0.001);
    EXPECT_EQ(PaintedPixels(), 0);
}

TEST_F(Navigation, SpaceLendsTheBrushToolNavigationForOnePress) {
    ASSERT_EQ(g_Tool().number(), kBrushToolNumber);
    env.down = true;
    Click(30, 30, kCommandKey);
    EXPECT_EQ(doc->zoom, 98304);
    Click(30, 30, kCommandKey | kOptionKey);
    EXPECT_EQ(doc->zoom, 0x10000);
    Drag({{80, 50}, {50, 80}}, kOptionKey);
    EXPECT_NEAR(doc->rotation / 65536.0, 3 * std::numbers::pi / 2, 0.001);
    EXPECT_EQ(PaintedPixels(), 0);
    env.down = false;
    samples.queue.push_back(Sample(20, 20));
    EDI__mouse_down_event(Event(20, 20));
    samples.queue.push_back(Sample(30, 20));
    EDI__null_event(Event(30, 20));
    EDI__mouse_up_event(Event(30, 20));
    EXPECT_GT(PaintedPixels(), 0) << "without the space bar the brush paints again";
    EXPECT_EQ(g_Tool().number(), kBrushToolNumber);
}

// What the pattern shift and the path-selection replacements ask for.
class ReplacementProbe : public IReplacementServices {
public:
    void FrisketOperation(ReplacementTool code, int phase, const DocEvent&, CTool&) override {
        calls.push_back(std::to_string(code) + ":" + std::to_string(phase));
    }
    void CopySelectedFriskets(Picture::canvas*) override { calls.push_back("copy"); }
    void FrisketPickThenTransform(const DocEvent&, CTool&) override { calls.push_back("pick"); }
    void PatternShiftBegin(Picture::canvas*) override { calls.push_back("begin"); }
    void PatternShiftBy(Picture::canvas*, int dx, int dy) override {
        calls.push_back("by " + std::to_string(dx) + "," + std::to_string(dy));
    }
    void PatternShiftEnd(Picture::canvas*, int dx, int dy) override {
        calls.push_back("end " + std::to_string(dx) + "," + std::to_string(dy));
    }
    std::vector<std::string> calls;
};

// A tool whose presses start the path-selection replacement chosen by the test.
class FrisketTool : public CTool {
public:
    ReplacementTool CheckToolReplacement(const DocEvent&) override { return code; }
    static inline ReplacementTool code = 0;
};

TEST_F(Navigation, SpaceAndShiftShiftAPatternByTheWholeDrag) {
    ReplacementProbe probe;
    ReplacementServices::set(&probe);
    doc->is_pattern = true;
    env.down = true;
    Drag({{20, 20}, {25, 22}, {25, 22}, {30, 18}}, kShiftKey);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"begin", "by 5,2", "by 5,-4", "end 10,-2"}));
    EXPECT_EQ(env.cursor, 205);
    EXPECT_EQ(PaintedPixels(), 0);
    doc->is_pattern = false;
    ReplacementServices::set(nullptr);
}

TEST_F(Navigation, PathSelectionReplacementsRunTheirPhases) {
    ReplacementProbe probe;
    ReplacementServices::set(&probe);
    CToolSelector::RegisterToolFactory(7, [] { return std::unique_ptr<CTool>(new FrisketTool()); });
    ASSERT_TRUE(set_tool(7));
    FrisketTool::code = 5;
    Drag({{20, 20}, {30, 30}});
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"5:0", "5:1", "5:2"}));
    EXPECT_FALSE(g_Tool().GetCurrentTool()->busy);
    // Copy and move: the copies move within the same press.
    probe.calls.clear();
    FrisketTool::code = 12;
    Drag({{20, 20}, {30, 30}});
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"pick", "copy", "4:0", "4:1", "4:2"}));
    ASSERT_TRUE(set_tool(kBrushToolNumber));
    CToolSelector::RegisterToolFactory(7, nullptr);
    FrisketTool::code = 0;
    ReplacementServices::set(nullptr);
}

} // namespace
} // namespace tools_test
