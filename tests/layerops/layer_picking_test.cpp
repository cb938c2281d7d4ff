// Picking layers on the canvas: the hit test with its skips, the layers
// under a point, finding a layer by name, the drag that moves the selected
// layers in one undo step and replays, and the picking options.
#include "layer_script_fixture.h"

#include "layers/layer_create.h"
#include "layerops/layer_picking.h"
#include "picture/undo.h"
#include "layerops/panel_mirroring.h"
#include "selection/rect_selection.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Layers = Zantiq::Orvella::Layers;

namespace layerops_test {
namespace {

// Patch gives the tests layers whose bounds are much larger than what they show. That lets them
// tell a hit on visible pixels from a hit on bounds, and read a move directly from bounds that
// started at 0.
class PickingTest : public LayerTokens {
protected:
    // A masked layer whose only visible pixels are the rectangle.
    Picture::layer* Patch(Picture::cruiser_group* parent, Rect r, unsigned int colour, const char* name) {
        // A top byte of FF shows nothing and 00 shows fully, so the layer starts out invisible and
        // the rectangle painted next is all that can be hit.
        Picture::layer* l = Layer(parent, 0xFF000000u);
        FillRect(l, r, colour);
        l->mask_protect = true;
        Name(l, name);
        return l;
    }
    // A null result becomes the word none, so a failed lookup shows up as a readable mismatch.
    static std::string NameOf(Picture::cruiser* item) { return item ? item->name.GetUTF8() : std::string("none"); }
};

TEST_F(PickingTest, TheHitTestFindsTheTopMostLayerThatShowsAtThePoint) {
    Picture::canvas* c = Shown(20, 20);
    Name(c, "Canvas");
    Patch(c, Rect{0, 0, 20, 20}, 0x00FF0000u, "bottom");
    // The three patches are nested at the top-left corner while the layers themselves all span the
    // canvas. The point alone decides how many of them show.
    Picture::layer* middle = Patch(c, Rect{0, 0, 10, 10}, 0x0000FF00u, "middle");
    Picture::layer* top = Patch(c, Rect{0, 0, 5, 5}, 0x000000FFu, "top");
    struct Case {
        Point pt;
        const char* expected;
    };
    // A Point is v, then h. {2, 2} lies in all three patches, {7, 7} is outside the 5 by 5 one,
    // and {15, 15} is only in the bottom one.
    const Case cases[] = {{{2, 2}, "top"}, {{7, 7}, "middle"}, {{15, 15}, "bottom"}};
    for (const Case& k : cases) EXPECT_EQ(NameOf(Ops::floater_hit_test(c, k.pt, nullptr, nullptr)), k.expected);
    // The names run from the top layer down and end with the canvas's own name.
    EXPECT_EQ(Ops::floaters_under_location(c, Point{2, 2}),
              (std::vector<std::string>{"top", "middle", "bottom", "Canvas"}));

    top->flags |= Picture::kCruiserHidden;
    // Two reasons for skipping apply at once, one to each upper layer: the top is hidden and the
    // middle has no opacity. The hit falls through both.
    middle->opacity = 0;
    EXPECT_EQ(NameOf(Ops::floater_hit_test(c, Point{2, 2}, nullptr, nullptr)), "bottom");
    // The hidden flag is taken off before the lock is set, so that the lock alone explains why the
    // top layer is still skipped.
    top->flags &= ~Picture::kCruiserHidden;
    top->flags |= Picture::kCruiserLocked;
    EXPECT_EQ(NameOf(Ops::floater_hit_test(c, Point{2, 2}, nullptr, nullptr)), "bottom");
    EXPECT_EQ(NameOf(Ops::find_floater_with_name("top")), "none") << "locked layers are not found";
    // The middle layer still has zero opacity here. That hides it from the hit test but not from a
    // search by name.
    EXPECT_EQ(Ops::find_floater_with_name("middle"), middle);

    // With auto select off the current layer is the answer wherever the point is.
    Ops::Picking().set_auto_select(false, false);
    model->set_floating_picture(c, middle, true, true);
    // This point is outside the middle patch and that layer's opacity is still 0, so no pixel test
    // could have given this answer.
    EXPECT_EQ(Ops::floater_hit_test(c, Point{15, 15}, nullptr, nullptr), middle);
    // The options object is shared between tests, so auto select has to be on again for those that
    // follow.
    Ops::Picking().set_auto_select(true, false);
}

TEST_F(PickingTest, ALockedClosedGroupKeepsItsMembersAndAnOpenOneIsLookedInto) {
    Picture::canvas* c = Shown(20, 20);
    Patch(c, Rect{0, 0, 20, 20}, 0x00FF0000u, "bottom");
    Picture::cruiser_group* g = Group(c);
    Picture::layer* inside = Patch(g, Rect{0, 0, 10, 10}, 0x0000FF00u, "inside");
    // The group's bounds are computed after its member is in place, since they derive from the
    // members.
    Layers::compute_group_rect(g);
    Picture::cruiser_group* closed = nullptr;
    // Two answers come back: the layer that was hit, and through the last argument the closed
    // group around it, which is what a drag has to move.
    EXPECT_EQ(Ops::floater_hit_test(c, Point{2, 2}, nullptr, &closed), inside);
    EXPECT_EQ(closed, g) << "the closed group is what the drag takes";
    // The lock is on the group alone. While the group is closed that is enough to keep its
    // unlocked member from being hit.
    g->flags |= Picture::kCruiserLocked;
    EXPECT_EQ(NameOf(Ops::floater_hit_test(c, Point{2, 2}, nullptr, &closed)), "bottom");
    // The variable still held the group from the earlier call, so a miss must actively write null
    // to it.
    EXPECT_EQ(closed, nullptr);
}

// Runs the full sequence of press, move and release, then checks the result four ways: bounds,
// recorded text, undo and redo, and a replay into a second document.
TEST_F(PickingTest, ADragMovesThePickedLayerInOneUndoStepAndReplays) {
    Picture::canvas* c = Shown(20, 20);
    Patch(c, Rect{0, 0, 20, 20}, 0x00FF0000u, "bottom");
    Picture::layer* top = Patch(c, Rect{2, 2, 6, 6}, 0x000000FFu, "top");
    Item(top);
    const std::vector<unsigned int> before = Composite(c);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        Ops::LayerDrag drag;
        // {3, 3} is inside the patch, which covers rows and columns 2 to 5. The last argument asks
        // for a copy and is off here.
        ASSERT_TRUE(drag.press(c, Point{3, 3}, false));
        drag.move(Point{5, 5}); // inside the start zone: nothing yet
        EXPECT_EQ(drag.delta_h(), 0);
        drag.move(Point{10, 9});
        ASSERT_TRUE(drag.release());
        recorded = channel.text();
    }
    EXPECT_EQ(c->selected_cruiser, top);
    // The release point {10, 9} less the press point {3, 3} gives v 7 and h 6. The distance counts
    // from the press, not from the edge of the start zone.
    EXPECT_EQ(top->bounds.left, 6);
    EXPECT_EQ(top->bounds.top, 7);
    // The selection is recorded as its item selection path (the picked layer
    // selected and current), then the move.
    EXPECT_EQ(recorded, "item_selection_path size 6\n  string_data  (1#)~~\nfloat_move_delta x 6 y 7\n");
    const std::vector<unsigned int> after = Composite(c);
    EXPECT_NE(after, before);
    Picture::undo(false);
    EXPECT_EQ(Composite(c), before);
    Picture::redo();
    EXPECT_EQ(Composite(c), after);

    // The same layers are made in the same order, so that the recorded selection picks the
    // matching layer.
    Picture::canvas* second = Shown(20, 20);
    Patch(second, Rect{0, 0, 20, 20}, 0x00FF0000u, "bottom");
    Patch(second, Rect{2, 2, 6, 6}, 0x000000FFu, "top");
    ASSERT_TRUE(Play(recorded));
    EXPECT_EQ(Composite(second), after);
}

TEST_F(PickingTest, AShortDragMovesNothingAndAPressOnNothingDeselects) {
    Picture::canvas* c = Shown(20, 20);
    Picture::layer* top = Patch(c, Rect{2, 2, 6, 6}, 0x000000FFu, "top");
    const int entries = countqueue(&c->undo_queue);
    Ops::LayerDrag drag;
    ASSERT_TRUE(drag.press(c, Point{3, 3}, false));
    // Three pixels each way is still inside the start zone, so the release reports that nothing
    // moved and adds no undo step.
    drag.move(Point{6, 6});
    EXPECT_FALSE(drag.release());
    EXPECT_EQ(countqueue(&c->undo_queue), entries);
    EXPECT_EQ(top->bounds.left, 0);
    // The layer's bounds include this point but its patch does not. The press counts as one on
    // nothing, returns false and clears the current layer.
    EXPECT_FALSE(drag.press(c, Point{15, 15}, false));
    EXPECT_EQ(c->selected_cruiser, nullptr);
}

TEST_F(PickingTest, OptionDragsACopyAndAPressInTheSelectionFloatsIt) {
    Picture::canvas* c = Shown(20, 20);
    Picture::layer* top = Patch(c, Rect{2, 2, 6, 6}, 0x000000FFu, "top");
    Ops::LayerDrag drag;
    ASSERT_TRUE(drag.press(c, Point{3, 3}, true));
    // Straight to the right by 10 with no vertical change, so the copy's left edge goes from 0 to
    // 10.
    drag.move(Point{3, 13});
    ASSERT_TRUE(drag.release());
    ASSERT_EQ(Names(c).size(), 2u);
    EXPECT_EQ(top->bounds.left, 0) << "the original stays";
    EXPECT_EQ(c->selected_cruiser->bounds.left, 10);

    Picture::canvas* second = Shown(20, 20);
    // This canvas has no layers, so the one found after the press can only have come from the
    // selection, rows and columns 4 to 7, which contains {5, 5}.
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(second, Rect{4, 4, 8, 8}, false));
    ASSERT_TRUE(drag.press(second, Point{5, 5}, false));
    EXPECT_EQ(Names(second).size(), 1u) << "the selection became a layer";
}

TEST_F(PickingTest, TheOptionsRecordTheirParametersAndPlayBack) {
    Ops::PickingOptions& options = Ops::Picking();
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        options.set_pick_up_underlying(true);
        options.set_preserve_transparency(true);
        recorded = channel.text();
    }
    // The second setter writes two lines. Playing preserve transparency turns pick up off, so the
    // repeated pick up line is what makes a replay end with both options on.
    EXPECT_EQ(recorded, "pick_up_underlying_color checked\npreserve_transparency checked\npick_up_underlying_color checked\n");
    ASSERT_TRUE(Play("preserve_transparency unchecked\n"));
    EXPECT_FALSE(options.preserve_transparency());
    EXPECT_FALSE(options.pick_up_underlying()) << "playing preserve transparency turns pick up off";
    ASSERT_TRUE(Play("auto_select_layer unchecked\n"));
    EXPECT_FALSE(options.auto_select());
    // Playing the line above left auto select off in the shared options, and later tests rely on
    // hit testing.
    options.set_auto_select(true, false);
}

} // namespace
} // namespace layerops_test

namespace layerops_test {
namespace {

TEST_F(PickingTest, ADragReleasedOverAnotherDocumentCopiesTheLayersThere) {
    Picture::canvas* source = Shown(20, 20);
    Picture::layer* top = Patch(source, Rect{2, 2, 6, 6}, 0x000000FFu, "top");
    const std::vector<unsigned int> look = Composite(source);
    Picture::canvas* target = Shown(20, 20);
    target->selection_rect = Rect{0, 0, 20, 20};
    // The target was shown last, so the source is made the main buffer again before the drag
    // starts in it.
    Picture::canvas::SetCanvasMainBuffer(source);
    Ops::LayerDrag drag;
    ASSERT_TRUE(drag.press(source, Point{3, 3}, false));
    // There is no move between press and release, so the offset is zero and the two composites can
    // be compared directly.
    ASSERT_TRUE(drag.release_onto(target));
    // undo takes no canvas, so the target is made the main buffer before the undo below is
    // expected to remove the copy from it.
    Picture::canvas::SetCanvasMainBuffer(target);
    ASSERT_EQ(Names(target), (std::vector<std::string>{"top"}));
    // The copy sits at the end of the child list, where the top layer is, and becomes the current
    // one.
    EXPECT_EQ(target->selected_cruiser, Picture::cruiser::FromLink(target->children.prev));
    EXPECT_EQ(Composite(target), look) << "the copy stands where its layer stood";
    EXPECT_EQ(Names(source).size(), 1u);
    EXPECT_EQ(top->link.next != nullptr, true);
    Picture::undo(false);
    EXPECT_EQ(Names(target).size(), 0u);
    // The first release ended the drag, so a second one has nothing to copy and fails.
    EXPECT_FALSE(drag.release_onto(target)) << "no drag under way";
}

} // namespace
} // namespace layerops_test

namespace layerops_test {
namespace {

// The group is closed at the press so that it moves as one piece, and opened again however the
// drag ends: after a real move, after a release without one, and after a press that hit nothing.
TEST_F(PickingTest, ASelectedOpenGroupMovesWholeDuringADragAndOpensAgainAfterIt) {
    Picture::canvas* c = Shown(20, 20);
    Picture::cruiser_group* g = Group(c);
    Picture::layer* a = Patch(g, Rect{2, 2, 6, 6}, 0x000000FFu, "a");
    Picture::layer* b = Patch(g, Rect{10, 10, 14, 14}, 0x0000FF00u, "b");
    Layers::compute_group_rect(g);
    g->is_open = true;
    g->selected = true;
    // One member is selected along with the group and the other is not. This shows that the whole
    // group moves, and the selected member moves once rather than twice.
    a->selected = true;
    model->set_floating_picture(c, a, false, true);
    const std::vector<unsigned int> before = Composite(c);
    Ops::LayerDrag drag;
    ASSERT_TRUE(drag.press(c, Point{3, 3}, false));
    EXPECT_FALSE(g->is_open) << "closed while the drag runs";
    // From {3, 3} to {9, 8} is v 6 and h 5, which are the offsets expected of both members.
    drag.move(Point{9, 8});
    ASSERT_TRUE(drag.release());
    EXPECT_TRUE(g->is_open);
    // Both layers cover the canvas; their pixels are the patches.
    EXPECT_EQ(a->bounds.left, 5);
    EXPECT_EQ(b->bounds.left, 5) << "the unselected member moves with its group";
    EXPECT_EQ(b->bounds.top, 6);
    // The members are 20 wide like the canvas, so the group's right edge goes from 20 to 25.
    EXPECT_EQ(g->bounds.right, 25);
    const std::vector<unsigned int> after = Composite(c);
    Picture::undo(false);
    EXPECT_EQ(Composite(c), before);
    EXPECT_EQ(b->bounds.left, 0);
    Picture::redo();
    EXPECT_EQ(Composite(c), after);

    // A press on nothing and a short drag open the groups again too.
    g->selected = true;
    // After the redo the first patch covers rows 8 to 11 and columns 7 to 10, so {9, 9} hits it.
    ASSERT_TRUE(drag.press(c, Point{9, 9}, false));
    EXPECT_FALSE(g->is_open);
    EXPECT_FALSE(drag.release());
    EXPECT_TRUE(g->is_open);
    g->selected = true;
    // Neither moved patch reaches the corner, so the press fails. Its caller will not go on to a
    // release, and the group must already be open again.
    EXPECT_FALSE(drag.press(c, Point{0, 0}, false));
    EXPECT_TRUE(g->is_open);
}

TEST_F(PickingTest, TheDisplayDrawsTheDraggedLayersAtTheDragOffsetUntilTheRelease) {
    Picture::canvas* c = Shown(20, 20);
    Picture::layer* bottom = Patch(c, Rect{0, 0, 20, 20}, 0x00FF0000u, "bottom");
    Picture::layer* top = Patch(c, Rect{2, 2, 6, 6}, 0x000000FFu, "top");
    Ops::LayerDrag drag;
    // The display learns about a drag only through this slot, and the drag is a local object, so
    // the slot is emptied at the end of the test.
    Picture::LayerDragView::set(&drag);
    Picture::ICanvasDisplay& display = Registered<Picture::ICanvasDisplay>::get();
    ASSERT_TRUE(drag.press(c, Point{3, 3}, false));
    drag.move(Point{4, 4});
    EXPECT_FALSE(display.is_dragging(c, top)) << "still in the start zone";
    // From {3, 3} to {12, 10} is v 9 and h 7. Until the release this exists only as the drawing
    // offset, and the layer's bounds stay at 0.
    drag.move(Point{12, 10});
    EXPECT_TRUE(display.is_dragging(c, top));
    EXPECT_FALSE(display.is_dragging(c, bottom));
    EXPECT_EQ(display.drag_delta().h, 7);
    EXPECT_EQ(display.drag_delta().v, 9);
    EXPECT_EQ(top->bounds.left, 0) << "nothing moves before the release";
    ASSERT_TRUE(drag.release());
    EXPECT_FALSE(display.is_dragging(c, top));
    // The bounds now include the 7 pixels, so an offset left behind would draw the layer shifted
    // twice.
    EXPECT_EQ(display.drag_delta().h, 0);
    EXPECT_EQ(top->bounds.left, 7);
    Picture::LayerDragView::set(nullptr);
}

} // namespace
} // namespace layerops_test

namespace layerops_test {
namespace {

TEST_F(PickingTest, ALayersOrTheSelectedLayersTransparencyBecomesTheSelection) {
    Picture::canvas* c = Shown(20, 20);
    Picture::layer* a = Patch(c, Rect{2, 2, 6, 6}, 0x000000FFu, "a");
    Picture::layer* b = Patch(c, Rect{10, 10, 14, 14}, 0x0000FF00u, "b");
    // Reads single pixels of the selection, in the order v, h, so the checks below do not depend
    // on how the selection is stored.
    const auto selected = [c](int16_t v, int16_t h) { return Ops::in_a_selection(c, Point{v, h}, nullptr); };
    model->set_floating_picture(c, a, true, true);
    // The last argument is how the result joins the selection: 0 replaces it, 1 adds and 2
    // subtracts.
    ASSERT_TRUE(Ops::select_layer_or_group_transparency(c, a, 0));
    EXPECT_TRUE(selected(3, 3));
    EXPECT_FALSE(selected(11, 11));
    // {8, 8} lies inside both layers' bounds but in neither patch, so it catches a selection made
    // from bounds.
    EXPECT_FALSE(selected(8, 8));
    ASSERT_TRUE(Ops::select_layer_or_group_transparency(c, b, 1)) << "added";
    EXPECT_TRUE(selected(3, 3));
    EXPECT_TRUE(selected(11, 11));
    ASSERT_TRUE(Ops::select_layer_or_group_transparency(c, a, 2)) << "subtracted";
    EXPECT_FALSE(selected(3, 3));
    EXPECT_TRUE(selected(11, 11));

    // Two selected layers: their merged transparency, whatever the layer named.
    a->selected = b->selected = true;
    // Before this call only the second patch was selected. Naming the first layer still has to
    // yield both, because two layers are marked as selected.
    ASSERT_TRUE(Ops::select_layer_or_group_transparency(c, a, 0));
    EXPECT_TRUE(selected(3, 3));
    EXPECT_TRUE(selected(11, 11));
    EXPECT_FALSE(selected(8, 8));

    // An unknown mode and a missing canvas are both refused with false.
    EXPECT_FALSE(Ops::select_layer_or_group_transparency(c, a, 4));
    EXPECT_FALSE(Ops::select_layer_or_group_transparency(nullptr, a, 0));
}

// A text area whose text is hit inside its bounds, and whose shadow is hit
// at the bottom-right pixel of them; it keeps what the drag asked of it.
class ShadowedText : public Ops::IVectorHits, public Ops::ITextShadows {
public:
    int text_hit(Picture::text_cruiser* t, Point pt, bool) override {
        // The bottom and right edges are exclusive, so the last pixel is one less. With bounds {2,
        // 2, 6, 6} that is {5, 5}. Every other point counts as a hit on the text, so a miss is
        // never reported.
        if (pt.v == t->bounds.bottom - 1 && pt.h == t->bounds.right - 1) return 2;
        return 1;
    }
    void show_settings_for(Picture::text_cruiser*, bool shadow) override { settings.push_back(shadow); }
    void add_undo_text_parameters(Picture::text_cruiser*) override { ++kept_for_undo; }
    Rect move_shadow_offset(Picture::text_cruiser* t, int16_t dh, int16_t dv) override {
        // The arguments are steps since the last call, not the distance from the press, so they
        // are added up here.
        offset_h += dh;
        offset_v += dv;
        return Rect{t->bounds.top, t->bounds.left, int16_t(t->bounds.bottom + offset_v),
                    int16_t(t->bounds.right + offset_h)};
    }
    std::vector<bool> settings;
    int kept_for_undo = 0, offset_h = 0, offset_v = 0;
};

// The same point is pressed without a text area and then with one. After that a press on the
// text's body shows that only a shadow drag takes its undo step early and leaves the bounds alone.
TEST_F(PickingTest, DraggingATextsShadowMovesOnlyItsOffsetWithTheUndoStepTakenAtThePress) {
    Picture::canvas* c = Shown(20, 20);
    Patch(c, Rect{0, 0, 20, 20}, 0x00FF0000u, "bottom");
    auto* text = new Picture::text_cruiser;
    text->bounds = Rect{2, 2, 6, 6};
    Name(text, "words");
    append_cruiser(&c->children, text);

    {
        // Headless there are no text layers to hit: the press takes the layer below.
        Ops::LayerDrag drag;
        ASSERT_TRUE(drag.press(c, Point{5, 5}, false));
        EXPECT_FALSE(drag.dragging_shadow());
        EXPECT_EQ(NameOf(c->selected_cruiser), "bottom");
        EXPECT_FALSE(drag.release());
    }

    ShadowedText area;
    // One object fills both slots, so what was hit and what the drag then asked for end up in the
    // same place.
    orvella_test::ScopedSlot<Ops::VectorHits> hits(&area);
    orvella_test::ScopedSlot<Ops::TextShadows> shadows(&area);
    const int entries = countqueue(&c->undo_queue);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        Ops::LayerDrag drag;
        ASSERT_TRUE(drag.press(c, Point{5, 5}, false));
        EXPECT_TRUE(drag.dragging_shadow());
        EXPECT_EQ(c->selected_cruiser, text);
        EXPECT_EQ(area.kept_for_undo, 1);
        // The parameters are kept before the first change of the offset, so the step holds the
        // state that an undo must return to.
        EXPECT_EQ(countqueue(&c->undo_queue), entries + 1) << "one step, made at the press";
        drag.move(Point{7, 7}); // inside the start zone: the shadow stays
        EXPECT_EQ(area.offset_h, 0);
        drag.move(Point{8, 10});
        // The first move beyond the start zone passes h 5 and v 3, the second h 0 and v 1. They
        // add up to the 5 and 4 expected below; passing totals would give 10 and 7.
        drag.move(Point{9, 10});
        EXPECT_EQ(area.offset_h, 5);
        EXPECT_EQ(area.offset_v, 4);
        EXPECT_EQ(drag.delta_h(), 0) << "the layer itself is not drawn moved";
        EXPECT_EQ(drag.delta_v(), 0);
        // No layer moved, so the release returns false although the shadow did move, and no
        // float_move_delta line is recorded.
        EXPECT_FALSE(drag.release());
        recorded = channel.text();
    }
    EXPECT_EQ(text->bounds.left, 2);
    EXPECT_EQ(text->bounds.top, 2);
    EXPECT_EQ(recorded.find("float_move_delta"), std::string::npos);
    EXPECT_EQ(countqueue(&c->undo_queue), entries + 1);
    // Every request during the drag was for the shadow's settings, and none for those of the text
    // itself.
    EXPECT_EQ(area.settings, (std::vector<bool>{true, true, true}));

    // A press on the text's body drags the layer and shows the text's settings.
    area.settings.clear();
    Ops::LayerDrag body;
    ASSERT_TRUE(body.press(c, Point{3, 3}, false));
    EXPECT_FALSE(body.dragging_shadow());
    EXPECT_EQ(area.settings, (std::vector<bool>{false}));
    // Still 1 from the shadow drag: a press on the body keeps no text parameters.
    EXPECT_EQ(area.kept_for_undo, 1);
    EXPECT_FALSE(body.release());
}

// A masks area with one layer-mask channel; it keeps which layer's mask was
// loaded into the selection.
class OneMaskChannel : public Ops::ILayerMaskMaker {
public:
    mask_entry* layer_mask_channel(Picture::canvas*) override { return entry; }
    bool load_mask_to_selection(Picture::canvas*, Picture::cruiser* item, short mode) override {
        // Only notes the request and reports success, leaving the selection as it was, so the test
        // can tell which of the two routes was taken.
        loaded = item;
        loaded_mode = mode;
        return true;
    }
    mask_entry* entry = nullptr;
    Picture::cruiser* loaded = nullptr;
    // Starts at a value that no call in the test passes, so a mode that was never set cannot look
    // like a real one.
    short loaded_mode = -1;
};

TEST_F(PickingTest, TheLayerMaskChannelDecidesWhetherTheMaskOrTheTransparencyIsSelected) {
    Picture::canvas* c = Shown(20, 20);
    Picture::layer* a = Patch(c, Rect{2, 2, 6, 6}, 0x000000FFu, "a");
    EXPECT_EQ(Ops::get_floater_layer_mask(c), nullptr) << "headless: no layer-mask channel";
    EXPECT_EQ(Ops::get_floater_layer_mask(nullptr), nullptr);

    // The channel and the mask belong to the masks area; only their identity matters here.
    alignas(16) unsigned char channel_storage[16] = {};
    alignas(16) unsigned char mask_storage[16] = {};
    // The storage is used only for its address. Nothing in this test reads it as a real channel,
    // and comparing pointers is all that is needed.
    auto* channel = reinterpret_cast<mask_entry*>(channel_storage);
    OneMaskChannel masks;
    masks.entry = channel;
    orvella_test::ScopedSlot<Ops::LayerMaskMaker> registered(&masks);
    EXPECT_EQ(Ops::get_floater_layer_mask(c), channel);

    model->set_floating_picture(c, a, true, true);
    a->mask = reinterpret_cast<layer_mask*>(mask_storage);
    struct Case {
        mask_entry* current;
        bool mask_loaded;
    };
    // The layer has a mask in both cases; only the canvas's current channel differs. Having a mask
    // is therefore not enough to get it loaded.
    const Case cases[] = {{channel, true}, {nullptr, false}};
    for (const Case& k : cases) {
        // Cleared in each round, or the mask loaded in the first case would still be there in the
        // second.
        masks.loaded = nullptr;
        c->current_mask = k.current;
        ASSERT_TRUE(Ops::select_layer_or_group_transparency(c, a, 1));
        EXPECT_EQ(masks.loaded, k.mask_loaded ? a : nullptr);
        // The mode goes through to the masks area unchanged, so adding works for a mask as it does
        // for transparency.
        if (k.mask_loaded) EXPECT_EQ(masks.loaded_mode, 1);
        else EXPECT_TRUE(Ops::in_a_selection(c, Point{3, 3}, nullptr)) << "the pixels' transparency instead";
    }
    // Both pointers refer to storage on this test's stack, so they are cleared before the canvas
    // and the layer outlive it.
    c->current_mask = nullptr;
    a->mask = nullptr;
}

} // namespace
} // namespace layerops_test
