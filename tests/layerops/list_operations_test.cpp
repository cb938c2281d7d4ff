// Showing, locking, selecting, creating, deleting, moving, grouping and
// ungrouping layers: the model after each, the undo entries and the exact
// change descriptions the panel is told.
#include "layerops_fixture.h"

#include "layerops/attribute_operations.h"
#include "layerops/group_operations.h"
#include "layerops/list_operations.h"
#include "picture/undo.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Layers = Zantiq::Orvella::Layers;

namespace layerops_test {
namespace {

using Zantiq::Orvella::DataBinding::ILayerListItem;
using Zantiq::Orvella::DataBinding::LayerListItem;
using Zantiq::Orvella::DataBinding::MoveLayerEventArgs;
using Kinds = std::vector<Layers::ChangeDescription>;

// Takes the item out of its list through remqueue and then nulls both link pointers. A test can
// then hand the same layer to another insertion without it hanging in two places.
void Unlink(Picture::cruiser* item) {
    Utility::remqueue(&item->link);
    item->link.next = item->link.prev = nullptr;
}

// The forwarding reference lets a test build the operation as a temporary inside the call; within
// the body it has a name, so PerformOperation receives an lvalue. The returned description is the
// operation's own, while the reports sent on the way end up in watch.
template <class Operation>
Layers::OperationChangeDescription Perform(Ops::LayerPanel& panel, Operation&& operation) {
    return panel.source().PerformOperation(operation);
}

// Hiding works downward: one call on the group must set the hidden bit on the group and on both
// members, each of which has its own row.
TEST_F(LayerOpsTest, HidingAGroupHidesEveryMemberAndTellsEachRow) {
    Picture::canvas* c = Shown(16, 16);
    Picture::cruiser_group* g = Group(c);
    Picture::layer* a = Layer(g);
    Picture::layer* b = Layer(g);
    Item(g);
    Item(a, g);
    Item(b, g);
    const auto result = Perform(panel, Ops::SetVisibility(c, g, false));
    EXPECT_EQ(result.GetChangeDescription(), Layers::kChangeVisibility);
    // The flag carries the visibility that was asked for, so it is false while the hidden bit in
    // the model is set.
    EXPECT_FALSE(result.GetArgumentBool().flag);
    // The casts give the braced list a single element type; a group pointer and layer pointers
    // side by side would not deduce one.
    for (Picture::cruiser* item : {static_cast<Picture::cruiser*>(g), static_cast<Picture::cruiser*>(a), static_cast<Picture::cruiser*>(b)})
        EXPECT_TRUE(item->flags & Picture::kCruiserHidden);
    // One report per member and the group, then the operation's own.
    EXPECT_EQ(watch.kinds(), (Kinds{Layers::kChangeVisibility, Layers::kChangeVisibility, Layers::kChangeVisibility,
                                    Layers::kChangeVisibility}));
    // The operation's own report comes last and names the row of the group, not that of a member.
    EXPECT_EQ(watch.seen.back().GetArgumentBool().item, Ops::Panel().WrapperForExistingCruiser(g));

    // Emptying the record lets the repeated call be counted alone: no row is told again, and one
    // general change is left.
    watch.seen.clear();
    const auto again = Perform(panel, Ops::SetVisibility(c, g, false));
    EXPECT_EQ(again.GetChangeDescription(), Layers::kChangeAll); // already hidden: nothing more
    EXPECT_EQ(watch.kinds(), Kinds{Layers::kChangeAll});
}

// Two ways of doing nothing are covered: a target that is refused and a state that is already
// there. Both must answer kOperationNothingDone.
TEST_F(LayerOpsTest, TheCanvasCannotBeLockedAndALockedLayerLocksOnce) {
    Picture::canvas* c = Shown(16, 16);
    Picture::layer* l = Layer(c);
    Item(l);
    // The canvas is passed as its own target, which is how its row in the panel would arrive here.
    EXPECT_EQ(Perform(panel, Ops::SetLocked(c, c, true)).GetResult(), Layers::kOperationNothingDone);
    EXPECT_FALSE(c->flags & Picture::kCruiserLocked);
    const auto locked = Perform(panel, Ops::SetLocked(c, l, true));
    EXPECT_EQ(locked.GetChangeDescription(), Layers::kChangeLocked);
    EXPECT_TRUE(l->flags & Picture::kCruiserLocked);
    EXPECT_EQ(Perform(panel, Ops::SetLocked(c, l, true)).GetResult(), Layers::kOperationNothingDone);
}

// Changing the selection from the panel must not send selection reports back to it, while a
// selection change announced by NotifySelectionChanged must reach it.
TEST_F(LayerOpsTest, SelectingALayerMakesItCurrentAndHoldsTheModelsSelectionReportsBack) {
    Picture::canvas* c = Shown(16, 16);
    Picture::layer* a = Layer(c);
    Picture::layer* b = Layer(c);
    Item(a);
    Item(b);
    // The last argument decides between replacing and extending the selection. With false the
    // chosen layer ends up as the only one selected; with true the earlier selection stays.
    const auto result = Perform(panel, Ops::SetSelection(c, a, true, false));
    EXPECT_EQ(result.GetChangeDescription(), Layers::kChangeAll);
    EXPECT_EQ(c->selected_cruiser, a);
    EXPECT_TRUE(a->selected);
    Perform(panel, Ops::SetSelection(c, b, true, true));
    // The extending call kept a selected next to b; the replacing call that follows has to drop
    // it.
    EXPECT_TRUE(a->selected && b->selected);
    Perform(panel, Ops::SetSelection(c, b, true, false));
    EXPECT_FALSE(a->selected);
    EXPECT_EQ(c->selected_cruiser, b);
    // Selecting the canvas's row makes the canvas current again.
    Perform(panel, Ops::SetSelection(c, c, true, false));
    // The canvas being current is stored as a null selected_cruiser, not as a pointer to the
    // canvas itself.
    EXPECT_EQ(c->selected_cruiser, nullptr);
    EXPECT_FALSE(b->selected);
    Perform(panel, Ops::SetSelection(c, b, true, false));
    EXPECT_EQ(c->selected_cruiser, b);
    // The record has not been cleared since the start, so this loop covers all five selection
    // calls above.
    for (const auto& d : watch.seen) {
        EXPECT_NE(d.GetChangeDescription(), Layers::kChangeSelected);
        EXPECT_NE(d.GetChangeDescription(), Layers::kChangeSelectionExtended);
    }
    watch.seen.clear();
    // Passing true yields the extended kind for b's row, followed by the general change that ends
    // the operation.
    Perform(panel, Ops::NotifySelectionChanged(c, b, true));
    EXPECT_EQ(watch.kinds(), (Kinds{Layers::kChangeSelectionExtended, Layers::kChangeAll}));
    watch.seen.clear();
    // This layer gets no row through Item, so there is nothing to address a selection report to
    // and only the general change remains.
    Picture::layer* unwrapped = Layer(c);
    Perform(panel, Ops::NotifySelectionChanged(c, unwrapped, false));
    EXPECT_EQ(watch.kinds(), Kinds{Layers::kChangeAll});
}

// Closing a group also moves the selection: the layer that was current is deselected, and the
// group becomes both selected and current.
TEST_F(LayerOpsTest, ClosingAGroupThatIsNotSelectedSelectsIt) {
    Picture::canvas* c = Shown(16, 16);
    Picture::cruiser_group* g = Group(c, true);
    Layer(g);
    Picture::layer* other = Layer(c);
    other->selected = true;
    c->set_selected_cruiser(other);
    const auto result = Perform(panel, Ops::SetExpanded(c, g, false));
    EXPECT_EQ(result.GetChangeDescription(), Layers::kChangeExpanded);
    EXPECT_FALSE(g->is_open);
    EXPECT_TRUE(g->selected);
    EXPECT_FALSE(other->selected);
    EXPECT_EQ(c->selected_cruiser, g);
    // A plain layer cannot be opened or closed, so asking for it changes nothing.
    EXPECT_EQ(Perform(panel, Ops::SetExpanded(c, other, true)).GetResult(), Layers::kOperationNothingDone);
}

// The last argument of CreateLayer picks the place. False puts the layer on top; true puts it
// directly above the current layer, or at the bottom when there is none.
TEST_F(LayerOpsTest, ANewLayerGoesOnTopBelowEverythingOrAboveTheCurrentLayer) {
    Picture::canvas* c = Shown(16, 16);
    Picture::layer* bottom = Layer(c);
    Layer(c);
    // One layer serves all three insertions below. Note that the height is passed before the
    // width.
    Picture::layer* made = Picture::make_picture_scrap(c->height, c->width, 0xFF000000u, false);
    mCreated.push_back(made);
    auto top = Perform(panel, Ops::CreateLayer(c, made, false));
    EXPECT_EQ(top.GetChangeDescription(), Layers::kChangeInserted);
    EXPECT_EQ(top.GetArgumentInserted().index, 0u);
    // Rows are counted from the top, but the list runs from the bottom: children.prev is the top
    // layer and children.next the bottom one. With two layers present, the top is row 0 and the
    // bottom is row 2.
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.prev), made);
    // The layer has to leave the stack before it is inserted again; otherwise its one link would
    // be threaded into the list twice.
    Unlink(made);

    auto below = Perform(panel, Ops::CreateLayer(c, made, true)); // no current layer: at the bottom
    EXPECT_EQ(below.GetArgumentInserted().index, 2u);
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.next), made);
    Unlink(made);

    Picture::cruiser_group* g = Group(c, true);
    Picture::layer* inside = Layer(g);
    Layer(g);
    Item(g);
    // The current layer now lies inside the group, so the insertion has to follow it there rather
    // than stay at canvas level.
    c->set_selected_cruiser(inside);
    auto above = Perform(panel, Ops::CreateLayer(c, made, true));
    // The index counts within the group: the upper member is row 0, the new layer row 1 and the
    // current layer row 2.
    EXPECT_EQ(above.GetArgumentInserted().index, 1u); // above the bottom member of the group
    // Since next leads upward, the layer just below the new one is found through prev.
    EXPECT_EQ(made->link.prev, &inside->link);
    auto* item = dynamic_cast<LayerListItem*>(above.GetArgumentInserted().item);
    ASSERT_NE(item, nullptr);
    // The new row must hang under the group's row, not only the layer under the group in the
    // model.
    EXPECT_EQ(item->GetParent(), static_cast<Zantiq::Orvella::DataBinding::IGroupItem*>(Ops::GroupItemFor(g)));
    Unlink(made);
    // A null layer is turned down without touching the stack.
    EXPECT_EQ(Perform(panel, Ops::CreateLayer(c, nullptr, false)).GetResult(), Layers::kOperationNothingDone);
    (void)bottom;
}

// The layer that becomes current afterwards must be one that survives. The search goes downward
// from the deleted current layer and passes over others deleted with it.
TEST_F(LayerOpsTest, DeletingTheSelectedLayersIsOneUndoStepAndTheLayerBelowBecomesCurrent) {
    Picture::canvas* c = Shown(16, 16);
    Picture::layer* a = Layer(c);
    Picture::layer* b = Layer(c);
    Picture::layer* top = Layer(c);
    Name(a, "a");
    Name(b, "b");
    Name(top, "top");
    Item(a);
    Item(b);
    Item(top);
    // Both flagged layers are to go, though only one of them is current: deletion goes by the
    // selected flags.
    top->selected = b->selected = true;
    c->set_selected_cruiser(top);
    const auto result = Perform(panel, Ops::DeleteLayer(c, false));
    EXPECT_EQ(result.GetResult(), Layers::kOperationDone);
    EXPECT_EQ(Names(c), std::vector<std::string>{"a"});
    EXPECT_EQ(c->selected_cruiser, a); // top's successor b went too: b's own successor
    // The rows of the deleted layers must be gone too, or the panel would keep items for layers
    // outside the document.
    EXPECT_EQ(panel.WrapperForExistingCruiser(top), nullptr);
    EXPECT_EQ(panel.WrapperForExistingCruiser(b), nullptr);
    // Each removal, the new selection (and its carrier's general change),
    // then the operation's own general change.
    EXPECT_EQ(watch.kinds(), (Kinds{Layers::kChangeRemoved, Layers::kChangeRemoved, Layers::kChangeSelected,
                                    Layers::kChangeAll, Layers::kChangeAll}));
    // A single undo brings back both layers in their old order, which shows that they share one
    // undo step.
    Picture::undo(false);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"top", "b", "a"}));
    // A fresh canvas with no layers has nothing selected to delete.
    Picture::canvas* none = Shown(8, 8);
    EXPECT_EQ(Perform(panel, Ops::DeleteLayer(none, false)).GetResult(), Layers::kOperationNothingDone);
}

// Selected items go from two levels in one call: a member of the open group, and the closed group
// as a whole. The open group is not selected itself, so it stays with its other member.
TEST_F(LayerOpsTest, DeletingInsideAnOpenGroupRemovesOnlyItsSelectedMembers) {
    Picture::canvas* c = Shown(16, 16);
    Picture::cruiser_group* open = Group(c, true);
    Picture::layer* keep = Layer(open);
    Picture::layer* gone = Layer(open);
    Picture::cruiser_group* closed = Group(c);
    Layer(closed);
    Name(keep, "keep");
    Name(open, "open");
    gone->selected = closed->selected = true;
    c->set_selected_cruiser(gone);
    Perform(panel, Ops::DeleteLayer(c, true));
    EXPECT_EQ(Names(c), std::vector<std::string>{"open"});
    EXPECT_EQ(Names(open), std::vector<std::string>{"keep"});
}

// A drag arrives as a list of rows, a target group and a row index in that group. The same rows
// serve two moves, because the undo between them puts the layer back at canvas level.
TEST_F(LayerOpsTest, ADraggedRowMovesItsLayerIntoAGroupWithUndo) {
    Picture::canvas* c = Shown(16, 16);
    Picture::layer* l = Layer(c);
    Picture::cruiser_group* g = Group(c, true);
    Picture::layer* m1 = Layer(g);
    Picture::layer* m2 = Layer(g);
    Name(l, "l");
    Name(m1, "m1");
    Name(m2, "m2");
    Name(g, "g");
    LayerListItem* rows[] = {Item(l)};
    auto* group = static_cast<Zantiq::Orvella::DataBinding::GroupItem*>(Item(g));
    // Row 0 is the top of the group, so the dragged layer must land above m2.
    MoveLayerEventArgs request(rows, group, 0);
    EXPECT_EQ(Perform(panel, Ops::MoveLayers(c, &request)).GetResult(), Layers::kOperationDone);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"l", "m2", "m1"}));
    // The moved layer becomes current, though nothing was selected before the drag.
    EXPECT_EQ(c->selected_cruiser, l);
    // Other reports may surround the move, so the test looks for the first one of the moved kind
    // instead of fixing its position.
    const auto moved = std::find_if(watch.seen.begin(), watch.seen.end(), [](const auto& d) {
        return d.GetChangeDescription() == Layers::kChangeMoved;
    });
    ASSERT_NE(moved, watch.seen.end());
    EXPECT_EQ(moved->GetArgumentMoved().group, static_cast<Zantiq::Orvella::DataBinding::IGroupItem*>(group));
    EXPECT_EQ(moved->GetArgumentMoved().index, 0u);
    // The undo restores both levels: the layer leaves the group and returns to its place below it.
    Picture::undo(false);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"g", "l"}));

    MoveLayerEventArgs bottom(rows, group, 7); // past the end: the bottom row
    Perform(panel, Ops::MoveLayers(c, &bottom));
    EXPECT_EQ(Names(g), (std::vector<std::string>{"m2", "m1", "l"}));
    // A group cannot become its own member; accepting this would make the tree contain itself.
    LayerListItem* self[] = {group};
    MoveLayerEventArgs intoItself(self, group, 0);
    EXPECT_EQ(Perform(panel, Ops::MoveLayers(c, &intoItself)).GetResult(), Layers::kOperationNothingDone);
    // A request without rows or target is valid input and simply does nothing.
    MoveLayerEventArgs none(nullptr, nullptr, 0);
    EXPECT_EQ(Perform(panel, Ops::MoveLayers(c, &none)).GetResult(), Layers::kOperationNothingDone);
}

// The new group takes the place of the layers it collects, keeps their order, starts closed and
// becomes current. A second grouping checks that the names are told apart by number.
TEST_F(LayerOpsTest, GroupingTheSelectedLayersMakesANumberedClosedGroupInTheirPlace) {
    Picture::canvas* c = Shown(16, 16);
    Picture::layer* a = Layer(c);
    Picture::layer* b = Layer(c);
    Picture::layer* top = Layer(c);
    Name(a, "a");
    Name(b, "b");
    Name(top, "top");
    Item(a);
    Item(b);
    Item(top);
    a->selected = b->selected = true;
    c->set_selected_cruiser(b);
    ASSERT_TRUE(Ops::group_items(false, TKvoStringUTF8()));
    // The group stands where b and a were, directly below top, so it is reached through top's prev
    // link.
    Picture::cruiser* made = Picture::cruiser::FromLink(top->link.prev);
    ASSERT_EQ(made->kind, Picture::kCruiserGroup);
    EXPECT_FALSE(made->is_open);
    EXPECT_EQ(Names(static_cast<Picture::cruiser_group*>(made)), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(c->selected_cruiser, made);
    // The group's row at the current layer's index, then each member moved into it.
    const auto inserted = std::find_if(watch.seen.begin(), watch.seen.end(), [](const auto& d) {
        return d.GetChangeDescription() == Layers::kChangeInserted;
    });
    ASSERT_NE(inserted, watch.seen.end());
    // The rows were top 0, b 1 and a 2. The current layer is b, so the group's row appears at 1.
    EXPECT_EQ(inserted->GetArgumentInserted().index, 1u);
    std::vector<unsigned long> rows;
    for (const auto& d : watch.seen)
        if (d.GetChangeDescription() == Layers::kChangeMoved) rows.push_back(d.GetArgumentMoved().index);
    // Inside the group b goes to row 0 and a to row 1, which keeps their order from top to bottom.
    EXPECT_EQ(rows, (std::vector<unsigned long>{0, 1}));

    c->set_selected_cruiser(top);
    // The first group must lose its selection, or the second grouping would take it in along with
    // top.
    made->selected = false;
    top->selected = true;
    ASSERT_TRUE(Ops::group_items(false, TKvoStringUTF8()));
    Picture::cruiser* next = Picture::cruiser::FromLink(c->children.prev);
    const std::string first(made->name.GetUTF8()), second(next->name.GetUTF8());
    EXPECT_NE(first, second);
    // The two names differ only in their last character, so cutting that off leaves the same text.
    EXPECT_EQ(first.substr(0, first.size() - 1), second.substr(0, second.size() - 1));

    // Each grouping is an undo step of its own; the later one is taken back first.
    Picture::undo(false);
    Picture::undo(false);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"top", "b", "a"}));
    // The undone entries hold the groups out of the document and free them.
    EXPECT_EQ(made->link.next, nullptr);
    EXPECT_EQ(next->link.next, nullptr);
    // Grouping goes by the selected flags, so they are cleared to reach the case where it returns
    // false.
    Layers::deselect_all_floating_selections(c);
    EXPECT_FALSE(Ops::group_items(false, TKvoStringUTF8())); // nothing selected
}

// Members leave the group in their old order and fill exactly the place it had between its
// neighbours.
TEST_F(LayerOpsTest, UngroupingPutsTheMembersInTheGroupsPlaceAtItsRow) {
    Picture::canvas* c = Shown(16, 16);
    Picture::layer* below = Layer(c);
    Picture::cruiser_group* g = Group(c);
    Picture::layer* m1 = Layer(g);
    Picture::layer* m2 = Layer(g);
    Picture::layer* m3 = Layer(g);
    Picture::layer* above = Layer(c);
    // Only the first pair is spelled out: it fixes the element type, and the braces after it are
    // converted to that type.
    for (auto [item, name] : {std::pair<Picture::cruiser*, const char*>{below, "below"}, {m1, "m1"}, {m2, "m2"}, {m3, "m3"},
                              {above, "above"}, {g, "g"}})
        Name(item, name);
    Item(g);
    for (Picture::cruiser* m : {m1, m2, m3}) Item(m, g);
    g->selected = true;
    c->set_selected_cruiser(g);
    const auto result = Perform(panel, Ops::Ungroup(c));
    // This result does not mean that the stack is unchanged; the members have moved all the same,
    // as the next check shows.
    EXPECT_EQ(result.GetResult(), Layers::kOperationNothingDone);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"above", "m3", "m2", "m1", "below"}));
    std::vector<unsigned long> rows;
    for (const auto& d : watch.seen)
        if (d.GetChangeDescription() == Layers::kChangeMoved) rows.push_back(d.GetArgumentMoved().index);
    // All three moves name row 1, the group's own row. Taken from the bottom member up, m1 lands
    // at 1, m2 pushes it to 2, and m3 pushes both down, giving m3, m2, m1.
    EXPECT_EQ(rows, (std::vector<unsigned long>{1, 1, 1}));
    EXPECT_EQ(panel.WrapperForExistingCruiser(g), nullptr);
    Picture::undo(false);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"above", "g", "below"}));
    EXPECT_EQ(Names(g), (std::vector<std::string>{"m3", "m2", "m1"}));
    // Redone and undone again, the members land where the ungrouping put them.
    for (int round = 0; round < 2; ++round) {
        // The second round starts from what the first redo and undo left behind, so a position
        // spoiled by the first would show here.
        SCOPED_TRACE(round);
        Picture::redo();
        EXPECT_EQ(Names(c), (std::vector<std::string>{"above", "m3", "m2", "m1", "below"}));
        Picture::undo(false);
        EXPECT_EQ(Names(c), (std::vector<std::string>{"above", "g", "below"}));
        EXPECT_EQ(Names(g), (std::vector<std::string>{"m3", "m2", "m1"}));
    }
}

// A group inside an open group, holding a group of its own: ungrouped,
// undone and redone, every layer keeps its place and its group.
TEST_F(LayerOpsTest, RedoingAnUndoneUngroupInsideAGroupKeepsTheOrder) {
    Picture::canvas* c = Shown(16, 16);
    Picture::cruiser_group* outer = Group(c, true);
    Picture::layer* x = Layer(outer);
    Picture::cruiser_group* g = Group(outer, true);
    Picture::cruiser_group* inner = Group(g);
    Picture::layer* i1 = Layer(inner);
    Picture::layer* m = Layer(g);
    Picture::layer* y = Layer(outer);
    for (auto [item, name] : {std::pair<Picture::cruiser*, const char*>{x, "x"}, {g, "g"}, {inner, "inner"}, {i1, "i1"},
                              {m, "m"}, {y, "y"}, {outer, "outer"}})
        Name(item, name);
    Item(outer);
    for (Picture::cruiser* item : {static_cast<Picture::cruiser*>(x), static_cast<Picture::cruiser*>(g), static_cast<Picture::cruiser*>(y)})
        Item(item, outer);
    Item(inner, g);
    Item(m, g);
    Item(i1, inner);
    g->selected = true;
    c->set_selected_cruiser(g);
    Perform(panel, Ops::Ungroup(c));
    // The group's members m and inner take its place between y and x. The nested group moves as
    // one item and is not opened up.
    const std::vector<std::string> ungrouped{"y", "m", "inner", "x"};
    EXPECT_EQ(Names(outer), ungrouped);
    // Each round begins and ends in the ungrouped state, so the second undo works on the result of
    // a redo, not of the original command.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Picture::undo(false);
        EXPECT_EQ(Names(outer), (std::vector<std::string>{"y", "g", "x"}));
        EXPECT_EQ(Names(g), (std::vector<std::string>{"m", "inner"}));
        EXPECT_EQ(Names(inner), (std::vector<std::string>{"i1"}));
        Picture::redo();
        EXPECT_EQ(Names(outer), ungrouped);
        EXPECT_EQ(Names(inner), (std::vector<std::string>{"i1"}));
        // Both left their group but landed in the outer one, so the mark of being in a group must
        // stay set.
        EXPECT_TRUE(m->in_group);
        EXPECT_TRUE(inner->in_group);
    }
}

// Two neighbouring groups ungrouped in one command: undo, redo and undo
// again keep every layer in its place.
TEST_F(LayerOpsTest, RedoingAnUndoneUngroupOfNeighbouringGroupsKeepsTheOrder) {
    Picture::canvas* c = Shown(16, 16);
    Picture::layer* below = Layer(c);
    Picture::cruiser_group* g = Group(c);
    Picture::layer* a1 = Layer(g);
    Picture::layer* a2 = Layer(g);
    Picture::cruiser_group* h = Group(c);
    Picture::layer* b1 = Layer(h);
    Picture::layer* b2 = Layer(h);
    Picture::layer* above = Layer(c);
    for (auto [item, name] : {std::pair<Picture::cruiser*, const char*>{below, "below"}, {a1, "a1"}, {a2, "a2"}, {b1, "b1"},
                              {b2, "b2"}, {above, "above"}, {g, "g"}, {h, "h"}})
        Name(item, name);
    Item(g);
    Item(h);
    for (Picture::cruiser* m : {a1, a2}) Item(m, g);
    for (Picture::cruiser* m : {b1, b2}) Item(m, h);
    // Both groups are flagged, so one command has to dissolve the two, although only h is current.
    g->selected = h->selected = true;
    c->set_selected_cruiser(h);
    Perform(panel, Ops::Ungroup(c));
    const std::vector<std::string> ungrouped{"above", "b2", "b1", "a2", "a1", "below"};
    EXPECT_EQ(Names(c), ungrouped);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Two undos, and two redos below, go with the single command: it leaves one step for each
        // group.
        Picture::undo(false);
        Picture::undo(false);
        EXPECT_EQ(Names(c), (std::vector<std::string>{"above", "h", "g", "below"}));
        EXPECT_EQ(Names(g), (std::vector<std::string>{"a2", "a1"}));
        EXPECT_EQ(Names(h), (std::vector<std::string>{"b2", "b1"}));
        Picture::redo();
        Picture::redo();
        EXPECT_EQ(Names(c), ungrouped);
    }
}

} // namespace
} // namespace layerops_test
