// The liquid brushes' distortion kernels: each brush's sample point, the
// span frame's coverage, selection and mask rules, the Liquid tint, the drag
// vector and the random draws of the diffuse brushes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plugins/builtin/liquid_kernels.h"

namespace liquid_kernels_test {

constexpr int32_t kOne = 65536;
constexpr int32_t kHalf = 32768;

LiquidDab dab_of(int32_t brush) {
    LiquidDab d{};
    d.brush = brush;
    d.mode = 1;
    d.opacity = 257;
    d.centre_x = 50 * kOne;
    d.centre_y = 40 * kOne;
    d.keep_mask = 0x00FFFFFFu;
    d.stroke_seed = 1234;
    d.dab_number = 7;
    return d;
}

struct SamplePointCase {
    const char* what;
    int32_t brush;
    int32_t x, y, m, k;
    int32_t drag_x, drag_y, radius;
    uint32_t r1, r2;
    int32_t sx, sy;
};

// The pixel at (60, 40) + half a pixel lies 10.5 pixels right of the centre
// (50, 40) and half a pixel below it.
constexpr int32_t X = 60 * kOne + kHalf, Y = 40 * kOne + kHalf;
constexpr int32_t CX = 50 * kOne, CY = 40 * kOne;

TEST(LiquidSamplePoint, EachBrushTakesThePixelFromItsOwnPlace) {
    const SamplePointCase cases[] = {
        {"bulge, no strength: its own centre", kLiquidBulge, X, Y, 255, 0, 0, 0, 0, 0, 0, X, Y},
        {"bulge, full strength: 1/65536 of the way out", kLiquidBulge, X, Y, 255, 65535, 0, 0, 0, 0, 0, CX + 10, CY},
        {"bulge, half strength: half way", kLiquidBulge, X, Y, 255, kHalf, 0, 0, 0, 0, 0, CX + 5 * kOne + kHalf / 2,
         CY + kHalf / 2},
        {"deep well, no strength: twice as far", kLiquidDeepWell, X, Y, 255, 0, 0, 0, 0, 0, 0, CX + 21 * kOne,
         CY + kOne},
        {"deep well, full strength: almost its own place", kLiquidDeepWell, X, Y, 255, 65535, 0, 0, 0, 0, 0, X + 10,
         Y},
        {"horizontal crease: in across, out down", kLiquidHorizontalCrease, X, Y, 255, kHalf, 0, 0, 0, 0, 0,
         CX + 5 * kOne + kHalf / 2, CY + kHalf + kHalf / 2},
        {"vertical crease: out across, in down", kLiquidVerticalCrease, X, Y, 255, kHalf, 0, 0, 0, 0, 0,
         CX + 15 * kOne + kHalf + kHalf / 2, CY + kHalf / 2},
        {"creases, no strength: its own centre", kLiquidVerticalCrease, X, Y, 255, 0, 0, 0, 0, 0, 0, X, Y},
        {"left twirl", kLiquidLeftTwirl, X, Y, 255, kHalf, 0, 0, 0, 0, 0, X - kHalf / 2, Y + 5 * kOne + kHalf / 2},
        {"right twirl", kLiquidRightTwirl, X, Y, 255, kHalf, 0, 0, 0, 0, 0, X + kHalf / 2, Y - 5 * kOne - kHalf / 2},
        {"twirl, no strength: its own centre", kLiquidRightTwirl, X, Y, 255, 0, 0, 0, 0, 0, 0, X, Y},
        {"pinch: magnified about the centre, shifted back along the drag by the coverage", kLiquidPinch, X, Y, 255,
         kHalf, 4 * kOne, 0, 0, 0, 0, CX - 4 * 65535 + 15 * kOne + kHalf + kHalf / 2, CY + kHalf + kHalf / 2},
        {"diffuse motion, middle draw: its own centre", kLiquidDiffuseMotion, X, Y, 255, 65535, 8 * kOne, 0, 0, kHalf,
         0, X, Y},
        {"diffuse motion, top draw: ahead along the drag", kLiquidDiffuseMotion, X, Y, 255, 65535, 8 * kOne, 0, 0,
         65535, 0, X + 8 * 65533, Y},
        {"diffuse motion, zero draw: behind", kLiquidDiffuseMotion, X, Y, 255, 65535, 8 * kOne, 0, 0, 0, 0,
         X - 8 * 65535, Y},
        {"diffuse pull, top draw: behind", kLiquidDiffusePull, X, Y, 255, 65535, 8 * kOne, 0, 0, 65535, 0,
         X - 8 * 65534, Y},
        {"simple diffuse: within half the radius", kLiquidSimpleDiffuse, X, Y, 255, 65535, 0, 0, 10 * kOne, 0, 65535,
         X - 5 * kOne + 5, Y + 5 * kOne - 10 - 5},
        {"simple diffuse, no strength: its own centre", kLiquidSimpleDiffuse, X, Y, 255, 0, 0, 0, 10 * kOne, 0, 65535,
         X, Y},
        {"liquid, full coverage: the whole drag back", kLiquidLiquid, X, Y, 255, 65535, 3 * kOne, -2 * kOne, 0, 0, 0,
         X - 3 * 65280, Y + 2 * 65280},
        {"liquid, no drag: its own centre", kLiquidLiquid, X, Y, 255, 65535, 0, 0, 0, 0, 0, X, Y},
    };
    for (const SamplePointCase& c : cases) {
        SCOPED_TRACE(c.what);
        LiquidDab d = dab_of(c.brush);
        d.drag_x = c.drag_x;
        d.drag_y = c.drag_y;
        d.radius = c.radius;
        int32_t sx = 0, sy = 0;
        liquid_sample_point(&d, c.x, c.y, c.m, 0, c.k, c.r1, c.r2, &sx, &sy);
        EXPECT_EQ(sx, c.sx);
        EXPECT_EQ(sy, c.sy);
    }
}

TEST(LiquidSamplePoint, DiffusePullNeverTakesAPixelFromAhead) {
    LiquidDab d = dab_of(kLiquidDiffusePull);
    d.drag_x = 5 * kOne;
    d.drag_y = -3 * kOne;
    for (uint32_t r = 0; r < 65536; r += 257)
        for (int32_t k : {0, 1000, kHalf, 65535}) {
            int32_t sx = 0, sy = 0;
            liquid_sample_point(&d, X, Y, 255, 0, k, r, 0, &sx, &sy);
            EXPECT_LE(sx, X);
            EXPECT_GE(sy, Y);
        }
}

// What the fetch saw: the sample points, in order; it answers `value`.
struct Sampler {
    std::vector<std::pair<int32_t, int32_t>> points;
    uint32_t value = 0x11223344u;
};
uint32_t fetch(void* context, int32_t x, int32_t y) {
    auto* s = static_cast<Sampler*>(context);
    s->points.emplace_back(x, y);
    return s->value;
}

TEST(LiquidSpan, OnlyCoveredPixelsTheSelectionAllowsAreRewritten) {
    struct Case {
        const char* what;
        int32_t mode;
        uint32_t keep_mask;
        std::vector<uint8_t> coverage;
        std::vector<uint32_t> under; // empty: the row itself
        std::vector<uint32_t> expected;
    };
    const uint32_t p0 = 0x00A0A0A0u, p1 = 0xFFB0B0B0u, p2 = 0x80C0C0C0u;
    const Case cases[] = {
        {"anywhere: every covered pixel, keeping its top byte", 1, 0x00FFFFFFu, {255, 0, 1}, {},
         {0x00223344u, p1, 0x80223344u}},
        {"with the write mask the top byte is rewritten too", 1, 0xFFFFFFFFu, {255, 0, 1}, {},
         {0x11223344u, p1, 0x11223344u}},
        {"inside the selection: not where its byte is 0", 2, 0x00FFFFFFu, {255, 255, 255}, {},
         {p0, 0xFF223344u, 0x80223344u}},
        {"outside the selection: not where its byte is 255", 3, 0x00FFFFFFu, {255, 255, 255}, {},
         {0x00223344u, p1, 0x80223344u}},
        {"the selection read from the under row", 2, 0x00FFFFFFu, {255, 255, 255},
         {0xFF000000u, 0x00000000u, 0x01000000u}, {0x00223344u, p1, 0x80223344u}},
        {"an unknown drawing mode rewrites nothing", 4, 0x00FFFFFFu, {255, 255, 255}, {}, {p0, p1, p2}},
    };
    for (int32_t brush = kLiquidBulge; brush <= kLiquidVerticalCrease; ++brush)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "brush " << brush << ": " << c.what);
            LiquidDab d = dab_of(brush);
            d.mode = c.mode;
            d.keep_mask = c.keep_mask;
            d.opacity = 0; // no tint: the fetched value is written as it is
            std::vector<uint32_t> row = {p0, p1, p2};
            Sampler s;
            liquid_span(&d, c.coverage.data(), 3, 59, 40, c.under.empty() ? row.data() : c.under.data(), row.data(),
                        fetch, &s);
            EXPECT_EQ(row, c.expected);
        }
    LiquidDab d = dab_of(kLiquidBulge);
    std::vector<uint32_t> row = {p0};
    const uint8_t full = 255;
    Sampler s;
    liquid_span(&d, &full, 0, 59, 40, row.data(), row.data(), fetch, &s);
    EXPECT_TRUE(s.points.empty()) << "an empty span samples nothing";
}

TEST(LiquidSpan, TheLiquidBrushTintsTowardTheColour) {
    struct Case {
        uint32_t v, colour;
        int32_t opacity, m;
        uint32_t tinted;
    };
    const Case cases[] = {
        {0xAA000000u, 0x00FF80FFu, 257, 255, 0xAAFF80FFu}, // the greatest tint: the colour exactly
        {0x00FF80FFu, 0x00000000u, 257, 255, 0x00000000u},
        {0x12345678u, 0x00FFFFFFu, 0, 255, 0x12345678u},    // no opacity: only the drag
        {0x00000000u, 0x00FFFFFFu, 257, 128, 0x00808080u},  // A = 16448: 255 x 0.502 rounded
        {0x00FFFFFFu, 0x00000000u, 128, 255, 0x00808080u},  // A = 16320: down by 126.5, floored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.v << " toward " << c.colour);
        EXPECT_EQ(liquid_tint(c.v, c.colour, c.opacity, c.m), c.tinted);
    }
    LiquidDab d = dab_of(kLiquidLiquid);
    d.colour = 0x00FFFFFFu;
    d.keep_mask = 0xFFFFFFFFu;
    Sampler s;
    s.value = 0x40000000u;
    uint32_t row = 0;
    const uint8_t full = 255;
    liquid_span(&d, &full, 1, 10, 10, &row, &row, fetch, &s);
    EXPECT_EQ(row, 0x40FFFFFFu) << "the span tints what it fetched";
    d.brush = kLiquidBulge;
    row = 0;
    liquid_span(&d, &full, 1, 10, 10, &row, &row, fetch, &s);
    EXPECT_EQ(row, 0x40000000u) << "no other brush tints";
}

TEST(LiquidDrag, TheDragFollowsTheStrokeDirectionTimesGrainAndRadius) {
    struct Case {
        const char* what;
        int32_t radius, direction, grain, mode;
        int grain_scaled;
        int32_t x, y;
    };
    // 10 pixels at grain 1/2 and full coverage: 5 pixels, over 65280/65536.
    const Case cases[] = {
        {"along x, grain scaled", 10 * kOne, 0, kHalf, 1, 1, int32_t(5LL * 65536 * 65536 / 65280), 0},
        {"along x, radius only", 10 * kOne, 0, kHalf, 1, 0, int32_t(10LL * 65536 * 65536 / 65280), 0},
        {"in the selection modes over 65025", 10 * kOne, 0, kHalf, 2, 0, int32_t(10LL * 65536 * 65536 / 65025), 0},
        {"no grain, no drag", 10 * kOne, 0, 0, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t x = 0, y = 0;
        liquid_drag_vector(c.radius, c.direction, c.grain, c.mode, c.grain_scaled, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // A quarter turn (1.5708 rad): the drag points along y.
    int32_t x = 0, y = 0;
    liquid_drag_vector(10 * kOne, 102944, kOne, 1, 1, &x, &y);
    EXPECT_NEAR(x, 0, 20);
    EXPECT_NEAR(y, int32_t(10LL * 65536 * 65536 / 65280), 20);
    // With full coverage the Liquid brush takes a pixel grain x radius back.
    LiquidDab d = dab_of(kLiquidLiquid);
    liquid_drag_vector(8 * kOne, 0, kHalf, 1, 1, &d.drag_x, &d.drag_y);
    int32_t sx = 0, sy = 0;
    liquid_sample_point(&d, X, Y, 255, 0, 0, 0, 0, &sx, &sy);
    EXPECT_NEAR(sx, X - 4 * kOne, 2);
    EXPECT_EQ(sy, Y);
}

TEST(LiquidDrag, SineAndCosineAreTheCutFixedPointValues) {
    struct Case {
        int32_t angle, sine, cosine;
    };
    const Case cases[] = {
        {0, 0, 65536},
        {102944, 65536, 0},            // 1.5708 rad, just past a quarter turn
        {-102944, -65536, 0},
        {205887, 0, -65536},           // 3.14159 rad
        {0x640000, -33186, 56512},     // 100 rad, the first dab's direction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        int32_t s = 0, co = 0;
        liquid_sine_cosine(c.angle, &s, &co);
        EXPECT_NEAR(s, c.sine, 1);
        EXPECT_NEAR(co, c.cosine, 1);
    }
}

// The diffuse brushes' draws depend on the stroke's seed, the dab and the
// pixel only: a span reworked in two pieces, second piece first, gets the
// same pixels, and another seed or dab draws otherwise.
TEST(LiquidDraws, EachPixelsDrawDependsOnTheStrokeTheDabAndThePixelOnly) {
    for (int32_t brush : {kLiquidDiffuseMotion, kLiquidDiffusePull, kLiquidSimpleDiffuse}) {
        SCOPED_TRACE(brush);
        LiquidDab d = dab_of(brush);
        d.drag_x = 6 * kOne;
        d.drag_y = 2 * kOne;
        d.radius = 12 * kOne;
        std::vector<uint8_t> coverage(64, 200);
        Sampler whole, pieces;
        std::vector<uint32_t> row(64);
        liquid_span(&d, coverage.data(), 64, 30, 40, row.data(), row.data(), fetch, &whole);
        liquid_span(&d, coverage.data() + 20, 44, 50, 40, row.data() + 20, row.data() + 20, fetch, &pieces);
        liquid_span(&d, coverage.data(), 20, 30, 40, row.data(), row.data(), fetch, &pieces);
        std::vector<std::pair<int32_t, int32_t>> reordered(pieces.points.begin() + 44, pieces.points.end());
        reordered.insert(reordered.end(), pieces.points.begin(), pieces.points.begin() + 44);
        EXPECT_EQ(reordered, whole.points);
        for (auto change : {+[](LiquidDab& x) { x.stroke_seed += 1; }, +[](LiquidDab& x) { x.dab_number += 1; }}) {
            LiquidDab other = d;
            change(other);
            Sampler s;
            liquid_span(&other, coverage.data(), 64, 30, 40, row.data(), row.data(), fetch, &s);
            EXPECT_NE(s.points, whole.points);
        }
    }
    // The draws spread over their whole range.
    uint32_t low = 65535, high = 0;
    for (int32_t x = 0; x < 4096; ++x) {
        const uint32_t r = liquid_draw(99, 1, x, 3, 0);
        low = r < low ? r : low;
        high = r > high ? r : high;
    }
    EXPECT_LT(low, 64u);
    EXPECT_GT(high, 65471u);
    EXPECT_NE(liquid_draw(99, 1, 5, 3, 0), liquid_draw(99, 1, 5, 3, 1));
}

} // namespace liquid_kernels_test
