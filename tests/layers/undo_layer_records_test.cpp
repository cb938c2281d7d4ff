// Change records of layer structure and reference layers: how undo and redo
// replay them, alone and beside shape records, what follows a replay, and
// what destroying an entry of every record type frees.
#include "picture/undo_records_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

class UndoLayerRecordsTest : public UndoRecordsTest {};

TEST_F(UndoLayerRecordsTest, InsertThenMoveIsUndoneInReverseAndRedoneForwards) {
    Picture::canvas* c = Document(100, 100);
    Picture::layer* x = Picture::make_picture_scrap(10, 10, 0, false);
    Picture::layer* a = Picture::make_picture_scrap(10, 10, 0, false);
    Picture::layer* b = Picture::make_picture_scrap(10, 10, 0, false);
    append_cruiser(&c->children, x);
    append_cruiser(&c->children, b);
    ASSERT_TRUE(init_operations_undo(7, c));
    // A goes in after X; then B moves from behind A to the front. B's old
    // place is after A, so undoing the insertion first would lose it.
    Utility::insqueue(&x->link, &a->link);
    add_undo_insert(a, c, c);
    add_undo_move(b);
    Utility::remqueue(&b->link);
    insqueue(&c->children, &b->link);
    Picture::done_with_undo();
    const std::vector<Picture::cruiser*> after = {b, x, a};
    ASSERT_EQ(Order(c), after);
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    for (int round = 0; round < 3; ++round) {
        Picture::undo(false);
        EXPECT_EQ(Order(c), (std::vector<Picture::cruiser*>{x, b}));
        EXPECT_EQ(e->op, Picture::undo_op::layer_structure_undone);
        EXPECT_EQ(Types(e), (std::vector<int>{1, 2})); // order kept for this name code
        Picture::redo();
        EXPECT_EQ(Order(c), after);
        EXPECT_EQ(e->op, Picture::undo_op::layer_structure);
        EXPECT_EQ(Types(e), (std::vector<int>{0, 2}));
    }
}

TEST_F(UndoLayerRecordsTest, RecordsOfBothWayOperationsAreReversedAfterEachReplay) {
    // Pixel entries of name codes 45 and 46 that also recorded changes
    // replay them backwards on undo and on redo; the reversal makes the
    // second replay walk them the other way.
    Picture::canvas* c = Document(300, 300);
    Picture::layer* a = Picture::make_picture_scrap(10, 10, 0, false);
    Picture::layer* b = Picture::make_picture_scrap(10, 10, 0, false);
    Picture::layer* x = Picture::make_picture_scrap(10, 10, 0, false);
    append_cruiser(&c->children, a);
    append_cruiser(&c->children, b);
    append_cruiser(&c->children, x);
    const std::vector<Picture::cruiser*> before = {a, b, x};
    const auto pixels = Rows(c);
    ASSERT_TRUE(save_for_undo(c, nullptr, 45));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    add_undo_move(b); // b to the front, then x to the front
    Utility::remqueue(&b->link);
    insqueue(&c->children, &b->link);
    add_undo_move(x);
    Utility::remqueue(&x->link);
    insqueue(&c->children, &x->link);
    Paint(c, Rect{0, 0, 100, 100}, 5);
    Picture::done_with_undo();
    const auto painted = Rows(c);
    const std::vector<Picture::cruiser*> after = {x, b, a};
    ASSERT_EQ(Order(c), after);
    for (int round = 0; round < 3; ++round) {
        Picture::undo(false);
        EXPECT_EQ(e->op, Picture::undo_op::pixels);
        EXPECT_EQ(Rows(c), pixels);
        EXPECT_EQ(Order(c), before);
        Picture::redo();
        EXPECT_EQ(Rows(c), painted);
        EXPECT_EQ(Order(c), after);
    }
}

TEST_F(UndoLayerRecordsTest, ShapeMoveAndReferenceTransformGoBackAndForth) {
    Picture::canvas* c = Document(100, 100);
    Picture::shape s;
    Picture::layer ref;
    ref.reference_transform.forwards_xx = 65536;
    ref.reference_mode = 2;
    ASSERT_TRUE(init_operations_undo(7, c));
    add_undo_trans_fixed(&s, 3 << 16, -(5 << 16));
    s.shape_param1 = 3 << 16; // the move, as the shape code made it
    s.shape_param2 = -(5 << 16);
    add_ref_trans_swap(&ref);
    ref.reference_transform.forwards_xx = 131072;
    ref.reference_mode = 4;
    ref.reference_option = true;
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(s.shape_param1, 0);
    EXPECT_EQ(s.shape_param2, 0);
    EXPECT_EQ(ref.reference_transform.forwards_xx, 65536);
    EXPECT_EQ(ref.reference_mode, 2);
    EXPECT_FALSE(ref.reference_option);
    Picture::redo();
    EXPECT_EQ(s.shape_param1, 3 << 16);
    EXPECT_EQ(s.shape_param2, -(5 << 16));
    EXPECT_EQ(ref.reference_transform.forwards_xx, 131072);
    EXPECT_TRUE(ref.reference_option);
    EXPECT_EQ(reference.redone, (std::vector<Picture::layer*>{&ref, &ref}));
    c->dispose_undo_redo();
}

TEST_F(UndoLayerRecordsTest, AfterTheReplayTheSelectionAndLayerMasksFollow) {
    struct Case {
        const char* name;
        short name_code;
        bool with_insert;
        bool masks_exchanged;
    };
    const Case cases[] = {
        {"plain", 7, false, true},
        {"name code 78", 78, false, false},
        {"a layer went in", 7, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Picture::canvas* c = Document(100, 100);
        Picture::layer* a = Picture::make_picture_scrap(10, 10, 0, false);
        Picture::layer* b = Picture::make_picture_scrap(10, 10, 0, false);
        Picture::layer* d = Picture::make_picture_scrap(10, 10, 0, false);
        auto* g = new Picture::cruiser_group;
        g->kind = Picture::kCruiserGroup;
        append_cruiser(&c->children, g);
        append_cruiser(&g->children, a);
        append_cruiser(&c->children, b);
        grouping.parent[a] = g; // a sits in a closed group
        auto* mask_a = reinterpret_cast<layer_mask*>(uintptr_t(0x1000));
        auto* mask_b = reinterpret_cast<layer_mask*>(uintptr_t(0x2000));
        a->mask = mask_a;
        b->mask = mask_b;
        c->selected_cruiser = a;
        ASSERT_TRUE(init_operations_undo(k.name_code, c));
        if (k.with_insert) {
            append_cruiser(&c->children, d);
            add_undo_insert(d, c, c);
        } else {
            add_undo_trans(b, 1, 1);
        }
        Picture::done_with_undo();
        c->selected_cruiser = b;
        const int deselected = grouping.deselected;
        Picture::undo(false);
        EXPECT_EQ(grouping.deselected, deselected + 1);
        // The layer selected at the start comes back as its closed group.
        EXPECT_EQ(grouping.floating, g);
        EXPECT_EQ(c->get_latest_commited_redo()->predecessor, b);
        EXPECT_EQ(b->mask, k.masks_exchanged ? mask_a : mask_b);
        EXPECT_EQ(a->mask, k.masks_exchanged ? mask_b : mask_a);
        Picture::redo();
        EXPECT_EQ(grouping.deselected, deselected + 1); // forwards does not deselect
        a->mask = b->mask = g->mask = nullptr;
        grouping.parent.clear();
        c->dispose_undo_redo();
        if (!k.with_insert) delete d;
        DisposeMembers(&g->children);
    }
}

TEST_F(UndoLayerRecordsTest, DestroyingAnEntryFreesEveryRecordOnce) {
    Picture::canvas* c = Document(300, 300);
    std::vector<int> freed;
    auto* owner = new RecordsLoggedLayer(freed, 1);
    append_cruiser(&c->children, owner);
    // A plug-in layer whose plug-in object is the picture it was put into:
    // freeing the deleted layer must leave that picture alone.
    auto* p = new Picture::cruiser_plugin;
    p->kind = Picture::kCruiserPlugin;
    p->plugin_object = owner;
    append_cruiser(&c->children, p);
    Picture::text_cruiser t;
    Picture::shape s;
    s.points = NewHandle(80);
    s.point_count = 1;
    Picture::layer* l = Picture::make_picture_scrap(300, 300, 0, false);
    append_cruiser(&c->children, l);
    ASSERT_TRUE(init_operations_undo(7, c));
    add_undo_trans_fixed(&s, 1, 1);
    add_ref_trans_swap(l);
    Picture::plugin_picture_request pictures;
    pictures.layer = l;
    pictures.area = Rect{0, 0, 300, 300};
    pictures.save_pixels = pictures.save_depth = pictures.copy_now = true;
    ASSERT_EQ(add_undo_plugin_floater_picture(&pictures), 1);
    Picture::plugin_state_request state;
    state.layer = p;
    state.private_data = NewHandle(4);
    state.swap_data = NewHandle(4);
    ASSERT_EQ(add_undo_plugin_floater(&state), 1);
    add_undo_text_insert(&t, 0, TKvoStringUTF8("abc"));
    add_undo_text_delete(&t, 0, 2, TKvoStringUTF8("ab"));
    add_undo_text_parameters(&t);
    add_undo_text_curve_parameters(&t);
    add_shape_data_swap(&s);
    add_shape_attr_swap(&s);
    add_undo_delete(p, owner);
    EXPECT_EQ(Types(c->get_latest_active_undo()), (std::vector<int>{4, 5, 7, 8, 9, 10, 11, 12, 1}));
    Picture::done_with_undo();
    c->dispose_undo_redo();
    EXPECT_EQ(text.freed_parameters, 1);
    EXPECT_EQ(text.freed_curves, 1);
    EXPECT_TRUE(freed.empty()); // the picture stays in the document
    Utility::remqueue(&owner->link);
    delete owner;
    EXPECT_EQ(freed, (std::vector<int>{1}));
}

} // namespace
