// The media tools' base: weight profiles, noise, tracking conversion, the
// repeats of a pattern, redraw requests, the ramp and clone-source lookups
// and one colour's variability.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "brush/engine/brush_registry.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/cbrush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/perlin_noise.h"
#include "picture/mip_levels.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Records what the media code asks of the program.
class RecordingToolHost : public Brush::IBrushToolHost {
public:
    // The three vectors grow together, so index i in updates, modes and flags always describes the
    // same call.
    void output_point_update(const Rect& r, short mode, bool flag) override {
        updates.push_back(r);
        modes.push_back(mode);
        flags.push_back(flag);
    }
    void touch_canvas() override { ++touched; }
    void test_update_ramp() override { ++ramp_checks; }
    // An empty ramp is reported as a null pointer, which lets one test cover both the missing ramp
    // and the filled one.
    const uint32_t* sample_ramp() override { return ramp.empty() ? nullptr : ramp.data(); }
    // Each sampling method returns its own fixed value (0xA1 here, 0xC1 composited, 0x3F from
    // mips), so a result alone tells which path the lookup took.
    uint32_t tmap_alpha(Picture::picture* p, int32_t h, int32_t v) override {
        samples.push_back({'a', p, h, v, 0});
        return 0xA1;
    }
    uint32_t tmap_composited(Picture::canvas* c, int32_t h, int32_t v) override {
        samples.push_back({'c', c, h, v, 0});
        return 0xC1;
    }
    // The call is recorded and out is written even when has_mips is false. Only the return value
    // tells the caller whether the sample counts.
    bool mip_sample(Picture::picture* p, int32_t h, int32_t v, int32_t level, uint32_t& out) override {
        samples.push_back({'m', p, h, v, level});
        out = 0x3F;
        return has_mips;
    }

    // Positions and level are kept as the 16.16 fixed-point numbers the caller passed. The level
    // stays 0 for kinds 'a' and 'c', which are not given one.
    struct sample {
        char kind;
        Picture::picture* source;
        int32_t h, v, level;
    };
    std::vector<Rect> updates;
    std::vector<short> modes;
    std::vector<bool> flags;
    int touched = 0;
    int ramp_checks = 0;
    std::vector<uint32_t> ramp;
    std::vector<sample> samples;
    bool has_mips = false;
};

// A tool that paints nothing, for the base class's own helpers.
class PlainTool : public Brush::CBrush {
public:
    PlainTool() : Brush::CBrush(0, nullptr) {}
    int SetUpTool() override { return 0; }
    void SetUpToolStroke(Picture::picture*, Picture::canvas*, mask_entry*) override {}
    void PaintVector(int, Brush::BrushTrackingState*, Brush::BrushTrackingState*, bool,
                     Brush::BlendMode, bool, Brush::BrushTrackingState*,
                     Brush::PaintVectorArgs&) override {}
    void EndStroke(Utility::CRect&) override {}
    CPixel GetColor() override { return CPixel(0); }
    void SetColor(CPixel) override {}
    void Reset(int) override {}
};

class CBrushTest : public UndoTest {
protected:
    // The host is a member of the fixture, so the pointer handed over here is valid only until the
    // fixture is destroyed.
    void SetUp() override {
        UndoTest::SetUp();
        Brush::BrushToolHost::set(&host);
    }
    // Undoes the global state the tests touch: the installed host, the registry, the colour
    // procedure, and picture pointers that may refer to a test's local variables. Leaving one set
    // would let the next test follow a dangling pointer or inherit a setting. The base fixture is
    // torn down last, mirroring SetUp.
    void TearDown() override {
        Brush::BrushToolHost::set(nullptr);
        Brush::CBrushDispose();
        *engine_context().colormodifyproc = nullptr;
        Picture::clone_source = nullptr;
        Picture::main_drawing_buffer = nullptr;
        orvella_test::ResetEngineAndBrush();
        UndoTest::TearDown();
    }
    RecordingToolHost host;
};

TEST(CBrushHelpers, WeightProfilesFollowTheirCurvesAndClampTheDistance) {
    struct Case {
        int profile;
        float x;
        float expected;
    };
    // Profile 1 is (1 - x) squared, so 0.25 gives 0.75 * 0.75 = 0.5625, and distances -1 and 2
    // behave like 0 and 1. Numbers without a curve (0, 8, -3) give full weight. For profile 5 at
    // 0.94, the point is 0.06 inside the edge, half of the 0.12 rise, and 0.5 squared is 0.25; at
    // 0.76 it is halfway down the fall and gives 0.25 again.
    const Case cases[] = {
        {1, 0.25f, 0.5625f},  {1, -1.0f, 1.0f},     {1, 2.0f, 0.0f},
        {2, 0.5f, 0.5f},      {2, 1.0f, 0.0f},      {3, 0.3f, 0.7f},
        {7, 0.3f, 0.7f},      {4, 0.5f, 0.75f},     {6, 0.5f, 1.0f},
        {6, 0.9f, 0.5f},      {6, 1.0f, 0.0f},      {0, 0.7f, 1.0f},
        {8, 0.7f, 1.0f},      {-3, 0.2f, 1.0f},
        // The water-colour rim: rising over the outer 0.12, flat to 0.18,
        // falling to 0.3 of the radius inside the edge, nothing within.
        {5, 1.0f, 0.0f},      {5, 0.94f, 0.25f},    {5, 0.85f, 1.0f},
        {5, 0.76f, 0.25f},    {5, 0.5f, 0.0f},      {5, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Brush::CBrush::GetWeightFromProfile(c.profile, c.x), c.expected, 2e-6)
            << "profile " << c.profile << " at " << c.x;
}

TEST(CBrushHelpers, NoiseScaleMapsClumpinessToAFrequency) {
    // Three ranges are covered. Close to 0 the scale is exactly 1: 0.004 would otherwise give
    // about 0.94. Next comes (1 - x) to the 16th power, then the line (1 - x) * 0.01 + 0.00025.
    // The two formulas nearly meet at 0.263, about 0.00758 against 0.00762, and the added 0.00025
    // keeps the scale above zero at x = 1.
    const std::pair<float, float> cases[] = {
        {0.0f, 1.0f},
        {0.004f, 1.0f},
        {0.1f, std::pow(0.9f, 16.0f)},
        {0.2f, std::pow(0.8f, 16.0f)},
        {0.263f, 0.737f * 0.01f + 0.00025f},
        {0.5f, 0.005f + 0.00025f},
        {1.0f, 0.00025f},
    };
    for (auto [x, expected] : cases)
        EXPECT_NEAR(Brush::CBrush::GetNoiseScale(x), expected, 1e-7) << x;
}

TEST(CBrushHelpers, RandTableLiesStrictlyWithinHalfAUnitAndVaries) {
    // Both start beyond the opposite end of the permitted range, so the first value read replaces
    // each of them.
    float lo = 1, hi = -1;
    for (float v : Brush::engine_noise().values) {
        ASSERT_GT(v, -0.5f);
        ASSERT_LT(v, 0.5f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The bounds in the loop would also accept a table of zeros, so the extremes must come close
    // to both ends.
    EXPECT_LT(lo, -0.45f);
    EXPECT_GT(hi, 0.45f);
}

// Before the registry exists each engine's tools draw from that engine's own
// generator; once it exists, every engine's tools share the registry's.
TEST_F(CBrushTest, ToolsDrawFromTheEnginesOwnGeneratorUntilTheRegistryExists) {
    // The first half needs the registry to be absent, so any existing one is disposed of before
    // the generators are compared.
    Brush::CBrushDispose();
    Brush::brush_engine& owners = Brush::ActiveBrushOwner::get().engine();
    Brush::ActiveBrush brush;
    // A second engine that is never passed to CBrushInit. It shows that the switch to the
    // registry's generator reaches engines other than the one used to create it.
    auto other = std::make_unique<Brush::brush_engine>(brush);
    EXPECT_EQ(&Brush::tools_random(owners), &owners.own_random);
    EXPECT_EQ(&Brush::tools_random(*other), &other->own_random);
    ASSERT_TRUE(CBrushInit(owners));
    EXPECT_EQ(&Brush::tools_random(owners), Brush::pfBrushGlobals->random);
    EXPECT_EQ(&Brush::tools_random(*other), Brush::pfBrushGlobals->random);
}

TEST_F(CBrushTest, NoiseDrawsFromTheRegistryOrFollowsTheGradientNoise) {
    ASSERT_TRUE(CBrushInit(Brush::ActiveBrushOwner::get().engine()));
    Utility::CRandom& r = *Brush::pfBrushGlobals->random;
    Utility::CRandom& noise_random = Brush::tools_random(Brush::ActiveBrushOwner::get().engine());
    ASSERT_EQ(&noise_random, &r);
    r.SetSeed(1000);
    // The outputs start at 7 so that a zero afterwards proves the call wrote them.
    float out = 7, out2 = 7;
    // Too weak: nothing drawn, whatever the scale.
    Brush::CBrush::GetNoise(noise_random, 1, 2, out, 0, 1.0f, 0.001f);
    EXPECT_EQ(out, 0.0f);
    Brush::CBrush::GetNoise(noise_random, 1, 2, out, out2, 0, 1.0f, 0.0005f);
    EXPECT_EQ(out, 0.0f);
    EXPECT_EQ(out2, 0.0f);
    // The unchanged seed shows that the weak calls returned before taking a number, so they do not
    // shift the sequence for later callers.
    EXPECT_EQ(r.seed, 1000);

    // Coarse scale: successive random values of the registry's generator.
    Utility::CRandom expected;
    // A twin generator with the same seed predicts the draws. u1 must be taken before u2, because
    // the first number goes to out and the second to out2.
    expected.SetSeed(1000);
    const float u1 = float(double(expected.Random()) * double(expected.scale));
    const float u2 = float(double(expected.Random()) * double(expected.scale));
    Brush::CBrush::GetNoise(noise_random, 1, 2, out, out2, 0, 0.995f, 0.5f);
    // Subtracting 0.5 and doubling turns a unit value into the range -1 to 1, which the strength
    // 0.5 then halves. A unit value of 0.75 would give 0.25.
    EXPECT_FLOAT_EQ(out, (u1 - 0.5f) * 2 * 0.5f);
    EXPECT_FLOAT_EQ(out2, (u2 - 0.5f) * 2 * 0.5f);

    // Finer scales: the gradient noise at the scaled point, at z and z + 1.
    using Zantiq::Orvella::Brush::PerlinNoise;
    // Only x and y are multiplied by the scale: 10 * 0.25 = 2.5 and 20 * 0.25 = 5, while z stays
    // 3.5. The final argument, 2, multiplies the result.
    Brush::CBrush::GetNoise(noise_random, 10, 20, out, 3.5f, 0.25f, 2.0f);
    EXPECT_FLOAT_EQ(out, PerlinNoise::Noise(2.5f, 5.0f, 3.5f) * 2.0f);
    Brush::CBrush::GetNoise(noise_random, 10, 20, out, out2, 3.5f, 0.25f, 2.0f);
    EXPECT_FLOAT_EQ(out, PerlinNoise::Noise(2.5f, 5.0f, 3.5f) * 2.0f);
    EXPECT_FLOAT_EQ(out2, PerlinNoise::Noise(2.5f, 5.0f, 4.5f) * 2.0f);
    // The gradient branch takes no random numbers, so the seed still stands where the two coarse
    // draws left it.
    EXPECT_EQ(r.seed, expected.seed);
}

TEST_F(CBrushTest, TrackingStateBecomesPixelsRadiansAndFractions) {
    PlainTool tool;
    Utility::BrushSavePnt p;
    // Positions are 16.16 fixed point, so this is 3.5 pixels. Pressure and wheel use 65536 for 1.
    // Bearing and rotation use 65536 for a full turn, but for tilt the same number means a quarter
    // turn.
    p.x = 3 * 65536 + 32768;
    p.y = -2 * 65536;
    p.pressure = 32768;
    p.bearing = 16384;  // a quarter turn
    p.rotation = 49152; // three quarters
    p.tilt = 65536;     // upright
    p.wheel = 16384;
    Brush::BrushTrackingState s{&p};
    Brush::CStrokeData d;
    tool.ConvertTrackingState(&s, &d);
    EXPECT_FLOAT_EQ(d.x, 3.5f);
    EXPECT_FLOAT_EQ(d.y, -2.0f);
    EXPECT_FLOAT_EQ(d.pressure, 0.5f);
    EXPECT_FLOAT_EQ(d.pressure_cubed, 0.125f);
    EXPECT_FLOAT_EQ(d.bearing, float(M_PI / 2));
    EXPECT_FLOAT_EQ(d.rotation, float(3 * M_PI / 2));
    EXPECT_FLOAT_EQ(d.tilt, float(M_PI / 2));
    EXPECT_FLOAT_EQ(d.wheel, 0.25f);

    // A rotated view turns the bearing and rotation back, within one turn.
    Picture::canvas* c = Document(10, 10);
    Picture::main_drawing_buffer = c;
    // The canvas rotation is in radians times 65536, unlike the pen's angles, where 65536 is a
    // whole turn.
    c->rotation = int32_t(std::lround(M_PI * 65536)); // half a turn
    tool.ConvertTrackingState(&s, &d);
    // A quarter turn less half a turn is -π/2, so a full turn is added and the bearing becomes
    // 3π/2. The rotation, 3π/2 - π, is already in range and is not adjusted.
    EXPECT_NEAR(d.bearing, M_PI / 2 - M_PI + 6.2831855, 1e-4);
    EXPECT_NEAR(d.rotation, M_PI / 2, 1e-4);
    c->rotation = -int32_t(std::lround(M_PI * 65536));
    tool.ConvertTrackingState(&s, &d);
    // With the view turned the other way the sum is 5π/2, more than one turn, so a full turn is
    // taken off and π/2 remains.
    EXPECT_NEAR(d.rotation, 3 * M_PI / 2 + M_PI - 6.2831855, 1e-4);

    // Nothing to convert leaves the record alone.
    Brush::CStrokeData untouched;
    untouched.x = 42;
    tool.ConvertTrackingState(nullptr, &untouched);
    EXPECT_EQ(untouched.x, 42);
}

TEST_F(CBrushTest, PatternRepeatsVisitTheEightNeighbouringTiles) {
    struct Case {
        int type;
        std::vector<std::pair<float, float>> positions;
    };
    const float W = 100, H = 60, S = 25;
    // Offsets from the starting point, in the order they must be visited. Type 1 is a plain grid.
    // Type 2 slides the rows above and below sideways by the shift, so one corner is 25 - 100 =
    // -75 across. Type 3 slides the left and right columns vertically instead.
    const Case cases[] = {
        {1, {{W, 0}, {W, H}, {0, H}, {-W, H}, {-W, 0}, {-W, -H}, {0, -H}, {W, -H}}},
        {2, {{W, 0}, {W + S, H}, {S, H}, {S - W, H}, {-W, 0}, {-W - S, -H}, {-S, -H}, {W - S, -H}}},
        {3, {{0, H}, {W, H + S}, {W, S}, {W, S - H}, {0, -H}, {-W, -H - S}, {-W, -S}, {-W, H - S}}},
    };
    Picture::picture pattern;
    pattern.width = 100;
    pattern.height = 60;
    pattern.pattern_shift = 25;
    pattern.is_pattern = true;
    for (const Case& c : cases) {
        pattern.pattern_type = int16_t(c.type);
        // The index and position are both input and output: each call moves them on to the next
        // tile, so the loop must pass the same variables back unchanged. The starting point 7, 9
        // is subtracted to leave pure offsets.
        short index = 0;
        float x = 7, y = 9;
        std::vector<std::pair<float, float>> seen;
        while (Brush::CBrush::NextWrapAroundAlias(index, x, y, &pattern))
            seen.push_back({x - 7, y - 9});
        EXPECT_EQ(index, 8);
        EXPECT_EQ(seen, c.positions) << "pattern type " << c.type;
    }
    // Not a pattern, or a pattern kind without repeats: none at all.
    short index = 0;
    float x = 1, y = 1;
    pattern.pattern_type = 4;
    EXPECT_FALSE(Brush::CBrush::NextWrapAroundAlias(index, x, y, &pattern));
    pattern.pattern_type = 1;
    pattern.is_pattern = false;
    EXPECT_FALSE(Brush::CBrush::NextWrapAroundAlias(index, x, y, &pattern));
    // A refused call leaves the index and position as they were, so callers can go on using the
    // original point.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(x, 1);
}

TEST_F(CBrushTest, UpdateRedrawsNonEmptyRectanglesAndMarksTheCanvas) {
    PlainTool tool;
    // Arguments run top, left, bottom, right. This one has width but a negative height, and that
    // is enough to suppress both the redraw and the canvas mark.
    Utility::CRect empty(10, 10, 5, 20); // bottom above top
    tool.Update(empty, true);
    EXPECT_TRUE(host.updates.empty());
    EXPECT_EQ(host.touched, 0);
    Utility::CRect area(1, 2, 30, 40);
    tool.Update(area, true);
    ASSERT_EQ(host.updates.size(), 1u);
    EXPECT_EQ(host.updates[0].top, 1);
    EXPECT_EQ(host.updates[0].left, 2);
    EXPECT_EQ(host.updates[0].bottom, 30);
    EXPECT_EQ(host.updates[0].right, 40);
    EXPECT_EQ(host.modes[0], 1);
    EXPECT_TRUE(host.flags[0]);
    EXPECT_EQ(host.touched, 1);
    // Coordinates past the 16-bit range are held at its ends, not wrapped.
    Utility::CRect huge(0, 0, 70000, 40000);
    tool.Update(huge, false);
    // Cut to 16 bits, 70000 would become 4464 and 40000 would become -25536. Index 1 relies on the
    // empty rectangle having recorded nothing.
    EXPECT_EQ(host.updates[1].bottom, 32767);
    EXPECT_EQ(host.updates[1].right, 32767);
}

TEST_F(CBrushTest, GradientLookupReadsTheRampAfterRefreshingIt) {
    EXPECT_EQ(Brush::GradientLookup(0.5f), 0u); // no ramp: black
    // The ramp is refreshed even when the host then has none to offer.
    EXPECT_EQ(host.ramp_checks, 1);
    // With 4097 entries, position 1.0 lands on the last one, 4096. Each entry holds its own index,
    // so the result shows directly which entry was read.
    host.ramp.resize(4097);
    for (int i = 0; i < 4097; ++i) host.ramp[size_t(i)] = uint32_t(i);
    // Position times 4096, with the fraction dropped: 0.25 + 1/65536 gives 1024.0625 and reads
    // entry 1024. Positions outside 0 to 1 use the nearest end, and a NaN reads entry 0.
    const std::pair<float, uint32_t> cases[] = {
        {-1.0f, 0}, {0.0f, 0}, {0.5f, 2048}, {0.25f + 1.0f / 65536, 1024}, {1.0f, 4096}, {2.0f, 4096},
        {std::nanf(""), 0},
    };
    for (auto [t, entry] : cases)
        EXPECT_EQ(Brush::GradientLookup(t), entry) << t;
}

TEST_F(CBrushTest, PatternLookupSamplesTheCloneSourceAtFractionsOfItsSize) {
    EXPECT_EQ(Brush::PatternLookup(0.5f, 0.5f), 0u); // no clone source
    // Without a clone source the lookup answers by itself and never reaches the host.
    EXPECT_TRUE(host.samples.empty());
    Picture::picture source;
    source.width = 200;
    source.height = 100;
    Picture::clone_source = &source;
    EXPECT_EQ(Brush::PatternLookup(0.25f, 0.5f), 0xA1u);
    ASSERT_EQ(host.samples.size(), 1u);
    // The first argument of the lookup is the vertical fraction: 0.25 of height 100 is 25, and 0.5
    // of width 200 is 100. Unequal sizes and fractions would expose a swap.
    EXPECT_EQ(host.samples[0].h, 100 * 65536);
    EXPECT_EQ(host.samples[0].v, 25 * 65536);
    // Positions round to the nearest 1/65536, ties to even.
    source.width = 1;
    // With a width of 1 the fraction is the position itself, so 1.5 and 2.5 units reach the
    // rounding step untouched. Both become 2, whereas rounding halves up would turn 2.5 into 3.
    Brush::PatternLookup(0.0f, 1.5f / 65536);
    EXPECT_EQ(host.samples.back().h, 2);
    Brush::PatternLookup(0.0f, 2.5f / 65536);
    EXPECT_EQ(host.samples.back().h, 2);
    // Without mip levels the level is not asked for.
    Brush::PatternLookup(0.0f, 0.0f, 1.5f);
    EXPECT_EQ(host.samples.back().kind, 'a');

    // A document canvas is sampled composited.
    Picture::canvas* doc = Document(40, 80);
    Picture::clone_source = doc;
    EXPECT_EQ(Brush::PatternLookup(0.5f, 0.5f), 0xC1u);
    EXPECT_EQ(host.samples.back().kind, 'c');
    // Document takes the height first, so this canvas is 80 wide and 40 high, and its middle is at
    // 40, 20.
    EXPECT_EQ(host.samples.back().h, 40 * 65536);
    EXPECT_EQ(host.samples.back().v, 20 * 65536);
}

TEST_F(CBrushTest, PatternLookupUsesMipLevelsWhenThePictureHasThem) {
    Picture::picture source;
    source.width = 64;
    source.height = 64;
    // Only its presence is read: the host answers the sample.
    struct PresentMip : Picture::IMip {
        uint32_t MipSample(int, int, int, int) override { return 0; }
        int LevelCount() const override { return 1; }
    } present;
    source.mip = &present;
    Picture::clone_source = &source;
    host.has_mips = true;
    EXPECT_EQ(Brush::PatternLookup(0.5f, 0.25f, 2.25f), 0x3Fu);
    ASSERT_EQ(host.samples.size(), 1u);
    EXPECT_EQ(host.samples[0].kind, 'm');
    EXPECT_EQ(host.samples[0].h, 16 * 65536);
    EXPECT_EQ(host.samples[0].v, 32 * 65536);
    // The level is passed as 16.16 fixed point too, so its fraction survives: 2.25 is 2 * 65536 +
    // 16384.
    EXPECT_EQ(host.samples[0].level, 2 * 65536 + 16384);
    // Levels without data fall back to the plain sample.
    host.has_mips = false;
    // The host still writes 0x3F before returning false, so getting 0xA1 shows that the refused
    // value is discarded.
    EXPECT_EQ(Brush::PatternLookup(0.5f, 0.25f, 2.25f), 0xA1u);
    // The mip object is declared after the picture and so is destroyed first. Clearing the pointer
    // keeps the picture from outliving what it refers to.
    source.mip = nullptr;
}

TEST_F(CBrushTest, DefaultSampleIsBilinearAndClampedToThePicture) {
    // Removing the recording host makes get() hand out the built-in one, whose sampling is tested
    // here.
    Brush::BrushToolHost::set(nullptr);
    Picture::canvas* c = Document(4, 4, 0x00000000u);
    SetPixel(c, 1, 1, 0x00000000u);
    SetPixel(c, 2, 1, 0x00FF0000u);
    SetPixel(c, 1, 2, 0xFF000000u);
    SetPixel(c, 2, 2, 0x000000FFu);
    Brush::IBrushToolHost& host_default = Brush::BrushToolHost::get();
    EXPECT_EQ(host_default.tmap_alpha(c, 1 << 16, 1 << 16), 0x00000000u);
    EXPECT_EQ(host_default.tmap_alpha(c, 2 << 16, 1 << 16), 0x00FF0000u);
    // Halfway across: each byte halfway between its neighbours.
    EXPECT_EQ(host_default.tmap_alpha(c, (1 << 16) + 32768, 1 << 16), 0x007F0000u);
    // The point lies midway between bytes 0x00 and 0xFF. The exact value 127.5 is cut to 127,
    // which is 0x7F, not rounded up to 0x80.
    EXPECT_EQ(host_default.tmap_alpha(c, 1 << 16, (1 << 16) + 32768), 0x7F000000u);
    // Past the edges the edge pixels repeat.
    SetPixel(c, 3, 3, 0x00123456u);
    // Column and row 50 are held at 3, the last of this 4 by 4 picture. In the next check, -5 is
    // held at 0.
    EXPECT_EQ(host_default.tmap_alpha(c, 50 << 16, 50 << 16), 0x00123456u);
    EXPECT_EQ(host_default.tmap_alpha(c, -(5 << 16), -(5 << 16)), 0x00000000u);
    EXPECT_EQ(host_default.tmap_alpha(nullptr, 0, 0), 0u);
}

// A variability procedure that records its calls: it applies when `applies`
// is set, works in HSV when `hsv` is set, and adds 1 to the colour.
struct Variability {
    // Static because proc is installed as a plain function pointer and has no object to read from.
    // The values therefore last between cases and must be set again for each one.
    static inline bool applies = false, hsv = false;
    static inline std::vector<std::pair<int, uint32_t>> calls;
    // Message 2 asks whether the procedure applies, 1 whether it works in HSV, and 3 has it change
    // the colour in place. A null colour is logged as 0, but message 3 needs a real one.
    static bool proc(Brush::BrushCMPMessage op, Brush::BrushTrackingState*, uint32_t* c) {
        calls.push_back({op, c ? *c : 0});
        if (op == 2) return applies;
        if (op == 1) return hsv;
        if (op == 3) *c += 1;
        return 0;
    }
};

TEST_F(CBrushTest, ColourVariabilityWorksInTheSpaceTheProcedureAsksFor) {
    const uint32_t rgb = 0x00336699u, hsv = Utility::rgb2hsv(rgb);
    // No procedure: the colour as it is, converted to RGB.
    EXPECT_EQ(Brush::GetRandomHSVColor(hsv, nullptr), Utility::hsv2rgb(hsv));
    EXPECT_EQ(Brush::GetRandomRGBColor(rgb, nullptr), rgb);
    *engine_context().colormodifyproc = &Variability::proc;
    struct Case {
        bool applies, hsv;
        uint32_t from_hsv, from_rgb;
    };
    // When the procedure does not apply, its HSV answer makes no difference. When it does, the
    // added 1 shows where the change happened: before the conversion back from HSV in the third
    // row, directly on the RGB value in the fourth.
    const Case cases[] = {
        {false, false, Utility::hsv2rgb(hsv), rgb},
        {false, true, Utility::hsv2rgb(hsv), rgb},
        {true, true, Utility::hsv2rgb(hsv + 1), Utility::hsv2rgb(Utility::rgb2hsv(rgb) + 1)},
        {true, false, Utility::hsv2rgb(hsv) + 1, rgb + 1},
    };
    for (const Case& c : cases) {
        Variability::applies = c.applies;
        Variability::hsv = c.hsv;
        Variability::calls.clear();
        EXPECT_EQ(Brush::GetRandomHSVColor(hsv, nullptr), c.from_hsv) << c.applies << c.hsv;
        EXPECT_EQ(Brush::GetRandomRGBColor(rgb, nullptr), c.from_rgb) << c.applies << c.hsv;
        EXPECT_EQ(Variability::calls.front().first, 2);
        // Two lookups run per case. If the procedure does not apply, each stops after message 2,
        // giving 2 calls. Otherwise each sends messages 2, 1 and 3 once, giving 6.
        EXPECT_EQ(Variability::calls.size(), c.applies ? 6u : 2u);
    }
}

TEST_F(CBrushTest, FeatureSizeIsTheVariantsWhateverTheArguments) {
    PlainTool tool;
    // Differs from the arguments 1 and 2 below, so a size taken from either would be noticed. It
    // is exact in binary, which permits the plain equality check.
    active_brush().bdef.feature_size = 3.25f;
    EXPECT_EQ(tool.SetUpFeature(active_brush().bdef, 1, 2), 3.25f);
    EXPECT_EQ(tool.target, nullptr);
    EXPECT_EQ(tool.noise_time, 0.0f);
}

} // namespace
