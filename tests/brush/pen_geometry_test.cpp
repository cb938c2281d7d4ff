// Pen set geometry: step counts and increments of sizes, angles and
// squeezes, the radius and squeeze of each step, phases, the angle matrices,
// the water-colour edge profile and the standard dab tables.
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "brush/engine/pen_geometry.h"
#include "utility/fixed.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

namespace {

// The record's defaults with a radius of 20. The tests rely on these defaults giving a single
// angle and an unsqueezed dab, so each one sets only the range it is about.
Brush::brush_def_record Variant() {
    Brush::brush_def_record b;
    b.radius = 20.0f;
    return b;
}

TEST(PenGeometry, SizeStepsFollowTheRadiusRange) {
    struct Case {
        float radius, fraction, ratio;
        int n_rad;
        bool from_one_pixel;
        int32_t growth_log; // the 16.16 exponent the growth factor is made from; 0: one size
    };
    // The number of gaps is the logarithm of the size range over that of the ratio, rounded, and
    // the growth is then refitted to it. From 2 to 20 at 1.1 that is 24.16, so 24 gaps and 25
    // sizes, with an exponent of ln 10 / 24 = 6287 in 16.16. The third row would start at half a
    // pixel, so it starts at 1 and covers 1 to 10 in 13 gaps.
    const Case cases[] = {
        {20, 1.0f, 1.1f, 1, false, 0},
        {20, 0.1f, 1.1f, 25, false, 6287},
        {10, 0.05f, 1.2f, 14, true, 11607},  // smallest size under a pixel
        {100, 0.5f, 1.05f, 15, false, 3244},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fraction);
        Brush::brush_def_record b = Variant();
        b.radius = k.radius;
        b.min_radius_fraction = k.fraction;
        b.radius_log = k.ratio;
        Brush::pen_steps s;
        ASSERT_TRUE(compute_pen_steps(b, s));
        EXPECT_EQ(s.n_rad_steps, k.n_rad);
        EXPECT_EQ(s.from_one_pixel, k.from_one_pixel);
        EXPECT_EQ(s.growth, k.growth_log ? Utility::FixExp(k.growth_log) : 65536);
        EXPECT_EQ(s.n_ang_steps, 1);
        EXPECT_EQ(s.n_squeeze_steps, 1);
        // The largest size is the brush's radius, within the rounding of the steps.
        const double largest = radius_of_step(s, s.n_rad_steps - 1) / 65536.0;
        // The growth factor is rounded to 16.16 and applied once per step, so its error builds up
        // over as many as 24 steps; hence a tolerance of one percent.
        EXPECT_NEAR(largest, k.radius, k.radius * 0.01);
        if (k.from_one_pixel) EXPECT_EQ(radius_of_step(s, 0), 65536);
        else EXPECT_EQ(radius_of_step(s, 0), s.min_radius);
    }
}

TEST(PenGeometry, AngleAndSqueezeSteps) {
    Brush::brush_def_record b = Variant();
    b.delta_angle = 3.14159f;
    b.min_angle = 0.1f;
    Brush::pen_steps s;
    ASSERT_TRUE(compute_pen_steps(b, s));
    // 3.14159 / 0.1 rounds to 31 gaps, which makes 32 angles. The increment divides the range by
    // the gaps, not by the angles, so the last step lands on the end of the range.
    EXPECT_EQ(s.n_ang_steps, 32);
    EXPECT_EQ(s.angle_increment, 6641);
    b.delta_angle = 1.0f;
    b.min_angle = 0.0f; // raised to two degrees
    ASSERT_TRUE(compute_pen_steps(b, s));
    // Two degrees are about 0.0349 radians: 1 / 0.0349 rounds to 29 gaps, and 65536 / 29 gives
    // 2259. Without the raise the division would be by zero.
    EXPECT_EQ(s.n_ang_steps, 30);
    EXPECT_EQ(s.angle_increment, 2259);

    b = Variant();
    b.min_x_squeeze = 0.25f;
    b.squeeze_log = 1.2f;
    ASSERT_TRUE(compute_pen_steps(b, s));
    EXPECT_TRUE(s.squeeze_active);
    // The ratio sets only the count: ln 4 / ln 1.2 = 7.6, so 8 gaps. The steps themselves are
    // evenly spaced and run from wide to narrow, so the increment is negative, about -0.75 / 8 in
    // 16.16.
    EXPECT_EQ(s.n_squeeze_steps, 9);
    EXPECT_EQ(s.x_increment, -6143);
    EXPECT_EQ(s.y_increment, 0);
    b = Variant();
    b.min_y_squeeze = 0.5f;
    b.max_y_squeeze = 0.9f;
    b.squeeze_log = 1.1f;
    ASSERT_TRUE(compute_pen_steps(b, s));
    EXPECT_EQ(s.n_squeeze_steps, 7);
    EXPECT_EQ(s.x_increment, 0);
    EXPECT_EQ(s.y_increment, -4368);
    // One squeeze, active only when it narrows the dab.
    b = Variant();
    b.min_x_squeeze = b.max_x_squeeze = 0.5f;
    ASSERT_TRUE(compute_pen_steps(b, s));
    EXPECT_EQ(s.n_squeeze_steps, 1);
    EXPECT_TRUE(s.squeeze_active);
    // The same pen_steps was active a moment ago, so this also shows that a new computation clears
    // the flag.
    ASSERT_TRUE(compute_pen_steps(Variant(), s));
    EXPECT_FALSE(s.squeeze_active);
}

TEST(PenGeometry, VariantsThatCannotBeSteppedAreRefused) {
    Brush::pen_steps s;
    Brush::brush_def_record b = Variant();
    b.radius = 0.0f;
    EXPECT_FALSE(compute_pen_steps(b, s));
    b = Variant();
    // Comparisons with NaN are false, so a plain test for a radius of zero or less would let it
    // through.
    b.radius = NAN;
    EXPECT_FALSE(compute_pen_steps(b, s));
    b = Variant();
    b.min_radius_fraction = 0.5f;
    // The logarithm of 1 is 0, and the step count divides by it. The same holds for the squeeze
    // ratio further down.
    b.radius_log = 1.0f; // sizes that never grow
    EXPECT_FALSE(compute_pen_steps(b, s));
    b = Variant();
    // A squeeze down to 0 spans an infinite ratio, so no finite number of steps covers it.
    b.min_x_squeeze = 0.0f;
    b.squeeze_log = 1.2f;
    EXPECT_FALSE(compute_pen_steps(b, s));
    b = Variant();
    b.min_x_squeeze = 0.5f;
    b.squeeze_log = 1.0f;
    EXPECT_FALSE(compute_pen_steps(b, s));
    // A range smaller than half a step is one size, not a division by zero.
    b = Variant();
    // ln(1 / 0.999) / ln 1.5 is about 0.002, which rounds to no gaps at all. The growth must then
    // be exactly 1.0, or 65536.
    b.min_radius_fraction = 0.999f;
    b.radius_log = 1.5f;
    ASSERT_TRUE(compute_pen_steps(b, s));
    EXPECT_EQ(s.n_rad_steps, 1);
    EXPECT_EQ(s.growth, 65536);
}

TEST(PenGeometry, SqueezeIsNeverNarrowerThanOnePixel) {
    Brush::brush_def_record b = Variant();
    b.radius = 4.0f;
    b.min_x_squeeze = 0.1f; // 0.4 pixel at radius 4
    b.squeeze_log = 1.2f;
    Brush::pen_steps s;
    ASSERT_TRUE(compute_pen_steps(b, s));
    int32_t x, y;
    do_squeeze_step(s, 0, x, y);
    EXPECT_EQ(x, 65536);
    EXPECT_EQ(y, 65536);
    // The last step is the narrowest. At radius 4 one pixel is a quarter of the width, 16384 in
    // 16.16, so the requested 0.1 is replaced by 16385.
    do_squeeze_step(s, s.n_squeeze_steps - 1, x, y);
    EXPECT_EQ(x, int32_t(65536.0 / (4 * 65536) * 65536) + 1); // a quarter and a bit
}

TEST(PenGeometry, PhasesPerAxis) {
    // These are filled by hand and differ only in the squeeze flag; the radius and squeeze under
    // test go in as arguments.
    Brush::pen_steps plain;
    Brush::pen_steps squeezed;
    squeezed.squeeze_active = true;
    struct Case {
        int32_t dab_type;
        bool squeeze;
        double radius, x;
        int phases;
    };
    // For type 0 without a squeeze the count halves at radius 2, 10 and 30, and each limit belongs
    // to the coarser side, as the pairs 9.9 and 10, 29.9 and 30 show. Types 1 and 3 give 1 and 4
    // at radii where type 0 would give more or fewer. With a squeeze at radius 10, a narrower x
    // needs more phases.
    const Case cases[] = {
        {0, false, 1.5, 1, 8}, {0, false, 2, 1, 4}, {0, false, 9.9, 1, 4}, {0, false, 10, 1, 2},
        {0, false, 29.9, 1, 2}, {0, false, 30, 1, 1}, {1, false, 1, 1, 1}, {3, false, 100, 1, 4},
        {0, true, 10, 0.15, 4}, {0, true, 10, 0.5, 2}, {0, true, 10, 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.radius);
        const int32_t r = int32_t(k.radius * 65536), x = int32_t(k.x * 65536);
        EXPECT_EQ(phases_for(k.dab_type, k.squeeze ? squeezed : plain, r, x, 65536 / 10), k.phases);
    }
}

TEST(PenGeometry, AngleMatricesAreInversesOfEachOther) {
    Brush::brush_def_record b = Variant();
    b.thinness = 0.5f;
    Brush::pen_steps s;
    ASSERT_TRUE(compute_pen_steps(b, s));
    int32_t angle, f[4], inv[4];
    // A thinness of 0.5 doubles the second axis in the forward matrix and halves it in the
    // inverse, so their product is the identity.
    do_angular_step(s, 0.0f, 0, 65536, 65536, angle, f, inv);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ((std::array<int32_t, 4>{f[0], f[1], f[2], f[3]}), (std::array<int32_t, 4>{65536, 0, 0, 131072}));
    EXPECT_EQ((std::array<int32_t, 4>{inv[0], inv[1], inv[2], inv[3]}), (std::array<int32_t, 4>{65536, 0, 0, 32768}));
    do_angular_step(s, 1.5707963f, 0, 65536, 65536, angle, f, inv);
    EXPECT_EQ(angle, 102944);
    // At a right angle the cosine comes out one 16.16 unit off zero. That is the -1, and doubled
    // by the thinness the -2; the inverse holds only to within such units.
    EXPECT_EQ((std::array<int32_t, 4>{f[0], f[1], f[2], f[3]}), (std::array<int32_t, 4>{-1, -65536, 131072, -2}));
    EXPECT_EQ((std::array<int32_t, 4>{inv[0], inv[1], inv[2], inv[3]}), (std::array<int32_t, 4>{-1, 32768, -65536, 0}));
    // With a squeeze of half a dab across.
    s.squeeze_active = true;
    // The thinness is still 0.5, but the second axis is now 1.0: an active squeeze takes its place
    // instead of multiplying with it.
    do_angular_step(s, 0.0f, 0, 32768, 65536, angle, f, inv);
    EXPECT_EQ((std::array<int32_t, 4>{f[0], f[1], f[2], f[3]}), (std::array<int32_t, 4>{131072, 0, 0, 65536}));
    EXPECT_EQ((std::array<int32_t, 4>{inv[0], inv[1], inv[2], inv[3]}), (std::array<int32_t, 4>{32768, 0, 0, 65536}));
}

TEST(PenGeometry, WaterProfileFringeBandAndInterior) {
    struct Case {
        double x, w;
        uint8_t value;
    };
    // At width 10 the value climbs from 0 to 255 over the first pixel and a half, then falls to
    // the interior's 65 by x = 4. A smaller width shortens this: at 2.5 the interior is reached by
    // 1.5. A negative x gives the interior value, not 0.
    const Case cases[] = {
        {0, 10, 0}, {0.65, 10, 128}, {1.3, 10, 254}, {1.5, 10, 255}, {2, 10, 255},
        {3, 10, 113}, {4, 10, 65}, {5, 10, 65}, {1.0, 2.5, 222}, {1.5, 2.5, 65}, {-1, 10, 65},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Brush::water_profile(k.x, k.w), k.value) << k.x << " " << k.w;
}

TEST(PenGeometry, StandardDabTables) {
    EXPECT_EQ(Brush::standard_dab_distance(0, 0), 0);
    // Distances are scaled by 128, so 128 units along an axis give 128 x 128 = 16384. The diagonal
    // has a tolerance because its root is irrational.
    EXPECT_EQ(Brush::standard_dab_distance(0, 128), 16384);
    EXPECT_EQ(Brush::standard_dab_distance(128, 0), 16384);
    EXPECT_NEAR(Brush::standard_dab_distance(128, 128), 16384 * std::sqrt(2.0), 40);
    struct Case {
        int n, k;
        uint8_t value;
    };
    // The profiles run from 255 at 0 down to 0 at 4096 and differ in between. Halfway, profile 1
    // is at a quarter (64), 2 and 3 at half, and 4 at three quarters (191).
    const Case cases[] = {{1, 0, 255}, {1, 4096, 0}, {1, 2048, 64}, {2, 2048, 128},
                          {3, 2048, 128}, {4, 2048, 191}, {4, 4096, 0}, {2, 0, 255}};
    for (const Case& k : cases)
        EXPECT_EQ(Brush::standard_dab_profile(k.n, k.k), k.value) << k.n << " " << k.k;
    EXPECT_EQ(Brush::standard_dab(), Brush::standard_dab()); // made once
}

} // namespace
