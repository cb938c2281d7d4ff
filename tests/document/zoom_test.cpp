/*
 * Drives the zoom, rotation and scrolling of a canvas through each of its inputs: menu, slider,
 * wheel and two-finger gestures. Most tests open a 400 x 300 window, make its area current, call
 * one input and read the result from the canvas or by mapping points between picture and window.
 * Scales, angles and mapped points are 16.16 fixed point, so 0x10000 is 100 %. The fast display
 * used during changes ends on a timer, which is replaced here by one fired by hand, so no test
 * waits for real time.
 */
#include <cmath>
#include <numbers>

#include "document/zoom.h"
#include "document_fixture.h"
#include "platform/classic/fix_math.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace doc_test {
namespace {

// A timer the tests fire themselves.
class ManualTimer : public IDisplayTimer {
public:
    // Only records the request. A later start replaces the callback still pending, and the delay
    // is kept for the test to read, not waited for.
    void start(double seconds, std::function<void()> f) override {
        delay = seconds;
        fire = std::move(f);
        ++starts;
    }
    void cancel() override {
        fire = nullptr;
        ++cancels;
    }
    // The callback is moved out and the slot emptied before the call, so a callback that starts
    // the timer again keeps its new request. With nothing pending this does nothing.
    void Fire() {
        auto f = std::move(fire);
        fire = nullptr;
        if (f) f();
    }
    std::function<void()> fire;
    double delay = 0;
    int starts = 0;
    int cancels = 0;
};

// The timer and the quality flag are shared by the whole program, so they are set before each test
// and the helper is brought to rest after it.
class ZoomTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        DisplayTimer::set(&timer);
        COptimizedDisplayHelper::highQualityDisplay = true;
    }
    void TearDown() override {
        // Let the helper settle so the next test starts idle.
        auto& helper = COptimizedDisplayHelper::instance();
        // The lock has to go first: while it is held, a firing timer does not end the fast
        // display. The timer is taken out only afterwards, and before this fixture, which owns it,
        // is destroyed.
        helper.UnlockOptimizedDisplay();
        timer.Fire();
        DisplayTimer::set(nullptr);
        DocumentTest::TearDown();
    }
    // Gives null when the canvas cannot be made, so callers check before use. Making the area
    // current matters because the menu, slider, wheel and rotation calls are not handed an area.
    // The window's centre is (200, 150), which later tests rely on.
    EditArea* CurrentArea(int width, int height) {
        Picture::canvas* c = MakeCanvas(width, height);
        if (c == nullptr) return nullptr;
        EditArea* area = OpenWindow(*c, 400, 300)->GetEditArea();
        EditArea::SetCurrent(area);
        return area;
    }
    ManualTimer timer;
};

TEST(ZoomSteps, MenuEntriesMapToTheirScales) {
    // Entry i sits at index i + 7, so -7 is 5 %, 0 is 100 % and 9 is 1600 %. The same zero-based
    // index is what zoom_index holds in the tests below.
    const int expected[17] = {FixRatio(1, 20), FixRatio(1, 10), FixRatio(1, 4), FixRatio(1, 3),
                              FixRatio(1, 2),  FixRatio(2, 3),  FixRatio(3, 4), 0x10000,
                              FixRatio(3, 2),  0x20000,         0x40000,        0x50000,
                              0x60000,         0x80000,         0xa0000,        0xc0000,
                              0x100000};
    for (short i = -7; i <= 9; ++i) EXPECT_EQ(convert_zoom(i), expected[i + 7]) << i;
    // An entry just outside either end of the menu falls back to 100 %.
    EXPECT_EQ(convert_zoom(-8), 0x10000);
    EXPECT_EQ(convert_zoom(10), 0x10000);
}

TEST(ZoomSteps, ScalesRoundToATenthOfAPercent) {
    struct Case {
        int in, out;
    };
    // For example 21845 is 33.33 %, which becomes 33.3 %, and 0.333 * 65536 = 21823.5 is cut to
    // 21823. 0x10042 is 100.1 % already and comes back unchanged as 65602.
    const Case cases[] = {
        {0x8005, 0x8000},  {0x8001, 0x8000},   {0x800f, 0x8000}, {0x8010, 0x8000},
        {65566, 0x10000},  {0x10000, 0x10000}, {655, 655},       {0x100000, 0x100000},
        {0x10042, 65602},  {21845, 21823},
    };
    for (const Case& c : cases) EXPECT_EQ(rounded_view_scale(c.in), c.out) << c.in;
}

TEST(ZoomSteps, WheelStepsAreHeldWithinOneToSixteenHundredPercent) {
    struct Case {
        int scale, delta, out;
    };
    // A step up divides by 0.9 and a step down multiplies by 0.9, with the fraction dropped after
    // each step: 65536 gives 72817, then 80907. One step down from 700 would be 630, so it is held
    // at 655, the 1 % limit.
    const Case cases[] = {
        {65536, 1, 72817}, {65536, 2, 80907}, {655, -1, 655},           {700, -1, 655},
        {65536, -1, 58982}, {0xFFFFF, 1, 0x100000}, {0x100000, 3, 0x100000},
    };
    for (const Case& c : cases) EXPECT_EQ(wheel_zoom_scale(c.scale, c.delta), c.out) << c.scale;
}

TEST_F(ZoomTest, ZoomWindowSetsTheRoundedScaleAndTellsTheControls) {
    EditArea* area = CurrentArea(100, 100);
    ASSERT_NE(area, nullptr);
    zoom_window(0x8005, area, false, nullptr, false);
    EXPECT_EQ(area->GetCanvas()->zoom, 0x8000);
    EXPECT_EQ(zoom_index, 4);
    zoom_window(65566, area, false, nullptr, false);
    EXPECT_EQ(area->GetCanvas()->zoom, 0x10000);
    EXPECT_EQ(zoom_index, 7);
    ASSERT_FALSE(host.dispatched.empty());
    // The slider is told the natural logarithm of the percentage.
    EXPECT_EQ(host.dispatched.back().first, 353);
    // For 100 % this is 4.60517 * 65536, or 301804 once rounded.
    EXPECT_EQ(host.dispatched.back().second, int(std::log(100.0) * 65536.0 + 0.5));
    // A centre point comes to the window centre.
    DocPoint centre{10, 20};
    zoom_window(0x20000, area, false, &centre, false);
    // Point lists the vertical coordinate first, so {20, 10} is the same picture point as the
    // centre {10, 20} above.
    Point p{20, 10}, w;
    area->picture_point_to_window_point(&p, &w);
    EXPECT_EQ(w.h, 200);
    EXPECT_EQ(w.v, 150);
}

TEST_F(ZoomTest, ZoomMenuFollowsScalesCloseToAnEntry) {
    EditArea* area = CurrentArea(100, 100);
    ASSERT_NE(area, nullptr);
    zoom_index = 3;
    struct Case {
        int scale;
        short index;
    };
    // The order of the cases matters. 0x10040 is expected to give 7 after 7 but 9 after 9: it is
    // too far from 100 % to select that entry, so the index already set is kept.
    const Case cases[] = {{0x10000, 7}, {0x10020, 7}, {0x10040, 7}, {0x20000, 9}, {0x10040, 9}};
    for (const Case& c : cases) {
        area->GetCanvas()->zoom = c.scale;
        update_zoom_menus();
        EXPECT_EQ(zoom_index, c.index) << c.scale;
    }
    // Without a current area the index drops to 0 instead of keeping its last value.
    EditArea::SetCurrent(nullptr);
    update_zoom_menus();
    EXPECT_EQ(zoom_index, 0);
}

TEST_F(ZoomTest, MenuAndSliderSetTheirScales) {
    EditArea* area = CurrentArea(100, 100);
    ASSERT_NE(area, nullptr);
    Picture::canvas* c = area->GetCanvas();
    // Choosing the factor and applying it are separate calls; the canvas zoom is read only after
    // the second.
    set_zoom_factor(9); // 200 %
    zoom_respond_proc();
    EXPECT_EQ(c->zoom, 0x20000);
    set_zoom_factor(0); // 5 %
    zoom_respond_proc();
    EXPECT_EQ(c->zoom, rounded_view_scale(FixRatio(1, 20)));
    struct Case {
        double percent;
        int zoom;
    };
    const Case cases[] = {{100.0, 0x10000}, {400.0, 0x40000}, {33.3, 21823}, {1600.0, 0x100000}};
    for (const Case& k : cases) {
        // The slider value is the natural logarithm of the percentage in 16.16, the same form in
        // which the control is told its position. 33.3 % comes back as 21823.
        scale_changeproc(int(std::log(k.percent) * 65536.0 + 0.5));
        EXPECT_EQ(c->zoom, k.zoom) << k.percent;
    }
}

TEST_F(ZoomTest, RotationIsStoredAndShownNormalised) {
    EditArea* area = CurrentArea(100, 100);
    ASSERT_NE(area, nullptr);
    rotate_canvas(-std::numbers::pi / 2);
    // The canvas keeps the signed angle, while the displayed one is brought into a single positive
    // turn: a full turn is 411775 in 16.16, and 411775 - 102943 = 308832.
    EXPECT_EQ(area->GetCanvas()->rotation, -102943);
    EXPECT_EQ(fRotationAngle, 308832);
    EXPECT_EQ(area->GetCanvas()->rotation_matrix[0], 0);
    EXPECT_EQ(area->GetCanvas()->rotation_matrix[1], -65536);
    EXPECT_EQ(host.dispatched.back(), std::make_pair(96, 308832));
    // The angle is absolute, not added to the quarter turn before it: the matrix then holds the
    // cosine and sine of 30 degrees, 0.8660 and 0.5 times 65536.
    rotate_page(*area, std::numbers::pi / 6);
    EXPECT_EQ(area->GetCanvas()->rotation_matrix[0], 56756);
    EXPECT_EQ(area->GetCanvas()->rotation_matrix[1], 32768);
}

TEST_F(ZoomTest, WheelZoomsScrollsAndRotatesByModifier) {
    EditArea* area = CurrentArea(100, 100);
    ASSERT_NE(area, nullptr);
    Picture::canvas* c = area->GetCanvas();
    // The point is vertical first, so this is the centre of the window. Without a modifier the
    // wheel zooms, and the two-step result is rounded to a tenth of a percent as well.
    HandleMouseWheel(Point{150, 200}, 0, 2);
    EXPECT_EQ(c->zoom, rounded_view_scale(80907));
    // One snapshot serves both scrolls, since the option key changes the horizontal position and
    // the command key the vertical one. A positive delta lowers the edge's coordinate, a negative
    // one raises it.
    const Picture::long_rect before = c->visible_raster_rect;
    HandleMouseWheel(Point{150, 200}, kModOption, -3);
    EXPECT_EQ(c->visible_raster_rect.left, before.left + 3);
    HandleMouseWheel(Point{150, 200}, kModCommand, 4);
    EXPECT_EQ(c->visible_raster_rect.top, before.top - 4);
    // With both modifiers the delta is in degrees: 90 becomes half of pi in radians.
    HandleMouseWheel(Point{150, 200}, kModCommand | kModOption, 90);
    EXPECT_EQ(c->rotation, int(std::numbers::pi / 2 * 65536.0 + 0.5));
    const int zoom = c->zoom;
    // A delta of zero must leave the zoom as it was.
    HandleMouseWheel(Point{150, 200}, 0, 0);
    EXPECT_EQ(c->zoom, zoom);
}

TEST_F(ZoomTest, OptimisedDisplayReturnsAQuarterSecondAfterTheLastChange) {
    EditArea* area = CurrentArea(100, 100);
    ASSERT_NE(area, nullptr);
    auto& helper = COptimizedDisplayHelper::instance();
    HandleMouseWheel(Point{1, 1}, 0, 1);
    EXPECT_FALSE(COptimizedDisplayHelper::highQualityDisplay);
    EXPECT_TRUE(EditArea::sFastDisplay);
    HandleMouseWheel(Point{1, 1}, 0, 1);
    // The second step restarted the timer.
    EXPECT_EQ(timer.cancels, 1);
    EXPECT_DOUBLE_EQ(timer.delay, 0.25);
    EXPECT_FALSE(COptimizedDisplayHelper::highQualityDisplay);
    timer.Fire();
    EXPECT_TRUE(COptimizedDisplayHelper::highQualityDisplay);
    EXPECT_FALSE(helper.isActive());
    EXPECT_FALSE(EditArea::sFastDisplay);
    // A tool's lock holds it through quiet periods until released.
    helper.UseOptimizedDisplay(true);
    timer.Fire();
    EXPECT_FALSE(COptimizedDisplayHelper::highQualityDisplay);
    EXPECT_TRUE(helper.isActive());
    // Releasing the lock does not restore high quality at once; that still waits for the next time
    // the timer fires.
    helper.UnlockOptimizedDisplay();
    EXPECT_FALSE(COptimizedDisplayHelper::highQualityDisplay);
    timer.Fire();
    EXPECT_TRUE(COptimizedDisplayHelper::highQualityDisplay);
}

TEST_F(ZoomTest, WithHighQualityAlreadyOffTheViewRepaintsFastOnceAndSlowAtTheEnd) {
    Picture::canvas* c = MakeCanvas(50, 50);
    ASSERT_NE(c, nullptr);
    RecordingArea* area = OpenWindow(*c, 100, 100)->area();
    EditArea::SetCurrent(area);
    // Set before the helper is used, so that it finds high quality already off. It must then
    // repaint the view itself and leave the flag off when it ends.
    COptimizedDisplayHelper::highQualityDisplay = false;
    auto& helper = COptimizedDisplayHelper::instance();
    helper.UseOptimizedDisplay(false);
    helper.UseOptimizedDisplay(false); // already active: no second repaint
    EXPECT_EQ(area->draws, (std::vector<bool>{true}));
    timer.Fire();
    EXPECT_EQ(area->draws, (std::vector<bool>{true, false}));
    EXPECT_FALSE(COptimizedDisplayHelper::highQualityDisplay);
    EXPECT_FALSE(g_bItsJustAPaint);
}

TEST_F(ZoomTest, GesturesPivotOnTheFingersAndSettleWithoutMoving) {
    EditArea* area = CurrentArea(200, 160);
    ASSERT_NE(area, nullptr);
    Picture::canvas* c = area->GetCanvas();
    // The picture point under the fingers is noted before the gesture, so that mapping it back
    // shows whether the pivot stayed in place.
    int G[2] = {100 * 65536, 80 * 65536}, under[2];
    area->window_fixed_to_picture_fixed(G, under);
    PanZoomRotate(*area, 100, 80, 0, 0, 2.0, 0.3);
    EXPECT_TRUE(area->centerOffsetActive);
    EXPECT_EQ(c->zoom, 0x20000);
    int back[2];
    area->picture_fixed_to_window_fixed(under, back);
    EXPECT_NEAR(back[0], G[0], 2);
    EXPECT_NEAR(back[1], G[1], 2);
    // A pan moves the same picture point with the fingers.
    PanZoomRotate(*area, 100, 80, 10, -5, 2.0, 0.3);
    area->picture_fixed_to_window_fixed(under, back);
    // (within 1/256 pixel: the vectors are truncated at 16.16)
    EXPECT_NEAR(back[0], G[0] - 10 * 65536, 256);
    EXPECT_NEAR(back[1], G[1] + 5 * 65536, 256);
    // Ending the gesture keeps the view where it is.
    int probe[2] = {30 << 16, 40 << 16}, before[2], after[2];
    area->picture_fixed_to_window_fixed(probe, before);
    // Clears the offsets a gesture keeps beside the picture centre, yet an arbitrary point must
    // still map to the same place within 1/256 pixel.
    ResetCenterOffset(*area);
    EXPECT_FALSE(area->centerOffsetActive);
    EXPECT_EQ(c->window_offset[0], 0);
    EXPECT_EQ(c->picture_offset[1], 0);
    area->picture_fixed_to_window_fixed(probe, after);
    EXPECT_NEAR(after[0], before[0], 256);
    EXPECT_NEAR(after[1], before[1], 256);
    // Scales from gestures are held within 1 % ... 1600 %.
    PanZoomRotate(*area, 0, 0, 0, 0, 100.0, 0);
    EXPECT_EQ(c->zoom, kMaxViewScale);
    PanZoomRotate(*area, 0, 0, 0, 0, 0.0001, 0);
    EXPECT_EQ(c->zoom, kMinViewScale);
}

TEST_F(ZoomTest, DoubleTapReturnsUprightCentredAndFitted) {
    EditArea* area = CurrentArea(800, 600);
    ASSERT_NE(area, nullptr);
    Picture::canvas* c = area->GetCanvas();
    PanZoomRotate(*area, 50, 60, 20, 20, 3.0, 1.0);
    OnDoubleFingerDoubleTap(*area);
    EXPECT_EQ(c->rotation, 0);
    EXPECT_FALSE(area->centerOffsetActive);
    // 800 x 600 into the 400 x 300 image area: one half.
    EXPECT_EQ(c->zoom, 0x8000);
    EXPECT_EQ(c->picture_centre[0], 400 << 16);
    EXPECT_EQ(c->picture_centre[1], 300 << 16);
    // Fitting may enlarge a small picture.
    EditArea* small = CurrentArea(100, 100);
    ASSERT_NE(small, nullptr);
    // The tighter direction decides: 400 / 100 = 4 but 300 / 100 = 3, so the scale is 300 %.
    zoom_to_fit(small, true, true);
    EXPECT_EQ(small->GetCanvas()->zoom, rounded_view_scale(int(3.0f * 65536.0f + 0.5f)));
    // With the second argument false the picture is not enlarged past 100 %, even though there is
    // room for 300 %.
    zoom_to_fit(small, false, true);
    EXPECT_EQ(small->GetCanvas()->zoom, 0x10000);
}

// A window with no room inside its scroll bars keeps its zoom; a sliver of
// one fits at the smallest zoom, never at none.
TEST_F(ZoomTest, FittingIntoAWindowWithoutRoomKeepsAScale) {
    const int s = DocWindow::kScrollBarWidth;
    struct Case {
        int width, height; // the window's room inside its scroll bars
        int zoom;          // after the fit
    } const cases[] = {
        {0, 300, 0x10000},
        {400, 0, 0x10000},
        {-s - 20, -s - 20, 0x10000},
        {1, 1, kMinViewScale},
    };
    for (const Case& c : cases) {
        Picture::canvas* picture = MakeCanvas(4000, 3000);
        ASSERT_NE(picture, nullptr);
        EditArea* area = OpenWindow(*picture, c.width, c.height)->GetEditArea();
        // Starting from exactly 100 % makes a zoom that was kept easy to tell from one that was
        // fitted. For the 1 x 1 case 1 / 4000 lies far below 1 %, so the lower limit applies.
        picture->zoom = 0x10000;
        host.dispatched.clear();
        zoom_to_fit(area, true, true);
        EXPECT_EQ(picture->zoom, c.zoom) << c.width << " x " << c.height;
        // The zoom slider is told the logarithm of the percentage kept.
        const int logValue = int(std::log(c.zoom / 65536.0 * 100.0) * 65536.0 + 0.5);
        for (const auto& [number, value] : host.dispatched)
            if (number == 353) EXPECT_EQ(value, logValue);
    }
}

// Where a picture point shows in the window, in pixels.
static std::pair<double, double> WindowPointOf(EditArea& area, int picture[2]) {
    int w[2];
    area.picture_fixed_to_window_fixed(picture, w);
    return {w[0] / 65536.0, w[1] / 65536.0};
}

TEST_F(ZoomTest, TwoFingersPinchAndTurnThePictureUnderThem) {
    EditArea* area = CurrentArea(800, 600);
    ASSERT_NE(area, nullptr);
    Picture::canvas* c = area->GetCanvas();
    const int startZoom = c->zoom;
    // The picture point under the second finger, 50 pixels right of the centre.
    int under[2], G[2] = {250 << 16, 150 << 16};
    area->window_fixed_to_picture_fixed(G, under);
    TwoFingerGesture gesture;
    ASSERT_TRUE(gesture.begin(*area, 200, 150, 0.0));
    const double factor = 1.5, turn = 0.3;
    gesture.update(200, 150, factor, turn);
    // The factor is relative to the zoom when the gesture began, not an absolute scale.
    EXPECT_EQ(c->zoom, int(startZoom / 65536.0 * factor * 65536.0 + 0.5));
    // The finger moved to the centre plus the turned and scaled offset (the
    // window's y axis points down, so a positive turn is clockwise).
    const auto [x, y] = WindowPointOf(*area, under);
    // The offset of 50 pixels grows to 50 * 1.5 = 75 and turns by 0.3 radians, so the point lands
    // near (271.7, 172.2).
    EXPECT_NEAR(x, 200 + 75 * std::cos(turn), 1.0);
    EXPECT_NEAR(y, 150 + 75 * std::sin(turn), 1.0);
    gesture.end(1.0);
    EXPECT_FALSE(area->centerOffsetActive);
    // Settling keeps the view where it is.
    const auto [sx, sy] = WindowPointOf(*area, under);
    EXPECT_NEAR(sx, x, 0.05);
    EXPECT_NEAR(sy, y, 0.05);
}

TEST_F(ZoomTest, TwoFingersPanOnlyPastTheThresholdAndThenFollow) {
    EditArea* area = CurrentArea(800, 600);
    ASSERT_NE(area, nullptr);
    MultiTouchSettings& settings = MultiTouchSettings::Instance();
    const MultiTouchSettings saved = settings;
    // The settings are one shared object, so the saved copy is put back however the test ends,
    // including an early return from a failed assertion.
    orvella_test::AtScopeExit restore([&] { settings = saved; });
    settings.panThresholdMm = 15.0f;
    int probe[2] = {100 << 16, 100 << 16};
    const auto start = WindowPointOf(*area, probe);
    TwoFingerGesture gesture;
    ASSERT_TRUE(gesture.begin(*area, 200, 150, 0.0));
    gesture.update(210, 150, 1.0, 0.0); // 10 pixels: within the threshold
    // Compared exactly: within the threshold the view must not move at all.
    EXPECT_EQ(WindowPointOf(*area, probe), start);
    gesture.update(216, 150, 1.0, 0.0); // past it: panning starts here
    // Measured after the threshold was crossed, so the next update counts from here: 236 - 216 =
    // 20 across and 160 - 150 = 10 down.
    const auto from = WindowPointOf(*area, probe);
    gesture.update(236, 160, 1.0, 0.0);
    const auto to = WindowPointOf(*area, probe);
    EXPECT_NEAR(to.first - from.first, 20.0, 0.01);
    EXPECT_NEAR(to.second - from.second, 10.0, 0.01);
    gesture.end(1.0);
    // Disabled movements do not happen; a pen near the tablet ignores fingers.
    settings.enableZoom = false;
    settings.enableRotate = false;
    const int zoom = area->GetCanvas()->zoom, rotation = area->GetCanvas()->rotation;
    ASSERT_TRUE(gesture.begin(*area, 200, 150, 2.0));
    gesture.update(200, 150, 2.0, 1.0);
    EXPECT_EQ(area->GetCanvas()->zoom, zoom);
    EXPECT_EQ(area->GetCanvas()->rotation, rotation);
    gesture.end(3.0);
    settings.penInProximity = true;
    // A refused gesture also stays inactive, so no end call is needed.
    EXPECT_FALSE(gesture.begin(*area, 200, 150, 4.0));
    EXPECT_FALSE(gesture.active());
}

TEST_F(ZoomTest, TwoQuickStillTouchesAreADoubleTap) {
    EditArea* area = CurrentArea(800, 600);
    ASSERT_NE(area, nullptr);
    Picture::canvas* c = area->GetCanvas();
    struct Case {
        const char* what;
        double firstEnd, secondBegin, secondEnd;
        bool fits;
    } cases[] = {
        {"two quick taps", 0.1, 0.3, 0.4, true},
        {"the second comes too late", 0.1, 0.8, 0.9, false},
        {"the second touch is held", 0.1, 0.2, 0.7, false},
    };
    for (const Case& k : cases) {
        // Each case starts enlarged and turned, so a fit is visible as rotation 0 with 800 x 600
        // shown at one half. A fresh gesture per case keeps an earlier tap from pairing with a
        // later one.
        PanZoomRotate(*area, 50, 60, 0, 0, 3.0, 1.0);
        ResetCenterOffset(*area);
        TwoFingerGesture gesture;
        ASSERT_TRUE(gesture.begin(*area, 200, 150, 0.0));
        gesture.end(k.firstEnd);
        ASSERT_TRUE(gesture.begin(*area, 200, 150, k.secondBegin));
        gesture.end(k.secondEnd);
        EXPECT_EQ(c->rotation == 0 && c->zoom == 0x8000, k.fits) << k.what;
    }
    // A touch that moved the view is no tap.
    TwoFingerGesture gesture;
    ASSERT_TRUE(gesture.begin(*area, 200, 150, 0.0));
    gesture.update(200, 150, 1.2, 0.0);
    gesture.end(0.1);
    const int zoom = c->zoom;
    // This tap is quick enough to pair with the touch before it, so the unchanged zoom shows that
    // the earlier movement ruled that touch out.
    ASSERT_TRUE(gesture.begin(*area, 200, 150, 0.2));
    gesture.end(0.3);
    EXPECT_EQ(c->zoom, zoom);
}

TEST(PanThreshold, ComesFromTheDeviceSizeElseFromThePreference) {
    MultiTouchSettings settings;
    settings.panThresholdMm = 15.0f;
    settings.fallbackUnitsPerMm = 40.0f;
    PanThresholdSource source = PanThresholdSource::Device;
    // The device gives 5000 / 100 = 50 units per millimetre, so 15 mm are 750 units. Without a
    // width in millimetres the preference's 40 units per millimetre apply, giving 600.
    EXPECT_DOUBLE_EQ(PanThresholdInDeviceUnits(TouchDeviceSize{100.0, 5000.0}, settings, &source),
                     750.0);
    EXPECT_EQ(source, PanThresholdSource::Device);
    EXPECT_DOUBLE_EQ(PanThresholdInDeviceUnits(TouchDeviceSize{0.0, 5000.0}, settings, &source),
                     600.0);
    EXPECT_EQ(source, PanThresholdSource::Preference);
    EXPECT_DOUBLE_EQ(PanThresholdInDeviceUnits(TouchDeviceSize{}, settings, &source), 600.0);
}

TEST(PanThreshold, PenProximityIgnoresFingersOnlyWhenAsked) {
    MultiTouchSettings& s = MultiTouchSettings::Instance();
    const MultiTouchSettings saved = s;
    s.penInProximity = true;
    EXPECT_TRUE(IgnoreFingerData());
    // The pen is still near; this switch alone decides whether that makes fingers ignored.
    s.disableTouchOnPenProximity = false;
    EXPECT_FALSE(IgnoreFingerData());
    s = saved;
}

} // namespace
} // namespace doc_test
