// The classic diffusion steps: the wind table's weights (angles outside one
// turn included), the move of water and dye between two pixels, one wet
// pixel handing water two pixels (or one) away, wind and grain steering the
// water, the layer's edge losing what crosses it, the wet rectangle growing
// inside the layer, and ticks settling all the dye before the layer dries.
#include "classic_fixture.h"

#include <cmath>

namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using namespace Zantiq::Orvella::Wet::classic_watercolor;
using ClassicDiffusionTest = ClassicTest;

constexpr float kPi = 3.14159265f;

// The expected weights follow from the ring of 16 pixels two away. Slot 0 points at (2, 0) and
// slot 1 at (2, 1 up), which lies at atan(1/2) = 26.57 degrees. An angle of 10 degrees is 10 /
// 26.57 = 0.3764 of the way, so slot 1 gets 0.3764 and slot 0 the remaining 0.6236. With the
// accurate flag the next direction is slot 2 at 45 degrees, and 10 / 45 = 0.2222.
TEST(ClassicWindTable, SharesTheWindBetweenTheTwoNearestDirections) {
    const struct Case {
        float degrees;
        bool accurate;
        int first;
        float first_weight;
        int second;
        float second_weight;
    } cases[] = {
        {0, false, 0, 1.0f, 1, 0.0f},
        {90, false, 4, 1.0f, 3, 0.0f},
        {10, false, 0, 0.6236f, 1, 0.3764f},
        {350, false, 15, 0.3764f, 0, 0.6236f},
        {10, true, 0, 0.7778f, 2, 0.2222f},
        // Angles outside one turn are taken modulo a turn.
        {-10, false, 15, 0.3764f, 0, 0.6236f},
        {370, false, 0, 0.6236f, 1, 0.3764f},
        {359.99999f, false, 0, 1.0f, 1, 0.0f},
    };
    // The literal 359.99999f has no float of its own: floats near 360 lie about 0.00003 apart, so
    // it rounds to 360. That case therefore tests a whole turn, which must land on slot 0 and not
    // one past the last slot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        BrushDef::BrushDefinition b;
        b.diffuse_direction = c.degrees * kPi / 180.0f;
        b.diffuse_accurate = c.accurate;
        wind_table t;
        t.update(settings_of(b));
        // The tolerance covers weights written to four decimals and the rounding of degrees to
        // radians.
        EXPECT_NEAR(t.diffuse_direc_table[c.first], c.first_weight, 2e-4);
        EXPECT_NEAR(t.diffuse_direc_table[c.second], c.second_weight, 2e-4);
        // The two checks above look at two slots. The sum shows that no weight has strayed into
        // the others.
        float sum = 0;
        for (float w : t.diffuse_direc_table) sum += w;
        EXPECT_NEAR(sum, 1.0f, 1e-5);
    }
    // Any angle at all gives weights in 0..1 that sum to 1.
    for (float angle = -20.0f; angle < 20.0f; angle += 0.0137f) {
        // The angle is in radians here, so -20 to 20 covers a little more than three turns each
        // way. The step does not divide a turn evenly, so each turn is sampled at different
        // angles.
        BrushDef::BrushDefinition b;
        b.diffuse_direction = angle;
        b.diffuse_accurate = 0;
        wind_table t;
        t.update(settings_of(b));
        float sum = 0;
        for (float w : t.diffuse_direc_table) {
            EXPECT_GE(w, 0.0f) << angle;
            EXPECT_LE(w, 1.0f) << angle;
            sum += w;
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5) << angle;
    }
}

// A hand-made mark in the table tells a rebuild from a skipped update, as the weights alone would
// look the same after both.
TEST(ClassicWindTable, IsRebuiltOnlyWhenTheSettingsChange) {
    BrushDef::BrushDefinition b;
    b.diffuse_direction = 0.0f;
    b.diffuse_accurate = 0;
    wind_table t;
    t.update(settings_of(b));
    EXPECT_TRUE(t.diffuse_direc_ready);
    t.diffuse_direc_table[7] = 0.5f; // a mark that a rebuild clears
    t.update(settings_of(b));
    EXPECT_EQ(t.diffuse_direc_table[7], 0.5f);
    // The strength changes but not the angle. At angle 0 slot 7 has weight 0, so the mark must
    // give way to 0 if the table was made again.
    b.diffuse_direction_amount = 1.0f;
    t.update(settings_of(b));
    EXPECT_EQ(t.diffuse_direc_table[7], 0.0f);
    EXPECT_EQ(t.installed_diffuse_direc_amount, 1.0f);
}

// A neighbour's potential: water and grain differences, the draw, and the
// wind bonus when the draw falls under the direction's chance.
TEST(ClassicPotential, AddsTheDrawAndTheWind) {
    settings s;
    s.capillary_factor = 0.25f;
    s.diffuse_direction_amount = 1.0f;
    wind_table wind;
    // A weight of 1 gives direction 3 a certain chance, so the result does not depend on which
    // number is drawn. Direction 2 keeps its weight of 0.
    wind.diffuse_direc_table[3] = 1.0f;
    RandomBuffer& random = RandomBuffer::instance();
    random.Init(10000); // as the area's start-up makes it
    random.Reset(5);
    // The draw is read first and the buffer reset to the same place, so value() takes this same
    // number and the expected sum can include it.
    const float r = random.Next();
    random.Reset(5);
    // Grain gives 4 * 0.25 = 1 and the wind gives 40 at strength 1, so the sum is 0.5 + 1 + 40 +
    // r. The comparison is exact, with no allowance for rounding.
    EXPECT_EQ(value(0.5f, 4, 3, s, wind, random), 0.5f + 1.0f + 40.0f + r);
    // A reset to 5 puts the cursor at 5 modulo the buffer's size, and one draw moves it on by one.
    // A second draw inside value() would shift the sequence for the pixels that come after.
    EXPECT_EQ(random.cursor(), 5 % random.count() + 1) << "one draw";
    random.Reset(5);
    EXPECT_EQ(value(0.5f, -4, 2, s, wind, random), 0.5f - 1.0f + r) << "no wind in direction 2";
}

// The water moved is the difference times the amount, and dye leaves in the same proportion as
// water. In the first case (1.0 - 0.5) * 0.5 = 0.25 of the centre's 1.0 moves, so the channels
// 100, 200 and 300 drop to 75, 150 and 225. In the third case 10 units move to a channel at 1020,
// which stops at 1023 and does not carry into the next ten bits. In the last, a difference of 2 is
// held to the 1.0 the centre has.
TEST(ClassicMove, MovesAShareOfWaterAndDye) {
    const struct Case {
        const char* what;
        uint32_t centre_dye;
        float centre_water, neighbour_water, amount;
        uint32_t neighbour_dye;
        uint32_t centre_dye_after, neighbour_dye_after;
        float centre_water_after, neighbour_water_after;
    } cases[] = {
        {"a quarter moves", 100 << 20 | 200 << 10 | 300, 1.0f, 0.5f, 0.5f, 0, 75 << 20 | 150 << 10 | 225,
         25 << 20 | 50 << 10 | 75, 0.75f, 0.75f},
        {"a wetter neighbour takes nothing", 100 << 20, 1.0f, 1.0f, 0.5f, 0, 100 << 20, 0, 1.0f, 1.0f},
        {"a neighbour channel stops at 1023", 40 << 20, 1.0f, 0.0f, 0.25f, 1020u << 20, 30 << 20, 1023u << 20,
         0.75f, 0.25f},
        {"without dye only water moves", 0, 1.0f, 0.0f, 0.5f, 0, 0, 0, 0.5f, 0.5f},
        {"never more than the centre holds", 100 << 20, 1.0f, -1.0f, 1.0f, 0, 0, 100 << 20, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // diffuse() takes the starting values and the running ones as separate arguments. Here
        // both begin equal, so what is left in the running ones is the effect of a single move.
        unsigned int centre = c.centre_dye, neighbour = c.neighbour_dye;
        float cw = c.centre_water, nw = c.neighbour_water;
        diffuse(c.centre_dye, c.centre_water, centre, cw, c.neighbour_water, neighbour, nw, c.amount);
        EXPECT_EQ(centre, c.centre_dye_after);
        EXPECT_EQ(neighbour, c.neighbour_dye_after);
        EXPECT_EQ(cw, c.centre_water_after);
        EXPECT_EQ(nw, c.neighbour_water_after);
    }
}

// The pixels of the layer that hold water: (column, row, water).
struct wet_pixel {
    // When the plane read is a dye plane, the water field holds dye bits read as a float and has
    // no meaning. The tests then use just the count or the emptiness of the list.
    int x, y;
    float water;
};
// A pixel counts as wet when its 32-bit word is not zero, which is why the same scan serves water
// and dye planes. The result comes in row order, left to right.
std::vector<wet_pixel> WetPixels(water_color_layer* l, RIP::IPictureDatabase* db) {
    std::vector<wet_pixel> out;
    for (int y = 0; y < l->height; ++y) {
        std::vector<uint32_t> row(size_t(l->width));
        EXPECT_TRUE(tile_store::get_row(db, y, 0, l->width, row.data()));
        for (int x = 0; x < l->width; ++x) {
            if (row[size_t(x)] == 0) continue;
            float w;
            std::memcpy(&w, &row[size_t(x)], 4);
            out.push_back({x, y, w});
        }
    }
    return out;
}

// With no wind, no capillary pull and equal dry neighbours, the random draw alone picks where the
// water goes. The test therefore checks the distance and not the direction.
TEST_F(ClassicDiffusionTest, OneWetPixelHandsWaterToOneNeighbour) {
    for (const bool small : {false, true}) {
        SCOPED_TRACE(small);
        water_color_layer* l = Layer(240, 240);
        ASSERT_NE(l, nullptr);
        WetPixel(l, 100, 100, 1.0f, 0);
        ASSERT_TRUE(small ? l->diffuse_step_small(active_brush().bdef) : l->diffuse_step(active_brush().bdef));
        const std::vector<wet_pixel> wet = WetPixels(l, l->water());
        ASSERT_EQ(wet.size(), 2u);
        const int reach = small ? 1 : 2;
        for (const wet_pixel& p : wet) {
            // Half of the difference of 1.0 moves, so both pixels end at 0.5.
            EXPECT_EQ(p.water, 0.5f);
            if (p.x == 100 && p.y == 100) continue;
            // The larger of the two offsets is the ring the pixel lies on: 2 for the normal step,
            // 1 for the small one.
            EXPECT_EQ(std::max(std::abs(p.x - 100), std::abs(p.y - 100)), reach);
        }
        EXPECT_TRUE(WetPixels(l, l->sus_dye()).empty()) << "no dye appears";
        // The rectangle grows by the full reach on all four sides, whichever neighbour got the
        // water. The right and bottom edges are exclusive: pixel 100 gives 101, and a reach of 2
        // makes it 103.
        EXPECT_EQ(l->wet_rect.top, 100 - reach);
        EXPECT_EQ(l->wet_rect.left, 100 - reach);
        EXPECT_EQ(l->wet_rect.bottom, 101 + reach);
        EXPECT_EQ(l->wet_rect.right, 101 + reach);
        DisposeDocument();
    }
}

// Rows grow downwards, so wind at 90 degrees lowers the row: (100, 100) hands its water to (100,
// 98). The small step covers half that distance.
TEST_F(ClassicDiffusionTest, WindAndGrainSteerTheWater) {
    const struct Case {
        const char* what;
        float degrees, wind, capillary;
        bool small;
        int x, y; // where the water goes from (100, 100)
    } cases[] = {
        {"wind to the right", 0, 100, 0, false, 102, 100},
        {"wind up", 90, 100, 0, false, 100, 98},
        {"wind up and to the left", 135, 100, 0, false, 98, 98},
        {"wind to the left, small step", 180, 100, 0, true, 99, 100},
        {"wind down, small step", 270, 100, 0, true, 100, 101},
        {"rough grain at (102, 98) draws the water", 0, 0, 10, false, 102, 98},
        {"rough grain at (101, 99) draws the water, small step", 0, 0, 10, true, 101, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ClassicBrush() resets the active brush and returns a reference to it, so what is set
        // here is what the step below reads, and nothing carries over from the previous case.
        BrushDef::BrushDefinition& b = ClassicBrush();
        b.diffuse_direction = c.degrees * kPi / 180.0f;
        b.diffuse_direction_amount = c.wind;
        b.capillary_factor = c.capillary;
        // The small step goes with the accurate table, which shares the wind between the even
        // slots, the directions of the eight nearest pixels.
        b.diffuse_accurate = c.small;
        const int gx = c.x, gy = c.y;
        // One pixel has full grain and the rest have none. In the wind cases the capillary factor
        // is 0, so the grain has no say there.
        FunctionGrain grain([&](int x, int y) { return uint8_t(x == gx && y == gy ? 255 : 0); });
        // The slot is declared after the grain it points to, so it is released first and does not
        // outlive it.
        orvella_test::ScopedSlot<LatticeGrain> paper(&grain);
        water_color_layer* l = Layer(240, 240);
        ASSERT_NE(l, nullptr);
        WetPixel(l, 100, 100, 1.0f, Dye(100, 0, 0));
        ASSERT_TRUE(c.small ? l->diffuse_step_small(active_brush().bdef) : l->diffuse_step(active_brush().bdef));
        EXPECT_EQ(WaterAt(l, c.x, c.y), 0.5f);
        EXPECT_EQ(Word(l->sus_dye(), c.x, c.y), Dye(50, 0, 0));
        EXPECT_EQ(Word(l->sus_dye(), 100, 100), Dye(50, 0, 0));
        DisposeDocument();
    }
}

// Both runs reset the draws to the same place, so any difference between the planes could come
// from the angle alone.
TEST_F(ClassicDiffusionTest, WithoutStrengthTheWindChangesNothing) {
    auto run = [&](float degrees) {
        BrushDef::BrushDefinition& b = ClassicBrush();
        b.diffuse_direction = degrees * kPi / 180.0f;
        b.diffuse_direction_amount = 0.0f;
        RandomBuffer::instance().Reset(7);
        water_color_layer* l = Layer(240, 240);
        // Pixels three apart with a reach of two can hand water to the same neighbours, and the
        // uneven amounts make the outcome sensitive to any change of potential.
        for (int x = 50; x < 150; x += 3) WetPixel(l, x, 120, 1.0f + float(x % 5), Dye(200, 100, 0));
        EXPECT_TRUE(l->diffuse_step(active_brush().bdef));
        std::vector<uint32_t> planes = Plane(l->water(), 240, 240);
        const std::vector<uint32_t> dye = Plane(l->sus_dye(), 240, 240);
        planes.insert(planes.end(), dye.begin(), dye.end());
        DisposeDocument();
        return planes;
    };
    EXPECT_TRUE(run(0) == run(180));
}

// Each case puts the wet pixel on a border and blows outwards, so the chosen neighbour lies off
// the layer.
TEST_F(ClassicDiffusionTest, TheLayersEdgeLosesWhatCrossesIt) {
    const struct Case {
        int x, y;
        float degrees;
        bool small;
    } cases[] = {{0, 0, 180, false}, {239, 239, 0, false}, {0, 120, 180, true}, {120, 0, 90, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        BrushDef::BrushDefinition& b = ClassicBrush();
        b.diffuse_direction = c.degrees * kPi / 180.0f;
        b.diffuse_direction_amount = 100.0f;
        water_color_layer* l = Layer(240, 240);
        ASSERT_NE(l, nullptr);
        WetPixel(l, c.x, c.y, 1.0f, Dye(100, 0, 0));
        ASSERT_TRUE(c.small ? l->diffuse_step_small(active_brush().bdef) : l->diffuse_step(active_brush().bdef));
        // The half that crossed is neither kept by the pixel nor wrapped to the opposite side, so
        // 0.5 of the 1.0 remains.
        EXPECT_EQ(TotalWater(l), 0.5);
        EXPECT_EQ(WetPixels(l, l->sus_dye()).size(), 1u) << "the dye that left is gone";
        // Growth by the reach would give -2 at the top left corner and 242 at the bottom right, so
        // the rectangle has to be clipped to the layer.
        EXPECT_GE(l->wet_rect.top, 0);
        EXPECT_GE(l->wet_rect.left, 0);
        EXPECT_LE(l->wet_rect.bottom, 240);
        EXPECT_LE(l->wet_rect.right, 240);
        DisposeDocument();
    }
}

// An amount of 3 asks for three times the difference of 1.0. The move is held to the water
// present, so the centre ends at exactly 0 and its dye goes with it in full.
TEST_F(ClassicDiffusionTest, ADiffusionAmountAbove1MovesAtMostTheWhole) {
    BrushDef::BrushDefinition& b = ClassicBrush();
    b.diffusion_amount = 3.0f;
    b.diffuse_direction_amount = 100.0f; // to the right
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    WetPixel(l, 100, 100, 1.0f, Dye(100, 0, 7));
    ASSERT_TRUE(l->diffuse_step(active_brush().bdef));
    EXPECT_EQ(WaterAt(l, 100, 100), 0.0f);
    EXPECT_EQ(WaterAt(l, 102, 100), 1.0f);
    EXPECT_EQ(Word(l->sus_dye(), 100, 100), 0u);
    EXPECT_EQ(Word(l->sus_dye(), 102, 100), Dye(100, 0, 7));
}

TEST_F(ClassicDiffusionTest, ADryLayerIsLeftAlone) {
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    WetPixel(l, 100, 100, 1.0f, Dye(100, 0, 0));
    // This must follow WetPixel, which marks the layer as not dry. The pixel still holds water, so
    // a step that ignored the flag would move it.
    l->dry = 1;
    const Rect before = l->wet_rect;
    // Doing nothing counts as success: both steps return true on a dry layer.
    ASSERT_TRUE(l->diffuse_step(active_brush().bdef));
    ASSERT_TRUE(l->diffuse_step_small(active_brush().bdef));
    EXPECT_EQ(WetPixels(l, l->water()).size(), 1u);
    EXPECT_EQ(l->wet_rect.top, before.top);
    EXPECT_EQ(l->wet_rect.right, before.right);
}

// Ticks spread the wash, then it dries: all the dye ends in the paper, the
// layer is dry and its wet rectangle empty.
TEST_F(ClassicDiffusionTest, TicksSpreadThePaintAndSettleIt) {
    // Slow drying leaves the water time to travel before it is gone.
    ClassicBrush().evaporation_threshold = 0.05f;
    ClassicBrush().dry_rate = 0.1f;
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    for (int y = 110; y < 120; ++y)
        for (int x = 110; x < 120; ++x) WetPixel(l, x, y, 4.0f, Dye(300, 200, 100));
    int ticks = 0, widest = 0;
    // The limit ends the loop if the layer does not dry, and the check on the dry flag below then
    // fails.
    while (!l->dry && ticks < 500) {
        Rect changed{0, 0, 0, 0};
        ASSERT_TRUE(l->suspension_loop(active_brush().bdef, &changed, true));
        // The width is taken while the layer is wet, because drying replaces the rectangle with
        // the empty one.
        if (!l->dry) widest = std::max(widest, l->wet_rect.right - l->wet_rect.left);
        ++ticks;
    }
    EXPECT_EQ(l->dry, 1);
    EXPECT_GT(ticks, 5);
    // The painted square is 10 wide and one step adds at most 2 on each side, which makes 14. A
    // greater width takes more than one step of spreading.
    EXPECT_GT(widest, 14) << "the wash spread";
    // The lowest 16-bit value as the right edge marks the empty rectangle. WetPixel in the fixture
    // also takes a right edge at or below the left as empty.
    EXPECT_EQ(l->wet_rect.right, -32768);
    EXPECT_TRUE(WetPixels(l, l->water()).empty());
    EXPECT_TRUE(WetPixels(l, l->sus_dye()).empty()) << "all the dye settled";
    const size_t settled = WetPixels(l, l->paper_dye()).size();
    EXPECT_GT(settled, 100u) << "the dye settled beyond the painted square";
}

} // namespace
