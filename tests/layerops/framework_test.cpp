// The layer-operation framework: storing and announcing descriptions, the
// notification filter, the item map, row indices and kind codes.
#include "layerops_fixture.h"

#include "layerops/attribute_operations.h"

namespace layerops_test {
namespace {

using Zantiq::Orvella::DataBinding::ILayerListItem;

// Returns a default description, which the data source has to read as nothing done.
struct Nothing : Ops::BaseLayerOperation {
    using BaseLayerOperation::BaseLayerOperation;
    Ops::OperationChangeDescription operator()(Ops::LayersDataSource*) override { return {}; }
};

// Claims a removal without touching any layer, so whether the watcher hears of it depends on the
// target document and the window alone.
struct Removal : Ops::BaseLayerOperation {
    using BaseLayerOperation::BaseLayerOperation;
    Ops::OperationChangeDescription operator()(Ops::LayersDataSource*) override {
        return {Layers::kOperationDone, Layers::kChangeRemoved};
    }
};

TEST_F(LayerOpsTest, AResultOfNothingIsKeptButTellsNobodyAndStillValidatesTheSelection) {
    // The selection is made invalid first, so finding it valid at the end proves that
    // PerformOperation validated it even though there was nothing to announce.
    panel.source().InvalidateSelection();
    Nothing nothing(nullptr);
    panel.source().PerformOperation(nothing);
    EXPECT_TRUE(watch.seen.empty());
    EXPECT_EQ(panel.source().GetLastOperationResult().GetResult(), Layers::kOperationNothingDone);
    EXPECT_TRUE(panel.source().GetSelectionIsValid());
}

TEST_F(LayerOpsTest, AFilterThatHoldsEverythingBackKeepsTheReportUntilItIsPopped) {
    Picture::canvas* c = Document(8, 8);
    Picture::layer* l = Layer(c);
    // The layer needs an item in the panel, because reports about layers without one tell nothing
    // and the filter would then not be tested.
    Item(l);
    panel.source().PushFilter();
    panel.source().Filter().DisallowAll();
    Ops::removeFromLayerView(l);
    EXPECT_TRUE(watch.seen.empty());
    // The filter stops the announcement, not the bookkeeping: the last result already holds the
    // removal while the watcher has seen nothing.
    EXPECT_EQ(panel.source().GetLastOperationResult().GetChangeDescription(), Layers::kChangeRemoved);
    panel.source().PopFilter();
    Ops::removeFromLayerView(l);
    // Exactly one entry: the report made under the filter is dropped for the watcher, not
    // delivered late when the filter is popped.
    EXPECT_EQ(watch.kinds(), std::vector<Layers::ChangeDescription>{Layers::kChangeRemoved});
}

TEST_F(LayerOpsTest, OnlyTheActiveDocumentInAnOpenWindowNotifies) {
    Picture::canvas* background = Shown(8, 8);
    Picture::canvas* active = Shown(8, 8);
    Picture::canvas::SetCanvasMainBuffer(active);
    struct Case {
        Picture::canvas* target;
        bool windowOpen;
        // A target document must be both active and in an open window to notify. The last row has
        // no target document, and such an operation notifies even with no window open.
        bool notified;
    } cases[] = {{background, true, false}, {active, false, false}, {active, true, true}, {nullptr, false, true}};
    for (const Case& test : cases) {
        Registered<Picture::IDocumentWindows>::set(test.windowOpen ? &windows : nullptr);
        // Each row starts with an empty list, otherwise a notification from an earlier row would
        // count for a later one.
        watch.seen.clear();
        Removal op(test.target);
        panel.source().PerformOperation(op);
        EXPECT_EQ(!watch.seen.empty(), test.notified) << (test.target == background) << test.windowOpen;
    }
}

TEST_F(LayerOpsTest, WrappingALayerAgainReplacesItsItem) {
    Picture::canvas* c = Document(8, 8);
    Picture::layer* l = Layer(c);
    Picture::cruiser_group* g = Group(c);
    // The first pointer is dead once the layer is wrapped again, so callers must fetch the item
    // anew and not keep it across a second wrap.
    auto* first = panel.WrapperForCruiser(l);
    auto* second = panel.WrapperForCruiser(l);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(panel.WrapperForExistingCruiser(l), second);
    // Two wraps of one layer leave one item, so the map replaces the entry instead of adding
    // another.
    EXPECT_EQ(panel.ItemCount(), 1u);
    (void)first; // disposed by the second wrap (ASan would report a use)
    EXPECT_NE(dynamic_cast<Zantiq::Orvella::DataBinding::GroupItem*>(panel.WrapperForCruiser(g)), nullptr);
    panel.DisposeWrapperForCruiser(l);
    EXPECT_EQ(panel.WrapperForExistingCruiser(l), nullptr);
    EXPECT_EQ(panel.WrapperForCruiser(nullptr), nullptr);
}

TEST_F(LayerOpsTest, RowIndicesCountFromTheTopAndSkipPrivateLayers) {
    Picture::canvas* c = Document(8, 8);
    Picture::layer* bottom = Layer(c);
    Picture::layer* middle = Layer(c);
    Picture::layer* hidden = Layer(c);
    Picture::layer* top = Layer(c);
    // Set after all four layers are in place. From the top the rows are then top 0, middle 1,
    // bottom 2, although three layers lie above the bottom one.
    hidden->is_private = true;
    EXPECT_EQ(Ops::IndexOfQueueItem(&c->children, top), 0u);
    EXPECT_EQ(Ops::IndexOfQueueItem(&c->children, middle), 1u); // the private layer above is not counted
    EXPECT_EQ(Ops::IndexOfQueueItem(&c->children, bottom), 2u);
    Picture::layer* outside = Layer(Group(c));
    // A layer that is not in the queue gives 0, and so does a null queue. That is also the index
    // of the top row, so the result cannot tell a missing layer from the first one.
    EXPECT_EQ(Ops::IndexOfQueueItem(&c->children, outside), 0u);
    EXPECT_EQ(Ops::IndexOfQueueItem(nullptr, top), 0u);

    // The function object underneath does keep the two apart: fed each direct child from the top
    // down without meeting its layer, it converts to NotFound.
    Ops::IndexOfCruiser missing(outside);
    for (Utility::queue* q = c->children.prev; q != &c->children; q = q->prev)
        missing(Picture::cruiser::FromLink(q));
    EXPECT_EQ(int(missing), Ops::IndexOfCruiser::NotFound);
    Ops::CruiserAtIndex second(1);
    // Staying with direct children matters here. If the layer inside the group took a row as well,
    // row 1 would no longer be the layer named top.
    Ops::Private::Utility::IterateWithPredicate(c, second, Ops::kDirectChildren);
    EXPECT_EQ(static_cast<Picture::cruiser*>(second), static_cast<Picture::cruiser*>(top)); // the group is row 0
}

TEST_F(LayerOpsTest, KindCodesOfTheCanvasReferenceFloatingAndNestedLayers) {
    Picture::canvas* c = Document(8, 8);
    c->document_canvas = true;
    Picture::layer* reference = Layer(c);
    reference->is_floating = true;
    // This layer carries both the floating and the reference mark and must come out as 8, so the
    // reference mark wins over 9.
    reference->is_reference = true;
    Picture::layer* holder = Layer(c);
    Picture::layer* floating = Layer(holder);
    Picture::cruiser_group* group = Group(c, true);
    // A layer inside a group keeps the code of its own kind, here 6 for text, whereas the one
    // inside another layer is reported as 9.
    Picture::layer* text = Layer(group);
    text->kind = Picture::kCruiserText;
    EXPECT_EQ(Ops::GetCruiserType(c), 7);
    EXPECT_EQ(Ops::GetCruiserType(reference), 8);
    EXPECT_EQ(Ops::GetCruiserType(floating), 9);
    EXPECT_EQ(Ops::GetCruiserType(holder), 0);
    EXPECT_EQ(Ops::GetCruiserType(text), 6);
    EXPECT_EQ(Ops::GetCruiserType(group), 1);
    // Null shares the code 0 with a plain image layer, so a caller that needs to know the
    // difference has to test the pointer itself.
    EXPECT_EQ(Ops::GetCruiserType(nullptr), 0);
    // The layers model answers the picture model with the same codes.
    EXPECT_EQ(Registered<Picture::ILayersModel>::get().GetCruiserType(floating), 9);
}

TEST_F(LayerOpsTest, ReportsOfLayersWithoutItemsTellNothing) {
    Picture::canvas* c = Document(8, 8);
    Picture::layer* l = Layer(c);
    Ops::removeFromLayerView(l);
    Ops::insertIntoLayerView(l, nullptr);
    Ops::MoveCruiser(l, nullptr, 0);
    Ops::removeFromLayerView(nullptr);
    // Covers all four calls above: neither a layer without an item nor a null layer may reach the
    // watcher.
    EXPECT_TRUE(watch.seen.empty());

    Picture::cruiser_group* g = Group(c);
    Item(g);
    ILayerListItem* item = Item(l);
    // Now that both the layer and the group have items, the same call is announced. The index -1
    // becomes an unsigned long with all bits set.
    Ops::MoveCruiser(l, g, -1);
    ASSERT_EQ(watch.seen.size(), 1u);
    const auto moved = watch.seen[0].GetArgumentMoved();
    EXPECT_EQ(moved.item, item);
    // The cast brings the group item to the interface type that the moved argument holds, so the
    // two pointers can be compared.
    EXPECT_EQ(moved.group, static_cast<Zantiq::Orvella::DataBinding::IGroupItem*>(Ops::GroupItemFor(g)));
    EXPECT_EQ(moved.index, ~0ul); // the index widened with its sign
}

} // namespace
} // namespace layerops_test

#include "layerops/layer_enablers.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Layers = Zantiq::Orvella::Layers;

namespace layerops_test {
namespace {

TEST_F(LayerOpsTest, TheLayerSwitchesFollowTheCurrentLayerAtEveryNotification) {
    Ops::LayerEnablers enablers; // reads the state at once
    EXPECT_FALSE(enablers.layersUI());
    EXPECT_FALSE(enablers.deleteLayer());
    Picture::canvas* c = Shown(16, 16);
    Picture::layer* holder = Layer(c);
    Picture::layer* floating = Layer(holder);
    // The switches are worked out again when a notification arrives, not when the document
    // changes, so each change in this test is followed by a report before it is checked.
    Ops::Report({Layers::kOperationDone, Layers::kChangeAll});
    EXPECT_TRUE(enablers.layersUI()); // no current layer: the canvas row
    EXPECT_FALSE(enablers.deleteLayer());
    c->set_selected_cruiser(floating);
    Ops::Report({Layers::kOperationDone, Layers::kChangeAll});
    // Making the layer nested inside another one current turns the layer controls off.
    EXPECT_FALSE(enablers.layersUI());
    c->set_selected_cruiser(holder);
    holder->flags |= Picture::kCruiserLocked;
    Ops::Report({Layers::kOperationDone, Layers::kChangeAll});
    // A lock takes away deletion but leaves the other layer controls on; clearing the flag brings
    // deletion back at the next report.
    EXPECT_TRUE(enablers.layersUI());
    EXPECT_FALSE(enablers.deleteLayer());
    holder->flags &= ~Picture::kCruiserLocked;
    Ops::Report({Layers::kOperationDone, Layers::kChangeAll});
    EXPECT_TRUE(enablers.deleteLayer());
}

} // namespace
} // namespace layerops_test

namespace layerops_test {
namespace {

TEST_F(LayerOpsTest, AClosedDocumentTakesItsLayersAndTheirRowsWithIt) {
    Document(8, 8);
    // Made directly instead of through the fixture's helpers, because the test disposes of this
    // picture itself while the other document stays open.
    Picture::canvas* closing = Picture::make_picture(8, 8, TKvoStringUTF8(), 0x00FFFFFFu, false, false);
    ASSERT_NE(closing, nullptr);
    Picture::cruiser_group* g = Layers::make_empty_cruiser_group();
    append_cruiser(&closing->children, g);
    Picture::layer* inner = Picture::make_picture_scrap(8, 8, 0xFF000000u, false);
    append_cruiser(&g->children, inner);
    Item(g);
    // The inner layer gets a row below the group's, so the count at the end shows that disposal
    // reaches nested rows too, not just the top level.
    Item(inner, g);
    ASSERT_EQ(panel.ItemCount(), 2u);
    Picture::dispose_picture(closing); // ASan reports the layers if they stay behind
    EXPECT_EQ(panel.ItemCount(), 0u);
}

} // namespace
} // namespace layerops_test
