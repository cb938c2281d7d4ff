// The small operations on the layer list: rename, move and method in one
// step, clearing selection marks, finding the top-most layer of a kind, and
// the item counts.
#include <gtest/gtest.h>

#include "layers/layer_list.h"
#include "layers_fixture.h"

namespace {

using namespace Zantiq::Orvella::Layers;

class LayerListTest : public LayersTest {};

TEST_F(LayerListTest, ChangeFloatItemRenamesMovesAndSetsTheMethodOfPixelLayersOnly) {
    canvas* c = Document(20, 20);
    layer* l = Layer(c);
    l->composite_method = 0;
    change_float_item(c, l, TKvoStringUTF8("moved"), 3, 2, 5);
    EXPECT_TRUE(l->name == TKvoStringUTF8("moved"));
    EXPECT_EQ(l->composite_method, 5);
    EXPECT_EQ(l->h, 2);
    EXPECT_EQ(l->v, 3);
    EXPECT_TRUE(c->changes);

    // A method given for a group is ignored; the offsets still move it.
    cruiser_group* g = Group(c);
    layer* inside = Layer(g);
    const int16_t h = inside->h;
    change_float_item(c, g, TKvoStringUTF8("group"), 0, 4, 7);
    EXPECT_EQ(inside->h, h + 4);
}

TEST_F(LayerListTest, FindLayerAnswersTheTopMostOfAKind) {
    canvas* c = Document(20, 20);
    layer* lower = Layer(c);
    lower->kind = kCruiserWaterColor;
    layer* upper = Layer(c);
    upper->kind = kCruiserWaterColor;
    cruiser_group* closed = Group(c, false);
    Shape(closed);
    cruiser_group* open = Group(c, true);
    shape* visible = Shape(open);
    EXPECT_EQ(find_layer(c, kCruiserWaterColor), upper);
    EXPECT_EQ(find_layer(c, kCruiserShape), visible); // the closed group is not entered
    EXPECT_EQ(find_layer(c, kCruiserPlugin), nullptr);
    EXPECT_EQ(find_layer(c, kCruiserLiquidInk), nullptr);
    EXPECT_EQ(find_layer(nullptr, kCruiserImage), nullptr);
}

TEST_F(LayerListTest, ClearAllSelectedEntersEveryGroupAndCountsFollowTheList) {
    canvas* c = Document(20, 20);
    layer* a = Layer(c);
    cruiser_group* g = Group(c, false);
    layer* b = Layer(g);
    layer* d = Layer(g);
    a->selected = b->selected = d->selected = g->selected = true;
    clear_all_selected(c);
    for (cruiser* item : {static_cast<cruiser*>(a), static_cast<cruiser*>(b), static_cast<cruiser*>(d),
                          static_cast<cruiser*>(g)})
        EXPECT_FALSE(item->selected);
    EXPECT_EQ(count_layers(c), 4);
    EXPECT_EQ(count_groups(g), 2);
    EXPECT_EQ(count_layers(nullptr), 0);
}

} // namespace
