// The settings data sources: a change made through them reaches the brush and
// the engine's tables, loading a brush into them writes nothing back, and the
// wet flags follow the brush's method.
#include <fstream>

#include "support/current_brush.h"
#include "support/test_support.h"
#include "wet/lattice_settings.h"
#include "wet_fixture.h"

namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using LatticeSettingsTest = WetTest;
using Zantiq::Orvella::Wet::LBM_WatercolorUI;

TEST_F(LatticeSettingsTest, ChangesReachTheBrushAndTheTables) {
    LBM_WatercolorUI* ui = LBM_WatercolorUI::instance();
    ui->Update(active_brush().bdef);
    LBM_WatercolorUI::SetViscosity(0.5f);
    EXPECT_FLOAT_EQ(active_brush().bdef.viscosity, 0.5f);
    // The viscosity table's threshold is the setting as entered.
    LBM_Watercolor* e = LBM_Watercolor::instance();
    EXPECT_EQ(e->m_ViscosityLUT[128], 1.0f);
    EXPECT_LT(e->m_ViscosityLUT[100], 1.0f);
    LBM_WatercolorUI::SetPaperRoughness(0.0f);
    EXPECT_EQ(e->m_GrainLUT[0], 0.5f);
    LBM_WatercolorUI::SetPaperRoughness(0.5f);
}

TEST_F(LatticeSettingsTest, LoadingABrushWritesNothingBack) {
    LBM_WatercolorUI* ui = LBM_WatercolorUI::instance();
    active_brush().bdef.evaporation = 0.75f;
    active_brush().bdef.pickup_rate = 0.4f;
    ui->Update(active_brush().bdef);
    EXPECT_FLOAT_EQ(ui->Float("LBM-Evaporation")->getValue(), 0.75f);
    EXPECT_FLOAT_EQ(ui->Float("LBM-PickupRate")->getValue(), 0.4f);
    EXPECT_FLOAT_EQ(active_brush().bdef.pickup_rate, 0.4f);
    EXPECT_EQ(ui->Float("LBM-Nothing"), nullptr);
}

TEST_F(LatticeSettingsTest, WetFlagsFollowTheMethod) {
    LBM_WatercolorUI* ui = LBM_WatercolorUI::instance();
    struct Case {
        int32_t dab;
        int16_t method;
        bool wet, oil;
    };
    const Case cases[] = {{0, 25, true, false}, {26, 29, true, false}, {30, 25, false, false},
                          {48, 30, false, true}, {26, 30, false, false}, {0, 22, false, false}};
    for (const Case& k : cases) {
        active_brush().bdef.dab_type = k.dab;
        active_brush().bdef.pen_type = k.method;
        ui->UpdateWetFlags(active_brush().bdef);
        EXPECT_EQ(ui->m_IsWet.getValue(), k.wet) << k.dab << "/" << k.method;
        EXPECT_EQ(ui->m_IsWetOil.getValue(), k.oil) << k.dab << "/" << k.method;
    }
}

} // namespace

namespace {

// The watercolour brush made in the brush definition format reads as a
// lattice watercolour brush whose settings drive the flow, and a drop
// flows and dries with it.
TEST_F(LatticeSettingsTest, AWatercolourBrushInTheDefinitionFormatFlows) {
    std::ifstream in(orvella_test::test_data_path("wet/lattice_wash.xml"), std::ios::binary);
    ASSERT_TRUE(in);
    BrushDef::BrushDefinition wash;
    ASSERT_TRUE(wash.open_from_XML(in, L"Lattice Wash")) << wash.last_error;
    EXPECT_TRUE(is_lattice_watercolor_brush(wash));
    EXPECT_FALSE(wash.delayed_diffuse);
    active_brush().bdef = wash;
    LBM_Watercolor* e = LBM_Watercolor::instance();
    e->UpdateParameters(active_brush().bdef);
    EXPECT_FLOAT_EQ(e->m_Granulation, 0.025f * 0.4f);
    water_color_layer* l = Layer(240, 240);
    ASSERT_NE(l, nullptr);
    Wet(l, Rect{100, 100, 130, 130}, 1.5f, 200u << 20 | 600u << 10 | 100u);
    EXPECT_LT(FlowUntilDry(l, 300), 300);
    uint32_t centre = 0;
    ASSERT_TRUE(tile_store::get_row(l->paper_dye(), 115, 115, 1, &centre));
    EXPECT_NE(centre, 0u);
}

} // namespace
