// The selection of layers: select and deselect all, moving the selected layers
// into a group with its undo records, group bounds and moves, and the current
// layer.
#include <gtest/gtest.h>

#include "layers/layer_create.h"
#include "layers/selection_stats.h"
#include "layers_fixture.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_kinds.h"
#include "picture/undo_records.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using namespace Zantiq::Orvella::Layers;

// Tests for grouping, selecting and moving the layers of a canvas. A grouping test opens an undo
// entry, calls group_selected_floating_pictures, closes the entry with done_with_undo and compares
// child lists through Members. The lists run from the bottom layer to the top one, so an expected
// list reads in stacking order.
class LayerSelectionTest : public LayersTest {
protected:
    // Opens an undo entry for grouping on the canvas.
    Picture::undo_stack_entry* GroupingEntry(Picture::canvas* c) {
        // A fatal assertion can't stand in a function that returns a value, so a refusal is
        // recorded here and the caller still has to check the pointer it gets.
        EXPECT_TRUE(init_other_undo(c, Picture::undo_op::layers_grouped, 98, false));
        return c->get_latest_active_undo();
    }
    // The list is a ring whose head is the group's own children link: the walk ends when it comes
    // back to the head, so an empty group gives an empty vector.
    static std::vector<Picture::cruiser*> Members(Picture::cruiser_group* g) {
        std::vector<Picture::cruiser*> out;
        for (Utility::queue* q = g->children.next; q != &g->children; q = q->next)
            out.push_back(Picture::cruiser::FromLink(q));
        return out;
    }
};

// The unselected layer lies between b and top, so the selected ones are not all neighbours: undo
// has to restore places as well as membership.
TEST_F(LayerSelectionTest, SelectedLayersMoveIntoAGroupInOrderAndUndoPutsThemBack) {
    Picture::canvas* c = Document(20, 20);
    Picture::cruiser* a = Layer(c);
    Picture::cruiser* b = Layer(c);
    Picture::cruiser* unselected = Layer(c);
    Picture::cruiser* top = Layer(c);
    a->selected = b->selected = top->selected = true;
    a->bounds = Rect{1, 2, 5, 6};
    top->bounds = Rect{10, 10, 12, 15};
    // Opened before the grouping, because that call is handed the group and the rectangle but no
    // entry. It stays open until done_with_undo below.
    Picture::undo_stack_entry* entry = GroupingEntry(c);
    ASSERT_NE(entry, nullptr);
    Picture::cruiser_group* g = make_empty_cruiser_group();
    Rect r{0, 0, 0, 0};
    Utility::queue* place = group_selected_floating_pictures(g, &r);
    EXPECT_EQ(place, &c->children); // above the top-most: the end of the list
    EXPECT_EQ(Members(g), (std::vector<Picture::cruiser*>{a, b, top}));
    EXPECT_FALSE(a->selected || b->selected || top->selected);
    EXPECT_EQ(Members(c), (std::vector<Picture::cruiser*>{unselected}));
    EXPECT_EQ(r.top, 0);
    // Rect is top, left, bottom, right. The right edges set above are 6 and 15, so 20 has to come
    // from b, which keeps the bounds the fixture gave it.
    EXPECT_EQ(r.right, 20);
    // The caller puts the group in place; undo ungroups.
    insqueue(place->prev, &g->link);
    // The entry gets the group while it is still open, since undo needs it to take the group out
    // of the canvas list again.
    entry->layer_ = g;
    Picture::done_with_undo();
    model->compute_group_rect(g);
    EXPECT_EQ(g->bounds.bottom, 20);
    Picture::undo(false);
    EXPECT_EQ(Members(c), (std::vector<Picture::cruiser*>{a, b, unselected, top}));
    EXPECT_TRUE(emptyqueue(&g->children));
    // The undone entry holds the group out of the document and frees it
    // with itself.
    EXPECT_EQ(g->link.next, nullptr);
}

// When an undo record can't be had part-way, nothing moves: the tree stays as
// it was and the entry gains no records.
TEST_F(LayerSelectionTest, AFailedUndoAllocationWhileGroupingLeavesTheTreeAsItWas) {
    Picture::canvas* c = Document(20, 20);
    Picture::cruiser* a = Layer(c);
    Picture::cruiser* b = Layer(c);
    Picture::cruiser* top = Layer(c);
    a->selected = b->selected = top->selected = true;
    Picture::undo_stack_entry* entry = GroupingEntry(c);
    Picture::cruiser_group* g = make_empty_cruiser_group();
    // Three layers are selected and the second request for a record gives null, so the failure
    // comes after one record was obtained and before the last.
    int calls = 0;
    // Starts at ones rather than zeros, so that the check of r.top below can tell an untouched
    // rectangle from a cleared one.
    Rect r{1, 1, 1, 1};
    Utility::queue* place = group_selected_floating_pictures(g, &r, [&]() -> Picture::undo_moved_layer* {
        return ++calls == 2 ? nullptr : new Picture::undo_moved_layer;
    });
    EXPECT_EQ(place, nullptr);
    EXPECT_EQ(Members(c), (std::vector<Picture::cruiser*>{a, b, top}));
    EXPECT_TRUE(emptyqueue(&g->children));
    EXPECT_TRUE(a->selected && b->selected && top->selected);
    // A head whose next is null is a list that was not set up; it counts as holding no records and
    // is tested first, so emptyqueue doesn't see it.
    EXPECT_TRUE(entry->moved_layers.next == nullptr || emptyqueue(&entry->moved_layers));
    EXPECT_EQ(r.top, 1);
    Picture::done_with_undo();
    // This group entered neither the canvas nor the entry, so the test has to free it itself.
    dispose_cruiser(g);
}

TEST_F(LayerSelectionTest, SelectAllDeselectAllAndTheCurrentLayer) {
    Picture::canvas* c = Document(10, 10);
    Picture::cruiser* a = Layer(c);
    Picture::cruiser_group* closed = Group(c);
    Picture::cruiser* inside = Layer(closed);
    // Flagged by hand inside a closed group: deselecting all must reach it there too.
    inside->selected = true;
    Picture::cruiser* top = Layer(c);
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
    // Cleared by hand to make a repeat visible: if the second call ran the full change, a would be
    // selected again.
    a->selected = false;
    model->set_floating_picture(c, a, true, true);
    EXPECT_FALSE(a->selected);
    EXPECT_EQ(model->active_cruiser(), a);
}

TEST_F(LayerSelectionTest, GroupsMoveWithTheirMembersAndShapesGrowTheirRedrawRect) {
    Picture::canvas* c = Document(10, 10);
    Picture::cruiser_group* g = Group(c, true);
    Picture::cruiser* l = Layer(g);
    l->bounds = Rect{1, 1, 4, 4};
    // The group takes its bounds from its layer first, since the move below shifts them.
    model->compute_group_rect(g);
    // The horizontal step comes first, then the vertical one: top goes from 1 to 1 + 2 = 3 and
    // right from 4 to 4 + 3 = 7.
    model->add_delta_group(g, 3, 2);
    EXPECT_EQ(l->h, 3);
    EXPECT_EQ(l->v, 2);
    EXPECT_EQ(g->bounds.top, 3);
    EXPECT_EQ(g->bounds.right, 7);
    Picture::shape* s = Shape(c);
    s->bounds = Rect{10, 20, 30, 40};
    // The redraw rectangle of a shape reaches 5 past its bounds on each side: top 10 - 5 = 5,
    // right 40 + 5 = 45.
    const Rect r = cruiser_inval_rect(s);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.bottom, 35);
    EXPECT_EQ(r.right, 45);
    Picture::cruiser_group* made = make_empty_cruiser_group();
    EXPECT_EQ(made->kind, Picture::kCruiserGroup);
    EXPECT_FALSE(made->is_open);
    EXPECT_TRUE(made->name.IsEmpty());
    EXPECT_FALSE(made->uid.IsEmpty());
    EXPECT_NE(made->uid, g->uid);
    dispose_cruiser(made);
}

// Start-up installs the undo handlers of the layer operations with the model.
TEST_F(LayerSelectionTest, StartUpRegistersTheUndoHandlersOfTheLayerOperations) {
    // LayerUndoEnvironment has already filled both tables, so one entry in each is blanked first;
    // otherwise the work of composite_init couldn't be told from that of the environment.
    Picture::undo_kinds().set(Picture::undo_op::layer_opacity, {});
    Picture::undo_record_kinds().set(Picture::undo_change_type::layer_moved, {});
    ASSERT_TRUE(composite_init());
    for (int code = 3; code <= 20; ++code) {
        SCOPED_TRACE(code);
        const Picture::undo_kind_handler* h = Picture::undo_kinds().find(Picture::undo_op(code));
        // Checked both ways: codes 11, 14 and 15 must have no handler, the other fifteen must have
        // one. Code 12, for example, refreshes the layers and owns objects, while code 18 does
        // neither.
        ASSERT_EQ(h != nullptr, code != 11 && code != 14 && code != 15);
        if (h == nullptr) continue;
        EXPECT_EQ(h->area, code >= 17 ? Picture::undo_refresh::none : Picture::undo_refresh::layers);
        EXPECT_EQ(h->owns_objects, code == 4 || code == 7 || code == 8 || code == 12);
    }
    // The records inside an entry have a table of their own, keyed by change type; layer_moved is
    // the one blanked above.
    for (Picture::undo_change_type type :
         {Picture::undo_change_type::layer_inserted, Picture::undo_change_type::layer_deleted,
          Picture::undo_change_type::layer_moved, Picture::undo_change_type::layer_translated,
          Picture::undo_change_type::reference_transform, Picture::undo_change_type::group_bounds})
        EXPECT_NE(Picture::undo_record_kinds().find(type), nullptr) << undo_change_code(type);
}

} // namespace

namespace {

using namespace Zantiq::Orvella::Layers;

// Tests for naming, creating and measuring layers. Members lists a group bottom to top, which is
// how the place of a new layer is checked.
class LayerCreateTest : public LayersTest {
protected:
    static std::vector<Picture::cruiser*> Members(Picture::cruiser_group* g) {
        std::vector<Picture::cruiser*> out;
        for (Utility::queue* q = g->children.next; q != &g->children; q = q->next)
            out.push_back(Picture::cruiser::FromLink(q));
        return out;
    }
};

TEST_F(LayerCreateTest, NumberedNamesTakeOneMoreThanTheHighestNumberAnywhere) {
    Picture::canvas* c = Document(10, 10);
    // A name counts when it fits the template around a number: "Lx" has none, "a9" lacks the
    // closing "b" so 5 + 1 gives "a6b", and "L-3" doesn't beat 2. With nothing to count, numbering
    // starts at 1.
    const struct {
        std::vector<const char*> names;
        const char* name_template;
        const char* expected;
    } cases[] = {
        {{"L1", "L7", "Lx"}, "L%d", "L8"},
        {{}, "L%d", "L1"},
        {{"L-3", "L2"}, "L%d", "L3"},
        {{"Layer 4 copy", "Layer"}, "Layer %d", "Layer 5"}, // "%d" at the end: any words after the number
        {{"Layer 1", "Layer 7", "Background"}, "Layer %d", "Layer 8"},
        {{"a5b", "a9"}, "a%db", "a6b"},
        {{"x"}, "no number", "no number"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name_template);
        // A document keeps the highest number it has met: each case is one of its own.
        c = Document(10, 10);
        Picture::cruiser_group* g = Group(c);
        // Names at odd positions go into the closed group, the others straight onto the canvas.
        // "L7" is therefore found inside a group, which shows that the search goes below the top
        // level.
        for (size_t i = 0; i < k.names.size(); ++i) (i % 2 ? static_cast<Picture::cruiser*>(Layer(g)) : Layer(c))->name = TKvoStringUTF8(k.names[i]);
        EXPECT_EQ(next_numbered_name(c, k.name_template), k.expected);
    }
    // Without a canvas the number is 1, and both places in the template take the same number.
    EXPECT_EQ(next_numbered_name(nullptr, "Layer %d of %d"), "Layer 1 of 1");
    TKvoStringUTF8 out("kept");
    // A template without "%d" leaves the output string alone here, whereas next_numbered_name
    // returns the template itself.
    set_cruiser_name_to_highest_number(c, TKvoStringUTF8("plain"), out);
    EXPECT_EQ(std::string(out), "kept");
}

TEST_F(LayerCreateTest, NewLayersAreNamedPlacedSelectedAndUndone) {
    Picture::canvas* c = Document(40, 60);
    Picture::layer* bottom = Layer(c);
    bottom->name = TKvoStringUTF8("Layer 3");
    // The numbers are left, top, width and height, so the bottom edge is 6 + 10 = 16.
    Picture::cruiser* made = create_floater(*model, c, 5, 6, 20, 10, new_layer_options{});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Members(c), (std::vector<Picture::cruiser*>{bottom, made})); // on top
    EXPECT_EQ(made->bounds.left, 5);
    EXPECT_EQ(made->bounds.bottom, 16);
    EXPECT_EQ(c->selected_cruiser, made);
    EXPECT_TRUE(made->selected);
    EXPECT_EQ(static_cast<Picture::layer*>(made)->opacity, 0xFFFF);
    // The new layer is transparent where the canvas shows through.
    std::vector<unsigned int> row(60), plain(60);
    // Row 8 runs through the new layer, which covers rows 6 to 15. The composite has to equal the
    // canvas's own stored row, read next.
    ASSERT_TRUE(model->pb_get_composited(c, 8, 0, 60, row.data()));
    ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), 8, 0, 60, plain.data()));
    EXPECT_EQ(row, plain);
    // Above the current layer inside its group.
    Picture::cruiser_group* g = Group(c, true);
    Picture::layer* inside = Layer(g);
    // The new layer's place depends on the current one, so inside is made current before the call.
    model->set_floating_picture(c, inside, true, true);
    new_layer_options above;
    above.respect_order = true;
    // Without an entry for this second layer, the single undo below reaches the entry of the first
    // one.
    above.undoable = false;
    Picture::cruiser* second = create_floater(*model, c, 0, 0, 10, 10, above);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Members(g), (std::vector<Picture::cruiser*>{inside, second}));
    EXPECT_FALSE(inside->selected);
    // Undo takes the first new layer out again.
    Picture::undo(false);
    EXPECT_EQ(Members(c), (std::vector<Picture::cruiser*>{bottom, g}));
    // Nothing to make: nothing inserted, no undo step.
    Picture::undo_stack_entry* newest = c->get_latest_active_undo();
    // A width of 0 is refused before an undo entry is opened, so the newest entry is still the
    // same pointer.
    EXPECT_EQ(create_floater(*model, c, 0, 0, 0, 10, new_layer_options{}), nullptr);
    EXPECT_EQ(c->get_latest_active_undo(), newest);
}

TEST_F(LayerCreateTest, GroupBoundsFollowTheirMembersAndGroupsMoveAsOne) {
    Picture::canvas* c = Document(40, 40);
    Picture::cruiser_group* outer = Group(c);
    Picture::cruiser_group* inner = Group(outer);
    Layer(inner)->bounds = Rect{5, 5, 10, 10};
    Layer(outer)->bounds = Rect{20, 1, 22, 3};
    // One call on the outer group also works out the inner one. The union of {5, 5, 10, 10} and
    // {20, 1, 22, 3} has left 1 and bottom 22.
    compute_group_rect(outer);
    EXPECT_EQ(inner->bounds.top, 5);
    EXPECT_EQ(outer->bounds.left, 1);
    EXPECT_EQ(outer->bounds.bottom, 22);
    const Rect before = c->bounds;
    // The canvas is a group too, but its bounds are the document's size and must not shrink or
    // grow to fit its layers.
    compute_group_rect(c);
    EXPECT_EQ(c->bounds.right, before.right);
    Picture::cruiser_group* empty = Group(c);
    empty->bounds = Rect{1, 2, 3, 4};
    // With no members there is nothing to unite, so the old bounds stay instead of collapsing to
    // zero.
    compute_group_rect(empty);
    EXPECT_EQ(empty->bounds.right, 4);
    // An image layer holding a floating selection grows to include it.
    Picture::layer* holder = Layer(c);
    holder->bounds = Rect{0, 0, 10, 10};
    Layer(holder)->bounds = Rect{5, 5, 15, 12};
    // Unlike a group, the holder counts its own bounds in the union: top stays 0 while bottom
    // grows from 10 to 15.
    compute_group_rect(holder);
    EXPECT_EQ(holder->bounds.bottom, 15);
    EXPECT_EQ(holder->bounds.top, 0);
    // The move reaches nested members: the inner top goes from 5 to 5 - 2 = 3 and its layer's left
    // from 5 to 5 + 4 = 9.
    translate_group(outer, 4, -2);
    EXPECT_EQ(inner->bounds.top, 3);
    EXPECT_EQ(Picture::cruiser::FromLink(inner->children.next)->bounds.left, 9);
    EXPECT_EQ(Picture::cruiser::FromLink(inner->children.next)->h, 4);
    // Transparency of items.
    EXPECT_FALSE(cruiser_has_transparency(outer));
    outer->flags |= Picture::kCruiserHidden;
    EXPECT_TRUE(cruiser_has_transparency(outer));
    Picture::shape* s = Shape(c);
    s->flags |= Picture::kCruiserHasFill | (8u << 20);
    // A fill opacity of -1 counts as opaque, while 100 counts as partly transparent.
    s->fill_opacity = -1;
    EXPECT_FALSE(cruiser_has_transparency(s));
    s->fill_opacity = 100;
    EXPECT_TRUE(cruiser_has_transparency(s));
    EXPECT_FALSE(cruiser_has_transparency(holder));
    // Full opacity is 0xFFFF, so 0x8000 is about half.
    holder->opacity = 0x8000;
    EXPECT_TRUE(cruiser_has_transparency(holder));
}

} // namespace

namespace {

using namespace Zantiq::Orvella::Layers;

class SelectionStatsTest : public LayersTest {};

// The same selection is counted in two ways: the statistics go into closed groups,
// count_selected_floaters does not. Hence 3 here and 2 there for two layers and one text.
TEST_F(SelectionStatsTest, StatisticsCountEveryDepthAndTellTheKinds) {
    Picture::canvas* c = Document(20, 20);
    selection_stats s;
    // Nothing is selected yet, and the false result says so.
    EXPECT_FALSE(floating_selection_stats(s));
    Picture::layer* a = Layer(c);
    Picture::layer* b = Layer(c);
    a->selected = b->selected = true;
    Picture::cruiser_group* closed = Group(c);
    Picture::cruiser* text = new Picture::text_cruiser;
    append_cruiser(&closed->children, text);
    text->selected = true; // inside a closed group: counted here
    ASSERT_TRUE(floating_selection_stats(s));
    EXPECT_EQ(s.selected, 3);
    EXPECT_EQ(s.pictures, 2);
    EXPECT_EQ(s.texts, 1);
    EXPECT_TRUE(s.pictures_only); // text changes no flag
    EXPECT_TRUE(s.all_writable);
    EXPECT_EQ(count_selected_floaters(c), 2); // the list does not enter the closed group
    Picture::shape* sh = Shape(c);
    sh->selected = true;
    // One locked item among the selected ones is enough to turn all_writable off.
    sh->flags |= Picture::kCruiserLocked;
    ASSERT_TRUE(floating_selection_stats(s));
    EXPECT_FALSE(s.pictures_only);
    EXPECT_TRUE(s.has_shapes);
    EXPECT_FALSE(s.all_writable);
    EXPECT_FALSE(GetAllLayersUnlocked());
    sh->flags &= ~uint32_t(Picture::kCruiserLocked);
    EXPECT_TRUE(GetAllLayersUnlocked());
    // The lowest selected: the fallback for one image layer, else the lowest.
    text->selected = b->selected = sh->selected = false;
    // Only a is selected now, a single image layer, so the fallback passed in comes back, here
    // null. With the shape selected as well the fallback no longer applies and a is returned as
    // the lowest.
    EXPECT_EQ(get_lowest_selected_floater(c, nullptr), nullptr);
    sh->selected = true;
    EXPECT_EQ(get_lowest_selected_floater(c, nullptr), a);
    Picture::layer* hidden_layer = Layer(c);
    hidden_layer->is_private = true;
    EXPECT_EQ(number_of_private_floating_pictures(c), 1);
}

} // namespace
