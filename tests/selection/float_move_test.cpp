// The layer move token: its two text forms, and playback moving the selected
// layers in one undo step, recorded again as a delta.
#include "selection_fixture.h"

#include "selection/float_move.h"
#include "selection/float_selection.h"
#include "selection/rect_selection.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Selection = Zantiq::Orvella::Selection;
namespace Layers = Zantiq::Orvella::Layers;

namespace selection_test {
namespace {

TEST_F(SelectionTest, FloatMoveTokensReadWriteAndMoveTheSelectedLayersWithUndo) {
    // Each line is parsed to session bytes and written back, and must come out character for
    // character. ok starts false, so the reader has to set it.
    for (const char* line : {"float_move_delta x -3 y 7\n", "float_move top 10 left 12 bottom 30 right 40\n"}) {
        bool ok = false;
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(line, &ok)), line);
        EXPECT_TRUE(ok);
    }
    // Here ok starts true, so it ends up false only if the reader clears it for a delta that lacks
    // its y.
    bool ok = true;
    orvella_test::session_from_text("float_move_delta x 3\n", &ok);
    EXPECT_FALSE(ok);

    Picture::canvas* c = Document();
    ASSERT_TRUE(Selection::make_rect_selection(c, Rect{5, 5, 20, 25}, Selection::kNew, false));
    Picture::layer* l = Selection::float_selection(c, true, true);
    ASSERT_NE(l, nullptr);
    // Held by value, because playback changes the bounds of this same layer object.
    const Rect before = l->bounds;
    std::string recorded;
    {
        Recording recording;
        const std::vector<unsigned char> script = orvella_test::session_from_text("float_move_delta x 4 y -2\n", &ok);
        ASSERT_TRUE(playback_session(script.data(), script.size(), "move", false));
        recorded = recording.text();
    }
    // x is added to left and y to top, so x 4 y -2 shifts the layer 4 right and 2 up.
    EXPECT_EQ(l->bounds.left, before.left + 4);
    EXPECT_EQ(l->bounds.top, before.top - 2);
    EXPECT_EQ(recorded, "float_move_delta x 4 y -2\n");
    Picture::undo(false);
    EXPECT_EQ(l->bounds.left, before.left);
    EXPECT_EQ(l->bounds.top, before.top);

    Layers::deselect_all_floating_selections(c);
    EXPECT_FALSE(Selection::move_selected_layers(c, 1, 1)); // nothing selected: nothing moves
    DisposeLayers(c);
}

// Undoing and redoing a nudge of a floated selection leaves it the current,
// selected layer with the canvas state it had; every layer the nudge moved
// stays selected, the current one or not.
TEST_F(SelectionTest, UndoingANudgeKeepsTheFloatedLayerSelected) {
    Picture::canvas* c = Document();
    ASSERT_TRUE(Selection::make_rect_selection(c, Rect{5, 5, 20, 25}, Selection::kNew, false));
    Picture::layer* l = Selection::float_selection(c, true, true);
    ASSERT_NE(l, nullptr);
    // The canvas and layer fields that undo and redo of a nudge have to bring back. The rectangle
    // is compared side by side, so equal states agree on all four sides too.
    struct State {
        Picture::cruiser* current;
        bool selected, flag1, flag2, shown, visible, canvasSelected;
        Rect rect;
        bool operator==(const State& o) const {
            return current == o.current && selected == o.selected && flag1 == o.flag1 && flag2 == o.flag2 &&
                   shown == o.shown && visible == o.visible && canvasSelected == o.canvasSelected &&
                   rect.top == o.rect.top && rect.left == o.rect.left && rect.bottom == o.rect.bottom &&
                   rect.right == o.rect.right;
        }
    };
    // Reads c and l anew at each call, so each call gives the state of that moment.
    auto state = [&] {
        return State{c->selected_cruiser, l->selected, c->floating_flag1, c->floating_flag2, c->frisket_shown,
                     c->selection_visible, c->selected, c->selection_rect};
    };
    const State before = state();
    ASSERT_TRUE(Selection::nudge_selected_layers(c, 3, 2, false));
    const State moved = state();
    Picture::undo(false);
    const State undone = state();
    // Checked one field at a time, so a failure names the field that differs.
    EXPECT_EQ(undone.current, before.current);
    EXPECT_EQ(undone.selected, before.selected);
    EXPECT_EQ(undone.flag1, before.flag1);
    EXPECT_EQ(undone.flag2, before.flag2);
    EXPECT_EQ(undone.shown, before.shown);
    EXPECT_EQ(undone.visible, before.visible);
    EXPECT_EQ(undone.canvasSelected, before.canvasSelected);
    EXPECT_EQ(undone.rect.top, before.rect.top);
    EXPECT_EQ(undone.rect.left, before.rect.left);
    Picture::redo();
    // Redo has to land on the state after the nudge, and the next undo on the state after the
    // first undo, so going back and forth does not drift.
    EXPECT_TRUE(state() == moved);
    Picture::undo(false);
    EXPECT_TRUE(state() == undone);
    EXPECT_EQ(c->selected_cruiser, l);
    EXPECT_TRUE(l->selected);

    // Floated again with the first still selected: both move, and undoing
    // the move leaves both selected.
    ASSERT_TRUE(Selection::make_rect_selection(c, Rect{25, 30, 35, 50}, Selection::kNew, false));
    Picture::layer* second = Selection::float_selection(c, true, true);
    ASSERT_NE(second, nullptr);
    // Set by hand, so that two layers are selected whatever the second float did to this flag; the
    // nudge then also has a layer to move that is not the current one.
    l->selected = true;
    ASSERT_TRUE(second->selected);
    ASSERT_TRUE(Selection::nudge_selected_layers(c, 1, 1, false));
    Picture::undo(false);
    EXPECT_TRUE(l->selected);
    EXPECT_TRUE(second->selected);
    EXPECT_EQ(c->selected_cruiser, second);
    Picture::redo();
    EXPECT_TRUE(l->selected);
    EXPECT_TRUE(second->selected);
    DisposeLayers(c);
}

} // namespace
} // namespace selection_test

namespace selection_test {
namespace {

TEST_F(SelectionTest, MarqueeTokensShowOrHideTheMarqueeAndRecordAgain) {
    for (const char* line : {"show_marquee\n", "hide_marquee\n"}) {
        bool ok = false;
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(line, &ok)), line);
        EXPECT_TRUE(ok);
    }
    Picture::canvas* c = Document();
    ASSERT_TRUE(Selection::make_rect_selection(c, Rect{5, 5, 20, 25}, Selection::kNew, false));
    // Only the first element spells out its pair type; the list type is deduced from it and the
    // other braces convert to it. The passes share one canvas, so the second hide_marquee finds
    // the state already 0: the case where nothing changes.
    for (const auto& [line, state] : {std::pair<const char*, int>{"hide_marquee\n", 0}, {"hide_marquee\n", 0},
                                      {"show_marquee\n", 1}}) {
        bool ok = false;
        const std::vector<unsigned char> script = orvella_test::session_from_text(line, &ok);
        // A new recording for each pass, so text() holds this pass's token alone.
        Recording recording;
        ASSERT_TRUE(playback_session(script.data(), script.size(), "marquee", false));
        EXPECT_EQ(c->marquee_state, state) << line;
        EXPECT_EQ(recording.text(), line); // recorded again, also when nothing changed
        EXPECT_TRUE(Selection::is_selection(c)); // the selection itself stays
    }
}

} // namespace
} // namespace selection_test

namespace selection_test {
namespace {

// The last argument of nudge_selected_layers tells a new key press (false) from a repeat of the
// held key (true). A press opens an undo entry and a repeat joins it, while recording ignores that
// grouping and writes one token for each step that moves.
TEST_F(SelectionTest, AHeldArrowKeyNudgesTheSelectedLayersInOneUndoStepRecordingEachStep) {
    Picture::canvas* c = Document();
    ASSERT_TRUE(Selection::make_rect_selection(c, Rect{5, 5, 20, 25}, Selection::kNew, false));
    Picture::layer* l = Selection::float_selection(c, true, true);
    ASSERT_NE(l, nullptr);
    const Rect before = l->bounds;
    // Counted after the float, so that only entries made by the nudges show up in the difference.
    const int entries = countqueue(&c->undo_queue);
    std::string recorded;
    {
        Recording recording;
        ASSERT_TRUE(Selection::nudge_selected_layers(c, 1, 0, false));
        ASSERT_TRUE(Selection::nudge_selected_layers(c, 1, 0, true));
        ASSERT_TRUE(Selection::nudge_selected_layers(c, 0, -10, true));
        EXPECT_FALSE(Selection::nudge_selected_layers(c, 0, 0, true)) << "no step, nothing recorded";
        recorded = recording.text();
    }
    EXPECT_EQ(recorded, "float_move_delta x 1 y 0\nfloat_move_delta x 1 y 0\nfloat_move_delta x 0 y -10\n");
    EXPECT_EQ(countqueue(&c->undo_queue), entries + 1) << "the held key is one undo step";
    // The steps add up: 1 + 1 + 0 gives left + 2, and 0 + 0 - 10 gives top - 10.
    EXPECT_EQ(l->bounds.left, before.left + 2);
    EXPECT_EQ(l->bounds.top, before.top - 10);
    Picture::undo(false);
    EXPECT_EQ(l->bounds.left, before.left);
    EXPECT_EQ(l->bounds.top, before.top);
    Picture::redo();
    EXPECT_EQ(l->bounds.left, before.left + 2);
    EXPECT_EQ(l->bounds.top, before.top - 10);
    // The tokens are relative, so the replay has to start from the old place to end at the same
    // one; the layer must also be selected, since playback moves the selected layers.
    Picture::undo(false);
    l->selected = true;

    // The recorded steps replay to the same place, one undo step each.
    bool ok = false;
    const std::vector<unsigned char> script = orvella_test::session_from_text(recorded, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(playback_session(script.data(), script.size(), "nudge", false));
    EXPECT_EQ(l->bounds.left, before.left + 2);
    EXPECT_EQ(l->bounds.top, before.top - 10);

    // A new key press after another step opens its own entry.
    const int now = countqueue(&c->undo_queue);
    // The count just taken already includes the replayed steps, so one more entry means this press
    // did not join them.
    ASSERT_TRUE(Selection::nudge_selected_layers(c, -1, 0, false));
    EXPECT_EQ(countqueue(&c->undo_queue), now + 1);
    Layers::deselect_all_floating_selections(c);
    EXPECT_FALSE(Selection::nudge_selected_layers(c, 1, 1, false));
    DisposeLayers(c);
}

} // namespace
} // namespace selection_test

namespace selection_test {
namespace {

TEST_F(SelectionTest, ALayersTransparencyBecomesTheSelectionWithUndo) {
    Picture::canvas* c = Document();
    ASSERT_TRUE(Selection::make_rect_selection(c, Rect{5, 5, 20, 25}, Selection::kNew, false));
    Picture::layer* l = Selection::float_selection(c, true, true);
    ASSERT_NE(l, nullptr);
    // Replaces the selection the layer was floated from with one that shares no point with the
    // layer: (10, 10) lies only in the layer, (35, 35) only in this rectangle.
    ASSERT_TRUE(Selection::make_rect_selection(c, Rect{30, 30, 40, 40}, Selection::kNew, false));
    const auto mask = [c](int v, int h) {
        uint8_t m = 0;
        EXPECT_TRUE(Selection::get_mask_row(c, v, h, 1, &m));
        return m;
    };
    // The mask values expected at (10, 10) and (35, 35) after the call, where 0 is selected and
    // 255 is not.
    struct Case {
        int16_t mode;
        uint8_t inLayer, inOld;
    };
    // The layer covers (5..20, 5..25); the selection before is (30..40, 30..40).
    for (const Case& k : {Case{Selection::kNew, 0, 255}, Case{Selection::kAdd, 0, 0},
                          Case{Selection::kSubtract, 255, 0}, Case{3, 255, 255}}) {
        SCOPED_TRACE(k.mode);
        // kNew selects only the layer's point and kAdd both. kSubtract takes away an area the old
        // selection does not touch, so 255 and 0 are also the starting values; mode 3 leaves
        // neither point selected.
        ASSERT_TRUE(Selection::select_layer_transparency(c, l, k.mode, true));
        EXPECT_EQ(mask(10, 10), k.inLayer);
        EXPECT_EQ(mask(35, 35), k.inOld);
        // The modes combine with whatever selection is current, so each case needs the old one
        // back before the next runs.
        Picture::undo(false);
        EXPECT_EQ(mask(10, 10), 255) << "undo gives the selection before back";
        EXPECT_EQ(mask(35, 35), 0);
    }
    // A mode past 3 and a null layer are both refused with false.
    EXPECT_FALSE(Selection::select_layer_transparency(c, l, 4, true));
    EXPECT_FALSE(Selection::select_layer_transparency(c, nullptr, 0, true));
    DisposeLayers(c);
}

} // namespace
} // namespace selection_test
