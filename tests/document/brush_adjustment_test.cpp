/*
 * Tests the brush adjustment press with drags set by hand and with whole presses replayed by a
 * scripted host. The first tests call BrushAdjustment directly and check the value that a mode, a
 * start point and a current point produce. The later ones run mouseDown, which pulls steps from
 * the host until they run out or an abort is reported, and then compare the brush parameters the
 * host was asked to set. The armed mode is static state and the host is registered globally, so
 * the fixture resets both around each test. The last tests cover the readout: its text, its box
 * and what it draws.
 */
#include <cmath>
#include <deque>
#include <vector>

#include "brush/engine/chosen_brush.h"
#include "document/adjustment_readout.h"
#include "document/brush_adjustment.h"
#include "document/ghost_drawing.h"
#include "ghost_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace ghost_test {
namespace {

// A scripted press: each loop pass takes the next step (keys, then a drag
// position or none), and the stroke ends when the steps run out.
class ScriptedHost : public IAdjustmentHost {
public:
    // One pass of the loop. Without a drag the position is ignored, so such a step changes just
    // the keys and the clock.
    struct Step {
        uint32_t keys;
        bool hasDrag;
        int x, y;      // window pixels
        uint64_t time; // ms
    };
    uint32_t modifiers() override { return current.keys; }
    // A negative abortAt turns aborting off. Because pass counts the steps already taken, abortAt
    // = 3 reports the abort as soon as the third step has been popped, before its drag is used.
    bool testAbort() override { return abortAt >= 0 && pass >= abortAt; }
    void startStroke(Point global, double) override { started.push_back(global); }
    // This call advances the script. The keys, drag position and time read afterwards all come
    // from the step popped here, so they stay consistent until the next call.
    bool strokeInProgress() override {
        if (steps.empty()) return false;
        current = steps.front();
        steps.pop_front();
        ++pass;
        return true;
    }
    bool nextDrag(int32_t& x, int32_t& y) override {
        if (!current.hasDrag) return false;
        // Positions are handed over in 16.16 fixed point, so window pixel 100 becomes 6553600.
        x = current.x * 65536;
        y = current.y * 65536;
        return true;
    }
    uint64_t milliseconds() override { return current.time; }
    void setCursor(int id) override { cursors.push_back(id); }
    float maxBrushRadius() override { return maxRadius; }
    void setBrushParameter(Zantiq::Orvella::Brush::IChosenBrush& brush, int parameter, int32_t value) override {
        // The request is logged and then passed to the base implementation, so a test can check
        // both what was asked for and the resulting brush record.
        applied.push_back({parameter, value});
        IAdjustmentHost::setBrushParameter(brush, parameter, value);
    }
    void rebuildDab() override { ++rebuilds; }

    std::deque<Step> steps;
    Step current{};
    int pass = 0;
    int abortAt = -1;
    float maxRadius = 500.0f;
    std::vector<Point> started;
    std::vector<int> cursors;
    std::vector<std::pair<int, int32_t>> applied;
    int rebuilds = 0;
};

class AdjustmentTest : public GhostTest {
protected:
    // The expected values below are worked out from these starting values: opacity 0.4, thinness
    // 0.5 and angle 0.25. The adjustment mode is static and would otherwise carry over from an
    // earlier test.
    void SetUp() override {
        GhostTest::SetUp();
        AdjustmentHost::set(&host);
        BrushAdjustment::mInAdjustmentMode = false;
        BrushAdjustment::mAdjustmentMode = BrushAdjustment::kSize;
        bdef().radius = 10.0f;
        bdef().opacity = 0.4f;
        bdef().thinness = 0.5f;
        bdef().base_angle = 0.25f;
    }
    void TearDown() override {
        // The host is a member of the fixture, so its registered pointer has to go before the
        // fixture is destroyed.
        AdjustmentHost::set(nullptr);
        BrushAdjustment::mInAdjustmentMode = false;
        BrushAdjustment::mAdjustmentMode = BrushAdjustment::kSize;
        GhostTest::TearDown();
    }
    // A drag from (100, 100) by (dx, dy) in the given mode.
    void drag(BrushAdjustment& a, signed char mode, int dx, int dy) {
        a.setMode(mode);
        a.setInitialPosition({100, 100});
        a.setCurrentPosition({100 + dx, 100 + dy});
    }
    EditArea* openArea() {
        Picture::canvas* c = MakeCanvas(400, 300);
        EXPECT_NE(c, nullptr);
        // The window offset (20, 30) is what separates window points from global ones in the press
        // tests.
        EditArea* area = OpenWindow(*c, 400, 300, 20, 30)->GetEditArea();
        EditArea::SetCurrent(area);
        return area;
    }
    ScriptedHost host;
};

// The change is the drag distance divided by 200, added or subtracted depending on the side. In
// these cases the value rises when dx is at least dy and falls otherwise. For (0, -100) that gives
// 0.4 + 0.5 = 0.9; for (20, 40) the distance is about 44.7, giving 0.4 - 0.224 = 0.176.
TEST_F(AdjustmentTest, OpacityAndSqueezeFollowTheDragSide) {
    struct Case {
        int dx, dy;
        float expected;
    };
    // A (50, 50) drag is about 70.7 pixels long, so the change is about 0.354 and the opacity ends
    // near 0.754.
    const float diag = std::sqrt(50.0f * 50.0f * 2.0f) / 200.0f;
    const Case cases[] = {
        {200, 0, 1.0f},           // right: up to the limit
        {0, 200, 0.0f},           // down: down to the limit
        {0, -100, 0.9f},          // up rises
        {-100, 0, 0.0f},          // left falls
        {50, 50, 0.4f + diag},    // along the diagonal counts as rising
        {-50, -50, 0.4f + diag},
        {20, 40, 0.4f - std::sqrt(2000.0f) / 200.0f},
        {0, 0, 0.4f},
    };
    for (const Case& c : cases) {
        BrushAdjustment a(Zantiq::Orvella::Brush::ChosenBrush::get(), false);
        drag(a, BrushAdjustment::kOpacity, c.dx, c.dy);
        EXPECT_NEAR(a.getOpacity(), c.expected, 1e-5) << c.dx << "," << c.dy;
        // Other modes leave the opacity alone.
        a.setMode(BrushAdjustment::kSqueeze);
        EXPECT_FLOAT_EQ(a.getOpacity(), 0.4f);
    }
    // Squeeze uses the same rule from 0.5, but its floor is above zero: 300 pixels down would give
    // -1.0 and stops at 0.01, while 40 pixels right gives 0.5 + 0.2 = 0.7.
    BrushAdjustment a(Zantiq::Orvella::Brush::ChosenBrush::get(), false);
    drag(a, BrushAdjustment::kSqueeze, 0, 300);
    EXPECT_FLOAT_EQ(a.getSqueeze(), 0.01f); // never below 0.01
    drag(a, BrushAdjustment::kSqueeze, 40, 0);
    EXPECT_NEAR(a.getSqueeze(), 0.7f, 1e-6);
}

// A (30, 40) drag is 50 window pixels long, and a pixel scale of 2 turns that into a radius of
// 100.
TEST_F(AdjustmentTest, SizeIsTheDragDistanceInPicturePixels) {
    BrushAdjustment a(Zantiq::Orvella::Brush::ChosenBrush::get(), false);
    a.setStartRadius(10.0f);
    a.setPixelScale(2.0f);
    drag(a, BrushAdjustment::kSize, 30, 40);
    EXPECT_FLOAT_EQ(a.getRadius(), 100.0f);
    // The limit is asked of the host again on each read, so lowering it affects a drag that has
    // already been set.
    host.maxRadius = 60.0f;
    EXPECT_FLOAT_EQ(a.getRadius(), 60.0f);
    // A drag of no length gives the minimum radius of 1, not the start radius.
    drag(a, BrushAdjustment::kSize, 0, 0);
    EXPECT_FLOAT_EQ(a.getRadius(), 1.0f);
    drag(a, BrushAdjustment::kOpacity, 30, 40);
    EXPECT_FLOAT_EQ(a.getRadius(), 10.0f); // other modes keep the start radius
}

// The angle is measured from straight down and grows through right, up and left, as atan2(dx, dy)
// brought into the range 0 to 2 pi. A left drag therefore gives 3 pi / 2 and not -pi / 2. Without
// movement there is no direction, so the brush's own 0.25 is kept.
TEST_F(AdjustmentTest, AngleIsTheDragDirection) {
    struct Case {
        int dx, dy;
        double expected;
    };
    const Case cases[] = {
        {0, 10, 0.0}, {10, 0, M_PI / 2}, {0, -10, M_PI}, {-10, 0, 3 * M_PI / 2}, {0, 0, 0.25},
    };
    for (const Case& c : cases) {
        BrushAdjustment a(Zantiq::Orvella::Brush::ChosenBrush::get(), false);
        drag(a, BrushAdjustment::kAngle, c.dx, c.dy);
        EXPECT_NEAR(a.getAngle(), c.expected, 1e-5) << c.dx << "," << c.dy;
        a.setMode(BrushAdjustment::kSize);
        EXPECT_FLOAT_EQ(a.getAngle(), 0.25f);
    }
}

// The kind selects how the value is written out: 0 as a percentage, 1 as a plain number, 2 as
// degrees. The size maximum of 500 comes from the host's maxRadius. Squeeze reports a minimum of 0
// although its value stops at 0.01.
TEST_F(AdjustmentTest, ReadoutValuesPerMode) {
    struct Case {
        signed char mode;
        const wchar_t* label;
        char kind;
        float minimum, maximum;
    };
    const Case cases[] = {
        {BrushAdjustment::kSize, L"Size", 1, 1.0f, 500.0f},
        {BrushAdjustment::kOpacity, L"Opacity", 0, 0.0f, 1.0f},
        {BrushAdjustment::kSqueeze, L"Squeeze", 0, 0.0f, 1.0f},
        {BrushAdjustment::kAngle, L"Angle", 2, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        BrushAdjustment a(Zantiq::Orvella::Brush::ChosenBrush::get(), false);
        a.setStartRadius(10.0f);
        drag(a, c.mode, 0, 0);
        const auto v = a.getAdjustments();
        // The label may hold more than the mode's name, so this looks for the name inside it.
        EXPECT_NE(v.label.find(c.label), std::wstring::npos) << int(c.mode);
        EXPECT_EQ(v.kind, c.kind) << int(c.mode);
        EXPECT_FLOAT_EQ(v.minimum, c.minimum) << int(c.mode);
        EXPECT_FLOAT_EQ(v.maximum, c.maximum) << int(c.mode);
        EXPECT_EQ(v.units.empty(), c.mode == BrushAdjustment::kSize) << int(c.mode);
    }
}

// A parameter is sent to the host when its value differs from the brush's, so one drag in one mode
// yields a single entry.
TEST_F(AdjustmentTest, RecordingAppliesOnlyWhatChanged) {
    BrushAdjustment a(Zantiq::Orvella::Brush::ChosenBrush::get(), false);
    a.setStartRadius(10.0f);
    drag(a, BrushAdjustment::kOpacity, 100, 0);
    a.recordAdjustments();
    ASSERT_EQ(host.applied.size(), 1u);
    EXPECT_EQ(host.applied[0].first, kParamOpacity);
    // Values are converted to 16.16 with rounding: 0.9 x 65536 is about 58982.4, and adding 0.5
    // before the truncation gives 58982.
    EXPECT_EQ(host.applied[0].second, static_cast<int32_t>(0.9f * 65536 + 0.5));
    EXPECT_EQ(host.rebuilds, 1);
    EXPECT_NEAR(bdef().opacity, 0.9f, 1e-4);

    host.applied.clear();
    a.setPixelScale(1.0f);
    drag(a, BrushAdjustment::kSize, 0, 25);
    a.recordAdjustments();
    ASSERT_EQ(host.applied.size(), 1u);
    EXPECT_EQ(host.applied[0].first, kParamMaxRadius);
    EXPECT_EQ(host.applied[0].second, 25 * 65536);
    // Recording a size also moves the start radius, so a later mode reports 25 and not the old 10.
    EXPECT_FLOAT_EQ(a.getStartRadius(), 25.0f);
}

constexpr uint32_t kCmd = kModCommand, kOpt = kModOption, kShift = kModShift;

// One call per step acts as one poll of the keys. A poll with no keys arms the cycling, a Command
// press then marks a direction, and the next release carries it out. Arming again takes another
// empty poll, which is why the Command press right after a change does nothing. Going back from
// mode 0 wraps round to 3.
TEST_F(AdjustmentTest, CommandCyclesModesOnlyAfterTheStartingKeysAreReleased) {
    BrushAdjustment a(Zantiq::Orvella::Brush::ChosenBrush::get(), false);
    a.setStartRadius(10.0f);
    struct Step {
        uint32_t keys;
        bool changed;
        signed char mode;
    };
    const Step steps[] = {
        {kCmd | kOpt, false, 0}, // still holding the starting keys
        {kCmd, false, 0},        // Command without a release first: nothing
        {0, false, 0},           // released: armed
        {kCmd, false, 0},        // Command down: forward pending
        {0, true, 1},            // released: size -> opacity
        {kCmd, false, 1},        // not armed again yet
        {0, false, 1},
        {kCmd | kShift, false, 1},
        {0, true, 0},            // backward: opacity -> size
        {0, false, 0},
        {kCmd | kShift, false, 0},
        {kCmd | kOpt, false, 0}, // Option joins: nothing decided
        {0, true, 3},            // size -> angle, backwards
    };
    int i = 0;
    for (const Step& s : steps) {
        // The keys are written straight into the host's current step, as no stroke loop runs here
        // to pop the script.
        host.current.keys = s.keys;
        EXPECT_EQ(a.setAdjustmentMode(), s.changed) << "step " << i;
        EXPECT_EQ(a.getMode(), s.mode) << "step " << i;
        ++i;
    }
}

TEST_F(AdjustmentTest, PressAppliesAndRecordsTheDraggedValue) {
    EditArea* area = openArea();
    // Arming sets static state that mouseDown uses up: after the press the mode is back to size
    // and the adjustment flag is cleared.
    BrushAdjustment::arm(BrushAdjustment::kOpacity);
    DocEvent press(area, DocPoint{100, 100}, true, kCmd | kOpt);
    press.when = 77;
    // The last point lies 200 pixels right of the first, so opacity 0.4 + 1.0 is limited to 1.0,
    // which is 65536 in 16.16. The starting keys are released in the second step without a further
    // Command press, so the mode stays at opacity.
    host.steps = {
        {kCmd | kOpt, true, 100, 100, 1000}, // the first drag point: measuring starts
        {0, true, 150, 100, 1010},           // within 50 ms: not shown
        {0, true, 200, 100, 1100},
        {0, true, 300, 100, 1200},
    };
    BrushAdjustment a(Zantiq::Orvella::Brush::ChosenBrush::get(), false);
    EXPECT_TRUE(a.mouseDown(*area, press));
    EXPECT_FALSE(BrushAdjustment::mInAdjustmentMode);
    EXPECT_EQ(BrushAdjustment::mAdjustmentMode, BrushAdjustment::kSize);
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0].h, 120); // the window sits at (20, 30)
    EXPECT_EQ(host.started[0].v, 130);
    ASSERT_FALSE(host.cursors.empty());
    EXPECT_EQ(host.cursors[0], 155);
    ASSERT_EQ(host.applied.size(), 1u);
    EXPECT_EQ(host.applied[0].first, kParamOpacity);
    EXPECT_EQ(host.applied[0].second, 65536);
    EXPECT_FLOAT_EQ(bdef().radius, 10.0f); // the provisional size is undone
    // The ghost and the readout outlive the press, so their final state can still be read.
    ASSERT_NE(a.getGhost(), nullptr);
    EXPECT_TRUE(a.getGhost()->isAdjustmentMode());
    EXPECT_TRUE(a.getGhost()->isAdjustmentFill());
    EXPECT_FLOAT_EQ(a.getGhost()->getAdjustmentOpacity(), 1.0f);
    EXPECT_EQ(a.getGhost()->getAdjustmentColor(), 0xff14ec23u);
    ASSERT_NE(a.getHUD(), nullptr);
    EXPECT_EQ(a.getHUD()->getWidth(), 400);
    EXPECT_EQ(a.getHUD()->getHeight(), 300);
}

// The first half keeps the default size mode. A press that never moves has a drag length of 0, so
// the radius goes from 10 to the minimum of 1, and that counts as a change to apply.
TEST_F(AdjustmentTest, PressWithoutMovementSetsTheSmallestSizeOnly) {
    EditArea* area = openArea();
    DocEvent press(area, DocPoint{100, 100}, true, 0);
    host.steps = {{0, true, 100, 100, 1000}};
    BrushAdjustment a(Zantiq::Orvella::Brush::ChosenBrush::get(), true);
    a.mouseDown(*area, press);
    ASSERT_EQ(host.applied.size(), 1u);
    EXPECT_EQ(host.applied[0].first, kParamMaxRadius);
    EXPECT_EQ(host.applied[0].second, 65536);
    // Simplified size mode shows the dab unfilled.
    ASSERT_NE(a.getGhost(), nullptr);
    EXPECT_FALSE(a.getGhost()->isAdjustmentFill());

    host.applied.clear();
    // The first press wrote its new radius into the brush, so it is put back before the next one.
    bdef().radius = 10.0f;
    BrushAdjustment::arm(BrushAdjustment::kAngle);
    // The pointer moves 30 pixels right and returns. The final drag has no length, so the angle is
    // the brush's own again and there is nothing to apply.
    host.steps = {{0, true, 100, 100, 1000}, {0, true, 130, 100, 1100}, {0, true, 100, 100, 1200}};
    BrushAdjustment back(Zantiq::Orvella::Brush::ChosenBrush::get(), false);
    back.mouseDown(*area, press);
    EXPECT_TRUE(host.applied.empty()); // back at the start: the angle is kept
}

TEST_F(AdjustmentTest, AbortStillAppliesWhatWasReached) {
    EditArea* area = openArea();
    BrushAdjustment::arm(BrushAdjustment::kSqueeze);
    DocEvent press(area, DocPoint{100, 100}, true, 0);
    host.steps = {
        {0, true, 100, 100, 1000}, {0, true, 140, 100, 1100}, {0, true, 300, 100, 1200},
    };
    // The abort arrives with the third step, so the point at 300 is not used. The value stays at
    // the 40-pixel drag: 0.5 + 40 / 200 = 0.7, where the third point would have reached the limit.
    host.abortAt = 3;
    BrushAdjustment a(Zantiq::Orvella::Brush::ChosenBrush::get(), false);
    a.mouseDown(*area, press);
    ASSERT_EQ(host.applied.size(), 1u);
    EXPECT_EQ(host.applied[0].first, kParamThinness);
    EXPECT_EQ(host.applied[0].second, static_cast<int32_t>(0.7f * 65536 + 0.5));
}

TEST_F(AdjustmentTest, ModeChangeCommitsAndRestartsMeasuring) {
    EditArea* area = openArea();
    DocEvent press(area, DocPoint{100, 100}, true, kCmd | kOpt);
    // The second step has no keys and so arms the cycling while it also drags. The two steps
    // without a drag supply the Command press and its release, which moves on from size to
    // opacity.
    host.steps = {
        {kCmd | kOpt, true, 100, 100, 1000},
        {0, true, 130, 140, 1100},  // size 50
        {kCmd, false, 0, 0, 1110},
        {0, false, 0, 0, 1120},     // Command released: on to opacity
        {0, true, 230, 140, 1200},  // 100 right of the new start: +0.5
    };
    BrushAdjustment a(Zantiq::Orvella::Brush::ChosenBrush::get(), false);
    a.mouseDown(*area, press);
    ASSERT_EQ(host.applied.size(), 2u);
    EXPECT_EQ(host.applied[0].first, kParamMaxRadius);
    // The size drag covers window pixels, so its recorded radius is multiplied by the picture
    // pixels per window pixel. one_pixel() gives that ratio in 16.16.
    const float scale = area->one_pixel() / 65536.0f;
    EXPECT_NEAR(host.applied[0].second / 65536.0, 50.0 * scale, 1e-3);
    EXPECT_EQ(host.applied[1].first, kParamOpacity);
    EXPECT_NEAR(host.applied[1].second / 65536.0, 0.9, 1e-4);
    EXPECT_EQ(a.getMode(), BrushAdjustment::kOpacity);
    // Measuring restarts at the last drag point and not at the press. Measured from (100, 100),
    // the final point would have given a longer drag and another opacity.
    EXPECT_EQ(a.getInitialPosition(), (AdjustPoint{130, 140}));
}

class HidingGhost : public COverlayBrushGhost {
public:
    using COverlayBrushGhost::COverlayBrushGhost;
    // Counting replaces the base behaviour, so a hide request does not change the ghost that is
    // drawn later in the test.
    void hide() override { ++hides; }
    int hides = 0;
};

TEST_F(AdjustmentTest, TrackingHidesTheAreasGhostAndDrawingReachesIt) {
    EditArea* area = openArea();
    // Member functions of a local struct cannot use the automatic variables around them, so the
    // ghost is reached through a static pointer. It is cleared at the end because the ghost lives
    // on this test's stack.
    static HidingGhost* own = nullptr;
    HidingGhost ghost(area);
    own = &ghost;
    struct : IAreaGhosts {
        CBrushGhost* GhostOf(EditArea*) override { return own; }
    } ghosts;
    AreaGhosts::set(&ghosts);
    BrushAdjustment a(Zantiq::Orvella::Brush::ChosenBrush::get(), false);
    EXPECT_TRUE(a.trackCursor(*area));
    EXPECT_EQ(ghost.hides, 1);
    ASSERT_EQ(host.cursors.size(), 1u);
    EXPECT_EQ(host.cursors[0], 2);

    // The overlay pass draws the area's ghost once it stands somewhere.
    RecordingContext before;
    draw_brush_ghost(before, *area);
    EXPECT_TRUE(before.polys.empty());
    ghost.move(DocPoint{50, 50});
    RecordingContext after;
    draw_brush_ghost(after, *area);
    EXPECT_FALSE(after.polys.empty());
    AreaGhosts::set(nullptr);
    own = nullptr;
}

// ---- the readout

class FixedMeasureHUD : public AdjustmentHUD {
public:
    using AdjustmentHUD::AdjustmentHUD;
    // Ten pixels per character and a fixed height keep the expected box sizes independent of the
    // installed fonts.
    void measureText(const std::wstring& text, int& w, int& h) override {
        w = static_cast<int>(text.size()) * 10;
        h = 14;
    }
};

// Values are rounded to the nearest whole unit, so 0.456 becomes 46% and 37.6 becomes 38. The
// angle arrives in radians and is converted without regard to the 0 to 1 range beside it: pi / 2
// reads as 90 degrees.
TEST_F(AdjustmentTest, ReadoutTextRoundsToItsUnit) {
    struct Case {
        float value, minimum, maximum;
        char kind;
        const wchar_t* units;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {0.456f, 0, 1, 0, L"%", L"Opacity 46%"},
        {static_cast<float>(M_PI / 2), 0, 1, 2, L"\u00b0", L"Opacity 90\u00b0"},
        {37.4f, 1, 500, 1, L"", L"Opacity 37"},
        {37.6f, 1, 500, 1, L"", L"Opacity 38"},
        {0.0f, 0, 1, 0, L"%", L"Opacity 0%"},
    };
    for (const Case& c : cases) {
        BrushAdjustment::AdjustmentModeValues v;
        v.value = c.value;
        v.minimum = c.minimum;
        v.maximum = c.maximum;
        v.kind = c.kind;
        v.label = L"Opacity";
        v.units = c.units;
        EXPECT_EQ(AdjustmentHUD::readoutText(v), c.expected);
    }
}

// "Size 5" measures 60 pixels and still gets a box of 128, the lower bound. Twenty characters
// measure 200 and get 208. Both boxes are centred in the 400-pixel window, at x = 136 and x = 96.
TEST_F(AdjustmentTest, ReadoutBoxGrowsWithTheText) {
    EditArea* area = openArea();
    BrushAdjustment a(Zantiq::Orvella::Brush::ChosenBrush::get(), false);
    FixedMeasureHUD hud(a);
    hud.update(*area);
    const auto small = hud.readoutBox(L"Size 5");
    EXPECT_EQ(small.width, 128);
    EXPECT_EQ(small.height, 30);
    EXPECT_EQ(small.x, (400 - 128) / 2);
    EXPECT_EQ(small.y, 30);
    const auto large = hud.readoutBox(std::wstring(20, L'x'));
    EXPECT_EQ(large.width, 208);
    EXPECT_EQ(large.x, (400 - 208) / 2);
}

TEST_F(AdjustmentTest, SimplifiedSizeMarksThePressPointOnceLeft) {
    EditArea* area = openArea();
    BrushAdjustment a(Zantiq::Orvella::Brush::ChosenBrush::get(), true);
    a.setWindowPosition(100.7f, 80.2f);
    FixedMeasureHUD hud(a);
    hud.update(*area);
    struct Case {
        int dx, dy;
        bool marked;
    };
    // The mark appears once the drag is longer than 7 pixels: (4, 5) is about 6.4 and (0, 7)
    // exactly 7, while (5, 5) is about 7.07.
    for (const Case& c : {Case{4, 5, false}, Case{0, 7, false}, Case{0, 8, true}, Case{5, 5, true}}) {
        drag(a, BrushAdjustment::kSize, c.dx, c.dy);
        RecordingContext context;
        hud.drawWindow(context);
        EXPECT_EQ(context.rects.size(), c.marked ? 1u : 0u) << c.dx << "," << c.dy;
        ASSERT_EQ(context.texts.size(), 1u);
    }
    // Other modes draw the drag line from the press point.
    drag(a, BrushAdjustment::kOpacity, 30, 0);
    RecordingContext context;
    hud.drawWindow(context);
    ASSERT_EQ(context.lines.size(), 1u);
    // The fractional press position (100.7, 80.2) is truncated to whole pixels, not rounded, so
    // the line starts at x = 100.
    EXPECT_EQ(context.lines[0].x1, 100);
    EXPECT_EQ(context.lines[0].y1, 80);
    EXPECT_EQ(context.lines[0].x2, 130);
}

} // namespace
} // namespace ghost_test
