// The mixer pad's input: presses off the pad, tool selection and its
// notifications, the tools Option, Command and the space bar stand in for,
// cursors, the warm-up walk before a stroke, panning (with a view the pad
// fits) and the switches the palette toggles.
#include "mixer_fixture.h"

#include "color/current_color.h"
#include "color/mixer/mixer_warm_up.h"

#include <cmath>

namespace Brush = Zantiq::Orvella::Brush;
namespace Mixer = Zantiq::Orvella::Color::Mixer;

namespace {

using mixer_test::CategoryRecorder;
using mixer_test::MixerPadTest;

// These are separate bits of the modifier word, so a case can hold both keys by or-ing them.
constexpr uint32_t kCommand = 0x100;
constexpr uint32_t kOption = 0x800;

// A painting tool that only records where it is moved.
class WalkRecorder : public CColorMixToolBase {
public:
    // Sets the last dab of one pointer id, the point from which WarmUpWalk decides where to begin.
    void PlaceAt(float x, float y, int id) {
        m_dabPoint[id].x = x;
        m_dabPoint[id].y = y;
    }
    MixerStatus MouseMove(CColorMixCanvas*, const Brush::CColorMixTabletPoint& p, int) override {
        steps.push_back(p);
        // The step is stored before the failure is decided, so the failing step counts too. With
        // failAt at 0 no step fails, because the list already holds at least one entry here.
        return failAt == int(steps.size()) ? MixerStatus(6) : kMixerOk;
    }
    // The dab and paint overrides do nothing: the walk is judged by its moves alone.
    MixerStatus DoFirstDab(CColorMixCanvas*, const Brush::CColorMixTabletPoint&, gCRect&, int) override { return 0; }
    MixerStatus DoDab(CColorMixCanvas*, const Brush::CColorMixTabletPoint&, gCRect&, int) override { return 0; }
    MixerStatus DoLastDab(CColorMixCanvas*, const Brush::CColorMixTabletPoint&, gCRect&, int) override { return 0; }
    void ApplyPaint(CColorMixCanvas*, uint32_t*, const gCRPoint&, float, int, int, float, int) override {}
    void SampleCanvasPaint(CColorMixCanvas*, const gCRPoint&, const gCRPoint&, int) override {}

    std::vector<Brush::CColorMixTabletPoint> steps;
    int failAt = 0;
};

TEST(MixerWarmUpWalk, StepsFromTheLastDabOrFromFivePixelsBefore) {
    struct Case {
        float fromX;
        int steps;
        float firstX; // where the walk starts
    } const cases[] = {{100, 6, 195}, {197, 4, 197}, {200, 1, 200}, {200.5f, 1, 200}};
    // The press is at x 200. From 100 the walk is cut to the last five pixels, 195 to 200, which
    // is six steps; from 197 it takes 197, 198, 199 and 200. A last dab less than a pixel away,
    // such as 200.5, leaves just the press itself.
    for (const Case& c : cases) {
        WalkRecorder tool;
        // The id must match the one given to WarmUpWalk, since last dabs are kept per id.
        tool.PlaceAt(c.fromX, 50, 2);
        const Brush::CColorMixTabletPoint press{200, 50, 0.7f, 0.25f, 0.5f};
        ASSERT_EQ(Mixer::WarmUpWalk(tool, nullptr, press, 2), kMixerOk);
        ASSERT_EQ(int(tool.steps.size()), c.steps) << c.fromX;
        EXPECT_NEAR(tool.steps.front().x, c.firstX, 1e-4) << c.fromX;
        // The walk ends on the press point itself, compared whole and not within a tolerance.
        EXPECT_EQ(tool.steps.back(), press);
        // The steps before the press carry the press's own pressure and bearing, not values
        // blended from the last dab.
        for (const Brush::CColorMixTabletPoint& step : tool.steps) {
            EXPECT_FLOAT_EQ(step.y, 50);
            EXPECT_FLOAT_EQ(step.pressure, 0.7f);
            EXPECT_FLOAT_EQ(step.bearing, 0.5f);
        }
    }
    WalkRecorder failing;
    failing.PlaceAt(0, 50, 0);
    failing.failAt = 2;
    // A failing move ends the walk at once and its status comes back unchanged: 6 after two steps,
    // although the distance would allow six.
    EXPECT_EQ(Mixer::WarmUpWalk(failing, nullptr, Brush::CColorMixTabletPoint{200, 50, 1, 0, 0}, 0), 6);
    EXPECT_EQ(failing.steps.size(), 2u);
}

TEST_F(MixerPadTest, PressOffThePadDoesNothingButThePanToolTakesIt) {
    // Scale 0.25 with the pan at 0: view x 400 is pad x 1600, just off the pad.
    for (int tool : {kMixerToolOil, kMixerToolSmear, kMixerToolSample, kMixerToolMultiSample, kMixerToolZoom}) {
        CColorMixCanvas::SetParams(0.25f, gCRPoint{0, 0}, 0xFFFFFFFBu, false);
        // At scale 0.25 the pad is exactly 400 view pixels wide, so this view shows all of it and
        // x 400 is the first column outside.
        pad().generatePixelRowPointers(0, 0, 1, 1, 400, 400);
        pad().SelectTool(unsigned(tool));
        EXPECT_EQ(pad().MouseDown(400, 10, 0), 0) << tool;
        EXPECT_EQ(pad().MouseDown(10, -1, 0), 0) << tool;
        // A refused press still counts as the button being down, so that its release is paired
        // with it. That release must not mark the mixer as changed, as no stroke began.
        EXPECT_TRUE(pad().IsMouseDown());
        EXPECT_FLOAT_EQ(CColorMixCanvas::Scale(), 0.25f) << tool;
        EXPECT_EQ(pad().MouseUp(400, 10, 0), 0);
        EXPECT_FALSE(pad().IsMouseDown());
        EXPECT_FALSE(Mixer::State().somethingChanged);
    }
    pad().SelectTool(kMixerToolPan);
    // Panning needs only the distance dragged, so a press far outside the pad is accepted, and its
    // release too.
    EXPECT_EQ(pad().MouseDown(5000, -20, 0), 1);
    EXPECT_EQ(pad().MouseUp(5000, -20, 0), 1);
    // A release without a press does nothing.
    EXPECT_EQ(pad().MouseUp(10, 10, 0), 0);
}

TEST_F(MixerPadTest, SelectingAToolNotifiesAndAnUnknownOneIsNone) {
    struct Case {
        unsigned tool;
        // The tool the pad ends up with; a number it doesn't know becomes -1, meaning no tool.
        int stored;
    } const cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 5}, {7, -1}, {0xFFFFu, -1}};
    for (const Case& c : cases) {
        CategoryRecorder category(229);
        EXPECT_EQ(pad().SelectTool(c.tool), kMixerOk);
        EXPECT_EQ(pad().Tool(), c.stored);
        EXPECT_EQ(CColorMixCanvas::GetMixerPaletteTool(), c.stored);
        // Each selection sends one notification, and it carries the stored tool, so listeners see
        // -1 for an unknown number.
        ASSERT_EQ(category.shorts.size(), 1u);
        EXPECT_EQ(category.shorts[0], c.stored);
        // The published value is the requested number narrowed to short, not the stored tool: 7 is
        // published as 7 while the pad holds -1. For 0xFFFF the two agree, because it narrows to
        // -1.
        EXPECT_EQ(PublishedTool(), short(c.tool));
    }
    CColorMixCanvas::DoMixerPaletteSetTool(kMixerToolSmear);
    EXPECT_EQ(pad().Tool(), kMixerToolSmear);
    EXPECT_EQ(CColorMixCanvas::GetBrushToolForMouseEvent(), &pad().SmearTool());
    CColorMixCanvas::DoMixerPaletteSetTool(kMixerToolZoom);
    // Tools that don't paint have no brush tool, so callers must expect null here.
    EXPECT_EQ(CColorMixCanvas::GetBrushToolForMouseEvent(), nullptr);
}

TEST_F(MixerPadTest, CursorsFollowTheTool) {
    struct Case {
        int tool;
        uint32_t modifiers;
        int cursor;
    } const cases[] = {{0, 0, 206}, {1, 0, 215}, {2, 0, 204}, {3, 0, 255}, {4, 0, 208}, {4, kCommand, 209},
                       {5, 0, 205}, {-1, 0, 0}};
    for (const Case& c : cases) {
        // The case of -1 wraps to a huge unsigned number, which selects no tool and so gives
        // cursor 0.
        pad().SelectTool(unsigned(c.tool));
        // The modifiers are set after the selection, so the cursor has to be worked out from the
        // keys held at the time of asking. For the zoom tool Command turns 208 into 209, the
        // zoom-out cursor.
        keys.modifiers = c.modifiers;
        EXPECT_EQ(pad().GetCurrentCursor(), c.cursor) << c.tool;
        EXPECT_EQ(CColorMixCanvas::GetMixerPaletteCursor(), c.cursor) << c.tool;
    }
}

TEST_F(MixerPadTest, HeldKeysStandInForToolsUntilReleased) {
    struct Case {
        int tool;
        uint32_t modifiers;
        bool space;
        int held; // the tool while the keys are held
        int cursor;
    } const cases[] = {
        {kMixerToolOil, kOption, false, kMixerToolSample, 204},
        {kMixerToolSmear, kOption, false, kMixerToolSample, 204},
        {kMixerToolOil, kCommand, false, kMixerToolSmear, 215},
        {kMixerToolSmear, kCommand, false, kMixerToolOil, 206},
        {kMixerToolOil, kCommand | kOption, false, kMixerToolSmear, 215},
        {kMixerToolSample, kCommand, false, kMixerToolSample, 204},
        {kMixerToolMultiSample, kCommand, false, kMixerToolMultiSample, 255},
        {kMixerToolZoom, kCommand, false, kMixerToolZoom, 209},
        {kMixerToolPan, kCommand, false, kMixerToolPan, 205},
        {kMixerToolOil, 0, true, kMixerToolPan, 205},
        {kMixerToolOil, kCommand, true, kMixerToolZoom, 208},
        {kMixerToolSample, kCommand | kOption, true, kMixerToolZoom, 209},
    };
    for (const Case& c : cases) {
        // The tool is chosen before the keys go down, so it is the one to come back to when they
        // are released.
        pad().SelectTool(unsigned(c.tool));
        keys.modifiers = c.modifiers;
        keys.space = c.space;
        // Entering the pad is enough to apply keys that were already held, including the cursor.
        EXPECT_EQ(pad().MouseEnter(), 1);
        EXPECT_EQ(pad().Tool(), c.held) << c.tool << " " << c.modifiers << " " << c.space;
        EXPECT_EQ(keys.cursor, c.cursor) << c.tool << " " << c.modifiers << " " << c.space;
        keys.modifiers = 0;
        keys.space = false;
        pad().OnModifierKeyChanged(nullptr, nullptr);
        EXPECT_EQ(pad().Tool(), c.tool) << "back from " << c.held;
    }
}

TEST_F(MixerPadTest, ZoomClicksZoomOutWithTheZoomOutKeys) {
    pad().SelectTool(kMixerToolZoom);
    EXPECT_EQ(pad().MouseDown(100, 100, 0), 1);
    pad().MouseUp(100, 100, 0);
    EXPECT_FLOAT_EQ(CColorMixCanvas::Scale(), 2.0f);
    // With the zoom tool itself selected, Command alone means zooming out, here from 2 back to 1.
    keys.modifiers = kCommand;
    EXPECT_EQ(pad().MouseDown(100, 100, 0), 1);
    pad().MouseUp(100, 100, 0);
    EXPECT_FLOAT_EQ(CColorMixCanvas::Scale(), 1.0f);
    // Command, Option and the space bar: the zoom tool stands in and zooms out.
    keys = mixer_test::HeldKeys{};
    pad().SelectTool(kMixerToolOil);
    keys.modifiers = kCommand | kOption;
    keys.space = true;
    // The press applies the held keys by itself, with no MouseEnter or key-change call before it.
    // Command is already part of the zoom chord, so Option is what turns the step from 1 into 0.5.
    EXPECT_EQ(pad().MouseDown(100, 100, 0), 1);
    EXPECT_EQ(pad().Tool(), kMixerToolZoom);
    EXPECT_FLOAT_EQ(CColorMixCanvas::Scale(), 0.5f);
}

TEST_F(MixerPadTest, SampleToolPicksTheSeenColourAtPressAndDrag) {
    auto& colours = Zantiq::Orvella::Color::CurrentColor::instance();
    pad().SelectTool(kMixerToolSample);
    // Scale 1, pan centred, 400 by 300 view: view (10, 20) is pad (610, 670).
    Paint(610, 670, 0xFF123456u);
    // The top byte of 0 marks the word as bare, so its colour bits must not be picked; the drag
    // gets the background 0xFFFFFB instead.
    Paint(611, 670, 0x00ABCDEFu); // bare: the background shows
    EXPECT_EQ(pad().MouseDown(10, 20, 0), 1);
    // The top byte is masked off, since just the RGB part is compared.
    EXPECT_EQ(*colours.activeRGB & 0xFFFFFFu, 0x123456u);
    EXPECT_EQ(pad().MouseDrag(11, 20, 0), 1);
    EXPECT_EQ(*colours.activeRGB & 0xFFFFFFu, 0xFFFFFBu);
    // Sampling handles the press and the drag but has nothing to finish, so its release returns 0.
    EXPECT_EQ(pad().MouseUp(11, 20, 0), 0);
}

TEST_F(MixerPadTest, PanMovesByTheDragAndNeverDividesByAnEmptyRange) {
    struct Case {
        // The pan is a fraction of the hidden part of the pad. A 400 wide view hides 1600 - 400 =
        // 1200 pixels, so a drag of 60 adds 0.05. At 1600 the hidden range is 0 and at 2000 it is
        // negative; in both the horizontal pan must stay where it was.
        short viewWidth;
        float panX; // after dragging 60 view pixels to the left
    } const cases[] = {{400, 0.5f + 60.0f / 1200.0f}, {1600, 0.5f}, {2000, 0.5f}};
    for (const Case& c : cases) {
        CColorMixCanvas::SetParams(1.0f, gCRPoint{0.5f, 0.5f}, 0xFFFFFFFBu, false);
        pad().generatePixelRowPointers(0, 0, 1, 1, c.viewWidth, 300);
        pad().SelectTool(kMixerToolPan);
        EXPECT_EQ(pad().MouseDown(300, 100, 0), 1);
        EXPECT_EQ(pad().MouseDrag(240, 70, 0), 1);
        const gCRPoint pan = CColorMixCanvas::Pan();
        EXPECT_TRUE(std::isfinite(pan.x));
        EXPECT_NEAR(pan.x, c.panX, 1e-5) << c.viewWidth;
        // The vertical range is 1600 - 300 = 1300 in each case, so y still moves by 30 / 1300 when
        // x can't.
        EXPECT_NEAR(pan.y, 0.5f + 30.0f / 1300.0f, 1e-5);
        EXPECT_TRUE(NeedsUpdate());
        EXPECT_EQ(pad().MouseUp(240, 70, 0), 1);
        EXPECT_EQ(pad().PendingUpdateRect().right, kMixerPadSize);
    }
    // The pan stops at the pad's edges; drags beside the pad do not pan.
    pad().generatePixelRowPointers(0, 0, 1, 1, 400, 300);
    // Each pass adds 399 / 1200, about 0.33, to x and 299 / 1300, about 0.23, to y. From about
    // 0.52, y reaches its limit only on the third pass, while x is stopped on the second.
    for (int pass = 0; pass < 3; ++pass) {
        pad().MouseDown(399, 299, 0);
        pad().MouseDrag(0, 0, 0);
        pad().MouseUp(0, 0, 0);
    }
    EXPECT_FLOAT_EQ(CColorMixCanvas::Pan().x, 1.0f);
    EXPECT_FLOAT_EQ(CColorMixCanvas::Pan().y, 1.0f);
}

TEST_F(MixerPadTest, PaintingReleaseMarksTheMixerChanged) {
    for (int tool : {kMixerToolOil, kMixerToolSmear}) {
        // The flag is lowered for each tool, or the smear pass would find the one the oil stroke
        // raised.
        Mixer::State().somethingChanged = false;
        pad().SelectTool(unsigned(tool));
        EXPECT_EQ(pad().MouseDown(100, 100, 1), 1);
        EXPECT_EQ(pad().MouseDrag(120, 100, 1), 1);
        // The flag goes up when the stroke ends, not while it is being dragged.
        EXPECT_FALSE(Mixer::State().somethingChanged);
        EXPECT_EQ(pad().MouseUp(120, 100, 1), 1);
        EXPECT_TRUE(Mixer::State().somethingChanged) << tool;
    }
    // Sampling changes nothing that is saved.
    Mixer::State().somethingChanged = false;
    pad().SelectTool(kMixerToolSample);
    pad().MouseDown(100, 100, 0);
    pad().MouseUp(100, 100, 0);
    EXPECT_FALSE(Mixer::State().somethingChanged);
}

TEST_F(MixerPadTest, OptionDuringAStrokeSamplesAndReleasingItPaintsOn) {
    pad().SelectTool(kMixerToolOil);
    EXPECT_EQ(pad().MouseDown(100, 100, 0), 1);
    EXPECT_EQ(pad().MouseDrag(110, 100, 0), 1);
    keys.modifiers = kOption;
    // The switch comes while the button is down: it ends the oil stroke but keeps the press, so
    // the next drag samples without a new MouseDown.
    pad().OnModifierKeyChanged(nullptr, nullptr);
    EXPECT_EQ(pad().Tool(), kMixerToolSample);
    EXPECT_TRUE(pad().IsMouseDown());
    // The stroke ended at the last dragged point when the switch came.
    EXPECT_TRUE(Mixer::State().somethingChanged);
    // At scale 1 with the pan centred, view (120, 100) is pad (600 + 120, 650 + 100), the point
    // the next drag samples.
    Paint(720, 750, 0xFF00FF00u);
    EXPECT_EQ(pad().MouseDrag(120, 100, 0), 1);
    EXPECT_EQ(*Zantiq::Orvella::Color::CurrentColor::instance().activeRGB & 0xFFFFFFu, 0x00FF00u);
    keys.modifiers = 0;
    pad().OnModifierKeyChanged(nullptr, nullptr);
    EXPECT_EQ(pad().Tool(), kMixerToolOil);
    EXPECT_TRUE(pad().IsMouseDown());
    // The release returns 1, as a painting tool's does and the sample tool's doesn't, so oil is
    // handling the press again.
    EXPECT_EQ(pad().MouseUp(120, 100, 0), 1);
}

TEST_F(MixerPadTest, SwitchesToggleAndReport) {
    const bool start = CColorMixCanvas::IsSubtractiveMode();
    // The toggle returns the new mode and flips the oil and smear tools together.
    EXPECT_EQ(CColorMixCanvas::ToggleMixingMode(), !start);
    EXPECT_EQ(pad().SmearTool().IsSubtractiveMode(), !start);
    EXPECT_EQ(CColorMixCanvas::ToggleMixingMode(), start);
    // The mode follows the oil paint tool alone.
    pad().SmearTool().ToggleMixingMode();
    EXPECT_EQ(CColorMixCanvas::IsSubtractiveMode(), start);
    EXPECT_EQ(CColorMixCanvas::ToggleMixingMode(), !start);
    // The shared toggle flips each tool from its own state and doesn't make them equal: smear was
    // turned alone to the opposite mode, so the same call that takes oil away from the start
    // brings smear back to it.
    EXPECT_EQ(pad().SmearTool().IsSubtractiveMode(), start);
    // Flipping both and then smear alone returns the two tools to the mode they started in.
    CColorMixCanvas::ToggleMixingMode();
    pad().SmearTool().ToggleMixingMode();

    EXPECT_TRUE(CColorMixCanvas::ToggleUseMixerBrushLoading());
    // The static and the member functions work on one loading switch: what one turns on, the other
    // reports and turns off.
    EXPECT_TRUE(pad().IsBrushLoading());
    EXPECT_FALSE(pad().ToggleBrushLoading());
    EXPECT_FALSE(CColorMixCanvas::IsMixerBrushLoading());

    // One call sizes both painting tools.
    CColorMixCanvas::SetMixerBrushSize(40.0f);
    EXPECT_FLOAT_EQ(pad().OilPaintTool().ToolSize(), 40.0f);
    EXPECT_FLOAT_EQ(pad().SmearTool().ToolSize(), 40.0f);
}

} // namespace
