// The panel operations of the shapes and masks areas and of the thumbnail
// cache: what they report, and nothing made while those areas are absent.
#include "layerops_fixture.h"

#include "layerops/panel_mirroring.h"
#include "platform/services/app_services.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace layerops_test {
namespace {

struct TestShapes : Ops::IShapeMaker {
    Picture::shape* make_shape(Picture::canvas*, const Rect* r, int16_t kind, uint64_t, int16_t) override {
        auto* s = new Picture::shape;
        s->kind = Picture::kCruiserShape;
        s->shape_kind = kind;
        if (r) s->bounds = *r;
        return s;
    }
};

TEST_F(LayerOpsTest, ANewShapeGoesOnTopOnlyWhenTheShapesAreaMakesIt) {
    Picture::canvas* c = Shown(16, 16);
    Layer(c);
    const Rect r{1, 2, 5, 6};
    Ops::CreateRawShape absent(c, &r, 3, 4);
    EXPECT_EQ(panel.source().PerformOperation(absent).GetResult(), Layers::kOperationNothingDone);
    EXPECT_EQ(Names(c).size(), 1u);

    TestShapes shapes;
    orvella_test::ScopedSlot<Ops::ShapeMaker> installed(&shapes);
    Ops::CreateRawShape make(c, &r, 3, 4);
    const auto done = panel.source().PerformOperation(make);
    Picture::shape* s = make;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(done.GetChangeDescription(), Layers::kChangeInserted);
    EXPECT_EQ(done.GetArgumentInserted().index, 0u);
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.prev), s) << "the top of the stack";
    EXPECT_EQ(s->bounds.right, 6);
}

TEST_F(LayerOpsTest, LayerMaskReportsAndRemoval) {
    Picture::canvas* c = Shown(16, 16);
    Picture::layer* l = Layer(c);
    Item(l);
    const Rect r{0, 0, 8, 8};
    // Without the masks area no mask is made.
    Ops::LayerMaskOperation create(c, l, r, r, 255, Ops::MaskAction::create);
    auto d = panel.source().PerformOperation(create);
    EXPECT_EQ(d.GetResult(), Layers::kOperationNothingDone);
    EXPECT_EQ(d.GetChangeDescription(), Layers::kChangeLayerMask);
    EXPECT_TRUE(d.GetArgumentBool().flag);
    EXPECT_TRUE(l->cache_dirty);

    // A mask already on the layer is taken off and handed to the caller.
    auto* mask = reinterpret_cast<layer_mask*>(&c->width); // any address: never touched
    l->mask = mask;
    Ops::LayerMaskOperation remove(c, l, r, r, 0, Ops::MaskAction::remove);
    d = panel.source().PerformOperation(remove);
    EXPECT_EQ(d.GetResult(), Layers::kOperationDone);
    EXPECT_EQ(remove.detached(), mask);
    EXPECT_EQ(l->mask, nullptr);
    EXPECT_FALSE(d.GetArgumentBool().flag);
    Ops::LayerMaskOperation again(c, l, r, r, 0, Ops::MaskAction::remove);
    EXPECT_EQ(panel.source().PerformOperation(again).GetResult(), Layers::kOperationNothingDone);

    Ops::InvalidateThumbnail stale(c, l, true);
    d = panel.source().PerformOperation(stale);
    EXPECT_EQ(d.GetChangeDescription(), Layers::kChangeThumbnail);
    EXPECT_NE(d.GetArgumentBool().item, nullptr);
    EXPECT_TRUE(d.GetArgumentBool().flag);
}

struct MaskMenus : Ops::ILayerMaskMaker {
    bool show_layer_mask_menu(const Zantiq::Orvella::DataBinding::IEventSender* sender) override {
        senders.push_back(sender);
        return true;
    }
    std::vector<const Zantiq::Orvella::DataBinding::IEventSender*> senders;
};

struct MaskItem : Zantiq::Orvella::DataBinding::IEventSender {};

// The panel's "onLayerMaskMenu" event reaches the masks area's menu with the
// item that sent it, while the dispatcher lives; without the area nothing shows.
TEST_F(LayerOpsTest, TheLayerMaskMenuEventShowsTheMasksAreasMenu) {
    MaskItem item;
    {
        Ops::LayerOperationsDispatcher dispatcher;
        Zantiq::Orvella::DataBinding::IEventResponder* event = _AppServices()->findEvent(Ops::LayerOperationsDispatcher::kLayerMaskMenuEvent);
        ASSERT_NE(event, nullptr);
        event->onEvent(nullptr, &item, nullptr); // headless: nothing to show, nothing happens
        MaskMenus menus;
        orvella_test::ScopedSlot<Ops::LayerMaskMaker> installed(&menus);
        event->onEvent(nullptr, &item, nullptr);
        ASSERT_EQ(menus.senders.size(), 1u);
        EXPECT_EQ(menus.senders.front(), &item);
    }
    EXPECT_EQ(_AppServices()->findEvent(Ops::LayerOperationsDispatcher::kLayerMaskMenuEvent), nullptr);
}

} // namespace
} // namespace layerops_test
