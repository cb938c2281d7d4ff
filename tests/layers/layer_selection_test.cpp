// The selection of layers: select and deselect all, moving the selected layers
// into a group with its undo records, group bounds and moves, and the current
// layer.
#include <gtest/gtest.h>

#include "layers_fixture.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"

namespace {

using namespace layers;

class LayerSelectionTest : public LayersTest {
protected:
    // Opens an undo entry for grouping on the canvas.
    undo_stack_entry* GroupingEntry(canvas* c) {
        EXPECT_TRUE(init_other_undo(c, 13, 98, false));
        return c->get_latest_active_undo();
    }
    static std::vector<cruiser*> Members(cruiser_group* g) {
        std::vector<cruiser*> out;
        for (queue* q = g->children.next; q != &g->children; q = q->next) out.push_back(cruiser::FromLink(q));
        return out;
    }
};

TEST_F(LayerSelectionTest, SelectedLayersMoveIntoAGroupInOrderAndUndoPutsThemBack) {
    canvas* c = Document(20, 20);
    cruiser* a = Layer(c);
    cruiser* b = Layer(c);
    cruiser* unselected = Layer(c);
    cruiser* top = Layer(c);
    a->selected = b->selected = top->selected = true;
    a->bounds = Rect{1, 2, 5, 6};
    top->bounds = Rect{10, 10, 12, 15};
    undo_stack_entry* entry = GroupingEntry(c);
    ASSERT_NE(entry, nullptr);
    cruiser_group* g = make_empty_cruiser_group();
    Rect r{0, 0, 0, 0};
    queue* place = group_selected_floating_pictures(g, &r);
    EXPECT_EQ(place, &c->children); // above the top-most: the end of the list
    EXPECT_EQ(Members(g), (std::vector<cruiser*>{a, b, top}));
    EXPECT_FALSE(a->selected || b->selected || top->selected);
    EXPECT_EQ(Members(c), (std::vector<cruiser*>{unselected}));
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 20);
    // The caller puts the group in place; undo ungroups.
    insqueue(place->prev, &g->link);
    entry->layer_ = g;
    done_with_undo();
    model->compute_group_rect(g);
    EXPECT_EQ(g->bounds.bottom, 20);
    undo(false);
    EXPECT_EQ(Members(c), (std::vector<cruiser*>{a, b, unselected, top}));
    EXPECT_TRUE(emptyqueue(&g->children));
    // The undone entry holds the group out of the document without owning it.
    EXPECT_EQ(g->link.next, nullptr);
    dispose_cruiser(g);
}

// When an undo record can't be had part-way, nothing moves: the tree stays as
// it was and the entry gains no records.
TEST_F(LayerSelectionTest, AFailedUndoAllocationWhileGroupingLeavesTheTreeAsItWas) {
    canvas* c = Document(20, 20);
    cruiser* a = Layer(c);
    cruiser* b = Layer(c);
    cruiser* top = Layer(c);
    a->selected = b->selected = top->selected = true;
    undo_stack_entry* entry = GroupingEntry(c);
    cruiser_group* g = make_empty_cruiser_group();
    int calls = 0;
    Rect r{1, 1, 1, 1};
    queue* place = group_selected_floating_pictures(g, &r, [&]() -> undo_moved_layer* {
        return ++calls == 2 ? nullptr : new undo_moved_layer;
    });
    EXPECT_EQ(place, nullptr);
    EXPECT_EQ(Members(c), (std::vector<cruiser*>{a, b, top}));
    EXPECT_TRUE(emptyqueue(&g->children));
    EXPECT_TRUE(a->selected && b->selected && top->selected);
    EXPECT_TRUE(entry->moved_layers.next == nullptr || emptyqueue(&entry->moved_layers));
    EXPECT_EQ(r.top, 1);
    done_with_undo();
    dispose_cruiser(g);
}

TEST_F(LayerSelectionTest, SelectAllDeselectAllAndTheCurrentLayer) {
    canvas* c = Document(10, 10);
    cruiser* a = Layer(c);
    cruiser_group* closed = Group(c);
    cruiser* inside = Layer(closed);
    inside->selected = true;
    cruiser* top = Layer(c);
    select_all_floating_selections(*model);
    EXPECT_EQ(c->selected_cruiser, top);
    EXPECT_EQ(model->active_cruiser(), top);
    EXPECT_TRUE(a->selected && closed->selected && top->selected);
    deselect_all_floating_selections(c);
    EXPECT_FALSE(a->selected || closed->selected || top->selected || inside->selected);
    // Null makes the canvas the target.
    c->floating_flag1 = c->floating_flag2 = true;
    model->set_floating_picture(c, nullptr, true, true);
    EXPECT_EQ(c->selected_cruiser, nullptr);
    EXPECT_TRUE(c->selected);
    EXPECT_FALSE(c->floating_flag1 || c->floating_flag2);
    EXPECT_EQ(model->active_cruiser(), nullptr);
    // Making the current layer current again changes no flag.
    model->set_floating_picture(c, a, true, true);
    a->selected = false;
    model->set_floating_picture(c, a, true, true);
    EXPECT_FALSE(a->selected);
    EXPECT_EQ(model->active_cruiser(), a);
}

TEST_F(LayerSelectionTest, GroupsMoveWithTheirMembersAndShapesGrowTheirRedrawRect) {
    canvas* c = Document(10, 10);
    cruiser_group* g = Group(c, true);
    cruiser* l = Layer(g);
    l->bounds = Rect{1, 1, 4, 4};
    model->compute_group_rect(g);
    model->add_delta_group(g, 3, 2);
    EXPECT_EQ(l->h, 3);
    EXPECT_EQ(l->v, 2);
    EXPECT_EQ(g->bounds.top, 3);
    EXPECT_EQ(g->bounds.right, 7);
    shape* s = Shape(c);
    s->bounds = Rect{10, 20, 30, 40};
    const Rect r = cruiser_inval_rect(s);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.bottom, 35);
    EXPECT_EQ(r.right, 45);
    cruiser_group* made = make_empty_cruiser_group();
    EXPECT_EQ(made->kind, kCruiserGroup);
    EXPECT_FALSE(made->is_open);
    EXPECT_TRUE(made->name.IsEmpty());
    EXPECT_FALSE(made->uid.IsEmpty());
    EXPECT_NE(made->uid, g->uid);
    dispose_cruiser(made);
}

} // namespace
