// The camera path taken from a drag: samples that barely move are dropped,
// nearly straight runs are smoothed and corners kept, the path holds at most
// 500 points, a drag of one sample keeps the old path, a new drag replaces
// it, a forgotten path is made again by the drag itself, and a pen's queued
// samples are all read up to the release.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "document/doc_event.h"
#include "effects/focus/camera_path_capture.h"
#include "tools/brush_tool.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace effects_test {
namespace {

namespace Fx = Zantiq::Orvella::Effects;
namespace Im = Zantiq::Orvella::Imaging;
using Path = std::vector<Im::CameraPoint>;

// A sample at window pixels (h, v) and `ticks`.
Utility::BrushSavePnt At(double h, double v, int ticks) {
    Utility::BrushSavePnt s{};
    s.x = int32_t(h * 65536.0);
    s.y = int32_t(v * 65536.0);
    s.time = ticks;
    return s;
}

Im::CameraPoint P(double h, double v) { return Im::CameraPoint{int32_t(h * 65536.0), int32_t(v * 65536.0)}; }

// One drag of samples, ten ticks apart unless given.
Path Drag(Fx::CameraPathStore& store, const std::vector<Utility::BrushSavePnt>& samples,
          bool* replaced = nullptr) {
    Fx::CameraPathCapture capture(store, nullptr);
    capture.begin(samples.front());
    for (size_t i = 1; i < samples.size(); ++i) capture.add(samples[i]);
    const bool changed = capture.end();
    if (replaced) *replaced = changed;
    return store.points();
}

TEST(CameraPathCapture, SamplesBecomeThePathDroppedSmoothedOrKept) {
    const struct {
        const char* what;
        std::vector<Utility::BrushSavePnt> samples;
        Path path;
    } cases[] = {
        {"a gentle bend: each middle sample moves towards its neighbours",
         {At(0, 0, 0), At(10, 0, 10), At(20, 4, 20), At(30, 0, 30)},
         {P(0, 0), P(10, 1), P(20, 2.25), P(30, 0)}},
        {"a corner more than 5 pixels off the line stays",
         {At(0, 0, 0), At(10, 0, 10), At(10, 10, 20), At(20, 10, 30)},
         {P(0, 0), P(10, 0), P(10, 10), P(20, 10)}},
        {"two samples: both ends",
         {At(5, 6, 0), At(9, 6, 10)},
         {P(5, 6), P(9, 6)}},
        {"less than 2 squared pixels is dropped however late",
         {At(0, 0, 0), At(1, 0, 100), At(0, 1, 200), At(3, 0, 300)},
         {P(0, 0), P(3, 0)}},
        {"under 10 squared pixels within 3 ticks is dropped; at 3 ticks it is taken",
         {At(0, 0, 0), At(2, 1, 2), At(2, 1, 3)},
         {P(0, 0), P(2, 1)}},
        {"10 squared pixels at once is taken",
         {At(0, 0, 0), At(3, 1, 0)},
         {P(0, 0), P(3, 1)}},
        {"distances in whole window pixels: 1.4 rounds to 1, dropped, 1.6 to 2",
         {At(0, 0, 0), At(1.4, 0.4, 50), At(1.6, 0, 60)},
         {P(0, 0), P(1.6, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fx::CameraPathStore store;
        bool replaced = false;
        EXPECT_EQ(Drag(store, c.samples, &replaced), c.path);
        EXPECT_TRUE(replaced);
    }
}

TEST(CameraPathCapture, ASingleSampleKeepsThePathAndANewDragReplacesIt) {
    Fx::CameraPathStore store;
    EXPECT_FALSE(store.exists());
    (void)Drag(store, {At(0, 0, 0), At(10, 0, 10), At(20, 0, 20)});
    const Path first = store.points();
    ASSERT_EQ(first.size(), 3u);
    // A press whose later samples are all dropped.
    bool replaced = true;
    EXPECT_EQ(Drag(store, {At(50, 50, 0), At(50, 51, 40)}, &replaced), first);
    EXPECT_FALSE(replaced);
    // A second drag begins its own path instead of extending the first.
    EXPECT_EQ(Drag(store, {At(40, 40, 0), At(40, 30, 10)}), (Path{P(40, 40), P(40, 30)}));
}

TEST(CameraPathCapture, ADragAfterThePathWasForgottenStillRecordsIt) {
    Fx::CameraPathStore store;
    store.ensure();
    EXPECT_EQ(store.points(), (Path{P(0, 0)})) << "a new path is the single point (0, 0)";
    store.clear();
    ASSERT_FALSE(store.exists());
    EXPECT_EQ(Drag(store, {At(0, 0, 0), At(0, 12, 10)}), (Path{P(0, 0), P(0, 12)}));
}

TEST(CameraPathCapture, APathHoldsItsFirst500Points) {
    std::vector<Utility::BrushSavePnt> samples;
    for (int i = 0; i < 600; ++i) samples.push_back(At(i * 4, (i % 2) * 8, i * 10));
    Fx::CameraPathStore store;
    const Path path = Drag(store, samples);
    ASSERT_EQ(path.size(), size_t(Im::kMostCameraPoints));
    EXPECT_EQ(path.front(), P(0, 0));
    // The zigzag turns 8 pixels each way: no point is smoothed.
    EXPECT_EQ(path.back(), P(499 * 4, 8)) << "the 500th sample, not the last";
}

// Samples queued by a pen: several an event, handed out once each.
class QueuedSamples final : public Zantiq::Orvella::Tools::IStrokeSamples {
public:
    void Press(const Zantiq::Orvella::Document::DocEvent&) override { ++presses; }
    void BeginBatch(const Zantiq::Orvella::Document::DocEvent&) override {}
    bool Next(const Zantiq::Orvella::Document::DocEvent&, Utility::BrushSavePnt& s) override {
        if (batches.empty() || batches.front().empty()) {
            if (!batches.empty()) batches.pop_front();
            return false;
        }
        s = batches.front().front();
        batches.front().pop_front();
        return true;
    }
    bool Done() override { return batches.empty(); }
    void Release() override { ++releases; }
    std::deque<std::deque<Utility::BrushSavePnt>> batches;
    int presses = 0, releases = 0;
};

TEST(CameraPathCapture, EveryQueuedSampleUpToTheReleaseIsRead) {
    QueuedSamples queue;
    auto* before = Zantiq::Orvella::Tools::StrokeSamples::set(&queue);
    // The press's own sample; two more with the move; the rest still queued
    // at the release, over two reads.
    queue.batches = {{At(0, 0, 0)}, {At(10, 0, 10), At(20, 0, 20)}, {At(30, 0, 30)}, {At(40, 0, 40)}};
    Fx::CameraPathStore store;
    Fx::CameraPathCapture capture(store, nullptr);
    const Zantiq::Orvella::Document::DocEvent event;
    capture.press(event);
    capture.move(event);
    EXPECT_EQ(capture.taken(), 3);
    EXPECT_TRUE(capture.release(event));
    Zantiq::Orvella::Tools::StrokeSamples::set(before);
    EXPECT_EQ(queue.presses, 1);
    EXPECT_EQ(queue.releases, 1);
    EXPECT_EQ(store.points(), (Path{P(0, 0), P(10, 0), P(20, 0), P(30, 0), P(40, 0)}));
}

} // namespace
} // namespace effects_test
