// The flow map panel: its seven parameters (no direction) before a flow map
// is linked, the setters that make the panel on demand, and script playback
// of the flow map parameters reaching the selected flow map unclamped while
// every other parameter goes on to the receiver before.
#include "panel_fixture.h"

#include "palettes/palette_startup.h"
#include "script/builtin_vocabulary.h"

namespace Palettes = Zantiq::Orvella::Palettes;

namespace flowmap_palette_test {
namespace {

using namespace panel_test;
using Orvella::Palettes::FlowmapPalette;
using Settings = Registered<Orvella::Script::IBuiltinSettings>;

// The receiver of played-back parameters registered before the panels.
struct Earlier : Orvella::Script::IBuiltinSettings {
    // Both setters only record what arrives, in order, so a test can compare the complete list and
    // would notice a parameter that should have stopped at the panel.
    void SetFloat(short number, float value) override { floats.push_back({number, value}); }
    void SetBool(short number, bool value) override { flags.push_back({number, value}); }
    std::vector<std::pair<short, float>> floats;
    std::vector<std::pair<short, bool>> flags;
};

class FlowMapPanel : public PanelTest {
protected:
    void TearDown() override {
        // The palettes shut down before the base class takes its part down and while both slots
        // below are still in place. The playback test has already shut them down itself, so this
        // call must also work a second time.
        Orvella::Palettes::FinalizePalettes();
        PanelTest::TearDown();
    }
    Earlier earlier;
    // The slot is filled when the fixture is built, before a test initialises the palettes, so the
    // panels find this receiver already registered and can hand on to it.
    ScopedSlot<Settings> earlierSlot{&earlier};
    Features features;
    ScopedSlot<Orvella::Framework::AppServicesSlot> featureSlot{&features};
};

TEST_F(FlowMapPanel, ASetterMakesThePanelWithItsOwnValues) {
    // Nothing has asked for the panel before this call, so the setter has to make it, register its
    // values and then store the 45 over the starting rotation.
    Palettes::FlowmapPalette::SetFlowMapRotation(45.0f);
    ASSERT_NE(Named<float>("flowmap-rotation"), nullptr);
    EXPECT_EQ(Named<float>("flowmap-rotation")->getValue(), 45.0f);
    const struct {
        const char* name;
        float value;
    } numbers[] = {{"flowmap-rows", 0.0f},     {"flowmap-columns", 0.0f},   {"flowmap-scale", 1.0f},
                   {"flowmap-contrast", 1.0f}, {"flowmap-brightness", 1.0f}};
    for (const auto& row : numbers) {
        ASSERT_NE(Named<float>(row.name), nullptr) << row.name;
        EXPECT_EQ(Named<float>(row.name)->getValue(), row.value) << row.name;
    }
    ASSERT_NE(Named<bool>("toggle-flowmap-invert"), nullptr);
    EXPECT_FALSE(Named<bool>("toggle-flowmap-invert")->getValue());
    // With no flow map linked the panel shows a placeholder name and no rendered image. The
    // preview buffer checked at the end has no pixels either, since making the panel through a
    // setter does not initialise it.
    EXPECT_EQ(Named<std::wstring>("selected-flowmap-name")->getValue(), L"<no name>");
    EXPECT_EQ(Named<Orvella::Platform::ImageBuffer*>("current-flowmap-rendered")->getValue(), nullptr);
    EXPECT_EQ(DB::DataSourceRegistry::instance()->find(std::string("toggle-flowmap-direction"), false), nullptr);
    EXPECT_EQ(Palettes::FlowmapPalette::Instance()->preview().pixels, nullptr) << "not initialised";
}

TEST_F(FlowMapPanel, PlaybackSetsTheSelectedFlowMapUnclamped) {
    WriteFlowMaps("Main", {{L"swirl", 90}, {L"wave", 160}});
    ASSERT_TRUE(Content::FlowMapLibrary::OpenAll(L"Main"));
    Content::FlowMapLibrary* library = Content::FlowMapLibrary::Current();
    ASSERT_NE(library, nullptr);
    // The feature is switched on before the palettes are initialised, so that they already meet it
    // on when they connect.
    features.on = {"FlowMapLibrary"};
    Orvella::Palettes::InitializePaletteDataSources();
    auto* wave = dynamic_cast<Content::FlowMap*>(library->GetItem(L"wave"));
    ASSERT_NE(wave, nullptr);
    // The selection is made after initialisation. The panel picking up the name and offering its
    // own preview buffer as the rendered image shows that it follows the library.
    ASSERT_EQ(library->Select(wave, false), wave);
    Palettes::FlowmapPalette* panel = Palettes::FlowmapPalette::Instance();
    EXPECT_EQ(panel->selectedName().getValue(), L"wave");
    EXPECT_EQ(panel->rendered().getValue(), &panel->preview());

    // Fetched after initialisation, so it is the receiver the panels put in front of the earlier
    // one.
    Orvella::Script::IBuiltinSettings& playback = Settings::get();
    const struct {
        short number;
        float value;
        // A pointer to member ties each parameter number to the setting it should reach, so one
        // loop can check all four on the selected flow map. The values include a rotation beyond a
        // full turn and a negative brightness, which must arrive as they are.
        Content::PaperSetting<float> Content::BasePaper::*setting;
    } floats[] = {
        {Content::kParamFlowMapScale, 8.0f, &Content::BasePaper::mScale},
        {Content::kParamFlowMapRotation, 400.0f, &Content::BasePaper::mRotation},
        {Content::kParamFlowMapBrightness, -0.25f, &Content::BasePaper::mBrightness},
        {Content::kParamFlowMapContrast, 3.5f, &Content::BasePaper::mContrast},
    };
    // Selecting may have recorded values of its own; clearing them makes the first entry below the
    // one from the first playback call.
    recorded.values.clear();
    for (const auto& row : floats) {
        playback.SetFloat(row.number, row.value);
        EXPECT_EQ((wave->*(row.setting)).value(), row.value) << row.number;
    }
    // The scale is recorded in 16.16 fixed point: 8.0 becomes 8 << 16, which is 524288.
    EXPECT_EQ(recorded.values.front(), (std::pair<int, int32_t>{Content::kParamFlowMapScale, 8 << 16}))
        << "the flow map records the change itself";

    Heard invert("toggle-flowmap-invert");
    // The invert setting is already false, so playing false again must not send a notice; only the
    // change to true counts.
    playback.SetBool(Content::kParamFlowMapInvert, false);
    EXPECT_EQ(invert.times, 0) << "unchanged";
    playback.SetBool(Content::kParamFlowMapInvert, true);
    EXPECT_EQ(invert.times, 1);
    EXPECT_TRUE(wave->mInvert.value());

    // Every other parameter is the earlier receiver's.
    playback.SetFloat(209, 0.5f);
    playback.SetBool(207, true);
    // One entry in each list also proves that none of the flow map parameters played above leaked
    // through to the earlier receiver.
    EXPECT_EQ(earlier.floats, (std::vector<std::pair<short, float>>{{209, 0.5f}}));
    EXPECT_EQ(earlier.flags, (std::vector<std::pair<short, bool>>{{207, true}}));

    // Shut down, playback reaches the earlier receiver again.
    Orvella::Palettes::FinalizePalettes();
    // The receiver is fetched anew, because the playback reference still names the one that was
    // registered before the shutdown.
    EXPECT_EQ(&Settings::get(), &earlier);
}

} // namespace
} // namespace flowmap_palette_test
