// The liquid brushes' distortion kernels: each brush's sample point, the
// span frame's coverage, selection and mask rules, the Liquid tint, the drag
// vector and the random draws of the diffuse brushes; and their store
// procedures over a small picture behind fake suites.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/builtin/liquid_brush.h"
#include "plugins/builtin/liquid_kernels.h"
#include "plugins/builtin/liquid_store.h"
#include "pluginhost/fake_pen_spans.h"

namespace liquid_kernels_test {

// Coordinates, drags, radii and strengths are 16.16 fixed point: 65536 is one pixel, or a factor
// of one. Adding kHalf to a whole column or row gives the pixel's centre, so column 60 is sampled
// at 60 x 65536 + 32768.
constexpr int32_t kOne = 65536;
constexpr int32_t kHalf = 32768;

// A dab that rewrites each covered pixel without asking the selection (mode 1), with opacity 257,
// the greatest these tests use. Drag, radius and colour stay zero until a test sets them. Despite
// its name, keep_mask marks the bits taken from the new value: 0x00FFFFFF replaces the three low
// bytes and leaves the pixel's top byte.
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

// One call of liquid_sample_point and its answer. x and y are the pixel's centre, m its coverage
// byte, k the strength out of 65536, r1 and r2 the two random draws. The drag and the radius go
// into the dab, not into the call. sx and sy are compared exactly, so the expected values include
// the rounding.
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
// The dab's centre, the same point dab_of sets. The bulge, deep well, crease, twirl and pinch
// cases are worked from the pixel's offset to it, 10.5 pixels across and 0.5 down.
constexpr int32_t CX = 50 * kOne, CY = 40 * kOne;

TEST(LiquidSamplePoint, EachBrushTakesThePixelFromItsOwnPlace) {
    // The offset from the centre is scaled by 1 - k for the bulge, 2 - k for the deep well and 1 +
    // k for the pinch; a crease uses 1 - k on one axis and 1 + k on the other. At k = 32768 the
    // bulge turns 10.5 pixels into 5.25. At k = 65535 it leaves 688128 / 65536 = 10.5 units, cut
    // to 10. A twirl adds k times the offset of the other axis, with opposite signs on the two
    // axes.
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
    // The whole table runs in mode 1, so the selection byte is passed as 0. For the pinch,
    // coverage 255 scales the drag by 65535 / 65536, for the Liquid brush by 65280 / 65536, which
    // is why the two expect different shifts from a whole drag.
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

// With a drag of +5 pixels across and -3 down, behind the pixel means a smaller x and a larger y.
// Equality is allowed because a zero draw or zero strength leaves the pixel at its own centre.
TEST(LiquidSamplePoint, DiffusePullNeverTakesAPixelFromAhead) {
    LiquidDab d = dab_of(kLiquidDiffusePull);
    d.drag_x = 5 * kOne;
    d.drag_y = -3 * kOne;
    // The step of 257 meets both ends of the range: 255 x 257 = 65535, so 256 draws are tried, the
    // first 0 and the last the greatest.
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
// The per-point fetch handed to liquid_span, whose last argument comes back here as the context.
// Since it gives one value for any point, the written pixels show which pixels were rewritten, and
// the recorded points show from where.
uint32_t fetch(void* context, int32_t x, int32_t y) {
    auto* s = static_cast<Sampler*>(context);
    s->points.emplace_back(x, y);
    return s->value;
}

// Coverage here decides whether a pixel is rewritten, not how strongly: coverage 1 takes the whole
// fetched value just as 255 does, and only 0 leaves the pixel alone. The selection byte is the top
// byte of the under row, tested for 0 in mode 2 and for 255 in mode 3.
TEST(LiquidSpan, OnlyCoveredPixelsTheSelectionAllowsAreRewritten) {
    struct Case {
        const char* what;
        int32_t mode;
        uint32_t keep_mask;
        std::vector<uint8_t> coverage;
        std::vector<uint32_t> under; // empty: the row itself
        std::vector<uint32_t> expected;
    };
    // The top bytes are 0, 255 and 128, so when the row is its own under row one pixel lies
    // outside the selection, one fully inside and one part way. The part-way pixel is rewritten in
    // both selection modes.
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
    // Coverage is full and the mode asks no selection, so nothing but the count of 0 can keep the
    // fetch from being called.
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
    // A in the notes is opacity x coverage / 2, taken out of 32768. For opacity 257 and coverage
    // 128 it is 16448, and 255 x 16448 / 32768 + 0.5 = 128.5, floored to 128. Going down, -127 +
    // 0.5 floors to -127, and 255 - 127 is 128 again. The top byte comes from the fetched value,
    // not from the colour.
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
    // The mask takes all four bytes, so the row shows the complete result: the three colour bytes
    // come from the dab's colour and the top byte, 0x40, from the fetch. The opacity of 257 and
    // coverage of 255 give the greatest tint.
    LiquidDab d = dab_of(kLiquidLiquid);
    d.colour = 0x00FFFFFFu;
    d.keep_mask = 0xFFFFFFFFu;
    Sampler s;
    s.value = 0x40000000u;
    uint32_t row = 0;
    const uint8_t full = 255;
    liquid_span(&d, &full, 1, 10, 10, &row, &row, fetch, &s);
    EXPECT_EQ(row, 0x40FFFFFFu) << "the span tints what it fetched";
    // The same dab, colour and opacity under another brush number: the fetched value must arrive
    // unchanged, which ties the tint to the brush and not to the opacity being set.
    d.brush = kLiquidBulge;
    row = 0;
    liquid_span(&d, &full, 1, 10, 10, &row, &row, fetch, &s);
    EXPECT_EQ(row, 0x40000000u) << "no other brush tints";
}

// The drag is made slightly too long on purpose, by 65536 / 65280 in mode 1 and 65536 / 65025 in
// the selection modes, because the sample point later scales it by the coverage. 65280 is 255 x
// 256 and 65025 is 255 x 255. Five pixels in mode 1 become 328965 units instead of 327680.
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
    // With grain_scaled at 0 the grain is left out, so grain 1/2 still gives the full 10 pixels.
    // Direction 0 lies along x, and y must then be exactly 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t x = 0, y = 0;
        liquid_drag_vector(c.radius, c.direction, c.grain, c.mode, c.grain_scaled, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // A quarter turn (1.5708 rad): the drag points along y.
    int32_t x = 0, y = 0;
    // The angle is in 16.16 radians and slightly more than a quarter turn. An error of one unit in
    // the sine or cosine grows to about ten units over a radius of ten pixels, hence the tolerance
    // of 20 instead of an exact match.
    liquid_drag_vector(10 * kOne, 102944, kOne, 1, 1, &x, &y);
    EXPECT_NEAR(x, 0, 20);
    EXPECT_NEAR(y, int32_t(10LL * 65536 * 65536 / 65280), 20);
    // With full coverage the Liquid brush takes a pixel grain x radius back.
    LiquidDab d = dab_of(kLiquidLiquid);
    // Radius 8 and grain 1/2 ask for 4 pixels. The drag vector holds 263172 units and coverage 255
    // brings it back to about 262144, within the rounding allowed below. The strength passed to
    // the sample point is 0, so the Liquid brush's shift comes from drag and coverage alone.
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
    // Angles are radians times 65536 and results are out of 65536. The sine of 100 radians is
    // about -0.50637, or -33185.2 units, which is cut downward to -33186.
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
        // Both a drag and a radius are set because the motion and pull brushes scatter along the
        // drag while the simple diffuse brush scatters within the radius. With either at zero, the
        // affected brushes would sample each pixel's own centre whatever the draw.
        LiquidDab d = dab_of(brush);
        d.drag_x = 6 * kOne;
        d.drag_y = 2 * kOne;
        d.radius = 12 * kOne;
        std::vector<uint8_t> coverage(64, 200);
        Sampler whole, pieces;
        std::vector<uint32_t> row(64);
        liquid_span(&d, coverage.data(), 64, 30, 40, row.data(), row.data(), fetch, &whole);
        // The second piece starts 20 pixels in, so its column is 30 + 20 = 50 and its pointers
        // move by the same 20. Column and pointers have to move together, since the draw is made
        // from the pixel's column and not from its index in the span.
        liquid_span(&d, coverage.data() + 20, 44, 50, 40, row.data() + 20, row.data() + 20, fetch, &pieces);
        liquid_span(&d, coverage.data(), 20, 30, 40, row.data(), row.data(), fetch, &pieces);
        // The recorder holds the 44 points of the right piece first and then the 20 of the left.
        // Putting them back in picture order relies on one fetch per pixel, which coverage 200 in
        // mode 1 gives.
        std::vector<std::pair<int32_t, int32_t>> reordered(pieces.points.begin() + 44, pieces.points.end());
        reordered.insert(reordered.end(), pieces.points.begin(), pieces.points.begin() + 44);
        EXPECT_EQ(reordered, whole.points);
        // The unary plus turns each lambda into a plain function pointer. Without it the two
        // lambdas have different types, and the braced list has no single element type for the
        // loop.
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
    // The last argument picks which of a pixel's draws is wanted, 0 or 1. They have to differ, or
    // the simple diffuse brush would move its pixels along one diagonal.
    EXPECT_NE(liquid_draw(99, 1, 5, 3, 0), liquid_draw(99, 1, 5, 3, 1));
}

// A fetch that answers a value of the point alone, in the per-point and the
// many-points forms, recording the points asked for.
uint32_t value_at(int32_t x, int32_t y) {
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    return h * 0xC2B2AE3Du;
}
uint32_t fetch_value(void* context, int32_t x, int32_t y) {
    static_cast<Sampler*>(context)->points.emplace_back(x, y);
    return value_at(x, y);
}
// Goes through fetch_value in index order, so a run of points leaves the same record as the same
// points fetched one by one. The comparison of the two span functions' points rests on this.
void fetch_values(void* context, const int32_t* x, const int32_t* y, int32_t count, uint32_t* out) {
    for (int32_t i = 0; i < count; ++i) out[i] = fetch_value(context, x[i], y[i]);
}

// Every brush in every drawing mode, over spans of every length to past two
// of the runs a span is worked in, from unaligned starts, under coverage and
// under bytes at their ends and between: liquid_span and liquid_span_points
// give each pixel what the per-pixel rules give (liquid_rewrites,
// liquid_strength, liquid_draw, liquid_sample_point, liquid_tint), fetching
// the same points in the same order.
TEST(LiquidSpan, EachPixelIsWhatThePerPixelRulesGiveForEveryBrushModeAndLength) {
    // A xorshift generator with a fixed seed, so a failure repeats on the next run. The seed must
    // not be 0, from which this generator would give nothing but zeros. Adding or removing a call
    // to next changes the data of the cases after it.
    uint32_t seed = 4242u;
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    const uint8_t coverages[] = {0, 1, 128, 254, 255};
    const uint32_t unders[] = {0x00000000u, 0x01000000u, 0x80000000u, 0xFE000000u, 0xFF000000u};
    for (int32_t brush = kLiquidBulge; brush <= kLiquidVerticalCrease; ++brush)
        for (int32_t mode = 1; mode <= 3; ++mode) {
            SCOPED_TRACE(::testing::Message() << "brush " << brush << " mode " << mode);
            LiquidDab d = dab_of(brush);
            d.mode = mode;
            // Opacity runs from 0, which skips the tint, to 257. The drags fall from -8 up to just
            // under 8 pixels, so both signs occur on both axes.
            d.opacity = int32_t(next() % 258);
            d.colour = next();
            d.drag_x = int32_t(next() % (16u * kOne)) - 8 * kOne;
            d.drag_y = int32_t(next() % (16u * kOne)) - 8 * kOne;
            d.radius = 20 * kOne;
            if (mode == 2) {
                // Drags, a radius and a centre far enough off that the points stop at the ends of their range.
                d.drag_x = 0x7FFF0000;
                d.drag_y = -0x7FFF0000;
                d.radius = 0x7FFF0000;
                d.centre_x = -0x7FFF0000;
            }
            // Either all four bytes are replaced or the top byte is kept. The first matters most
            // when the row is its own under row, because the write then changes the selection byte
            // as well.
            d.keep_mask = next() % 2 ? 0xFFFFFFFFu : 0x00FFFFFFu;
            // Lengths go up by one as far as 70 and then by seven, ending exactly at 140. Every
            // remainder after a group of pixels turns up among the short lengths, and the long
            // ones pass through several groups.
            for (int32_t count = 0; count <= 140; count += count < 70 ? 1 : 7)
                for (int32_t start = 0; start < 3; ++start) {
                    // The buffers are longer than the span by `start` pixels, and the span begins
                    // behind them. Since whole rows are compared at the end, a write in front of
                    // the span is caught as well.
                    std::vector<uint8_t> coverage(size_t(count + start));
                    std::vector<uint32_t> under(size_t(count + start)), row(size_t(count + start));
                    // From the second start every pixel is rewritten: whole runs of them.
                    for (size_t i = 0; i < coverage.size(); ++i) {
                        // Two times out of three the byte is one of the chosen end values,
                        // otherwise any byte, so the rare cases come up often without shutting out
                        // the rest.
                        coverage[i] = next() % 3 ? coverages[next() % 5] : uint8_t(next());
                        under[i] = unders[next() % 5] | (next() & 0xFFFFFFu);
                        // Coverage from 1 to 255 and selection bytes of 0x01, 0x80 or 0xFE are
                        // accepted by all three modes: mode 2 refuses 0 and mode 3 refuses 255,
                        // and neither occurs here.
                        if (start == 1) {
                            coverage[i] = uint8_t(1 + next() % 255);
                            under[i] = unders[1 + next() % 3] | (next() & 0xFFFFFFu);
                        }
                        row[i] = next();
                    }
                    // Columns start between -20 and 99 and rows between -10 and 79, so part of the
                    // spans lie left of or above the origin and the pixel centres there are
                    // negative.
                    const int32_t h = int32_t(next() % 120) - 20, v = int32_t(next() % 90) - 10;
                    // The pixels and the fetches of the per-pixel rules, the under bytes from `under_of`.
                    const auto rules = [&](const std::vector<uint32_t>& under_of, std::vector<uint32_t> pixels,
                                           std::vector<std::pair<int32_t, int32_t>>& points) {
                        const int32_t opacity = d.opacity;
                        const bool diffuse = brush == kLiquidDiffuseMotion || brush == kLiquidDiffusePull ||
                                             brush == kLiquidSimpleDiffuse;
                        // The reference works in the order the span functions must keep: test the
                        // pixel, find its strength, make its draws, find its point, fetch, tint,
                        // merge. A skipped pixel records no point, so a fetch made for a pixel
                        // that is not rewritten breaks the comparison.
                        for (int32_t i = 0; i < count; ++i) {
                            const int32_t m = coverage[size_t(start + i)];
                            const int32_t a = int32_t(under_of[size_t(start + i)] >> 24);
                            if (!liquid_rewrites(mode, m, a)) continue;
                            const int32_t k = liquid_strength(mode, opacity, m, a);
                            const int32_t x = (h + i) * kOne + kHalf, y = v * kOne + kHalf;
                            // The draw takes the pixel's column h + i and row v, whole numbers,
                            // and not the fixed-point centre. Brushes without random movement are
                            // given 0.
                            const uint32_t r1 = diffuse ? liquid_draw(d.stroke_seed, d.dab_number, h + i, v, 0) : 0;
                            const uint32_t r2 =
                                brush == kLiquidSimpleDiffuse ? liquid_draw(d.stroke_seed, d.dab_number, h + i, v, 1) : 0;
                            int32_t sx = 0, sy = 0;
                            liquid_sample_point(&d, x, y, m, a, k, r1, r2, &sx, &sy);
                            points.emplace_back(sx, sy);
                            uint32_t value = value_at(sx, sy);
                            // The tint is applied to the fetched value before the mask merges it,
                            // and it uses the coverage byte alone, not the strength k, which also
                            // takes in the selection.
                            if (brush == kLiquidLiquid && opacity != 0)
                                value = liquid_tint(value, d.colour, opacity, m);
                            uint32_t& pixel = pixels[size_t(start + i)];
                            // Bits set in the mask come from the new value, the others stay. With
                            // 0x00FFFFFF a pixel 0x80C0C0C0 and a value 0x11223344 give
                            // 0x80223344.
                            pixel = (pixel & ~d.keep_mask) | (value & d.keep_mask);
                        }
                        return pixels;
                    };
                    // `under` apart from the row, and the row as its own under.
                    std::vector<uint32_t> own = row;
                    // Gives the row's own pixels the selection bytes of the under row, so the run
                    // in which the row is its own under meets the same chosen end values instead
                    // of random top bytes.
                    for (size_t i = 0; i < own.size(); ++i) own[i] = (row[i] & 0x00FFFFFFu) | (under[i] & 0xFF000000u);
                    for (const bool apart : {true, false}) {
                        SCOPED_TRACE(::testing::Message() << count << " pixels from " << start
                                                          << (apart ? ", under apart" : ", the row its own under"));
                        // `before` is left unchanged and both span functions work on copies. When
                        // the row is its own under, each copy is passed as source and target at
                        // once, so a pixel's selection byte has to be read before that pixel is
                        // written.
                        const std::vector<uint32_t>& before = apart ? row : own;
                        std::vector<std::pair<int32_t, int32_t>> points;
                        const std::vector<uint32_t> expected = rules(apart ? under : own, before, points);
                        std::vector<uint32_t> one = before, many = before;
                        Sampler s_one, s_many;
                        liquid_span(&d, coverage.data() + start, count, h, v, (apart ? under : one).data() + start,
                                    one.data() + start, fetch_value, &s_one);
                        liquid_span_points(&d, coverage.data() + start, count, h, v,
                                           (apart ? under : many).data() + start, many.data() + start, fetch_values,
                                           &s_many);
                        // Pixels and points are both checked because either can hide a fault in
                        // the other: a pixel that keeps its value shows no wrong fetch, and a
                        // correct list of points says nothing about the merge.
                        ASSERT_EQ(one, expected) << "liquid_span";
                        ASSERT_EQ(many, expected) << "liquid_span_points";
                        ASSERT_EQ(s_one.points, points);
                        ASSERT_EQ(s_many.points, points);
                    }
                }
        }
}

// The diffuse brushes' sample points are worked out a group of pixels at a
// time in the SSE2 and AVX2 forms: every form fetches the points the
// per-pixel rules give (the draws liquid_draw gives, in the pixels' order)
// and paints the same pixels, over every length to past two of the runs a
// span is worked in, from unaligned starts, with the dab's values at their
// ends (drags and radius at the ends of their range, opacity none to full)
// and the pixels' (coverage and under bytes 0, 1, 254 and 255), spans with
// every pixel rewritten and with long uncovered stretches, in every mode.
TEST(LiquidSpan, TheDiffuseBrushesWideFormsFetchThePointsThePerPixelRulesGive) {
    // Asks for form 2 and takes the returned number as the highest form to test, so a machine that
    // grants less runs fewer forms. The assertion in the loop below checks that every form up to
    // this one is really put in force.
    const int widest = liquid_points_set_form(2);
    uint32_t seed = 9001u;
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    // The drags and the radius go to both ends of the 32-bit range. INT32_MIN has no positive
    // counterpart in 32 bits, and doubling either end overflows, so a wide form that does such a
    // step in too few bits parts from the per-pixel rules here.
    const struct {
        const char* what;
        int32_t opacity, drag_x, drag_y, radius;
    } dabs[] = {
        {"everyday drags", 257, 5 * kOne + 123, -3 * kOne - 7, 20 * kOne},
        {"drags and radius at the top", 257, INT32_MAX, INT32_MAX, INT32_MAX},
        {"drags and radius at the bottom", 256, INT32_MIN, INT32_MIN, INT32_MIN},
        {"mixed ends, the least opacity", 1, INT32_MIN, INT32_MAX, 1},
        {"no opacity", 0, 7 * kOne, 9 * kOne, 4 * kOne},
    };
    const uint8_t coverages[] = {0, 1, 254, 255};
    const uint32_t tops[] = {0x00000000u, 0x01000000u, 0xFE000000u, 0xFF000000u};
    // Far columns on both sides of the origin. The largest centre, near 29140 x 65536, still fits
    // in 32 bits, whose limit is at column 32767, so the column itself does not overflow even at
    // the end of the longest span.
    const int32_t columns[] = {-30000, -17, 0, 5, 29000};
    for (const int32_t brush : {kLiquidDiffuseMotion, kLiquidDiffusePull, kLiquidSimpleDiffuse})
        for (int32_t mode = 1; mode <= 3; ++mode)
            for (const auto& k : dabs) {
                SCOPED_TRACE(::testing::Message() << "brush " << brush << " mode " << mode << ", " << k.what);
                LiquidDab d = dab_of(brush);
                d.mode = mode;
                d.opacity = k.opacity;
                d.drag_x = k.drag_x;
                d.drag_y = k.drag_y;
                d.radius = k.radius;
                d.dab_number = next();
                for (int32_t count = 0; count <= 140; count += count < 40 ? 1 : 7)
                    for (int32_t start = 0; start < 4; ++start) {
                        std::vector<uint8_t> coverage(size_t(count + start));
                        std::vector<uint32_t> under(coverage.size()), row(coverage.size());
                        for (size_t i = 0; i < coverage.size(); ++i) {
                            coverage[i] = next() % 3 ? coverages[next() % 4] : uint8_t(next());
                            under[i] = tops[next() % 4] | (next() & 0xFFFFFFu);
                            // Selection bytes of 0x01 or 0xFE with nonzero coverage pass in every
                            // mode, which gives spans without gaps. The colour bits of the under
                            // pixel are dropped here because only its top byte is read.
                            if (start == 1) { // every pixel rewritten
                                coverage[i] = uint8_t(1 + next() % 255);
                                under[i] = tops[1 + next() % 2];
                            }
                            // Out of every 24 pixels the first 16 are uncovered, so whole groups
                            // with nothing to do alternate with groups that have work.
                            if (start == 2 && i % 24 < 16) coverage[i] = 0;
                            row[i] = next();
                        }
                        // The column is picked by length and start, which takes each length
                        // through four of the five columns.
                        const int32_t h = columns[size_t(count + start) % 5], v = int32_t(next() % 100) - 50;
                        std::vector<std::pair<int32_t, int32_t>> points;
                        std::vector<uint32_t> expected = row;
                        // The reference for all forms, worked out once per case. No tint step is
                        // needed, since none of the three brushes tints; the opacity acts through
                        // liquid_strength only. The second draw is made for all three, though only
                        // the simple diffuse brush depends on it.
                        for (int32_t i = 0; i < count; ++i) {
                            const int32_t m = coverage[size_t(start + i)], a = int32_t(under[size_t(start + i)] >> 24);
                            if (!liquid_rewrites(mode, m, a)) continue;
                            const uint32_t r1 = liquid_draw(d.stroke_seed, d.dab_number, h + i, v, 0);
                            const uint32_t r2 = liquid_draw(d.stroke_seed, d.dab_number, h + i, v, 1);
                            int32_t sx = 0, sy = 0;
                            liquid_sample_point(&d, (h + i) * kOne + kHalf, v * kOne + kHalf, m, a,
                                                liquid_strength(mode, d.opacity, m, a), r1, r2, &sx, &sy);
                            points.emplace_back(sx, sy);
                            uint32_t& pixel = expected[size_t(start + i)];
                            pixel = (pixel & ~d.keep_mask) | (value_at(sx, sy) & d.keep_mask);
                        }
                        // Each form begins from an untouched copy of the row and an empty
                        // recorder, so a difference belongs to the form named in the trace and not
                        // to the one before it.
                        for (int form = 0; form <= widest; ++form) {
                            SCOPED_TRACE(::testing::Message() << count << " pixels from " << start << ", form " << form);
                            ASSERT_EQ(liquid_points_set_form(form), form);
                            std::vector<uint32_t> painted = row;
                            Sampler sampler;
                            liquid_span_points(&d, coverage.data() + start, count, h, v, under.data() + start,
                                               painted.data() + start, fetch_values, &sampler);
                            ASSERT_EQ(sampler.points, points);
                            ASSERT_EQ(painted, expected);
                        }
                    }
            }
    // The chosen form is a setting outside this test and stays in force after it, so the widest
    // one is put back for the tests that follow.
    liquid_points_set_form(widest);
}

// A picture of kWidth x kHeight pixels and its plane under it, behind the
// picture suite's calls a store procedure makes; nearest-pixel fetches.
constexpr int kWidth = 24, kHeight = 16;
// Everything the fake suite calls answer from and count into. The plane under the target starts
// with a top byte of 255, fully selected. A direction of 0 drags along x, and the radius of two
// pixels at grain 1 gives a drag of two pixels.
struct FakePicture {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth * kHeight));
    std::vector<uint32_t> under = std::vector<uint32_t>(size_t(kWidth * kHeight), 0xFF000000u);
    int touched = 0;
    // the engine's brush buffers and what it reports of them
    std::vector<uint32_t> work, rows;
    int16_t work_height = 0, work_width = 0, row_width = 0;
    int32_t direction = 0;
    int32_t radius = 2 * kOne;
    int tiles_written = 0;
};
// The suite calls are plain functions with no context of their own, so they reach the picture
// through this pointer. It is valid between SetUp and TearDown, and a call outside that time would
// go through null.
FakePicture* fake = nullptr;

int32_t picture_size(XqzPicture, int16_t* height, int16_t* width) {
    *height = kHeight;
    *width = kWidth;
    return kXqzNoError;
}
// Counts into the same number as touch_rect. The tests expect 2 after a dab that paints and 0
// after one that leaves the picture alone.
int32_t touch_canvas() {
    ++fake->touched;
    return kXqzNoError;
}
int32_t touch_rect(const XqzRect*, XqzPicture, int16_t) {
    ++fake->touched;
    return kXqzNoError;
}
// Rows must lie on the picture: the store procedure clips them.
int32_t picture_row(XqzPicture, int8_t type, int16_t v, int16_t h, int16_t count, uint32_t* buffer) {
    EXPECT_TRUE(v >= 0 && v < kHeight && h >= 0 && count >= 0 && h + count <= kWidth) << v << " " << h << " " << count;
    // The composite layer stands for the plane under the target; any other layer type reads the
    // target itself. This is how a test tells a selection read from the plane below from one read
    // out of the picture.
    const auto& plane = type == kPictureLayerComposite ? fake->under : fake->pixels;
    std::memcpy(buffer, plane.data() + size_t(v * kWidth + h), size_t(count) * 4);
    return kXqzNoError;
}
int32_t put_row(XqzPicture, int8_t type, int16_t v, int16_t h, int16_t count, uint32_t* buffer) {
    EXPECT_EQ(type, kPictureLayerColor);
    EXPECT_TRUE(v >= 0 && v < kHeight && h >= 0 && count >= 0 && h + count <= kWidth) << v << " " << h << " " << count;
    std::memcpy(fake->pixels.data() + size_t(v * kWidth + h), buffer, size_t(count) * 4);
    return kXqzNoError;
}
// Tiles, like rows, must lie on the picture.
int32_t picture_tile(XqzPicture, int8_t type, PictureTile* tile, bool write) {
    // One body serves both directions, with `write` swapping source and target of the copy. The
    // tile's rows are packed with no gap, so row v begins at (v - top) x width in the tile and at
    // v x kWidth in the picture.
    EXPECT_EQ(type, kPictureLayerColor);
    EXPECT_TRUE(tile->top >= 0 && tile->left >= 0 && tile->top <= tile->bottom && tile->left <= tile->right &&
                tile->bottom <= kHeight && tile->right <= kWidth);
    const int width = tile->right - tile->left;
    for (int v = tile->top; v < tile->bottom; ++v) {
        uint32_t* at = fake->pixels.data() + size_t(v * kWidth + tile->left);
        uint32_t* row = tile->pixels + size_t((v - tile->top) * width);
        std::memcpy(write ? at : row, write ? row : at, size_t(width) * 4);
    }
    fake->tiles_written += write ? 1 : 0;
    return kXqzNoError;
}
// The picture is the canvas.
int32_t current_canvas(XqzPicture* out) {
    *out = fake;
    return kXqzNoError;
}
int32_t get_tile(XqzPicture p, int8_t type, PictureTile* tile) { return picture_tile(p, type, tile, false); }
int32_t put_tile(XqzPicture p, int8_t type, PictureTile* tile) { return picture_tile(p, type, tile, true); }
// Backed by malloc, so a block holds arbitrary bytes until it is filled, and a failed allocation
// is reported as an error code. dispose_block has to be the one to release it.
int32_t allocate_block(int64_t size, void** out) {
    *out = std::malloc(size_t(size));
    return *out ? kXqzNoError : kXqzOutOfMemory;
}
int32_t dispose_block(void* block) {
    std::free(block);
    return kXqzNoError;
}
// Shifting by 16 drops the fraction and names the pixel the point lies in, without mixing
// neighbours. Points off the picture take the nearest edge pixel. A point that started at a
// pixel's centre can be a few units off and still hit the same pixel.
int32_t pixel_interp(XqzPicture, int8_t, uint32_t* out, int32_t x, int32_t y) {
    const int h = std::clamp(x >> 16, 0, kWidth - 1), v = std::clamp(y >> 16, 0, kHeight - 1);
    *out = fake->pixels[size_t(v * kWidth + h)];
    return kXqzNoError;
}

// Bottom and right are one past the last pixel. The 5 x 5 pen with its hot spot at (2, 2), placed
// on column 10 and row 8, covers rows 6 to 10 and columns 8 to 12, returned as 6, 8, 11, 13.
int32_t pen_rect(void* pen, XqzPoint at, XqzRect* out) {
    const auto* p = static_cast<const XqzPenHeader*>(pen);
    out->top = int16_t(at.v - p->hot_spot_v);
    out->left = int16_t(at.h - p->hot_spot_h);
    out->bottom = int16_t(out->top + p->height);
    out->right = int16_t(out->left + p->width);
    return kXqzNoError;
}
// Reports the buffers a test has laid out. An empty one is given as null, and so are both for any
// thread but 0. The offset is the length of one row in `rows`, which holds two of them.
int32_t brush_buffers(uint32_t** work, int16_t* height, int16_t* width, uint32_t** rows, int16_t* offset,
                      int16_t thread) {
    *work = thread == 0 && !fake->work.empty() ? fake->work.data() : nullptr;
    *rows = thread == 0 && !fake->rows.empty() ? fake->rows.data() : nullptr;
    *height = fake->work_height;
    *width = fake->work_width;
    *offset = fake->row_width;
    return kXqzNoError;
}
int32_t stroke_direction() { return fake->direction; }
int32_t brush_radius() { return fake->radius; }
using fake_engine::clone_offsets;
using fake_engine::no_op;
using fake_engine::untyped;

// A square 5 x 5 pen of full coverage with its hot spot in the middle.
struct Pen {
    // The coverage bytes follow the header directly in one block, because the store procedure is
    // given just the pen's address and must find them from there.
    XqzPenHeader header{5, 5, 2, 2};
    uint8_t coverage[25];
    Pen() { std::memset(coverage, 255, sizeof coverage); }
};

class LiquidStore : public testing::Test {
protected:
    // Also called by tests between cases, so it rebuilds the picture, both suites and the state
    // from nothing. It does not reset liquid_block_suite, which the test that sets it clears
    // itself.
    void SetUp() override {
        picture = FakePicture{};
        fake = &picture;
        // Each pixel holds its own row and column, for example 0x080A at row 8 and column 10, so a
        // moved pixel tells where it came from. The top byte is 0, which as a selection byte means
        // outside.
        for (int v = 0; v < kHeight; ++v)
            for (int h = 0; h < kWidth; ++h) picture.pixels[size_t(v * kWidth + h)] = uint32_t(v << 8 | h);
        // Zeroing leaves every suite entry that is not set below as null, so the store procedures
        // find only the calls this test provides.
        std::memset(&brush, 0, sizeof brush);
        brush.engine_procs11[0] = untyped(pen_rect);
        brush.engine_procs11[3] = untyped(brush_buffers);
        brush.get_brush_radius = brush_radius;
        brush.engine_procs17[0] = untyped(stroke_direction);
        brush.engine_procs17[1] = untyped(no_op);
        brush.engine_procs17[2] = untyped(clone_offsets);
        brush.engine_procs17[3] = untyped(fake_engine::pen_spans);
        std::memset(&pictures, 0, sizeof pictures);
        pictures.GetPictureSize = picture_size;
        pictures.TouchCanvas = touch_canvas;
        pictures.TouchRect = touch_rect;
        pictures.GetPictureRow = picture_row;
        pictures.PutPictureRow = put_row;
        pictures.GetPicturePixelInterp = pixel_interp;
        // The store procedures reach the host through these two globals, so they must point at the
        // filled suites before a dab is made.
        liquid_brush_suite = &brush;
        liquid_picture_suite = &pictures;
        std::memset(&state, 0, sizeof state);
        state.draw_mode = 1;
        state.opacity_257 = 0;
        state.grain = kOne;
        state.stroke_seed = 5;
        state.dab_number = 2;
        // Buffers for the whole 5 x 5 dab, exactly.
        giveBuffers(5, 5, 5);
    }
    // The globals point at members of this fixture, which is destroyed after each test, so they
    // are cleared while the members still exist.
    void TearDown() override {
        liquid_brush_suite = nullptr;
        liquid_picture_suite = nullptr;
        fake = nullptr;
    }
    // The fill value differs from any pixel SetUp lays out, so a dab that paints from a part of a
    // buffer it did not fill shows up in the picture. Sizes of 0 leave the vectors empty, which
    // brush_buffers reports as no buffer.
    void giveBuffers(int16_t height, int16_t width, int16_t row_width) {
        picture.work.assign(size_t(height * width), 0xDEADBEEFu);
        picture.rows.assign(size_t(2 * row_width), 0xDEADBEEFu);
        picture.work_height = height;
        picture.work_width = width;
        picture.row_width = row_width;
    }
    // One dab of `brush_number` centred on the pixel (h, v).
    void dab(uint32_t brush_number, int16_t h, int16_t v) {
        Pen pen;
        // The position holds the horizontal value first, at the pixel's centre in fixed point,
        // while XqzPoint takes the vertical one first. Exchanging either pair would place the dab
        // at the mirrored spot.
        int position[2] = {h * kOne + kHalf, v * kOne + kHalf};
        liquid_store_proc(brush_number)(nullptr, &pen, XqzPoint{v, h}, position, &picture, &state);
    }
    // Whether only pixels inside the rectangle changed, and some did.
    bool changedOnlyInside(const std::vector<uint32_t>& before, int top, int left, int bottom, int right) {
        // Bottom and right are exclusive. A picture that did not change at all returns false, so a
        // dab that silently paints nothing cannot pass.
        bool some = false;
        for (int v = 0; v < kHeight; ++v)
            for (int h = 0; h < kWidth; ++h) {
                const bool changed = picture.pixels[size_t(v * kWidth + h)] != before[size_t(v * kWidth + h)];
                const bool inside = v >= top && v < bottom && h >= left && h < right;
                if (changed && !inside) return false;
                some |= changed;
            }
        return some;
    }
    FakePicture picture;
    XqzBrushSuite brush;
    XqzPictureSuite pictures;
    XqzBrushState state;
};

// The Liquid brush at full coverage moves the row two pixels along the stroke:
// every sample sees the picture as it was before the dab, so no pixel is
// moved twice.
TEST_F(LiquidStore, EverySampleSeesThePictureAsItWasBeforeTheDab) {
    state.grain = 2 * kOne; // grain x radius: 4 pixels back... over 65280
    picture.radius = kOne;  // ... so 2 pixels
    const std::vector<uint32_t> before = picture.pixels;
    dab(kLiquidLiquid, 10, 8);
    // If samples read pixels already painted, column 10 would take column 8 after that one had
    // received column 6, and the row would smear to the right. Comparing with `before` at h - 2
    // rules that out.
    for (int v = 6; v <= 10; ++v)
        for (int h = 8; h <= 12; ++h)
            EXPECT_EQ(picture.pixels[size_t(v * kWidth + h)], before[size_t(v * kWidth + h - 2)]) << h << "," << v;
    EXPECT_TRUE(changedOnlyInside(before, 6, 8, 11, 13));
    EXPECT_EQ(picture.touched, 2);
}

TEST_F(LiquidStore, ADabChangesOnlyThePartOfThePictureItCoversAndCanHold) {
    struct Case {
        const char* what;
        int16_t h, v;
        int32_t direction;
        int16_t buffer_height, buffer_width, row_width;
        uint8_t read_under;
        bool paints;
        int top, left, bottom, right;
    };
    // The pen on column 0 and row 1 covers rows -1 to 3 and columns -2 to 2, clipped to 4 rows of
    // 3 pixels. A work buffer of 3 x 4 is enough for those 12 pixels although its shape differs,
    // while 4 x 5 = 20 is too few for a whole dab of 25. At row -3 the dab ends exactly at the
    // picture's upper edge and covers none of it.
    const Case cases[] = {
        {"inside", 10, 8, 0, 5, 5, 5, 0, true, 6, 8, 11, 13},
        {"the first dab of a stroke has no direction", 10, 8, kXqzFirstDabDirection, 5, 5, 5, 0, false, 0, 0, 0, 0},
        {"overhanging the top left corner", 0, 1, 0, 5, 5, 5, 0, true, 0, 0, 4, 3},
        {"overhanging the bottom right corner", kWidth - 1, kHeight - 1, 0, 5, 5, 5, 0, true, kHeight - 3, kWidth - 3,
         kHeight, kWidth},
        {"wholly outside", kWidth + 3, 4, 0, 5, 5, 5, 0, false, 0, 0, 0, 0},
        {"wholly above", 4, -3, 0, 5, 5, 5, 0, false, 0, 0, 0, 0},
        {"a work buffer too small for the dab", 10, 8, 0, 4, 5, 5, 0, false, 0, 0, 0, 0},
        {"a work buffer that holds the clipped dab", 0, 1, 0, 3, 4, 5, 0, true, 0, 0, 4, 3},
        {"an under row too short for the dab", 10, 8, 0, 5, 5, 4, 1, false, 0, 0, 0, 0},
        {"no work buffer", 10, 8, 0, 0, 0, 5, 0, false, 0, 0, 0, 0},
        {"the under row read from the plane under the target", 10, 8, 0, 5, 5, 5, 1, true, 6, 8, 11, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh picture and state. The call must come before the case's
        // own values are set, as it puts back the direction, read_under and the 5 x 5 buffers.
        SetUp();
        picture.direction = c.direction;
        state.read_under = c.read_under;
        giveBuffers(c.buffer_height, c.buffer_width, c.row_width);
        const std::vector<uint32_t> before = picture.pixels;
        dab(kLiquidLiquid, c.h, c.v);
        if (c.paints) {
            EXPECT_TRUE(changedOnlyInside(before, c.top, c.left, c.bottom, c.right));
            EXPECT_EQ(picture.touched, 2);
        } else {
            EXPECT_TRUE(picture.pixels == before);
            EXPECT_EQ(picture.touched, 0) << "no tile touched";
        }
    }
}

TEST_F(LiquidStore, InsideTheSelectionOnlyWhatThePlaneUnderAllows) {
    // Mode 2 with read_under takes the selection from the plane below. The target's own top bytes
    // are all 0, so if they were read instead, nothing would be painted and the check at the end
    // would fail.
    state.draw_mode = 2;
    state.read_under = 1;
    // Only column 9 lies inside the selection of the plane under the target.
    for (uint32_t& p : picture.under) p = 0;
    for (int v = 0; v < kHeight; ++v) picture.under[size_t(v * kWidth + 9)] = 0xFF000000u;
    const std::vector<uint32_t> before = picture.pixels;
    dab(kLiquidLiquid, 10, 8);
    EXPECT_TRUE(changedOnlyInside(before, 6, 9, 11, 10));
}

// With memory for the paint its samples reach, a dab reads that paint and
// its own pixels once; where the suite reads and writes tiles, the dab is
// written back as one tile, the same pixels as the span by span write-back.
TEST_F(LiquidStore, ADabWrittenBackAsOneTilePaintsAsOneWrittenSpanBySpan) {
    XqzBlockSuite blocks;
    std::memset(&blocks, 0, sizeof blocks);
    blocks.AllocateBlock = allocate_block;
    blocks.DisposeBlock = dispose_block;
    const struct {
        const char* what;
        int16_t h, v;
    } places[] = {{"inside", 10, 8}, {"overhanging the top left corner", 0, 1}};
    // The loop variable hides the fixture's suite of the same name. SetUp still fills the member,
    // so inside this loop `brush` means the number alone.
    for (uint32_t brush = 1; brush <= 11; ++brush)
        for (const auto& place : places) {
            SCOPED_TRACE(std::string(place.what) + ", brush " + std::to_string(brush));
            std::vector<uint32_t> painted[2];
            for (int tiles = 0; tiles < 2; ++tiles) {
                // Both runs start from the same fresh picture: the generator is reseeded with 7
                // each time, so any difference between the two results comes from the way the dab
                // was written back.
                SetUp();
                uint32_t seed = 7u;
                for (uint32_t& p : picture.pixels) p = seed = seed * 1664525u + 1013904223u;
                state.opacity_257 = 128; // at half strength every brush moves the paint
                liquid_block_suite = &blocks;
                pictures.GetCurrentCanvas = current_canvas;
                // Null entries tell the store procedure that the suite has no tiles, which sends
                // the first run through the rows. The second run has both calls and must write
                // exactly one tile.
                pictures.GetPictureTile = tiles ? get_tile : nullptr;
                pictures.PutPictureTile = tiles ? put_tile : nullptr;
                const std::vector<uint32_t> before = picture.pixels;
                dab(brush, place.h, place.v);
                // The block suite is a local of this test, so the global is cleared straight after
                // the dab and does not outlive it.
                liquid_block_suite = nullptr;
                // Two runs that painted nothing would agree with each other, so each must first be
                // seen to change the picture.
                EXPECT_NE(picture.pixels, before);
                EXPECT_EQ(picture.tiles_written, tiles);
                painted[tiles] = picture.pixels;
            }
            EXPECT_EQ(painted[1], painted[0]);
        }
}

TEST(LiquidBrushLock, OnlyTheElevenBrushesHaveAStoreProcedure) {
    for (uint32_t n = 1; n <= 11; ++n) EXPECT_NE(liquid_store_proc(n), nullptr) << n;
    const XqzEntryFunction entry = Zantiq::Orvella::Plugins::Builtin::LiquidBrush::entry_function();
    // The unload call is used to obtain the plugin's globals: it leaves them in the message, and
    // the lock calls below pass them back in as a host would.
    XqzPluginMessage kept{nullptr, nullptr, nullptr};
    ASSERT_EQ(entry(kXqzUnloadSelector, &kept), kXqzNoError); // the globals the host would hand back
    // The numbers just below and just above the brushes, and one with the top bit set, which would
    // turn negative if it were compared as a signed number and so slip under an upper limit.
    for (uint32_t n : {0u, 12u, 0x80000000u}) {
        EXPECT_EQ(liquid_store_proc(n), nullptr) << n;
        XqzPluginMessage message{reinterpret_cast<void*>(uintptr_t(n)), kept.globals, nullptr};
        EXPECT_EQ(entry(kXqzLockSelector, &message), kXqzNoError)
            << "a number outside the brushes answers no error and installs nothing";
    }
}

} // namespace liquid_kernels_test
