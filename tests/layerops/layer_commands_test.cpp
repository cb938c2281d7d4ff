// The masking mode of the current layer, the drop commands and the two layer
// switches: one undo step each that undoes and redoes to the same picture,
// tokens that record and replay, and what is refused.
#include "layer_script_fixture.h"

#include "layers/layer_create.h"
#include "layerops/layer_commands.h"
#include "layerops/layer_controls.h"
#include "picture/undo.h"
#include "support/alert_recorder.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace layerops_test {
namespace {

// Builds the document that the command tests share and reads back the canvas's own pixels, which
// dropping changes and undo must restore.
class LayerCommandsTest : public LayerTokens {
protected:
    // A canvas with one current layer: transparent except a red square.
    Picture::canvas* WithPatch(Picture::layer** out) {
        Picture::canvas* c = Shown(10, 10);
        // The layer starts fully transparent, since a top byte of 0xFF means clear, and the square
        // is filled with a top byte of 0x00, which is solid.
        Picture::layer* l = Layer(c, 0xFF0000FFu);
        FillRect(l, Rect{2, 2, 6, 6}, 0x00FF0000u);
        model->set_floating_picture(c, l, true, true);
        if (out) *out = l;
        return c;
    }
    // Reads the paper itself, without the layers above it, unlike Composite. Row y lands at offset
    // y times the width, so on a canvas 10 wide row 3 starts at element 30.
    static std::vector<unsigned int> CanvasPixels(Picture::canvas* c) {
        std::vector<unsigned int> out(size_t(c->width) * size_t(c->height));
        for (int y = 0; y < c->height; ++y)
            EXPECT_TRUE(tile_store::get_row(c->pixel_db.get(), y, 0, c->width, out.data() + size_t(y) * size_t(c->width)));
        return out;
    }
};

TEST_F(LayerCommandsTest, TheMaskingModeIsOneUndoStepAndReplays) {
    Picture::layer* l = nullptr;
    Picture::canvas* c = WithPatch(&l);
    EXPECT_EQ(Ops::get_item_mask_value(c), 0);
    const std::vector<unsigned int> unmasked = Composite(c);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Ops::external_set_item_mask(c, 2));
        recorded = channel.text();
    }
    // The recorded number is one higher than the mode passed in: mode 2 is written as 3, and the
    // playback has to take the one off again.
    EXPECT_EQ(recorded, "floating_item_masking 3\n");
    EXPECT_EQ(Ops::get_item_mask_value(c), 2);
    EXPECT_TRUE(l->mask_protect);
    EXPECT_FALSE(l->mask_inverted);
    const std::vector<unsigned int> masked = Composite(c);
    Picture::undo(false);
    EXPECT_EQ(Ops::get_item_mask_value(c), 0);
    EXPECT_EQ(Composite(c), unmasked);
    Picture::redo();
    EXPECT_EQ(Ops::get_item_mask_value(c), 2);
    // Redo is compared with the picture taken right after the command, so it must bring back the
    // pixels as well as the mode number.
    EXPECT_EQ(Composite(c), masked);

    Picture::layer* other = nullptr;
    Picture::canvas* second = WithPatch(&other);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(again, recorded);
    EXPECT_TRUE(other->mask_protect);
    EXPECT_EQ(Composite(second), masked);
}

TEST_F(LayerCommandsTest, AMaskingModeThatCannotApplyChangesAndRecordsNothing) {
    Picture::canvas* c = Shown(10, 10);
    Picture::cruiser_group* g = Group(c);
    model->set_floating_picture(c, g, true, true);
    // Counted before the first refusal and compared after the last, so a step left open by any of
    // the three calls would show.
    const int entries = countqueue(&c->undo_queue);
    orvella_test::RecordingChannel channel;
    EXPECT_FALSE(Ops::external_set_item_mask(c, 2)) << "a group has no masking mode";
    Picture::layer* l = Layer(c);
    model->set_floating_picture(c, l, true, true);
    // Modes run from 0 to 2, so 3 is refused even though the current layer is an image layer that
    // can be masked.
    EXPECT_FALSE(Ops::external_set_item_mask(c, 3));
    EXPECT_FALSE(Ops::external_set_item_mask(c, 0)) << "the mode it already has";
    EXPECT_EQ(channel.text(), "");
    EXPECT_EQ(countqueue(&c->undo_queue), entries);
    // These are the numbers on either side of the recorded range: tokens 1 to 3 stand for modes 0
    // to 2, so 0 and 4 must stop the reader.
    for (const char* line : {"floating_item_masking 0\n", "floating_item_masking 4\n"}) {
        // Starts as true, so the check passes only if the reader itself reports the failure.
        bool ok = true;
        orvella_test::session_from_text(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
}

TEST_F(LayerCommandsTest, DroppingTheCurrentLayerUndoesAndReplays) {
    Picture::layer* l = nullptr;
    Picture::canvas* c = WithPatch(&l);
    // Dropping writes the layer into the canvas, so the canvas pixels are compared here. The
    // composite would look much the same before and after and prove little.
    const std::vector<unsigned int> paper = CanvasPixels(c);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Ops::drop_btn_proc());
        recorded = channel.text();
    }
    EXPECT_EQ(recorded, "drop_command\n");
    EXPECT_EQ(Names(c).size(), 0u);
    const std::vector<unsigned int> dropped = CanvasPixels(c);
    EXPECT_NE(dropped, paper);
    Picture::undo(false);
    EXPECT_EQ(Names(c).size(), 1u);
    EXPECT_EQ(CanvasPixels(c), paper);
    Picture::redo();
    EXPECT_EQ(CanvasPixels(c), dropped);

    // The new document has to have its own current layer before the playback, because drop_command
    // carries no argument and acts on whatever is current.
    Picture::canvas* second = WithPatch(nullptr);
    ASSERT_TRUE(Play(recorded));
    EXPECT_EQ(CanvasPixels(second), dropped);
}

TEST_F(LayerCommandsTest, ALockedLayerKeepsDropAllFromDroppingButTheStepIsRecorded) {
    Picture::layer* l = nullptr;
    Picture::canvas* c = WithPatch(&l);
    l->flags |= Picture::kCruiserLocked;
    orvella_test::RecordingChannel channel;
    // The false result says that nothing was dropped, yet the line below is still recorded. A
    // caller must not take an empty recording for granted when this command fails.
    EXPECT_FALSE(Ops::drop_all_btn_proc());
    EXPECT_EQ(Names(c).size(), 1u);
    EXPECT_EQ(channel.text(), "drop_all\n");
    // Unlocking the same layer and repeating the command shows that the lock alone held it back.
    l->flags &= ~Picture::kCruiserLocked;
    EXPECT_TRUE(Ops::drop_all_btn_proc());
    EXPECT_EQ(Names(c).size(), 0u);
}

TEST_F(LayerCommandsTest, TheSwitchesRecordAndPlayBack) {
    // The switches are reached through one shared object, so the settings outlast this test. The
    // playback at the end leaves both of them off.
    Ops::LayerSwitches& switches = Ops::Switches();
    {
        orvella_test::RecordingChannel channel;
        switches.set_display_item_marquee(true);
        switches.set_drop_store_mask(true);
        EXPECT_EQ(channel.text(), "show_selection_marquee checked\ndrop_with_mask checked\n");
    }
    // Both were just switched on, so reading them as off afterwards can come only from the
    // playback.
    ASSERT_TRUE(Play("show_selection_marquee unchecked\ndrop_with_mask unchecked\n"));
    EXPECT_FALSE(switches.display_item_marquee());
    EXPECT_FALSE(switches.drop_store_mask());
}

// A layer check box's line that is not "checked" or "unchecked" stops the
// reading with the reader's message, whether or not a line follows it; the
// good line reads as the setting's change.
TEST_F(LayerCommandsTest, ACheckBoxLineWithAnotherWordIsRefusedWithItsMessage) {
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    for (const char* keyword : {"show_selection_marquee", "drop_with_mask", "auto_select_layer",
                                "preserve_transparency", "pick_up_underlying_color"}) {
        // The cases are a wrong word at the end of the script, a wrong word with a good line after
        // it, no word at all, and a number in place of the word.
        for (const char* rest : {" maybe\n", " maybe\ndeselect\n", "\n", " 1\n"}) {
            const std::string line = std::string(keyword) + rest;
            SCOPED_TRACE(line);
            // Cleared for each line, so the count of one below means one message per bad line,
            // with no second one for the line that follows.
            alerts.shown.clear();
            bool ok = true;
            orvella_test::session_from_text(line, &ok);
            EXPECT_FALSE(ok);
            ASSERT_EQ(alerts.shown.size(), 1u);
            EXPECT_NE(alerts.shown[0].find("Expected checked or unchecked"), std::string::npos) << alerts.shown[0];
        }
        // Starts as false here, the reverse of the loop above, so the good line passes only if the
        // reader reports success.
        bool ok = false;
        orvella_test::session_from_text(std::string(keyword) + " unchecked\n", &ok);
        EXPECT_TRUE(ok) << keyword;
    }
    // The presenter is a local object, so the slot must be emptied before it goes out of scope or
    // later alerts would go to a dead object.
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
}

} // namespace
} // namespace layerops_test

namespace layerops_test {
namespace {

TEST_F(LayerCommandsTest, CollapsingKeepsThePictureAndUndoesToTheLayers) {
    struct Case {
        const char* name;
        bool asGroup; // the group current, else two selected layers
    };
    for (const Case k : {Case{"a group", true}, Case{"selected layers", false}}) {
        SCOPED_TRACE(k.name);
        Picture::canvas* c = Shown(10, 10);
        Picture::cruiser_group* g = k.asGroup ? Group(c) : nullptr;
        // The canvas serves as a group here, so both cases build their two layers with the same
        // code.
        Picture::cruiser_group* parent = g ? g : c;
        Picture::layer* a = Layer(parent, 0xFF000000u);
        FillRect(a, Rect{1, 1, 5, 5}, 0x00FF0000u);
        Picture::layer* b = Layer(parent, 0xFF000000u);
        FillRect(b, Rect{3, 3, 8, 8}, 0x000000FFu);
        Name(b, "Top");
        // The rectangle is worked out after both layers are filled, so it takes in their final
        // contents before the collapse uses the group.
        if (g) Layers::compute_group_rect(g);
        if (g) {
            model->set_floating_picture(c, g, true, true);
        } else {
            model->set_floating_picture(c, b, true, true);
            // The upper layer is made current through the model and the lower one is then marked
            // by hand, which leaves both selected with the upper one current.
            a->selected = true;
        }
        const std::vector<unsigned int> before = Composite(c);
        std::string recorded;
        {
            orvella_test::RecordingChannel channel;
            ASSERT_TRUE(Ops::collapse_btn_proc(0, 0, true, 0xFFFF, true, TKvoStringUTF8(), true));
            recorded = channel.text();
        }
        EXPECT_EQ(recorded, "collapse\n");
        ASSERT_EQ(Names(c).size(), 1u);
        // What remains must be a plain image layer. Counting names alone would also accept a group
        // that was never merged.
        EXPECT_EQ(Picture::cruiser::FromLink(c->children.prev)->kind, Picture::kCruiserImage);
        if (!g) EXPECT_EQ(Names(c)[0], "Top") << "the top-most selected layer's name";
        EXPECT_EQ(Composite(c), before);
        Picture::undo(false);
        if (!g) Picture::undo(false); // the grouping before the collapse
        EXPECT_EQ(Composite(c), before);
        // With a group, one undo brings back the single group. With two selected layers the
        // command takes two steps, grouping and then collapsing, so two undos lead from one layer
        // back to two, and two redos lead forward again.
        EXPECT_EQ(Names(c).size(), g ? 1u : 2u);
        Picture::redo();
        if (!g) Picture::redo();
        EXPECT_EQ(Names(c).size(), 1u);
        EXPECT_EQ(Composite(c), before);
    }
}

} // namespace
} // namespace layerops_test

namespace layerops_test {
namespace {

// Without the wet-media area a watercolour layer cannot become an image
// layer: the commit shows its alert, the layer stays and no undo step is left.
TEST_F(LayerCommandsTest, ACommitThatCannotBeMadeKeepsTheLayerAndLeavesNoStep) {
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    Picture::layer* l = nullptr;
    Picture::canvas* c = WithPatch(&l);
    const int entries = countqueue(&c->undo_queue);
    EXPECT_FALSE(Ops::general_commit()) << "an image layer has nothing to commit";
    EXPECT_TRUE(alerts.shown.empty());
    // The kind is switched on the existing layer, so the commit passes the check that refused it
    // above and fails later, at the conversion.
    l->kind = Picture::kCruiserWaterColor;
    EXPECT_FALSE(Ops::general_commit());
    ASSERT_FALSE(alerts.shown.empty());
    // Other alerts may come before it, so the last one is checked and not the number of alerts.
    EXPECT_EQ(alerts.shown.back(), alerts.textOf("1_568")) << "the commit's own alert comes last";
    EXPECT_EQ(c->selected_cruiser, l);
    EXPECT_EQ(Names(c).size(), 1u);
    // The same count as before both refusals, so the failed conversion also takes back any step it
    // opened.
    EXPECT_EQ(countqueue(&c->undo_queue), entries);
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
}

} // namespace
} // namespace layerops_test

namespace layerops_test {
namespace {

// The path-selection area as a test sees it: a layer with a restorable path
// whose restore is counted.
struct RestorablePaths : Ops::ILayerPaths {
    // The test turns this off halfway through to play a layer that has no restorable path.
    bool has = true;
    int restored = 0;
    bool restorable(Picture::picture*) override { return has; }
    void restore(Picture::picture*) override { ++restored; }
};

TEST_F(LayerCommandsTest, RestoringPathSelectionsIsOneUndoStepAndNeedsARestorablePath) {
    RestorablePaths paths;
    Ops::LayerPaths::set(&paths);
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    Picture::layer* l = nullptr;
    Picture::canvas* c = WithPatch(&l);
    // The layer starts with a mask selection, so the test can see the restore swap it for a path
    // selection.
    l->has_mask_selection = true;
    const std::vector<unsigned int> before = Composite(c);
    const int entries = countqueue(&c->undo_queue);
    std::string recorded;
    ASSERT_TRUE(Play("floating_restore_frisket\n", &recorded));
    EXPECT_EQ(recorded, "floating_restore_frisket\n");
    // The area is called once for the one token; a second call would restore the paths twice
    // within a single step.
    EXPECT_EQ(paths.restored, 1);
    EXPECT_TRUE(l->has_path_selection);
    EXPECT_FALSE(l->has_mask_selection) << "the mask holds the rendered paths";
    EXPECT_EQ(countqueue(&c->undo_queue), entries + 1);
    Picture::undo(false);
    EXPECT_EQ(Composite(c), before);
    Picture::redo();
    // Undo and redo must both leave the picture alone, since the restore changes what is selected
    // and not what is painted.
    EXPECT_EQ(Composite(c), before) << "the layer's pixels stay";

    // Nothing to restore: the alert, no step, nothing recorded, the playback told.
    paths.has = false;
    orvella_test::RecordingChannel channel;
    // The command is run as a playback, and its false result is how the player learns that the
    // line could not be carried out.
    EXPECT_FALSE(Replay("floating_restore_frisket\n", Ops::proc_floatwin_restore_frisket));
    EXPECT_EQ(channel.text(), "");
    EXPECT_EQ(paths.restored, 1);
    // Still the one step from the successful restore, so the refusal adds none.
    EXPECT_EQ(countqueue(&c->undo_queue), entries + 1);
    ASSERT_FALSE(alerts.shown.empty());
    EXPECT_EQ(alerts.shown.back(), alerts.textOf("1_359")) << alerts.shown.back();
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
    // Both slots hold addresses of local objects and have to be emptied before the test returns.
    Ops::LayerPaths::set(nullptr);
}

} // namespace
} // namespace layerops_test

namespace layerops_test {
namespace {

// Answers for the text area whether a text layer is empty, so the test can switch between the two
// cases without laying out any text.
struct EmptyTexts : Ops::ITextLayers {
    bool empty = true;
    bool is_empty(Picture::text_cruiser*) override { return empty; }
};

TEST_F(LayerCommandsTest, AnEmptyTextLayerIsDeletedInOneUndoStep) {
    EmptyTexts texts;
    Ops::TextLayers::set(&texts);
    Picture::layer* l = nullptr;
    Picture::canvas* c = WithPatch(&l);
    auto* t = new Picture::text_cruiser;
    t->kind = Picture::kCruiserText;
    // Linked in after the last child, which puts the text layer on top of the image layer, and
    // made current next because the command looks at the current layer.
    insqueue(c->children.prev, &t->link);
    model->set_floating_picture(c, t, true, true);
    const int entries = countqueue(&c->undo_queue);

    texts.empty = false;
    EXPECT_FALSE(Ops::delete_empty_text_floater(c)) << "text in it: it stays";
    EXPECT_EQ(c->selected_cruiser, t);

    texts.empty = true;
    ASSERT_TRUE(Ops::delete_empty_text_floater(c));
    EXPECT_EQ(countqueue(&c->children), 1);
    // With the current layer gone, the selection moves to what is now on top and is not left
    // pointing at the deleted text layer.
    EXPECT_EQ(c->selected_cruiser, l) << "the top-most layer becomes current";
    EXPECT_EQ(countqueue(&c->undo_queue), entries + 1);
    Picture::undo(false);
    EXPECT_EQ(countqueue(&c->children), 2);
    // Undo puts the same object back in its old place at the top, not a copy, so the pointer held
    // by the test is still good after the deletion.
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.prev), t);
    Picture::redo();
    EXPECT_EQ(countqueue(&c->children), 1);
    // The text area still answers that it is empty, so the refusal here comes from the kind of the
    // current layer.
    EXPECT_FALSE(Ops::delete_empty_text_floater(c)) << "an image layer is current";
    Ops::TextLayers::set(nullptr);
}

} // namespace
} // namespace layerops_test
