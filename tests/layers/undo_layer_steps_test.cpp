// Undo and redo of the layer operations on real documents: an added layer
// leaves and returns to its place, attribute kinds exchange both ways,
// structure records replay backwards and forwards, dropped layers leave and
// return with the canvas pixels, and a replaced layer swaps with its copy.
#include <functional>
#include <vector>

#include "picture/undo_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Each test opens an undo entry, gives it what a layer command would save, closes it with
// done_with_undo and then replays it. An undo moves the entry to the redo stack and a redo brings
// it back, so its op and its lists are read from whichever stack holds it at that moment.
class UndoLayerStepsTest : public UndoTest {};

TEST_F(UndoLayerStepsTest, AddedLayerLeavesAndReturnsToItsPlace) {
    Picture::canvas* c = Document(100, 100);
    Picture::layer* a = Picture::make_picture_scrap(10, 10, 0, false);
    Picture::layer* b = Picture::make_picture_scrap(10, 10, 0, false);
    append_cruiser(&c->children, a);
    append_cruiser(&c->children, b);
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::layer_added, 39, false));
    // The entry finds its layer through predecessor. Undo takes out a and leaves b, so the count
    // falls from 2 to 1.
    c->get_latest_active_undo()->predecessor = a;
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(countqueue(&c->children), 1);
    EXPECT_EQ(c->get_latest_commited_redo()->op, Picture::undo_op::layer_removed);
    Picture::redo();
    ASSERT_EQ(countqueue(&c->children), 2);
    // While a was out, b was alone in the list. Appending a on redo would give b, a, so this check
    // proves that its place was kept.
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.next), a); // first again
    EXPECT_EQ(c->get_latest_commited_undo()->op, Picture::undo_op::layer_added);
    // Undone and then dropped: the entry owns the layer and frees it.
    Picture::undo(false);
    c->clean_redo_stack();
    EXPECT_EQ(countqueue(&c->children), 1);
}

TEST_F(UndoLayerStepsTest, LayerAttributeKindsExchangeBothWays) {
    Picture::canvas* c = Document(100, 100);
    Picture::layer* l = Picture::make_picture_scrap(10, 10, 0, false);
    append_cruiser(&c->children, l);
    l->opacity = 40;
    l->feather = 3;
    l->composite_method = 2;
    // The save callback copies the live value into the entry, change overwrites it on the layer,
    // and original tells whether the first value is back. Opacity and composite method travel in
    // saved_value, feather in saved_int.
    struct Case {
        Picture::undo_op kind;
        std::function<void(Picture::undo_stack_entry*)> save;
        std::function<void()> change;
        std::function<bool()> original;
    };
    const Case cases[] = {
        {Picture::undo_op::layer_opacity, [&](Picture::undo_stack_entry* e) { e->saved_value = int16_t(l->opacity); },
         [&] { l->opacity = 90; }, [&] { return l->opacity == 40; }},
        {Picture::undo_op::layer_feather, [&](Picture::undo_stack_entry* e) { e->saved_int = l->feather; },
         [&] { l->feather = 9; }, [&] { return l->feather == 3; }},
        {Picture::undo_op::composite_methods,
         [&](Picture::undo_stack_entry* e) { e->saved_value = l->composite_method; },
         [&] { l->composite_method = 7; }, [&] { return l->composite_method == 2; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(undo_op_code(k.kind));
        ASSERT_TRUE(init_other_undo(c, k.kind, 98, false));
        Picture::undo_stack_entry* e = c->get_latest_active_undo();
        e->predecessor = l;
        // Saving has to come before the change because it reads the layer itself: opacity 40 must
        // be in the entry before 90 replaces it.
        k.save(e);
        k.change();
        Picture::done_with_undo();
        Picture::undo(false);
        EXPECT_TRUE(k.original());
        Picture::redo();
        EXPECT_FALSE(k.original());
        // A second undo works only if the redo put the old value back into the entry: opacity runs
        // 40, 90, 40, 90, 40.
        Picture::undo(false);
        EXPECT_TRUE(k.original());
    }
}

TEST_F(UndoLayerStepsTest, StructureRecordsReplayBackwardsAndForwards) {
    Picture::canvas* c = Document(100, 100);
    Picture::layer* a = Picture::make_picture_scrap(10, 10, 0, false);
    Picture::layer* b = Picture::make_picture_scrap(10, 10, 0, false);
    Picture::layer* d = Picture::make_picture_scrap(10, 10, 0, false);
    append_cruiser(&c->children, a);
    append_cruiser(&c->children, b);
    ASSERT_TRUE(init_operations_undo(7, c));
    // Move b in front of a, insert d at the back, delete a.
    add_undo_move(b);
    // The move is recorded while b is still in its old place, the place undo has to return it to.
    // The insertion of d is recorded the other way round, once d is in the list.
    Utility::remqueue(&b->link);
    insqueue(&c->children, &b->link);
    append_cruiser(&c->children, d);
    add_undo_insert(d, c, c);
    // Nothing here unlinks a, so add_undo_delete must do it. The list runs a, b, then b, a, then
    // b, a, d, and ends as b, d.
    add_undo_delete(a, c);
    Picture::done_with_undo();
    // The list is circular and its head carries no layer, so the walk starts after the head and
    // stops on reaching it again.
    auto order = [&] {
        std::vector<Picture::cruiser*> v;
        for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
            v.push_back(Picture::cruiser::FromLink(q));
        return v;
    };
    const std::vector<Picture::cruiser*> after = {b, d};
    ASSERT_EQ(order(), after);
    // Taken backwards, the records bring back a (b, a, d), remove d (b, a) and return b to its
    // place behind a (a, b).
    Picture::undo(false);
    EXPECT_EQ(order(), (std::vector<Picture::cruiser*>{a, b}));
    Picture::redo();
    EXPECT_EQ(order(), after);
    Picture::undo(false);
    EXPECT_EQ(order(), (std::vector<Picture::cruiser*>{a, b}));
    c->clean_redo_stack(); // frees d, which is out of the document
}

TEST_F(UndoLayerStepsTest, DroppedLayersLeaveAndReturnWithTheCanvasPixels) {
    Picture::canvas* c = Document(300, 300);
    Picture::layer* a = Picture::make_picture_scrap(50, 50, 0, false);
    Picture::layer* b = Picture::make_picture_scrap(50, 50, 0, false);
    append_cruiser(&c->children, a);
    append_cruiser(&c->children, b);
    const auto before = Rows(c);
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::layers_dropped_undone, 100,
                                false)); // drop recorded as its undone form
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    // The canvas pixels are saved before the layers go in, so the replay can give back the canvas
    // as it was without them.
    ASSERT_TRUE(background_undo_save(c, nullptr, false));
    for (Picture::layer* l : {a, b}) {
        auto* node = new Picture::undo_moved_layer{};
        node->node_layer = l;
        // Inserting after the tail keeps the nodes in the order a, b.
        insqueue(e->moved_layers.prev, &node->link);
    }
    Picture::done_with_undo();
    // Redo of a layers_dropped_undone entry: the layers go out and the canvas takes them in.
    Picture::undo(false);
    // The layers are not destroyed by the drop: they pass from the canvas to the entry's
    // saved_layers.
    EXPECT_EQ(countqueue(&c->children), 0);
    EXPECT_EQ(countqueue(&c->get_latest_commited_redo()->saved_layers), 2);
    // This paint is not recorded. It makes the canvas differ from the saved rows, so the
    // comparison at the end passes only if the replay really restores pixels.
    Paint(c, Rect{0, 0, 100, 100}, 9); // after the drop
    Picture::redo();
    ASSERT_EQ(countqueue(&c->children), 2);
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.next), a);
    EXPECT_EQ(Rows(c), before);
}

TEST_F(UndoLayerStepsTest, ReplacedLayerSwapsWithItsCopy) {
    Picture::canvas* c = Document(100, 100);
    Picture::layer* original = Picture::make_picture_scrap(10, 10, 0, false);
    Picture::layer* copy = Picture::make_picture_scrap(10, 10, 0, false);
    append_cruiser(&c->children, original);
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::layer_replaced, 43, false));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    // The distort put the copy in and kept the original out.
    Utility::queue* at = original->link.prev;
    // The neighbour is read before the unlink, and the copy goes in after it, so it takes the
    // original's exact place. With a single layer that neighbour is the list head.
    Utility::remqueue(&original->link);
    insqueue(at, &copy->link);
    // predecessor names the layer now in the document and layer_ the one kept out of it; undo and
    // redo exchange the two.
    e->predecessor = copy;
    e->layer_ = original;
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.next), original);
    Picture::redo();
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.next), copy);
}

} // namespace
