// The hard-media tilt mapper against its published tables: the weights at
// every fifteen degrees for four transitions, the forced width of a
// transition that starts where it finishes, the rebuild when the variant's
// transition moves (also with lookups from several threads at once) and the
// clamping of tilts outside 0 to 1.
#include "brushpanels/tilt_mapper.h"

#include "brush/engine/engine_context.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace Brush = Zantiq::Orvella::Brush;

namespace tilt_mapper_test {
namespace {

class TiltMapperTest : public ::testing::Test {
protected:
    void SetUp() override { saved = active_brush().bdef; }
    void TearDown() override { active_brush().bdef = saved; }
    static void Transition(float start, float finish) {
        active_brush().bdef.transition_start = start;
        active_brush().bdef.transition_finish = finish;
    }
    Brush::brush_def_record saved;
};

TEST_F(TiltMapperTest, EntriesEveryFifteenDegreesFollowTheTransition) {
    struct Case {
        float start, finish;
        double entries[7]; // 0, 15, 30, 45, 60, 75 and 90 degrees
    };
    const Case cases[] = {
        {0.0f, 1.5708f, {0.000000, 0.166667, 0.333333, 0.500000, 0.666730, 0.833386, 0.999983}},
        {0.5f, 1.0f, {0.000022, 0.000935, 0.037930, 0.624136, 0.985903, 0.999661, 0.999992}},
        {0.2f, 0.6f, {0.000503, 0.203621, 0.881223, 0.998977, 0.999990, 1.000000, 1.000000}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.start << " to " << k.finish);
        Transition(k.start, k.finish);
        CTiltMapper mapper;
        for (int i = 0; i < 7; ++i) EXPECT_NEAR(mapper.GetMappedTilt(15.0 * i / 90.0), k.entries[i], 1e-6) << 15 * i;
    }
}

TEST_F(TiltMapperTest, AStartAtItsFinishIsWidenedBelowTheFinish) {
    Transition(0.7854f, 0.7854f);
    CTiltMapper mapper;
    for (int i = 0; i <= 42; ++i) EXPECT_NEAR(mapper.GetMappedTilt(i / 90.0), 0.0, 1e-6) << i;
    const double middle[] = {0.000005, 0.013130, 0.973837, 0.999990};
    for (int i = 43; i <= 46; ++i) EXPECT_NEAR(mapper.GetMappedTilt(i / 90.0), middle[i - 43], 1e-6) << i;
    for (int i = 47; i <= 90; ++i) EXPECT_NEAR(mapper.GetMappedTilt(i / 90.0), 1.0, 1e-6) << i;
}

// A mapper made before any variant is chosen (start and finish 0) answers
// for the variant chosen later: the table is rebuilt at the first lookup.
TEST_F(TiltMapperTest, TheTableFollowsTheVariantsTransitionWhenItMoves) {
    Transition(0.0f, 0.0f);
    CTiltMapper mapper;
    EXPECT_EQ(mapper.GetMappedTilt(0.0), 0.0);
    EXPECT_NEAR(mapper.GetMappedTilt(1.0 / 90.0), 0.987446, 1e-6);
    EXPECT_NEAR(mapper.GetMappedTilt(2.0 / 90.0), 0.999995, 1e-6);
    EXPECT_NEAR(mapper.GetMappedTilt(0.5), 1.0, 1e-6);
    Transition(0.0f, 1.5708f);
    EXPECT_NEAR(mapper.GetMappedTilt(0.5), 0.5, 1e-6);
    EXPECT_NEAR(mapper.GetMappedTilt(1.0 / 90.0), 1.0 / 90.0, 1e-3);
}

TEST_F(TiltMapperTest, TiltsOutsideTheRangeTakeTheEndEntries) {
    Transition(0.2f, 0.6f);
    CTiltMapper mapper;
    EXPECT_NEAR(mapper.GetMappedTilt(-3.0), 0.000503, 1e-6);
    EXPECT_NEAR(mapper.GetMappedTilt(7.0), 1.0, 1e-6);
    EXPECT_NEAR(mapper.GetMappedTilt(std::numeric_limits<double>::quiet_NaN()), 0.000503, 1e-6);
    EXPECT_NEAR(mapper.GetMappedTilt(std::numeric_limits<double>::infinity()), 1.0, 1e-6);
}

// Lookups from several threads right after the transition moved: each one
// answers from the table of the new transition, never from one half refilled.
TEST_F(TiltMapperTest, LookupsFromSeveralThreadsSeeTheRebuiltTable) {
    struct Case {
        float start, finish;
        double at60; // entry 60
    };
    const Case cases[] = {{0.0f, 1.5708f, 0.666730}, {0.5f, 1.0f, 0.985903}};
    CTiltMapper mapper;
    for (int round = 0; round < 200; ++round) {
        const Case& c = cases[round % 2];
        Transition(c.start, c.finish);
        std::atomic<int> ready{0};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&] {
                ready.fetch_add(1);
                // Waiting threads give their processor to those not yet
                // started, so that all four are released together even
                // where fewer processors run them.
                while (ready.load() < 4) std::this_thread::yield();
                if (std::fabs(mapper.GetMappedTilt(60.0 / 90.0) - c.at60) > 1e-6) wrong.fetch_add(1);
            });
        for (std::thread& t : threads) t.join();
        ASSERT_EQ(wrong.load(), 0) << "round " << round;
    }
}

} // namespace
} // namespace tilt_mapper_test
