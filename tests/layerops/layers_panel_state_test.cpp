// Tests of the layers panel's state: start-up makes the named layer controls
// and keeps them, the options and the switches through later start-ups; a
// test's panel is lent in place of the program's own.
#include "layer_script_fixture.h"

#include "databinding/data_source_registry.h"
#include "layerops/layer_commands.h"
#include "layerops/layer_controls.h"
#include "layerops/layer_operation.h"
#include "layerops/layer_picking.h"
#include "layerops/layerops.h"
#include "layerops/layers_panel_state.h"
#include "layers/layer_view.h"
#include "platform/core/registered.h"

namespace Layers = Zantiq::Orvella::Layers;

namespace layerops_test {
namespace {

using LayersPanelStateTest = LayerTokens;

TEST_F(LayersPanelStateTest, StartUpKeepsTheNamedControlsTheOptionsAndTheSwitchesOnceMade) {
    // The fixture's set-up has already run the start-up once. These references keep the addresses
    // from then, to be compared after the second run.
    Ops::LayerControls& controls = Ops::Controls();
    Ops::PickingOptions& picking = Ops::Picking();
    Ops::LayerSwitches& switches = Ops::Switches();
    EXPECT_EQ(Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("layer-opacity", false),
              &controls.opacitySource())
        << "the started controls' sources are named";
    const bool preserve = picking.preserve_transparency();
    const bool marquee = switches.display_item_marquee();
    // The options are flipped from whatever they were, not set to fixed values, so a start-up that
    // restored its defaults could not pass by coincidence.
    picking.set_preserve_transparency(!preserve, false);
    switches.set_display_item_marquee(!marquee);

    Ops::layerops_init();
    EXPECT_EQ(&Ops::Controls(), &controls);
    EXPECT_EQ(&Ops::Picking(), &picking);
    EXPECT_EQ(&Ops::Switches(), &switches);
    EXPECT_EQ(Ops::Picking().preserve_transparency(), !preserve) << "a later start-up keeps the options";
    EXPECT_EQ(Ops::Switches().display_item_marquee(), !marquee);
    // These objects outlive the test, so the old values are put back for the tests that follow.
    picking.set_preserve_transparency(preserve, false);
    switches.set_display_item_marquee(marquee);
}

// The fixture's set-up has already lent its panel, so the test begins in the middle of a loan.
TEST_F(LayersPanelStateTest, ALentPanelIsTheLayersViewUntilTheLoanEnds) {
    EXPECT_EQ(&Ops::Panel(), &panel);
    EXPECT_EQ(Ops::LayersPanelOfProgram().panel.lent(), &panel);
    Ops::InstallPanel(nullptr);
    EXPECT_NE(&Ops::Panel(), &panel) << "the program's own panel again";
    EXPECT_EQ(Ops::OrvellaLayersDataSource(), &Ops::Panel().source());
    // Lent again so that the registered layer view can be checked against it, and so that the
    // tear-down finds the state the set-up left.
    Ops::InstallPanel(&panel);
    EXPECT_EQ(&Registered<Layers::ILayerView>::get(), static_cast<Layers::ILayerView*>(&panel));
}

} // namespace
} // namespace layerops_test
