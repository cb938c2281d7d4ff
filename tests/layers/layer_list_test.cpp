// The small operations on the layer list: rename, move and method in one
// step, clearing selection marks, finding the top-most layer of a kind, and
// the item counts.
#include <gtest/gtest.h>

#include "layers/layer_list.h"
#include "layers_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace Zantiq::Orvella::Layers;

class LayerListTest : public LayersTest {};

TEST_F(LayerListTest, ChangeFloatItemRenamesMovesAndSetsTheMethodOfPixelLayersOnly) {
    Picture::canvas* c = Document(20, 20);
    Picture::layer* l = Layer(c);
    l->composite_method = 0;
    change_float_item(c, l, TKvoStringUTF8("moved"), 3, 2, 5);
    EXPECT_TRUE(l->name == TKvoStringUTF8("moved"));
    EXPECT_EQ(l->composite_method, 5);
    EXPECT_EQ(l->h, 2);
    EXPECT_EQ(l->v, 3);
    EXPECT_TRUE(c->changes);

    // A method given for a group is ignored; the offsets still move it.
    Picture::cruiser_group* g = Group(c);
    Picture::layer* inside = Layer(g);
    const int16_t h = inside->h;
    change_float_item(c, g, TKvoStringUTF8("group"), 0, 4, 7);
    EXPECT_EQ(inside->h, h + 4);
}

TEST_F(LayerListTest, FindLayerAnswersTheTopMostOfAKind) {
    Picture::canvas* c = Document(20, 20);
    Picture::layer* lower = Layer(c);
    lower->kind = Picture::kCruiserWaterColor;
    Picture::layer* upper = Layer(c);
    upper->kind = Picture::kCruiserWaterColor;
    Picture::cruiser_group* closed = Group(c, false);
    Shape(closed);
    Picture::cruiser_group* open = Group(c, true);
    Picture::shape* visible = Shape(open);
    EXPECT_EQ(find_layer(c, Picture::kCruiserWaterColor), upper);
    EXPECT_EQ(find_layer(c, Picture::kCruiserShape), visible); // the closed group is not entered
    EXPECT_EQ(find_layer(c, Picture::kCruiserPlugin), nullptr);
    EXPECT_EQ(find_layer(c, Picture::kCruiserLiquidInk), nullptr);
    EXPECT_EQ(find_layer(nullptr, Picture::kCruiserImage), nullptr);
}

TEST_F(LayerListTest, ClearAllSelectedEntersEveryGroupAndCountsFollowTheList) {
    Picture::canvas* c = Document(20, 20);
    Picture::layer* a = Layer(c);
    Picture::cruiser_group* g = Group(c, false);
    Picture::layer* b = Layer(g);
    Picture::layer* d = Layer(g);
    a->selected = b->selected = d->selected = g->selected = true;
    clear_all_selected(c);
    for (Picture::cruiser* item : {static_cast<Picture::cruiser*>(a), static_cast<Picture::cruiser*>(b), static_cast<Picture::cruiser*>(d),
                          static_cast<Picture::cruiser*>(g)})
        EXPECT_FALSE(item->selected);
    EXPECT_EQ(count_layers(c), 4);
    EXPECT_EQ(count_groups(g), 2);
    EXPECT_EQ(count_layers(nullptr), 0);
}

} // namespace
