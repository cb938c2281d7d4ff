// Two-finger navigation from finger frames: which movements start when, the
// double tap, the device scale, fingers that start at one point, and the
// touch framework's start-up.
#include "document/multi_touch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace multi_touch_test {
namespace {

using namespace Zantiq::Orvella::Document::MultiTouch;

// An edit area of 400 x 300 window units that records what gestures ask of it.
class RecordingArea : public IEditArea {
public:
    void areaBounds(double& l, double& t, double& r, double& b) override { l = 0, t = 0, r = 400, b = 300; }
    void areaGlobalToLocal(double& x, double& y) override { x -= 100, y -= 50; }
    double areaGetViewRotAngle() override { return angle; }
    double areaGetScaleFactor() override { return scale; }
    bool DoPan() override { return true; }
    bool DoZoom() override { return true; }
    bool DoRotate() override { return true; }
    double GetPanThreshold() override { return panThreshold; }
    double GetPanSensitivity() override { return 1; }
    double GetZoomThreshold() override { return 0; }
    double GetRotateThreshold() override { return 0; }
    bool IgnoreFingerData() override { return ignore; }
    void PanZoomRotate(double x, double y, double px, double py, double s, double a) override {
        calls.push_back({x, y, px, py, s, a});
        panned += std::hypot(px, py);
    }
    void ResetCenterOffset() override {
        ++resets;
        // The view keeps the last scale and angle the gesture gave it.
        if (!calls.empty()) scale = calls.back()[4], angle = calls.back()[5];
    }
    void OnDoubleFingerDoubleTap() override { ++doubleTaps; }
    void RegisterDeviceForFingerRead(int32_t, int32_t) override {}
    void UnregisterDeviceForFingerRead(int32_t) override {}

    std::vector<std::vector<double>> calls;
    double scale = 1, angle = 0, panned = 0, panThreshold = 0;
    bool ignore = false;
    int resets = 0, doubleTaps = 0;
};

TouchCapability Display() {
    TouchCapability c;
    c.type = kDisplayDevice;
    c.logicalWidth = 1000, c.logicalHeight = 1000, c.physicalSizeX = 100, c.physicalSizeY = 100; // 10 a millimetre
    return c;
}
TouchCapability Pad() {
    TouchCapability c;
    c.type = kOpaqueDevice;
    c.logicalWidth = 1, c.logicalHeight = 1, c.physicalSizeX = 100, c.physicalSizeY = 75;
    return c;
}

// Frames of two fingers (ids 1 and 2): down at the first positions, then held
// at each later pair, then lifted; positions as x1, y1, x2, y2.
std::vector<TouchFrame> TwoFingers(const std::vector<std::array<float, 4>>& at, double startMs, double stepMs) {
    std::vector<TouchFrame> frames;
    auto frame = [&](int state, const std::array<float, 4>& p, double t) {
        TouchFrame f;
        f.timeMs = t;
        f.fingers = {{1, p[0], p[1], true, state}, {2, p[2], p[3], true, state}};
        frames.push_back(f);
    };
    double t = startMs;
    frame(kTouchDown, at.front(), t);
    frame(kTouchHold, at.front(), t);
    for (std::size_t i = 1; i < at.size(); ++i) frame(kTouchHold, at[i], t += stepMs);
    frame(kTouchUp, at.back(), t + stepMs);
    return frames;
}

void Play(FingerTracker& tracker, RecordingArea& area, const std::vector<TouchFrame>& frames, const TouchCapability& device) {
    for (const TouchFrame& f : frames) tracker.process(f, device, &area);
}

TEST(MultiTouch, SpreadingTurningAndMovingFingersSteerTheView) {
    // On a display every movement starts at once; the frame that unlocks
    // zoom and rotation still gives the start scale and angle.
    std::vector<std::array<float, 4>> spread = {{300, 300, 400, 300}};
    for (int i = 1; i <= 12; ++i) spread.push_back({300.0f - 5 * i, 300, 400.0f + 5 * i, 300});
    FingerTracker tracker;
    RecordingArea area;
    Play(tracker, area, TwoFingers(spread, 0, 20), Display());
    ASSERT_GE(area.calls.size(), 3u);
    EXPECT_EQ(area.calls[1][4], 1.0);
    EXPECT_GT(area.calls.back()[4], 1.5);
    EXPECT_NEAR(area.calls.back()[5], 0.0, 1e-9);
    // The centre stays: no pan. In window units (the display's origin is at 100, 50).
    EXPECT_NEAR(area.panned, 0.0, 1e-9);
    EXPECT_NEAR(area.calls.back()[0], 250.0, 1e-9);
    EXPECT_NEAR(area.calls.back()[1], 250.0, 1e-9);
    EXPECT_EQ(area.resets, 1);

    // A quarter turn of the fingers turns the view, continuously from the start.
    std::vector<std::array<float, 4>> turn = {{300, 300, 400, 300}};
    for (int i = 1; i <= 10; ++i) {
        const double a = i * 0.05;
        turn.push_back({float(350 - 50 * std::cos(a)), float(300 - 50 * std::sin(a)), float(350 + 50 * std::cos(a)),
                        float(300 + 50 * std::sin(a))});
    }
    RecordingArea turned;
    FingerTracker second;
    Play(second, turned, TwoFingers(turn, 0, 20), Display());
    EXPECT_LT(turned.calls.back()[5], -0.2);
    for (std::size_t i = 1; i < turned.calls.size(); ++i)
        EXPECT_LT(std::fabs(turned.calls[i][5] - turned.calls[i - 1][5]), 0.1) << i;

    // The same frames give the same view.
    RecordingArea again;
    FingerTracker third;
    Play(third, again, TwoFingers(turn, 0, 20), Display());
    EXPECT_EQ(again.calls, turned.calls);
}

TEST(MultiTouch, OneFingerNeverSteers) {
    FingerTracker tracker;
    RecordingArea area;
    const std::vector<TouchFrame> frames = {{0, 0, {{1, 10, 10, true, kTouchDown}}},
                                            {0, 20, {{1, 40, 10, true, kTouchHold}}},
                                            {0, 40, {{1, 90, 10, true, kTouchHold}}},
                                            {0, 60, {{1, 90, 10, true, kTouchUp}}}};
    Play(tracker, area, frames, Display());
    EXPECT_TRUE(area.calls.empty());
    EXPECT_EQ(area.resets, 0);
}

TEST(MultiTouch, FingersStartingAtOnePointZoomOnceTheyPart) {
    std::vector<std::array<float, 4>> at = {{300, 300, 300, 300}};
    for (int i = 1; i <= 10; ++i) at.push_back({300.0f - 4 * i, 300, 300.0f + 4 * i, 300});
    FingerTracker tracker;
    RecordingArea area;
    Play(tracker, area, TwoFingers(at, 0, 20), Display());
    ASSERT_FALSE(area.calls.empty());
    for (const auto& call : area.calls)
        for (double v : call) EXPECT_TRUE(std::isfinite(v));
    EXPECT_GT(area.calls.back()[4], 1.0);
}

TEST(MultiTouch, APadDragPansOncePastItsThreshold) {
    // 15 mm on a pad 100 mm wide over 400 units: 60 units of the midpoint.
    FingerTracker tracker;
    RecordingArea area;
    area.panThreshold = 15;
    std::vector<std::array<float, 4>> drag = {{0.4f, 0.5f, 0.5f, 0.5f}};
    for (int i = 1; i <= 4; ++i) drag.push_back({0.4f + 0.01f * i, 0.5f, 0.5f + 0.01f * i, 0.5f});
    Play(tracker, area, TwoFingers(drag, 0, 20), Pad());
    EXPECT_EQ(area.panned, 0.0);
    std::vector<std::array<float, 4>> further = drag;
    for (int i = 5; i <= 40; ++i) further.push_back({0.4f + 0.01f * i, 0.5f, 0.5f + 0.01f * i, 0.5f});
    RecordingArea far;
    far.panThreshold = 15;
    FingerTracker second;
    Play(second, far, TwoFingers(further, 0, 20), Pad());
    EXPECT_GT(far.panned, 10.0);
    // The view moves against the fingers.
    double panX = 0;
    for (const auto& call : far.calls) panX += call[2];
    EXPECT_LT(panX, 0.0);
}

TEST(MultiTouch, TwoQuickTwoFingerTapsResetTheView) {
    const std::vector<std::array<float, 4>> still = {{300, 300, 400, 300}};
    struct Case {
        double secondTapMs;
        bool ignore;
        int doubleTaps;
        int tapTracking; // a late second tap is a first tap again
    } cases[] = {{200, false, 1, 1}, {900, false, 0, 3}, {200, true, 0, 1}};
    for (const Case& c : cases) {
        FingerTracker tracker;
        RecordingArea area;
        area.ignore = c.ignore;
        Play(tracker, area, TwoFingers(still, 0, 50), Display());
        Play(tracker, area, TwoFingers(still, c.secondTapMs, 50), Display());
        EXPECT_EQ(area.doubleTaps, c.doubleTaps) << c.secondTapMs;
        EXPECT_EQ(tracker.tapTracking(), c.tapTracking) << c.secondTapMs;
    }
}

TEST(MultiTouch, AThirdFingerBeforeTheFingersMoveResetsTheGesture) {
    FingerTracker tracker;
    RecordingArea area;
    tracker.process({0, 0, {{1, 300, 300, true, kTouchDown}, {2, 400, 300, true, kTouchDown}}}, Display(), &area);
    tracker.process({0, 5, {{1, 300, 300, true, kTouchHold}, {2, 400, 300, true, kTouchHold}, {3, 500, 300, true, kTouchDown}}},
                    Display(), &area);
    EXPECT_EQ(area.resets, 1);
    tracker.process({0, 10, {{1, 200, 300, true, kTouchHold}, {2, 500, 300, true, kTouchHold}}}, Display(), &area);
    EXPECT_TRUE(area.calls.empty());
}

// A framework that refuses one of its calls.
class RefusingFramework : public ITouchFramework {
public:
    explicit RefusingFramework(std::string refuse) : mRefuse(std::move(refuse)) {}
    bool present() override { return true; }
    int initialize(int) override { return mRefuse == "initialize" ? 7 : 0; }
    int registerAttachCallback(AttachCallbackProc cb, void*) override {
        attach = cb;
        return mRefuse == "attach" ? 5 : 0;
    }
    int registerDetachCallback(DetachCallbackProc, void*) override { return mRefuse == "detach" ? 6 : 0; }
    void quit() override { ++quits; }
    AttachCallbackProc attach = nullptr;
    int quits = 0;

private:
    std::string mRefuse;
};

TEST(MultiTouch, TheFrameworkStartsOnlyWhenItTakesEveryCallback) {
    MFTHelper& helper = MFTHelper::Instance();
    EXPECT_FALSE(helper.Init(true)); // no framework registered
    struct Case {
        const char* refuse;
        bool started;
        int status;
    } cases[] = {{"initialize", false, 7}, {"attach", false, 5}, {"detach", false, 6}, {"", true, 0}};
    for (const Case& c : cases) {
        RefusingFramework framework(c.refuse);
        ITouchFramework* before = TouchFramework::set(&framework);
        EXPECT_EQ(helper.Init(true), c.started) << c.refuse;
        EXPECT_EQ(helper.status(), c.status) << c.refuse;
        // Refused half way: the callback taken is given back.
        if (std::string(c.refuse) == "detach") EXPECT_EQ(framework.attach, nullptr);
        helper.Quit();
        EXPECT_EQ(framework.quits, std::string(c.refuse) == "initialize" ? 0 : 1) << c.refuse;
        TouchFramework::set(before);
    }
}

} // namespace
} // namespace multi_touch_test
