// Tests of the Park-Miller streams (program-wide, engine) and of CRandom.
#include "utility/random.h"

#include <gtest/gtest.h>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

TEST(RandomStep, KnownSteps) {
    EXPECT_EQ(Utility::random_step(1), 16807);
    // 2147483646 is -1 modulo 2^31 - 1, so the step gives -16807, which is 2147483647 - 16807 =
    // 2147466840.
    EXPECT_EQ(Utility::random_step(2147483646), 2147466840);
    // 127773 is the whole quotient of 2^31 - 1 by 16807. It splits into quotient 1 and remainder
    // 0, so t = 16807 * 0 - 2836 * 1, and adding 2^31 - 1 gives the result.
    EXPECT_EQ(Utility::random_step(127773), 2147480811); // t = -2836 made positive
    EXPECT_EQ(Utility::random_step(0), 2147483647);      // 0 and 2^31 - 1 are stuck
    EXPECT_EQ(Utility::random_step(2147483647), 2147483647);
    int s = 1;
    for (int i = 0; i < 10000; ++i)
        s = Utility::random_step(s);
    EXPECT_EQ(s, 1043618065); // the minimal standard's published check value
}

// Saves and restores the global streams around each test.
class GlobalStreams : public testing::Test {
protected:
    void SetUp() override {
        // The streams are program-wide, so values set by one test would otherwise reach the next.
        // The initialisers must follow the field order of the struct below.
        saved_ = {Utility::seed, Utility::random_going, Utility::eng_seed,
                  Utility::eng_random_going, Utility::randfactor};
    }
    void TearDown() override {
        Utility::seed = saved_.seed;
        Utility::random_going = saved_.going;
        Utility::eng_seed = saved_.eng_seed;
        Utility::eng_random_going = saved_.eng_going;
        Utility::randfactor = saved_.factor;
    }

private:
    struct {
        int seed;
        bool going;
        int eng_seed;
        bool eng_going;
        float factor;
    } saved_{};
};

TEST_F(GlobalStreams, FirstStreamAdvancesAndFixRandTakesBits15To30) {
    Utility::seed = 1;
    Utility::random_going = true;
    Utility::rnd();
    EXPECT_EQ(Utility::seed, 16807);
    // FixRand steps the stream first and then takes its bits from the new seed, so the expected
    // value is one step beyond 16807.
    EXPECT_EQ(Utility::FixRand(), (Utility::random_step(16807) >> 15) & 0xFFFF);
    EXPECT_EQ(Utility::seed, Utility::random_step(16807));
    Utility::seed = 2147483646;
    // The largest usable seed is 2^31 - 2, and shifting it right by 15 gives 65535, so no valid
    // state exceeds 16 bits.
    EXPECT_EQ(Utility::FixRand(), 2147466840 >> 15); // 65535 at most
    for (int i = 0; i < 1000; ++i) {
        int r = Utility::FixRand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 65535);
        // The shift drops the low 15 bits, so the result is zero exactly when the seed is below
        // 2^15.
        ASSERT_EQ(r == 0, Utility::seed < 32768);
    }
}

TEST_F(GlobalStreams, StartRndSeedsWithoutStepping) {
    Utility::seed = 99;
    Utility::random_going = true;
    // With the going flag set, the current seed is returned unchanged.
    EXPECT_EQ(Utility::start_rnd(), 99);
    EXPECT_EQ(Utility::seed, 99);

    Utility::random_going = false;
    int first = Utility::start_rnd();
    EXPECT_TRUE(Utility::random_going);
    EXPECT_EQ(first, 0x1234567) << "the fixed start seed, never the clock";
    EXPECT_EQ(Utility::seed, first);
    Utility::rnd();
    EXPECT_EQ(Utility::seed, Utility::random_step(first));
}

// The streams start from a fixed seed, never the clock, so that painting
// repeats from one run to the next.
TEST_F(GlobalStreams, FirstUseSeedsFromTheFixedStartSeed) {
    Utility::random_going = false;
    // The first call both seeds and steps, so the start seed itself is not what a caller finds in
    // the stream afterwards.
    Utility::rnd();
    EXPECT_TRUE(Utility::random_going);
    EXPECT_EQ(Utility::seed, Utility::random_step(0x1234567));

    Utility::eng_random_going = false;
    // Cleared so that the check below proves the first engine call sets the factor.
    Utility::randfactor = 0.0f;
    Utility::eng_rnd();
    EXPECT_TRUE(Utility::eng_random_going);
    EXPECT_EQ(Utility::randfactor, 0x1p-31f);
    EXPECT_EQ(Utility::eng_seed, Utility::random_step(0x1234567));
}

TEST_F(GlobalStreams, EngineStreamAndUrand) {
    Utility::eng_random_going = false;
    // This call must come before the seed is set to 1: while the going flag is false, eng_rnd
    // would replace that seed with the start seed.
    Utility::eng_rnd(); // seeds and sets randfactor
    Utility::eng_seed = 1;
    Utility::eng_rnd();
    EXPECT_EQ(Utility::eng_seed, 16807);
    double u = Utility::urand();
    EXPECT_EQ(Utility::eng_seed, Utility::random_step(16807));
    // The conversion to float keeps 24 significant bits, so the expected value must round in the
    // same way.
    EXPECT_EQ(u, double(float(Utility::eng_seed) * 0x1p-31f));
    for (int i = 0; i < 1000; ++i) {
        double v = Utility::urand();
        ASSERT_GT(v, 0.0);
        // 1.0 is allowed because seeds close to 2^31 round up to 2^31 as floats.
        ASSERT_LE(v, 1.0);
    }
}

TEST(CRandomObject, ConstructedFromTheFixedStartSeed) {
    Utility::CRandom r;
    // The table took 191 steps from the start seed.
    int expected = 0x1234567;
    for (int i = 0; i < Utility::CRandom::kTableSize; ++i)
        expected = Utility::random_step(expected);
    EXPECT_EQ(r.seed, expected);
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(r.scale, 0x1p-31f);
    // Entries are near (2u - 1) / 3 for a draw u between 0 and 1, hence the limits of about a
    // third.
    for (float v : r.table) {
        EXPECT_GE(v, -0.3333333f);
        EXPECT_LT(v, 0.3333334f);
    }
}

TEST(CRandomObject, SetSeedReplacesNonPositiveSeeds) {
    Utility::CRandom r;
    float first = r.table[0];
    r.SetSeed(0);
    // Zero would leave the stream stuck, so the start seed takes its place.
    EXPECT_EQ(r.seed, 0x1234567);
    r.SetSeed(-7);
    EXPECT_EQ(r.seed, 0x1234567);
    r.SetSeed(5);
    EXPECT_EQ(r.seed, 5);
    EXPECT_EQ(r.table[0], first); // the table is not touched
    // Random returns the new seed. 5 * 16807 is 84035, still below the modulus, so no reduction
    // shows.
    EXPECT_EQ(r.Random(), 5 * 16807);
    EXPECT_EQ(r.seed, 5 * 16807);
}

TEST(CRandomObject, ResetRefillsTheTableRepeatably) {
    Utility::CRandom r;
    // A non-zero index makes the return to 0 in Reset visible.
    r.index = 17;
    r.Reset(1);
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(r.seed, 1012028144); // 191 steps after 1
    // The first draw is 16807 / 2^31, about 0.0000078, which puts the entry just above minus one
    // third.
    EXPECT_EQ(r.table[0], -0.3333280682563782f);
    EXPECT_EQ(r.table[1], -0.24564142525196075f);
    EXPECT_EQ(r.table[190], -0.019158393144607544f);

    Utility::CRandom other;
    // Resetting through the interface must reach the same code and leave the same table and seed.
    Utility::IRandomInitializer& as_initializer = other;
    as_initializer.Reset(1);
    for (int i = 0; i < Utility::CRandom::kTableSize; ++i)
        ASSERT_EQ(other.table[i], r.table[i]);
    EXPECT_EQ(other.Random(), r.Random());
}

TEST(CRandomObject, ResetToZeroIsStuck) {
    Utility::CRandom r;
    r.Reset(0); // no check: 0 leads to 2^31 - 1 for ever
    EXPECT_EQ(r.seed, 2147483647);
    EXPECT_EQ(r.Random(), 2147483647);
    EXPECT_EQ(r.Random(), 2147483647);
    // Each draw scales to 1.0 here, so the entries sit at the upper end of the range.
    for (float v : r.table) {
        EXPECT_GE(v, -0.3333333f);
        EXPECT_LE(v, 0.3333334f);
    }
}

} // namespace
