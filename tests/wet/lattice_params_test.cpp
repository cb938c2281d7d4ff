// The flow parameters: the brush's settings scaled into coefficients, the
// look-up tables' edges, the wind cosines' tolerance, the colour blends, the
// stabilisation test and the tiles a pass must look at.
#include <cmath>
#include <limits>

#include "support/current_brush.h"
#include "wet_fixture.h"

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

using LatticeParamsTest = WetTest;

// Sets brush settings or engine fields by hand, calls one engine step and compares the numbers it
// leaves with ones worked out here. The parameter tests go through UpdateParameters, which turns a
// brush definition into the engine's m_ fields; the later ones call the table builders, blends and
// tile checks directly. The engine is a single shared instance, so counters, flags and tables
// carry over from one call to the next, and tests that depend on them set them first.
TEST_F(LatticeParamsTest, BrushSettingsBecomeCoefficients) {
    LBM_Watercolor* e = LBM_Watercolor::instance();
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.relaxation = 0.4f;
    b.evaporation = 0.2f;
    b.viscosity = 0.5f;
    b.fixture_rate = 0.5f;
    b.pickup_rate = 0.3f;
    e->UpdateParameters(active_brush().bdef);
    EXPECT_FLOAT_EQ(e->m_Relaxation, 0.4f);
    EXPECT_FLOAT_EQ(e->m_Evaporation, 0.25f * 0.2f + 0.01f);
    EXPECT_FLOAT_EQ(e->m_Viscosity, 0.8f * 0.5f + 0.1f);
    // The rate is squared before it is scaled: 0.5 gives 0.25 * 0.25 = 0.0625. Pickup is squared
    // too, without a scale, so 0.3 gives 0.09.
    EXPECT_FLOAT_EQ(e->m_FixtureRate, 0.25f * 0.25f);
    EXPECT_FLOAT_EQ(e->m_PickupRate, 0.09f);
    // The same relaxation of 0.4 is halved once accurate diffusion is off, so the flag must be set
    // before UpdateParameters runs.
    b.diffuse_accurate = 0;
    e->UpdateParameters(active_brush().bdef);
    EXPECT_FLOAT_EQ(e->m_Relaxation, 0.2f) << "without accurate diffusion";
}

// A pass's coefficients and wind come from the brush it is handed, not from
// the chosen one.
TEST_F(LatticeParamsTest, CoefficientsComeFromTheHandedBrush) {
    LBM_Watercolor* e = LBM_Watercolor::instance();
    // A copy, not a reference: the changes to the active brush below must not reach it, or the two
    // could not be told apart.
    BrushDef::BrushDefinition handed = active_brush().bdef;
    handed.relaxation = 0.4f;
    handed.viscosity = 0.5f;
    handed.diffuse_direction = 1.0f;
    active_brush().bdef.relaxation = 0.3f;
    active_brush().bdef.viscosity = 0.2f;
    active_brush().bdef.diffuse_direction = 2.0f;
    e->UpdateParameters(handed);
    EXPECT_FLOAT_EQ(e->m_Relaxation, 0.4f);
    EXPECT_FLOAT_EQ(e->m_Viscosity, 0.8f * 0.5f + 0.1f);
    // Entry 0 is the cosine of 0 minus the wind angle. The handed angle 1 gives about 0.54, where
    // the active brush's 2 would give about -0.42.
    EXPECT_FLOAT_EQ(e->m_WindCos[0], std::cos(0.0f - 1.0f));
}

// Amounts from a brush file beyond 0..1 (or not numbers) are held to the
// range before they become coefficients, and a wind direction outside 0..2 pi
// is wrapped into it: the cosines are those of the same direction.
TEST_F(LatticeParamsTest, OutOfRangeSettingsAreHeldToTheirRange) {
    LBM_Watercolor* e = LBM_Watercolor::instance();
    BrushDef::BrushDefinition& b = active_brush().bdef;
    // Each row pairs a brush setting with the field it feeds, through member pointers, so one loop
    // covers them all. The expected values are the coefficients at the ends of the range:
    // evaporation 5 is held to 1 and gives 0.25 * 1 + 0.01 = 0.26, and a wind amount that is not a
    // number counts as 0.
    const struct {
        float BrushDef::BrushDefinition::*setting;
        float value;
        float LBM_Watercolor::*field;
        float expected;
    } kCases[] = {
        {&BrushDef::BrushDefinition::pickup_rate, 3.0f, &LBM_Watercolor::m_PickupRate, 1.0f},
        {&BrushDef::BrushDefinition::pickup_rate, -2.0f, &LBM_Watercolor::m_PickupRate, 0.0f},
        {&BrushDef::BrushDefinition::fixture_rate, 4.0f, &LBM_Watercolor::m_FixtureRate, 0.25f},
        {&BrushDef::BrushDefinition::fixture_rate, -1.0f, &LBM_Watercolor::m_FixtureRate, 0.0f},
        {&BrushDef::BrushDefinition::granulation, 7.0f, &LBM_Watercolor::m_Granulation, 0.025f},
        {&BrushDef::BrushDefinition::paper_permeability, 2.5f, &LBM_Watercolor::m_PaperPermeability, 1.0f},
        {&BrushDef::BrushDefinition::paper_absorption, -0.5f, &LBM_Watercolor::m_Absorption, 0.0f},
        {&BrushDef::BrushDefinition::paper_absorption, 9.0f, &LBM_Watercolor::m_Absorption, 0.05f},
        {&BrushDef::BrushDefinition::evaporation, 5.0f, &LBM_Watercolor::m_Evaporation, 0.26f},
        {&BrushDef::BrushDefinition::diffuse_direction_amount, 12.0f, &LBM_Watercolor::m_WindStrength, 0.25f},
        {&BrushDef::BrushDefinition::diffuse_direction_amount, std::nanf(""), &LBM_Watercolor::m_WindStrength, 0.0f},
    };
    const BrushDef::BrushDefinition kept = b;
    for (const auto& k : kCases) {
        // Restoring the whole definition first means each row changes a single setting, with
        // nothing left from the row before. The reference b writes straight into the active brush.
        b = kept;
        b.*k.setting = k.value;
        e->UpdateParameters(active_brush().bdef);
        EXPECT_FLOAT_EQ(e->*k.field, k.expected) << k.value;
    }
    b = kept;
    // One angle below the range, one three turns above it and one at its open upper end: -1 wraps
    // to about 5.28, the second to about 1, and a full turn to 0. The cosine check allows 1e-4
    // because wrapping in floats loses low bits.
    for (const float angle : {-1.0f, 1.0f + 6.2831853f * 3, 6.2831853f}) {
        b.diffuse_direction = angle;
        e->UpdateParameters(active_brush().bdef);
        EXPECT_GE(e->m_WindAngle, 0.0f) << angle;
        EXPECT_LT(e->m_WindAngle, 6.2831853f) << angle;
        EXPECT_NEAR(e->m_WindCos[0], std::cos(angle), 1e-4f) << angle;
    }
    // An infinite angle cannot be wrapped, so it falls back to direction 0, whose first cosine is
    // 1.
    b.diffuse_direction = std::numeric_limits<float>::infinity();
    e->UpdateParameters(active_brush().bdef);
    EXPECT_EQ(e->m_WindAngle, 0.0f);
    EXPECT_FLOAT_EQ(e->m_WindCos[0], 1.0f);
}

TEST_F(LatticeParamsTest, WindCosinesFollowOnlyARealChangeOfDirection) {
    LBM_Watercolor* e = LBM_Watercolor::instance();
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.diffuse_direction = 1.0f;
    e->UpdateParameters(active_brush().bdef);
    const float east = e->m_WindCos[0];
    EXPECT_FLOAT_EQ(east, std::cos(0.0f - 1.0f));
    e->m_WindCos[0] = 5.0f; // a marker: recomputing would overwrite it
    // The step is small but survives in a float, as neighbouring values just above 1 lie about
    // 0.00000012 apart. The marker therefore stays because of a tolerance, not because the two
    // angles are equal.
    b.diffuse_direction = 1.0f + 0.0000005f;
    e->UpdateParameters(active_brush().bdef);
    EXPECT_EQ(e->m_WindCos[0], 5.0f);
    b.diffuse_direction = 1.0f + 0.00001f;
    e->UpdateParameters(active_brush().bdef);
    EXPECT_NE(e->m_WindCos[0], 5.0f);
}

TEST_F(LatticeParamsTest, TablesHaveTheirEdges) {
    LBM_Watercolor* e = LBM_Watercolor::instance();
    e->BuildGrainLUT(0.5f);
    EXPECT_EQ(e->m_GrainLUT[0], 0.0f);
    EXPECT_EQ(e->m_GrainLUT[255], 1.0f);
    e->BuildGrainLUT(0.0f);
    for (float v : e->m_GrainLUT) ASSERT_EQ(v, 0.5f) << "a smooth paper has no grain";
    e->BuildViscosityLUT(0.18f);
    EXPECT_EQ(e->m_ViscosityLUT[0], 0.0f);
    // With a limit of 0.18 the entries from 46 up must be full, since 45 / 255 is about 0.176 and
    // 46 / 255 about 0.180.
    for (int i = 0; i < 256; ++i)
        if (float(i) * (1.0f / 255.0f) >= 0.18f) ASSERT_EQ(e->m_ViscosityLUT[i], 1.0f) << i;
    e->BuildPickupLUT(0.1f);
    // Entry 25 stands for about 0.098, the last one below the threshold of 0.1.
    for (int i = 0; i <= 25; ++i) ASSERT_EQ(e->m_PickupLUT[i], 0.0f) << i;
    EXPECT_EQ(e->m_PickupLUT[255], 1.0f);
    // Replaces the flat table built above, which would otherwise stay in the shared engine.
    e->BuildGrainLUT(0.5f);
}

TEST_F(LatticeParamsTest, ColoursBlend) {
    float a = 0.5f, b = 0.5f, b1 = 0.2f, b2 = 0.4f, b3 = 0.6f;
    // The first four arguments are A's amount and colour; B's are changed in place. B keeps the
    // share A leaves uncovered, 0.5 * (1 - 0.5) = 0.25, so the total is 0.75 and the first channel
    // becomes (0.05 + 0.5) / 0.75, about 0.73.
    LBM_Watercolor::BlendPixels(0.5f, 1.0f, 0.0f, 0.5f, b, b1, b2, b3);
    EXPECT_FLOAT_EQ(b, 0.75f);
    EXPECT_FLOAT_EQ(b1, (0.2f * 0.25f + 1.0f * 0.5f) / 0.75f);
    EXPECT_FLOAT_EQ(b2, (0.4f * 0.25f) / 0.75f);
    (void)a;
    // B left alone when A is empty; B takes A when B is empty.
    float c = 0.3f, c1 = 0.1f, c2 = 0.1f, c3 = 0.1f;
    LBM_Watercolor::BlendPixels(0.0f, 1.0f, 1.0f, 1.0f, c, c1, c2, c3);
    EXPECT_EQ(c1, 0.1f);
    float d = 0.0f, d1 = 0.0f, d2 = 0.0f, d3 = 0.0f;
    LBM_Watercolor::BlendPixels(0.4f, 0.9f, 0.8f, 0.7f, d, d1, d2, d3);
    EXPECT_EQ(d, 0.4f);
    EXPECT_EQ(d3, 0.7f);
    // No weight anywhere leaves the colour as it is.
    float n1 = 0.3f, n2 = 0.6f, n3 = 0.9f;
    // All eight neighbours weigh nothing, and so does the first argument below. Dividing by that
    // zero total would spoil the colour, hence the exact comparisons.
    const float none[8][4] = {};
    LBM_Watercolor::BlendPixelWithNeighbors(0.0f, 1.0f, n1, n2, n3, none);
    EXPECT_EQ(n1, 0.3f);
    EXPECT_EQ(n3, 0.9f);
}

TEST_F(LatticeParamsTest, PackedValuesAreClampedPerField) {
    // Three ten-bit fields, the first in the highest bits. Unclamped, 2000 needs eleven bits and
    // would run past its field.
    EXPECT_EQ(dyePixel::StoreLimit(2000, 5, 1023), 1023u << 20 | 5u << 10 | 1023u);
    EXPECT_EQ(store10(-0.5f), 0u);
    EXPECT_EQ(store10(2.0f), 1023u);
    EXPECT_EQ(store16(1.0f), 65535u);
}

TEST_F(LatticeParamsTest, WaterSettlesAfterTwoQuietPassesInARow) {
    struct Case {
        std::vector<float> levels;
        bool settles_last;
    };
    // The first level has no earlier total to match, so two levels give one quiet step and three
    // give two. The steps of 0.005 and 0.002 count as quiet; the steady 0.2 does not settle
    // although nothing changes, so the level itself matters too.
    const Case cases[] = {{{0.10f, 0.105f}, false}, {{0.10f, 0.105f, 0.107f}, true}, {{0.2f, 0.2f, 0.2f}, false}};
    for (const Case& k : cases) {
        LBM_Watercolor* e = LBM_Watercolor::instance();
        // Both fields carry over between calls, so each case starts with no quiet passes and a
        // total that no real level equals.
        e->m_StableCount = 0;
        e->m_LastWaterTotal = -1.0f;
        bool settled = false;
        // Each call compares with the level before it, so order matters, and the answer kept is
        // the last one.
        for (float level : k.levels) settled = e->IsWaterStabilized(level);
        EXPECT_EQ(settled, k.settles_last) << k.levels.size() << " levels from " << k.levels[0];
    }
}

TEST_F(LatticeParamsTest, DryBorderStaysInsideTheLayer) {
    water_color_layer* l = Layer(240, 480);
    ASSERT_NE(l, nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    e->AssignWCLayer(l);
    e->AssignWCLayer(nullptr);
    EXPECT_EQ(e->m_Layer, l) << "a null layer keeps the current one";
    // Edges are top, left, bottom, right, and inclusive. Three already lie on the border of the
    // 240 by 480 layer, so growing by one moves just the left edge, from 400 to 399.
    l->wet_rect = Rect{0, 400, 239, 479};
    e->AddDryBorder(1);
    EXPECT_EQ(l->wet_rect.top, 0);
    EXPECT_EQ(l->wet_rect.left, 399);
    EXPECT_EQ(l->wet_rect.bottom, 239);
    EXPECT_EQ(l->wet_rect.right, 479);
}

TEST_F(LatticeParamsTest, TilesNeedAPassNextToWetTiles) {
    water_color_layer* l = Layer(720, 720); // 3 x 3 tiles
    ASSERT_NE(l, nullptr);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    e->AssignWCLayer(l);
    active_brush().bdef.delayed_diffuse = 1; // the stroke's own tiles are not asked
    e->m_WetData.ResetWetTileFlags();
    e->m_WetData.ResetTouchedTileFlags();
    e->m_WetData.m_WetTileFlags[4] = 1; // the centre
    for (int t = 0; t < 9; ++t)
        EXPECT_TRUE(e->DoesTileNeedProcessing(active_brush().bdef, t, (t / 3) * 3, 3, 3, t % 3, t / 3, false)) << t;
    e->m_WetData.ResetWetTileFlags();
    e->m_WetData.m_WetTileFlags[2] = 1; // top right
    EXPECT_TRUE(e->DoesTileNeedProcessing(active_brush().bdef, 4, 3, 3, 3, 1, 1, false)) << "diagonal neighbour";
    // Tile 3 follows tile 2 in the flag array but lies at the other end of the next row, so a
    // check by index alone would wrongly count them as neighbours.
    EXPECT_FALSE(e->DoesTileNeedProcessing(active_brush().bdef, 3, 3, 3, 3, 0, 1, false)) << "the grid does not wrap";
    EXPECT_FALSE(e->DoesTileNeedProcessing(active_brush().bdef, 6, 6, 3, 3, 0, 2, false));
    // Touched tiles count only when asked.
    e->m_WetData.ResetWetTileFlags();
    // Tile 8 is touched but not wet, and no wet flag is left in the grid, so the last argument
    // alone decides the answer.
    e->m_WetData.m_TouchedTileFlags[8] = 1;
    EXPECT_FALSE(e->DoesTileNeedProcessing(active_brush().bdef, 8, 6, 3, 3, 2, 2, false));
    EXPECT_TRUE(e->DoesTileNeedProcessing(active_brush().bdef, 8, 6, 3, 3, 2, 2, true));
}

} // namespace
