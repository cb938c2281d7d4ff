// Tests of the gradient: the repeat rule, evenly spaced colours and stops,
// eased transitions, the RGB and hue mixes and their conversions, the
// sampled table, and the linear and radial fills built on it.
#include "shapekernel/gradient.h"
#include "shapekernel/gradient_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;
namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace gradient_test {

// Each argument must lie in 0 to 255, since nothing is masked off: a larger value would spill into
// the channel above it. The mask takes the top byte and defaults to 0, the value a mixed colour is
// expected to carry.
constexpr uint32_t Rgb(int r, int g, int b, int mask = 0) {
    return uint32_t(mask) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
constexpr uint32_t Grey(int v) { return Rgb(v, v, v); }

// The optional arguments run mixing, easing, tangent, which is not the order of the fields in
// Stop. A call such as MakeStop(0.6f, c, 0, 1, 0.5f) therefore means mixing 0, easing 1 and
// tangent 0.5.
ShapeKernel::CGradient::Stop MakeStop(float position, uint32_t colour,
                                      int mixing = ShapeKernel::CGradient::kMixRGB, int easing = 0,
                                      float tangent = 0.0f) {
    // The initialiser is positional, and easing and mixing are both ints, so swapping them would
    // still compile and quietly test something else.
    return ShapeKernel::CGradient::Stop{position, CPixel(colour), tangent, easing, mixing};
}

TEST(CGradient, NewGradientRunsFromBlackToWhite) {
    ShapeKernel::CGradient g;
    EXPECT_EQ(g.Kind(), ShapeKernel::CGradient::kEvenColours);
    EXPECT_EQ(g.Count(), 2);
    EXPECT_FALSE(g.HasTable());
    EXPECT_EQ(g.InternalLookup(0.0f).value, Grey(0));
    EXPECT_EQ(g.InternalLookup(1.0f).value, Rgb(255, 255, 255));
    // Half of 255 is 127.5, and the expected level is the upper neighbour, 128.
    EXPECT_EQ(g.InternalLookup(0.5f).value, Grey(128));
    EXPECT_EQ(g.Lookup(0.5f).value, Grey(128));
    // The first Lookup is what leaves a table behind; the gradient had none when it was made.
    EXPECT_TRUE(g.HasTable());
    EXPECT_EQ(g.Lookup(-3.0f).value, Grey(0));
    EXPECT_EQ(g.Lookup(7.0f).value, Grey(255));
    // Positions outside 0 to 1 are held to the nearer end, and one that is no number counts as the
    // start.
    EXPECT_EQ(g.Lookup(NAN).value, Grey(0));
}

TEST(CGradient, RepeatModesRunOverTheRamp) {
    // On the black-to-white ramp the grey level shows where x landed.
    struct Case {
        int32_t repeat;
        float x;
        int grey;
    };
    // The level is the landed position times 255, rounded. Mirrored takes 0.25 and 0.75 both to
    // 0.5 (128) and peaks at 0.5. Doubled starts its second copy at 0.5, hence 0 there. Reversed
    // takes 0.25 to 0.75, which is 191.25 and gives 191. The unknown repeat 9 acts as plain.
    const Case cases[] = {
        {ShapeKernel::CGradient::kPlain, 0.25f, 64},
        {ShapeKernel::CGradient::kMirrored, 0.25f, 128},
        {ShapeKernel::CGradient::kMirrored, 0.75f, 128},
        {ShapeKernel::CGradient::kMirrored, 0.5f, 255},
        {ShapeKernel::CGradient::kMirrored, 1.0f, 0},
        {ShapeKernel::CGradient::kDoubled, 0.25f, 128},
        {ShapeKernel::CGradient::kDoubled, 0.75f, 128},
        {ShapeKernel::CGradient::kDoubled, 0.5f, 0},
        {ShapeKernel::CGradient::kReversed, 0.25f, 191},
        {ShapeKernel::CGradient::kReversedMirror, 0.25f, 128},
        {ShapeKernel::CGradient::kReversedMirror, 0.0f, 255},
        {ShapeKernel::CGradient::kReversedMirror, 0.5f, 0},
        {ShapeKernel::CGradient::kReversedDoubled, 0.75f, 128},
        {ShapeKernel::CGradient::kReversedDoubled, 0.0f, 255},
        {9, 0.25f, 64},
    };
    for (const Case& c : cases) {
        ShapeKernel::CGradient g;
        g.SetRepeat(c.repeat);
        EXPECT_EQ(g.InternalLookup(c.x).value, Grey(c.grey)) << c.repeat << " at " << c.x;
        // These positions are multiples of a quarter, so they fall on sample points of the table
        // and must equal the direct lookup exactly.
        EXPECT_EQ(g.Lookup(c.x).value, Grey(c.grey)) << c.repeat << " at " << c.x;
    }
}

TEST(CGradient, EvenlySpacedColours) {
    // The mask bytes differ from colour to colour, so a result shows whether a colour was taken
    // whole and which one it was.
    const CPixel colours[] = {CPixel(Rgb(255, 0, 0, 0x40)), CPixel(Rgb(0, 255, 0, 0x41)),
                              CPixel(Rgb(0, 0, 255, 0x42))};
    ShapeKernel::CGradient g;
    ASSERT_TRUE(g.SetColours(colours, 3));
    struct Case {
        float x;
        uint32_t expected;
    };
    // Colours taken whole keep their mask byte; mixes have mask 0.
    const Case cases[] = {{0.0f, Rgb(255, 0, 0, 0x40)}, {0.25f, Rgb(127, 128, 0)}, {0.5f, Rgb(0, 255, 0, 0x41)},
                          {0.75f, Rgb(0, 127, 128)},    {1.0f, Rgb(0, 0, 255, 0x42)}, {-0.5f, Rgb(255, 0, 0, 0x40)},
                          {1.5f, Rgb(0, 0, 255, 0x42)}};
    // Three colours sit at 0, 0.5 and 1, so 0.25 is halfway from red to green. Both channels come
    // to 127.5, and the half goes towards the second colour: red falls to 127 while green rises to
    // 128.
    for (const Case& c : cases) EXPECT_EQ(g.InternalLookup(c.x).value, c.expected) << c.x;
    // One colour is that colour everywhere; no colours is refused.
    ASSERT_TRUE(g.SetColours(colours + 1, 1));
    EXPECT_EQ(g.InternalLookup(0.3f).value, Rgb(0, 255, 0, 0x41));
    // Between two table entries the lookup mixes them: the mask byte goes.
    EXPECT_EQ(g.Lookup(0.3f).value, Rgb(0, 255, 0));
    // 0.5 times 8192 is exactly entry 4096, so the entry comes back whole with its mask, whereas
    // 0.3 gives 2457.6 and lies between two entries.
    EXPECT_EQ(g.Lookup(0.5f).value, Rgb(0, 255, 0, 0x41));
    EXPECT_FALSE(g.SetColours(colours, 0));
    EXPECT_FALSE(g.SetColours(nullptr, 2));
    // The refused calls must leave the gradient as it was, still holding the single colour.
    EXPECT_EQ(g.Count(), 1);
}

TEST(CGradient, ColourStops) {
    // The stops leave room at both ends, so positions before 0.25 and after 0.75 show the end
    // stops whole, mask included. The last stop's mixing of 3 has no transition to govern.
    const ShapeKernel::CGradient::Stop stops[] = {MakeStop(0.25f, Rgb(255, 0, 0, 9)),
                                                  MakeStop(0.5f, Rgb(0, 0, 255, 8)),
                                                  MakeStop(0.75f, Rgb(0, 255, 0, 7), 3)};
    ShapeKernel::CGradient g;
    ASSERT_TRUE(g.SetStops(stops, 3));
    // Setting stops also switches the kind, with no separate call to SetKind.
    EXPECT_EQ(g.Kind(), ShapeKernel::CGradient::kColourStops);
    struct Case {
        float x;
        uint32_t expected;
    };
    const Case cases[] = {
        {0.0f, Rgb(255, 0, 0, 9)}, {0.25f, Rgb(255, 0, 0, 9)}, {0.375f, Rgb(127, 0, 128)},
        {0.5f, Rgb(0, 0, 255, 8)}, {0.625f, Rgb(0, 128, 127)}, {0.75f, Rgb(0, 255, 0, 7)},
        {1.0f, Rgb(0, 255, 0, 7)},
    };
    for (const Case& c : cases) EXPECT_EQ(g.InternalLookup(c.x).value, c.expected) << c.x;
    // A kind that is neither gives black with mask 0.
    g.SetKind(5);
    EXPECT_EQ(g.InternalLookup(0.1f).value, 0u);
    EXPECT_EQ(g.Lookup(0.1f).value, 0u);
}

TEST(CGradient, TransitionsEaseAndMix) {
    struct Case {
        const char* name;
        int easing, mixing;
        // The first tangent belongs to the stop the transition leaves, the second to the stop it
        // reaches.
        float tangent_a, tangent_b, x;
        uint32_t from, to, expected;
    };
    // The eased figures are those of a cubic Hermite curve. Flat ends at 0.25 give 0.15625, or
    // level 40. A start slope of 4 reaches exactly 1 at 0.5, so the next stop comes back whole
    // with its mask 3. A slope of -2 gives -0.125, which would pass 255 and is held there. Hue
    // upward goes from red at 1/3 to green at 2/3 through yellow at 1/2; downward it heads for
    // -1/3 and is at blue, 0, halfway.
    const Case cases[] = {
        {"linear", 0, ShapeKernel::CGradient::kMixRGB, 0, 0, 0.25f, Grey(0), Grey(255), Grey(64)},
        {"eased, flat ends", 1, ShapeKernel::CGradient::kMixRGB, 0, 0, 0.25f, Grey(0), Grey(255),
         Grey(40)},
        {"eased, unit slopes is linear", 1, ShapeKernel::CGradient::kMixRGB, 1, 1, 0.25f, Grey(0),
         Grey(255), Grey(64)},
        {"eased past the end gives the next stop", 1, ShapeKernel::CGradient::kMixRGB, 4, 0, 0.5f,
         Grey(0), Rgb(255, 255, 255, 3), Rgb(255, 255, 255, 3)},
        {"eased below 0 stays within a byte", 1, ShapeKernel::CGradient::kMixRGB, -2, 0, 0.25f,
         Grey(255), Grey(0), Grey(255)},
        {"hue upward", 0, ShapeKernel::CGradient::kMixHueUp, 0, 0, 0.5f, Rgb(255, 0, 0),
         Rgb(0, 255, 0), Rgb(255, 255, 0)},
        {"hue downward", 0, ShapeKernel::CGradient::kMixHueDown, 0, 0, 0.5f, Rgb(255, 0, 0),
         Rgb(0, 255, 0), Rgb(0, 0, 255)},
        {"unknown mixing", 0, 7, 0, 0, 0.5f, Grey(255), Grey(255), 0},
    };
    for (const Case& c : cases) {
        // Mixing and easing are set on the first stop alone, since the stop a transition starts
        // from decides how it runs. The second stop contributes its colour and its tangent.
        const ShapeKernel::CGradient::Stop stops[] = {
            MakeStop(0.0f, c.from, c.mixing, c.easing, c.tangent_a),
            MakeStop(1.0f, c.to, ShapeKernel::CGradient::kMixRGB, 0, c.tangent_b)};
        ShapeKernel::CGradient g;
        ASSERT_TRUE(g.SetStops(stops, 2));
        EXPECT_EQ(g.InternalLookup(c.x).value, c.expected) << c.name;
    }
}

TEST(CGradient, HueLightnessConversions) {
    struct Case {
        uint32_t colour;
        float hue, saturation, lightness;
    };
    // Hue is a fraction of a turn with blue at 0, red at 1/3 and green at 2/3. It may come out
    // negative: blue with a little green gives about -0.065, not 0.935. Greys have hue and
    // saturation 0. The third value is lightness, so pure colours have 0.5 and only white has 1.
    // For (200, 150, 100) it is 300/510, the saturation is 100/210 and the hue is 1/3 + 1/12.
    const Case cases[] = {
        {Rgb(0, 0, 255), 0.0f, 1.0f, 0.5f},         {Rgb(255, 0, 255), 1.0f / 6, 1.0f, 0.5f},
        {Rgb(255, 0, 0), 1.0f / 3, 1.0f, 0.5f},     {Rgb(255, 255, 0), 0.5f, 1.0f, 0.5f},
        {Rgb(0, 255, 0), 2.0f / 3, 1.0f, 0.5f},     {Rgb(0, 255, 255), 5.0f / 6, 1.0f, 0.5f},
        {Rgb(128, 128, 128), 0.0f, 0.0f, 128 / 255.0f}, {Rgb(255, 255, 255), 0.0f, 0.0f, 1.0f},
        {Rgb(0, 100, 255), -100 / 255.0f / 6, 1.0f, 0.5f}, {Rgb(200, 150, 100), 0.4166667f, 0.4761905f, 0.5882353f},
    };
    for (const Case& c : cases) {
        float hsl[3];
        ShapeKernel::CGradient::RGBToHSV(CPixel(c.colour), hsl);
        EXPECT_NEAR(hsl[0], c.hue, 1e-6) << std::hex << c.colour;
        EXPECT_NEAR(hsl[1], c.saturation, 1e-6) << std::hex << c.colour;
        EXPECT_NEAR(hsl[2], c.lightness, 1e-6) << std::hex << c.colour;
        // Back again, with the hue brought round into 0 to 1.
        EXPECT_EQ(ShapeKernel::CGradient::HSVToRGB(hsl).value, c.colour) << std::hex << c.colour;
        // Mixing a colour with itself either way gives it back.
        EXPECT_EQ(
            ShapeKernel::CGradient::MixHSVColors(CPixel(c.colour), CPixel(c.colour), 0.5f, false)
                .value,
            c.colour);
        // Equal hues must count as no distance in either direction. If one direction took a whole
        // turn instead, a mix partway would land on another hue.
        EXPECT_EQ(
            ShapeKernel::CGradient::MixHSVColors(CPixel(c.colour), CPixel(c.colour), 0.3f, true)
                .value,
            c.colour);
    }
}

TEST(CGradient, BlendKeepsTheMaskOnlyAtItsEnds) {
    const CPixel a(Rgb(10, 20, 30, 0x55)), b(Rgb(110, 220, 0, 0x66));
    EXPECT_EQ(ShapeKernel::CGradient::Blend(a, b, 0.0f).value, a.value);
    EXPECT_EQ(ShapeKernel::CGradient::Blend(a, b, 1.0f).value, b.value);
    EXPECT_EQ(ShapeKernel::CGradient::Blend(a, b, 0.5f).value, Rgb(60, 120, 15));
    // Blue goes from 30 towards 0 by 7.5, and the resulting 22.5 is expected as 22, again on the
    // second colour's side.
    EXPECT_EQ(ShapeKernel::CGradient::Blend(a, b, 0.25f).value, Rgb(35, 70, 22));
}

TEST(CGradient, TableLookupsBlendNeighbouringEntries) {
    const ShapeKernel::CGradient::Stop stops[] = {MakeStop(0.0f, Rgb(255, 0, 0)),
                                                  MakeStop(0.5f, Rgb(0, 0, 255), 2),
                                                  MakeStop(1.0f, Rgb(0, 255, 0))};
    ShapeKernel::CGradient g;
    ASSERT_TRUE(g.SetStops(stops, 3));
    // At the sample points the lookup is the ramp itself.
    for (int j : {0, 1, 1000, 4095, 4096, 4097, 6000, 8191, 8192}) {
        // Dividing by a power of two is exact in float, so each position falls precisely on its
        // sample. The indices include both ends and the neighbours of 4096, where the middle stop
        // changes the transition.
        const float x = float(j) / 8192.0f;
        EXPECT_EQ(g.Lookup(x).value, g.InternalLookup(x).value) << j;
    }
    // Between two samples it is their RGB mix.
    const float x = 100.25f / 8192.0f;
    // 100.25 is exact too, so the weight between entries 100 and 101 is exactly 0.25 and the
    // values can be compared for equality.
    EXPECT_EQ(g.Lookup(x).value,
              ShapeKernel::CGradient::Blend(g.InternalLookup(100.0f / 8192.0f),
                                            g.InternalLookup(101.0f / 8192.0f), 0.25f)
                  .value);
    // A changed ramp is looked up afresh.
    g.SetRepeat(ShapeKernel::CGradient::kReversed);
    // The earlier lookups had already filled a table, so a stale one would still answer red here.
    // Reversed, position 0 shows the last stop, green.
    EXPECT_EQ(g.Lookup(0.0f).value, Rgb(0, 255, 0));
    const CPixel one = CPixel(Rgb(1, 2, 3));
    ASSERT_TRUE(g.SetColours(&one, 1));
    // The colour's mask is 0, so a mix of two equal entries has the same value as the colour
    // itself.
    EXPECT_EQ(g.Lookup(0.7f).value, one.value);
    g.Prep();
    // Calling Prep when lookups have already been made must not change what they return.
    EXPECT_EQ(g.Lookup(0.7f).value, one.value);
}

TEST(CGradientFill, LinearAndRadialPositions) {
    ShapeKernel::CGradient g;
    struct Case {
        const char* name;
        ShapeKernel::CGradientFill fill;
        int x, y;
        float position;
    };
    // Positions are taken at pixel centres, so column 31 on a length of 64 gives 31.5/64. They are
    // not held to 0 to 1: (0.5 - 10) / 10 is -0.95. Pixel (3, 4) lies 3 across and 4 down from the
    // centre (0.5, 0.5), a distance of 5 on a radius of 10. A line with no length, a zero radius
    // and a centre that is no number all give 0 rather than a division's result.
    Case cases[] = {
        {"linear along x", ShapeKernel::CGradientFill::Linear(g, 0, 0, 64, 0), 31, 5, 31.5f / 64},
        {"linear is constant across", ShapeKernel::CGradientFill::Linear(g, 0, 0, 64, 0), 31, 60,
         31.5f / 64},
        {"linear diagonal", ShapeKernel::CGradientFill::Linear(g, 0, 0, 32, 32), 15, 15,
         15.5f / 32},
        {"linear before its start", ShapeKernel::CGradientFill::Linear(g, 10, 0, 20, 0), 0, 0,
         -0.95f},
        {"linear on one point", ShapeKernel::CGradientFill::Linear(g, 5, 5, 5, 5), 30, 30, 0.0f},
        {"radial centre", ShapeKernel::CGradientFill::Radial(g, 32.5f, 32.5f, 10), 32, 32, 0.0f},
        {"radial at three-four-five", ShapeKernel::CGradientFill::Radial(g, 0.5f, 0.5f, 10), 3, 4,
         0.5f},
        {"radial of no radius", ShapeKernel::CGradientFill::Radial(g, 0, 0, 0), 3, 4, 0.0f},
        {"radial not a number", ShapeKernel::CGradientFill::Radial(g, NAN, 0, 5), 3, 4, 0.0f},
    };
    for (Case& c : cases) {
        EXPECT_NEAR(c.fill.Position(c.x, c.y), c.position, 1e-6) << c.name;
        CPixel span[3];
        // The span takes the row, the first column and the count. Starting one column early puts
        // the case's own pixel in the middle, with a neighbour on each side.
        c.fill.Span(c.y, c.x - 1, 3, span);
        EXPECT_EQ(span[1].value, g.Lookup(c.position).value) << c.name;
        EXPECT_EQ(span[0].value, g.Lookup(c.fill.Position(c.x - 1, c.y)).value) << c.name;
        EXPECT_EQ(span[2].value, g.Lookup(c.fill.Position(c.x + 1, c.y)).value) << c.name;
    }
}

TEST(CGradientFill, SpansAgreeWithSingleLookups) {
    // Whole rows of both fills over a ramp with every kind of transition,
    // against the gradient's own lookup of each pixel's position.
    const ShapeKernel::CGradient::Stop stops[] = {
        MakeStop(0.0f, Rgb(230, 40, 20, 5)), MakeStop(0.3f, Rgb(30, 90, 220), 1),
        MakeStop(0.6f, Rgb(250, 240, 120), 0, 1, 0.5f), MakeStop(0.9f, Rgb(10, 10, 10), 2)};
    // The repeat is applied by the gradient's lookup, so the fill's positions are the same in each
    // round and only the colours differ.
    for (int32_t repeat : {ShapeKernel::CGradient::kPlain, ShapeKernel::CGradient::kMirrored,
                           ShapeKernel::CGradient::kReversedDoubled}) {
        ShapeKernel::CGradient g;
        ASSERT_TRUE(g.SetStops(stops, 4));
        g.SetRepeat(repeat);
        // The fractional ends keep the positions off round values, where small differences between
        // two ways of computing them could stay hidden.
        ShapeKernel::CGradientFill fills[] = {
            ShapeKernel::CGradientFill::Linear(g, 3.3f, -2.1f, 57.9f, 40.2f),
            ShapeKernel::CGradientFill::Radial(g, 20.7f, 31.1f, 44.4f)};
        for (ShapeKernel::CGradientFill& fill : fills)
            for (int y : {-3, 0, 17, 63}) {
                // The columns run from -8 to 71 and one row is negative, so spans are also checked
                // at coordinates below zero.
                CPixel span[80];
                fill.Span(y, -8, 80, span);
                // The comparison is exact for each pixel: a span that let its position drift along
                // the row would differ from Position somewhere and fail.
                for (int i = 0; i < 80; ++i)
                    ASSERT_EQ(span[i].value, g.Lookup(fill.Position(i - 8, y)).value)
                        << "repeat " << repeat << " at " << i - 8 << "," << y;
            }
    }
}

TEST(CGradientFill, FillsTheRectangleInsideThePicture) {
    Utility::CRect bounds(0, 0, 32, 32);
    Utility::CPicture picture(&bounds);
    // The background carries mask 0x7F, while the black-to-white ramp gives mask 0, so an
    // untouched pixel cannot be mistaken for a filled one.
    picture.Fill(CPixel(0x7F123456u));
    ShapeKernel::CGradient g;
    ShapeKernel::CGradientFill radial = ShapeKernel::CGradientFill::Radial(g, 16.0f, 16.0f, 16.0f);
    // A rectangle wholly outside the picture reports false, having nothing to fill.
    EXPECT_FALSE(radial.FillPicture(picture, Utility::CRect(40, 40, 50, 50)));
    // The rectangle's numbers run top, left, bottom, right, with the bottom row left out. Clipped
    // to the picture, this one covers rows 0 to 19 over the full width.
    ASSERT_TRUE(radial.FillPicture(picture, Utility::CRect(-10, -10, 20, 50)));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t p = picture.Row(y)[x].value;
            // Rows from 20 down lie below the rectangle and must keep the background, so the
            // symmetry checks skip them.
            if (y >= 20) {
                EXPECT_EQ(p, 0x7F123456u) << x << "," << y;
                continue;
            }
            // Symmetric about the centre both ways.
            EXPECT_EQ(p, picture.Row(y)[31 - x].value) << x << "," << y;
            // Only rows 12 to 19 have their mirror row inside the filled part; row 11 would mirror
            // to row 20, which is still background.
            if (31 - y < 20) EXPECT_EQ(p, picture.Row(31 - y)[x].value) << x << "," << y;
        }
    // Dark in the middle, white past the radius.
    EXPECT_LT(picture.Row(15)[15].value & 0xFF, 16u);
    // This pixel's centre is about 21.9 from the middle, past the radius of 16, so its position
    // exceeds 1 and is held at the white end.
    EXPECT_EQ(picture.Row(0)[0].value, Rgb(255, 255, 255));
    // The same input gives the same pixels every time.
    Utility::CRect second_bounds(0, 0, 32, 32);
    Utility::CPicture second(&second_bounds);
    second.Fill(CPixel(0x7F123456u));
    // A fill made anew shows that the result does not depend on anything the first fill object
    // gathered while drawing.
    ShapeKernel::CGradientFill again = ShapeKernel::CGradientFill::Radial(g, 16.0f, 16.0f, 16.0f);
    again.FillPicture(second, Utility::CRect(-10, -10, 20, 50));
    // The whole picture is compared, so the rows outside the rectangle must match as well.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(second.Row(y)[x].value, picture.Row(y)[x].value);
}

} // namespace gradient_test
