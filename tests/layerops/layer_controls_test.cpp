// The opacity control: it follows the current layer, a value from the user
// interface reaches every selected layer (a group's members) in one undo
// step that undoes and redoes to the same picture, and floating_opacity
// records and replays it.
#include "layer_script_fixture.h"

#include "layers/ops/layer_controls.h"
#include "picture/undo.h"

namespace layerops_test {
namespace {

class LayerControlsTest : public LayerTokens {
protected:
    // Two half-covering layers over a white canvas; the top one current and
    // both selected.
    canvas* TwoLayers(layer** lower, layer** upper) {
        canvas* c = Shown(8, 8);
        *lower = Layer(c, 0x00FF0000u);
        *upper = Layer(c, 0xFF000000u);
        FillRect(*upper, Rect{0, 0, 8, 4}, 0x000000FFu);
        (*lower)->selected = (*upper)->selected = true;
        model->set_floating_picture(c, *upper, false, true);
        (*lower)->selected = true;
        return c;
    }
    static int Opacity() { return Ops::Controls().opacity(); }
};

TEST_F(LayerControlsTest, TheControlFollowsTheCurrentLayer) {
    canvas* c = Shown(8, 8);
    layer* l = Layer(c);
    cruiser_group* g = Group(c);
    l->opacity = 1000;
    model->set_floating_picture(c, l, true, true);
    model->flo_reset(true);
    EXPECT_EQ(Opacity(), 1000);
    EXPECT_TRUE(Ops::Controls().layerSelected());
    model->set_floating_picture(c, g, true, true);
    model->flo_reset(true);
    EXPECT_EQ(Opacity(), 65535) << "a group shows full opacity";
    model->set_floating_picture(c, nullptr, true, true);
    model->flo_reset(true);
    EXPECT_EQ(Opacity(), 65535);
    EXPECT_FALSE(Ops::Controls().layerSelected());
    // Showing a value applies nothing.
    model->set_floating_picture(c, l, true, true);
    Ops::Controls().show_opacity(5);
    EXPECT_EQ(l->opacity, 1000);
}

TEST_F(LayerControlsTest, AValueFromThePanelChangesTheSelectedLayersInOneUndoStep) {
    layer *lower = nullptr, *upper = nullptr;
    canvas* c = TwoLayers(&lower, &upper);
    const std::vector<unsigned int> before = Composite(c);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        Ops::Controls().opacitySource().setValue(32768, nullptr); // as the panel's slider writes it
        recorded = channel.text();
    }
    EXPECT_EQ(lower->opacity, 32768);
    EXPECT_EQ(upper->opacity, 32768);
    EXPECT_EQ(recorded, "floating_opacity    0.50000\n");
    const std::vector<unsigned int> after = Composite(c);
    EXPECT_NE(after, before);
    undo(false);
    EXPECT_EQ(lower->opacity, 65535);
    EXPECT_EQ(upper->opacity, 65535);
    EXPECT_EQ(Composite(c), before);
    EXPECT_EQ(Opacity(), 65535) << "the control follows the undone layer";
    redo();
    EXPECT_EQ(Composite(c), after);
    undo(false);
    EXPECT_EQ(Composite(c), before);
}

TEST_F(LayerControlsTest, AGroupPassesTheOpacityToItsMembers) {
    canvas* c = Shown(8, 8);
    cruiser_group* g = Group(c);
    layer* inside = Layer(g);
    g->selected = true;
    model->set_floating_picture(c, g, false, true);
    ASSERT_TRUE(Ops::Controls().apply_opacity(65536));
    EXPECT_EQ(inside->opacity, 65535) << "1.0 is stored as 65,535";
    ASSERT_TRUE(Ops::Controls().apply_opacity(100));
    EXPECT_EQ(inside->opacity, 100);
}

TEST_F(LayerControlsTest, TheTokenReplaysIntoAnotherDocumentAndIsRecordedAgain) {
    layer *lower = nullptr, *upper = nullptr;
    canvas* first = TwoLayers(&lower, &upper);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Ops::Controls().apply_opacity(16384));
        recorded = channel.text();
    }
    const std::vector<unsigned int> expected = Composite(first);
    layer *lower2 = nullptr, *upper2 = nullptr;
    canvas* second = TwoLayers(&lower2, &upper2);
    model->flo_reset(true);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(again, recorded);
    EXPECT_EQ(lower2->opacity, 16384);
    EXPECT_EQ(Composite(second), expected);
    // The value the control already shows changes nothing and writes nothing.
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(again, "");
}

TEST_F(LayerControlsTest, ValuesOutsideTheRangeAreRefused) {
    for (const char* line : {"floating_opacity 1.5\n", "floating_opacity -0.1\n", "floating_opacity x\n"}) {
        bool ok = true;
        orvella_test::session_from_text(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
    bool ok = false;
    EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text("floating_opacity 1.0\n", &ok)),
              "floating_opacity    1.00000\n");
    EXPECT_TRUE(ok);
}

} // namespace
} // namespace layerops_test
