// The opacity control: it follows the current layer, a value from the user
// interface reaches every selected layer (a group's members) in one undo
// step that undoes and redoes to the same picture, and floating_opacity
// records and replays it.
#include "layer_script_fixture.h"

#include "layers/floater_cursor.h"
#include "layerops/layer_controls.h"
#include "picture/undo.h"
#include "resources/alerts.h"
#include "support/alert_recorder.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Layers = Zantiq::Orvella::Layers;

namespace layerops_test {
namespace {

// The tests build their pictures through the inherited script helpers and then compare two things:
// the value held by the object that Ops::Controls() returns, and the fields and composite of the
// layers. Keeping these apart matters, since the control can show a number that no layer has.
class LayerControlsTest : public LayerTokens {
protected:
    // Two half-covering layers over a white canvas; the top one current and
    // both selected.
    Picture::canvas* TwoLayers(Picture::layer** lower, Picture::layer** upper) {
        Picture::canvas* c = Shown(8, 8);
        *lower = Layer(c, 0x00FF0000u);
        *upper = Layer(c, 0xFF000000u);
        // A Rect is top, left, bottom, right, so this paints columns 0 to 3 of all eight rows and
        // leaves columns 4 to 7 as they were.
        FillRect(*upper, Rect{0, 0, 8, 4}, 0x000000FFu);
        (*lower)->selected = (*upper)->selected = true;
        // The lower layer is marked again after this call, so that both layers are selected
        // whatever the call did to the flags set above.
        model->set_floating_picture(c, *upper, false, true);
        (*lower)->selected = true;
        return c;
    }
    static int Opacity() { return Ops::Controls().opacity(); }
};

// Takes the control through a layer, a group and no layer at all, then checks that the flow is one
// way: the control reads the layer, and merely showing a number does not write it back.
TEST_F(LayerControlsTest, TheControlFollowsTheCurrentLayer) {
    Picture::canvas* c = Shown(8, 8);
    Picture::layer* l = Layer(c);
    Picture::cruiser_group* g = Group(c);
    // A value far from 65535, so a control that stayed at full opacity would fail the first check.
    l->opacity = 1000;
    model->set_floating_picture(c, l, true, true);
    model->flo_reset(true);
    EXPECT_EQ(Opacity(), 1000);
    EXPECT_TRUE(Ops::Controls().layerSelected());
    // The control still holds 1000 from the layer here, so the 65535 expected next also shows that
    // the old value is not left standing.
    model->set_floating_picture(c, g, true, true);
    model->flo_reset(true);
    EXPECT_EQ(Opacity(), 65535) << "a group shows full opacity";
    model->set_floating_picture(c, nullptr, true, true);
    model->flo_reset(true);
    EXPECT_EQ(Opacity(), 65535);
    // A fully opaque layer shows 65535 as well, so the number alone cannot say that nothing is
    // current; this flag does.
    EXPECT_FALSE(Ops::Controls().layerSelected());
    // Showing a value applies nothing.
    model->set_floating_picture(c, l, true, true);
    // show_opacity only changes what is displayed. apply_opacity and a write to opacitySource are
    // the ways that reach the layers in the tests below.
    Ops::Controls().show_opacity(5);
    EXPECT_EQ(l->opacity, 1000);
}

// Another current layer is a change of the layer list: the control follows
// it without being told separately.
TEST_F(LayerControlsTest, TheControlFollowsEveryNewCurrentLayerOfTheList) {
    Picture::canvas* c = Shown(8, 8);
    Picture::layer* half = Layer(c);
    Picture::layer* quarter = Layer(c);
    half->opacity = 32768;
    quarter->opacity = 16384;
    // The first layer comes back after the empty step, which proves that the control recovers from
    // having no layer. The loop leaves out flo_reset on purpose of the check: setting the current
    // layer must be enough.
    const struct {
        Picture::layer* current;
        int shown;
    } steps[] = {{half, 32768}, {quarter, 16384}, {nullptr, 65535}, {half, 32768}};
    for (const auto& step : steps) {
        model->set_floating_picture(c, step.current, true, true);
        // The failure text prints -1 for the empty step, because there is no layer to read an
        // opacity from.
        EXPECT_EQ(Opacity(), step.shown) << (step.current ? step.current->opacity : -1);
        EXPECT_EQ(Ops::Controls().layerSelected(), step.current != nullptr);
    }
}

// Follows one slider write through all its effects: both layer fields, the recorded line, the
// composite, and the undo queue in both directions.
TEST_F(LayerControlsTest, AValueFromThePanelChangesTheSelectedLayersInOneUndoStep) {
    Picture::layer *lower = nullptr, *upper = nullptr;
    Picture::canvas* c = TwoLayers(&lower, &upper);
    // Whole composites are compared as well as the fields, so an undo that put back the number but
    // left the picture stale would be caught.
    const std::vector<unsigned int> before = Composite(c);
    std::string recorded;
    {
        // The channel ends with this block, so its text is copied out first, and the undo and redo
        // below happen outside it.
        orvella_test::RecordingChannel channel;
        Ops::Controls().opacitySource().setValue(32768, nullptr); // as the panel's slider writes it
        recorded = channel.text();
    }
    EXPECT_EQ(lower->opacity, 32768);
    EXPECT_EQ(upper->opacity, 32768);
    // The script value is the opacity divided by 65536: 32768 / 65536 = 0.50000, where a division
    // by 65535 would print 0.50001. Two layers changed, yet one line is written.
    EXPECT_EQ(recorded, "floating_opacity    0.50000\n");
    const std::vector<unsigned int> after = Composite(c);
    EXPECT_NE(after, before);
    // A single undo has to restore both layers; a step for each layer would leave one of them at
    // 32768.
    Picture::undo(false);
    EXPECT_EQ(lower->opacity, 65535);
    EXPECT_EQ(upper->opacity, 65535);
    EXPECT_EQ(Composite(c), before);
    EXPECT_EQ(Opacity(), 65535) << "the control follows the undone layer";
    Picture::redo();
    EXPECT_EQ(Composite(c), after);
    // The second undo shows that the redo left a step which can be undone again with the same
    // result.
    Picture::undo(false);
    EXPECT_EQ(Composite(c), before);
}

TEST_F(LayerControlsTest, AGroupPassesTheOpacityToItsMembers) {
    Picture::canvas* c = Shown(8, 8);
    Picture::cruiser_group* g = Group(c);
    Picture::layer* inside = Layer(g);
    // Only the group is marked as selected here, so the member can get its value only by way of
    // the group.
    g->selected = true;
    model->set_floating_picture(c, g, false, true);
    // 65536 is 1.0 in units of 1/65536 and lies one above the largest stored opacity, so it is
    // brought down to 65535. The 100 applied afterwards is stored unchanged.
    ASSERT_TRUE(Ops::Controls().apply_opacity(65536));
    EXPECT_EQ(inside->opacity, 65535) << "1.0 is stored as 65,535";
    ASSERT_TRUE(Ops::Controls().apply_opacity(100));
    EXPECT_EQ(inside->opacity, 100);
}

// Records a change in one document, plays the text into an equal one, and expects the same picture
// and the same text again.
TEST_F(LayerControlsTest, TheTokenReplaysIntoAnotherDocumentAndIsRecordedAgain) {
    Picture::layer *lower = nullptr, *upper = nullptr;
    Picture::canvas* first = TwoLayers(&lower, &upper);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Ops::Controls().apply_opacity(16384));
        recorded = channel.text();
    }
    const std::vector<unsigned int> expected = Composite(first);
    Picture::layer *lower2 = nullptr, *upper2 = nullptr;
    // Built exactly like the first document, since the two composites are compared pixel for
    // pixel.
    Picture::canvas* second = TwoLayers(&lower2, &upper2);
    // The control last held 16384 from the first document. It must show this document's full
    // opacity before the play, because a value equal to the one shown is ignored, as the end of
    // this test proves.
    model->flo_reset(true);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    // Play hands back what was recorded while the script ran, so a replayed script can itself be
    // recorded without loss.
    EXPECT_EQ(again, recorded);
    EXPECT_EQ(lower2->opacity, 16384);
    EXPECT_EQ(Composite(second), expected);
    // The value the control already shows changes nothing and writes nothing.
    ASSERT_TRUE(Play(recorded, &again));
    // Play replaces the earlier contents of the string, so an empty result means that the second
    // run wrote nothing.
    EXPECT_EQ(again, "");
}

TEST_F(LayerControlsTest, ValuesOutsideTheRangeAreRefused) {
    // One value above 1, one below 0 and one that is no number. They are refused while the text is
    // being read, before there is any canvas or layer.
    for (const char* line : {"floating_opacity 1.5\n", "floating_opacity -0.1\n", "floating_opacity x\n"}) {
        // Starts as true so that the check fails if the reader never reports anything; the
        // accepted case below starts as false for the same reason.
        bool ok = true;
        orvella_test::session_from_text(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
    // The upper end, 1.0, belongs to the range. Writing the session out again brings the number to
    // five decimals.
    bool ok = false;
    EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text("floating_opacity 1.0\n", &ok)),
              "floating_opacity    1.00000\n");
    EXPECT_TRUE(ok);
}

} // namespace
} // namespace layerops_test

namespace layerops_test {
namespace {

// Answers with whatever number the test puts into the field, so one registered object serves every
// case.
struct ToolNumber : Layers::IFloaterTools {
    int tool = 1;
    int current_tool() override { return tool; }
};

TEST_F(LayerControlsTest, TheLayerControlsAreEnabledForACurrentLayerThatIsNotTextOutsideTheTransformTool) {
    ToolNumber tools;
    // The slot keeps a pointer to a local object, so it has to be set back to null before this
    // test returns.
    Layers::FloaterTools::set(&tools);
    Picture::canvas* c = Shown(8, 8);
    Picture::layer* image = Layer(c);
    Picture::layer* wet = Layer(c);
    // Only the kind field changes; the object is still the layer that the helper made.
    wet->kind = Picture::kCruiserWaterColor;
    Picture::cruiser_group* g = Group(c);
    constexpr short kPreserve = 282, kPickUp = 277, kDepth = 186, kMethod = 187, kOpacity = 196;
    struct Case {
        const char* what;
        Picture::cruiser* current;
        int tool;
        // Preserve transparency has its own expectation because the watercolour layer turns off
        // that control alone. The other four are expected to agree in each case.
        bool preserve, others;
    };
    // The first and fourth cases differ only in the tool number, 1 against 3, so the tool alone
    // accounts for the controls going off.
    const Case cases[] = {
        {"image layer", image, 1, true, true},
        {"group", g, 1, true, true},
        {"watercolour layer: no preserve transparency", wet, 1, false, true},
        {"transform tool", image, 3, false, false},
        {"no current layer", nullptr, 1, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The tool is set before the current layer and the reset, so a refresh caused by either
        // already sees the new number.
        tools.tool = k.tool;
        model->set_floating_picture(c, k.current, true, true);
        model->flo_reset(true);
        const Ops::LayerControls& controls = Ops::Controls();
        EXPECT_EQ(controls.control_enabled(kPreserve), k.preserve);
        for (short category : {kPickUp, kDepth, kMethod, kOpacity}) EXPECT_EQ(controls.control_enabled(category), k.others);
    }
    EXPECT_FALSE(Ops::Controls().control_enabled(999));
    // Puts the kind back so that whatever handles the layer after this test meets it as the image
    // layer it was created as.
    wet->kind = Picture::kCruiserImage;
    Layers::FloaterTools::set(nullptr);
}

} // namespace
} // namespace layerops_test

namespace layerops_test {
namespace {

// The path-selection area as a test sees it: what each render was given.
struct FeatherLog : Ops::ILayerPaths {
    // Kept in call order, so back() is the latest render and the size tells how often the area was
    // asked.
    std::vector<std::pair<Picture::picture*, int32_t>> calls;
    void feather_path_selections(Picture::picture* p, int32_t feather) override { calls.emplace_back(p, feather); }
};

// Each change of the feather has to reach three places: the layer's field, the control, and the
// path area that renders the selections. Undo and redo are held to the same rule.
TEST_F(LayerControlsTest, AFeatherReachesTheCurrentLayersPathSelectionsInOneUndoStepAndReplays) {
    FeatherLog paths;
    Ops::LayerPaths::set(&paths);
    Picture::canvas* c = Shown(8, 8);
    Picture::layer* l = Layer(c);
    // Without this flag the feather would be refused, as the next test shows.
    l->has_path_selection = true;
    model->set_floating_picture(c, l, true, true);
    model->flo_reset(true);
    std::string recorded;
    ASSERT_TRUE(Play("floating_feather 2.5\n", &recorded));
    EXPECT_EQ(recorded, "floating_feather    2.50000\n");
    // Feather is 16.16 fixed point: 2.5 * 65536 = 163840 = 0x28000.
    EXPECT_EQ(l->feather, 0x28000);
    EXPECT_EQ(Ops::Controls().feather(), 0x28000);
    ASSERT_EQ(paths.calls.size(), 1u);
    EXPECT_EQ(paths.calls[0], (std::pair<Picture::picture*, int32_t>{l, 0x28000}));
    Picture::undo(false);
    EXPECT_EQ(l->feather, 0);
    EXPECT_EQ(Ops::Controls().feather(), 0) << "the control follows the undone layer";
    EXPECT_EQ(paths.calls.back(), (std::pair<Picture::picture*, int32_t>{l, 0})) << "rendered again without the feather";
    Picture::redo();
    EXPECT_EQ(l->feather, 0x28000);
    EXPECT_EQ(paths.calls.back(), (std::pair<Picture::picture*, int32_t>{l, 0x28000}));

    // The panel's slider applies its value the same way.
    {
        orvella_test::RecordingChannel channel;
        // 0x10000 is 1.0, so the slider writes the same kind of line as a played script.
        Ops::Controls().featherSource().setValue(0x10000, nullptr);
        EXPECT_EQ(channel.text(), "floating_feather    1.00000\n");
    }
    EXPECT_EQ(l->feather, 0x10000);
    // The log is a local object, so the slot must let go of it before the test ends.
    Ops::LayerPaths::set(nullptr);
}

TEST_F(LayerControlsTest, AFeatherNeedsPathSelectionsAndNoPixelSelection) {
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    Picture::canvas* c = Shown(8, 8);
    Picture::layer* l = Layer(c);
    // Half a pixel's worth in fixed point, 0x8000 = 0.5. Being neither zero nor the refused 3, it
    // shows whether a refusal really keeps the old value.
    l->feather = 0x8000;
    model->set_floating_picture(c, l, true, true);
    model->flo_reset(true);
    struct Case {
        const char* what;
        bool paths, pixels;
    };
    // The first case lacks the path selections; the second has them but also has a pixel
    // selection. Each condition is therefore enough to refuse on its own.
    for (const Case& k : {Case{"no path selections", false, false}, Case{"a pixel selection", true, true}}) {
        SCOPED_TRACE(k.what);
        l->has_path_selection = k.paths;
        l->has_mask_selection = k.pixels;
        const int entries = countqueue(&c->undo_queue);
        // The recorder lives through both cases, so an alert left from the first must not satisfy
        // the second.
        alerts.shown.clear();
        orvella_test::RecordingChannel channel;
        EXPECT_FALSE(Replay("floating_feather 3\n", Ops::proc_floatwin_feather)) << "the playback reports the failure";
        EXPECT_EQ(channel.text(), "");
        EXPECT_EQ(l->feather, 0x8000);
        // Had the refused 3 stayed in the control, it would read 0x30000.
        EXPECT_EQ(Ops::Controls().feather(), 0x8000) << "the control goes back";
        EXPECT_EQ(countqueue(&c->undo_queue), entries);
        ASSERT_FALSE(alerts.shown.empty());
        EXPECT_EQ(alerts.shown.back(), alerts.textOf("1_348")) << alerts.shown.back();
    }
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
}

TEST_F(LayerControlsTest, ALineWidthReachesTheSelectedShapesInOneUndoStepAndReplays) {
    Picture::canvas* c = Shown(8, 8);
    // Allocated on the heap because the canvas's child queue links to it, and undo and redo go on
    // working with it.
    auto* s = new Picture::shape;
    s->kind = Picture::kCruiserShape;
    s->stroke_width = 0x10000;
    // The width and this flag describe the outline together, so the shape starts with both set and
    // the test can see both change.
    s->flags |= Picture::kCruiserHasStroke;
    insqueue(c->children.prev, &s->link);
    s->selected = true;
    model->set_floating_picture(c, s, false, true);
    model->flo_reset(true);
    EXPECT_EQ(Ops::Controls().line_width(), 0x10000) << "the control shows the current shape's width";
    std::string recorded;
    ASSERT_TRUE(Play("shape_linewidth 0\n", &recorded));
    EXPECT_EQ(recorded, "shape_linewidth    0.00000\n");
    EXPECT_EQ(s->stroke_width, 0);
    EXPECT_EQ(s->flags & Picture::kCruiserHasStroke, 0u) << "no width, no outline";
    // Undo has to bring back the flag as well as the width; a width of 1.0 without the flag would
    // not be the earlier state.
    Picture::undo(false);
    EXPECT_EQ(s->stroke_width, 0x10000);
    EXPECT_NE(s->flags & Picture::kCruiserHasStroke, 0u);
    Picture::redo();
    EXPECT_EQ(s->stroke_width, 0);
    Picture::undo(false);
    ASSERT_TRUE(Play("shape_linewidth 12.25\n", &recorded));
    // 12.25 * 65536 = 802816 = 0xC4000: 0xC is the 12 and 0x4000 the quarter.
    EXPECT_EQ(s->stroke_width, 0xC4000);

    // With no shape selected the value is still recorded, and nothing changes.
    s->selected = false;
    // The shape is still the current one and only its selected flag is off, so it is the selection
    // that decides which shapes receive a width.
    const int entries = countqueue(&c->undo_queue);
    ASSERT_TRUE(Play("shape_linewidth 4\n", &recorded));
    EXPECT_EQ(recorded, "shape_linewidth    4.00000\n");
    EXPECT_EQ(countqueue(&c->undo_queue), entries);
    EXPECT_EQ(s->stroke_width, 0xC4000);
}

TEST_F(LayerControlsTest, FeatherAndLineWidthValuesOutsideTheirRangesAreRefusedWithTheirLine) {
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    // Feather runs from 0 to 50 and line width from 0 to 100. Each text has a good first line and
    // a bad second one, so the line named in the message must be 2, not merely the first line
    // read.
    for (const char* text : {"floating_feather 1\nfloating_feather 50.5\n", "floating_feather 1\nfloating_feather -1\n",
                             "shape_linewidth 1\nshape_linewidth 100.5\n", "shape_linewidth 1\nshape_linewidth -2\n"}) {
        alerts.shown.clear();
        bool ok = true;
        orvella_test::session_from_text(text, &ok);
        EXPECT_FALSE(ok) << text;
        ASSERT_FALSE(alerts.shown.empty()) << text;
        // The refusal's message names the line.
        EXPECT_EQ(std::string(g_Params.mParams[1].GetUTF8()), "2") << text;
    }
    // Both upper limits are accepted. The number is right-aligned in eleven columns after the
    // name, so 50.00000 has three spaces before it and 100.00000 has two, and the text must come
    // back unchanged.
    for (const char* line : {"floating_feather   50.00000\n", "shape_linewidth  100.00000\n"}) {
        bool ok = false;
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(line, &ok)), line);
        EXPECT_TRUE(ok);
    }
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
}

} // namespace
} // namespace layerops_test

namespace layerops_test {
namespace {

TEST_F(LayerControlsTest, TheFillSwitchFillsTheSelectedShapesInOneUndoStepAndReplays) {
    Picture::canvas* c = Shown(8, 8);
    std::vector<Picture::shape*> shapes;
    for (int i = 0; i < 2; ++i) {
        auto* s = new Picture::shape;
        s->kind = Picture::kCruiserShape;
        s->selected = true;
        insqueue(c->children.prev, &s->link);
        shapes.push_back(s);
    }
    // Only the second shape starts out filled, so undo must restore each shape's own earlier state
    // and cannot simply clear the fill of both.
    shapes[1]->flags |= Picture::kCruiserHasFill;
    model->set_floating_picture(c, shapes[0], false, true);
    const int entries = countqueue(&c->undo_queue);
    std::string recorded;
    ASSERT_TRUE(Play("shape_fill is_on 1\n", &recorded));
    EXPECT_EQ(recorded, "shape_fill is_on 1\n");
    // Two shapes are selected but the queue grows by one, so a single undo covers them both.
    EXPECT_EQ(countqueue(&c->undo_queue), entries + 1);
    for (Picture::shape* s : shapes) EXPECT_NE(s->flags & Picture::kCruiserHasFill, 0u);
    Picture::undo(false);
    EXPECT_EQ(shapes[0]->flags & Picture::kCruiserHasFill, 0u);
    EXPECT_NE(shapes[1]->flags & Picture::kCruiserHasFill, 0u) << "the shape that was filled stays filled";
    Picture::redo();
    EXPECT_NE(shapes[0]->flags & Picture::kCruiserHasFill, 0u);
    ASSERT_TRUE(Play("shape_fill is_on 0\n", &recorded));
    for (Picture::shape* s : shapes) EXPECT_EQ(s->flags & Picture::kCruiserHasFill, 0u);

    // The switch takes only 0 or 1, and the value must carry its is_on key; a bare 1 is refused
    // too.
    for (const char* line : {"shape_fill is_on 2\n", "shape_fill is_on -1\n", "shape_fill 1\n"}) {
        bool ok = true;
        orvella_test::session_from_text(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
    model->set_floating_picture(c, nullptr, true, true);
    EXPECT_FALSE(Replay("shape_fill is_on 1\n", Ops::proc_shape_fill)) << "no current layer";
}

} // namespace
} // namespace layerops_test
