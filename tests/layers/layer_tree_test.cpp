// The walks of the layer tree: list order and indices, enclosing groups, the
// iterator in both directions at any depth, and the selected-items rule.
#include <gtest/gtest.h>

#include "layers/layer_tree.h"
#include "layers_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace Zantiq::Orvella::Layers;

// Tests for the ways through the layer tree: ListWalk, which calls back for items from the top
// down, CruiserIterator, which steps in either direction, and the lookups and counts. Child lists
// are stored bottom to top, so index 0 of a walk is the last child.
class LayerTreeTest : public LayersTest {};

TEST_F(LayerTreeTest, ListWalkGoesTopDownWithIndicesAndLooksUpItems) {
    Picture::canvas* c = Document(10, 10);
    Picture::cruiser* a = Layer(c);
    Picture::cruiser* b = Layer(c);
    Picture::cruiser* top = Layer(c);
    std::vector<Picture::cruiser*> seen;
    std::vector<int> indices;
    ListWalk walk;
    // Returning true keeps the walk going; false stops it.
    walk.traverse(c, [&](Picture::cruiser_group*, Picture::cruiser* item, int index, int) {
        seen.push_back(item);
        indices.push_back(index);
        return true;
    }, 1);
    EXPECT_EQ(seen, (std::vector<Picture::cruiser*>{top, b, a}));
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(get_floating_picture_index(a), 2);
    EXPECT_EQ(get_indexed_floating_picture(1), b);
    // One past the last layer stands for the canvas itself, which count_listed_items leaves out.
    EXPECT_EQ(get_indexed_floating_picture(3), c);
    EXPECT_EQ(count_listed_items(c), 3);
}

TEST_F(LayerTreeTest, ClosedGroupsHideTheirMembersFromTheListButNotFromDeepWalks) {
    Picture::canvas* c = Document(10, 10);
    Layer(c);
    Picture::cruiser_group* g = Group(c);
    Picture::cruiser* x = Layer(g);
    ListWalk shallow;
    shallow.traverse(c, [](Picture::cruiser_group*, Picture::cruiser*, int, int) { return true; }, 1);
    // After a full walk index holds the number of items met: the layer and the closed group, plus
    // x in the deep walk below.
    EXPECT_EQ(shallow.index, 2);
    ListWalk deep;
    int depthOfX = 0;
    deep.traverse_deep(c, [&](Picture::cruiser_group*, Picture::cruiser* item, int, int depth) {
        if (item == x) depthOfX = depth;
        return true;
    }, 1);
    EXPECT_EQ(deep.index, 3);
    // Items directly on the canvas are at depth 1, so a member of a top-level group is at 2.
    EXPECT_EQ(depthOfX, 2);
    // x does have a group, but a closed one doesn't count for this lookup until it is opened.
    EXPECT_EQ(containing_open_group_of(x), nullptr);
    EXPECT_EQ(containing_group_of(x), g);
    g->is_open = true;
    EXPECT_EQ(containing_open_group_of(x), g);
}

TEST_F(LayerTreeTest, EnclosingGroupsAndAStoppedWalk) {
    Picture::canvas* c = Document(10, 10);
    Picture::cruiser* top = Layer(c);
    Picture::cruiser_group* outer = Group(c, true);
    Picture::cruiser_group* inner = Group(outer, true);
    Picture::cruiser* deep = Layer(inner);
    Picture::cruiser* second = Layer(outer);
    Layer(outer);
    EXPECT_EQ(outermost_enclosing_group(top), nullptr);
    EXPECT_EQ(outermost_enclosing_group(deep), outer);
    EXPECT_EQ(find_tightest_enclosing_group(c, deep), inner);
    EXPECT_EQ(real_find_enclosing_group(c, inner), outer);
    EXPECT_TRUE(at_top_level(c, outer));
    EXPECT_FALSE(at_top_level(c, inner));
    // Stopping at the second item of an open top-level group.
    ListWalk walk;
    // Going down, the walk meets outer, its unnamed top layer and then second, where it stops
    // before inner. Both containing and outermost are outer, because second lies directly in a
    // top-level group.
    walk.traverse(c, [&](Picture::cruiser_group*, Picture::cruiser* item, int, int) { return item != second; }, 1);
    EXPECT_TRUE(walk.aborted);
    EXPECT_EQ(walk.containing, outer);
    EXPECT_EQ(walk.outermost, outer);
}

TEST_F(LayerTreeTest, IteratorReturnsAPictureContainerBeforeItsMembersGoingUpAndAfterGoingDown) {
    Picture::canvas* c = Document(10, 10);
    Picture::layer* l = Layer(c);
    Picture::layer* floating = Layer(l);
    // Groups are not asked for, yet the layer that holds a floating item is returned, since it is
    // a picture itself.
    CruiserIterator up(&c->children, false, true);
    EXPECT_EQ(up.next_item(), l);
    EXPECT_EQ(up.next_item(), floating);
    EXPECT_EQ(up.next_item(), nullptr);
    // Reset by hand, so that the depth of 1 seen below must have been written by the backward
    // iterator.
    l->depth = 0;
    CruiserIterator down(&c->children, false, false);
    EXPECT_EQ(down.prev_item(), floating);
    EXPECT_EQ(down.prev_item(), l);
    EXPECT_EQ(l->depth, 1);
    EXPECT_EQ(down.prev_item(), nullptr);
}

// Groups nested far beyond sixteen levels are walked to the bottom in both
// directions, and every item after them is still met.
TEST_F(LayerTreeTest, IteratorWalksAnyDepthOfNestedGroups) {
    Picture::canvas* c = Document(10, 10);
    Picture::cruiser_group* g = Group(c);
    std::vector<Picture::cruiser_group*> chain{g};
    // Makes 41 nested groups with the first one. The layer in the innermost is at depth 42, and a
    // walk that returns groups yields 41 + 2 = 43 items.
    for (int i = 0; i < 40; ++i) chain.push_back(g = Group(g));
    Picture::cruiser* bottom = Layer(g);
    Picture::cruiser* after = Layer(c);
    for (bool groups : {false, true}) {
        CruiserIterator up(&c->children, groups, true);
        std::vector<Picture::cruiser*> seen;
        while (Picture::cruiser* item = up.next_item()) seen.push_back(item);
        // Must be fatal: with fewer than two items the index size() - 2 below would wrap around.
        ASSERT_EQ(seen.size(), groups ? chain.size() + 2 : 2u);
        EXPECT_EQ(seen[seen.size() - 2], bottom);
        EXPECT_EQ(seen.back(), after);
        EXPECT_EQ(bottom->depth, 42);
        CruiserIterator down(&c->children, groups, false);
        seen.clear();
        while (Picture::cruiser* item = down.prev_item()) seen.push_back(item);
        ASSERT_EQ(seen.size(), groups ? chain.size() + 2 : 2u);
        EXPECT_EQ(seen.front(), after);
        // Groups come before their members in this direction as well, unlike a layer that holds a
        // floating item, which comes after it.
        EXPECT_EQ(seen.back(), bottom);
    }
    CruiserIterator down(&c->children, false, false);
    down.prev_item();
    EXPECT_EQ(down.prev_item(), bottom);
    // The level counts the groups around the item, one less than its depth of 42.
    EXPECT_EQ(down.level(), 41);
    // Of the 41 groups around the item the outermost is returned, not the nearest.
    EXPECT_EQ(down.find_enclosing_group(nullptr), chain.front());
    EXPECT_EQ(down.find_enclosing_closed_group(nullptr), chain.front());
}

TEST_F(LayerTreeTest, SelectedItemsRuleAndCounts) {
    Picture::canvas* c = Document(10, 10);
    Picture::cruiser_group* open = Group(c, true);
    Layer(open);
    Layer(open);
    open->selected = true;
    std::vector<Picture::cruiser*> handed;
    for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) { handed.push_back(item); });
    // The open group is selected but not handed over, and its layers carry no selection of their
    // own.
    EXPECT_TRUE(handed.empty());
    Picture::cruiser_group* closed = Group(c);
    closed->selected = true;
    Picture::cruiser* shape_item = Shape(closed);
    for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) { handed.push_back(item); });
    // A selected closed group is handed over as one item, without its shape.
    EXPECT_EQ(handed, (std::vector<Picture::cruiser*>{closed}));
    // The shape counts through its selected group; its own flag was not set here.
    EXPECT_EQ(count_selected_shapes(c), 1);
    EXPECT_TRUE(document_contains_shapes(c));
    EXPECT_EQ(count_selected_floaters(c), 2); // the open group and the closed one
    shape_item->flags |= Picture::kCruiserHidden;
    EXPECT_EQ(count_visible_floaters(c), 2);
}

} // namespace
