// Showing channels: which entries count as shown, the view flags of the
// canvas and of its current layer as channels are shown and hidden, the
// temporary view of one channel alone, and what the canvas display is told.
#include "channels_fixture.h"

#include "masks/channel_view.h"
#include "masks/layer_mask.h"
#include "picture/display_services.h"
#include "picture/picture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Masks = Zantiq::Orvella::Masks;

namespace {

using channels_test::ChannelsTest;

class ChannelViewTest : public ChannelsTest {
protected:
    void TearDown() override {
        for (Picture::canvas* c : mCanvases) c->set_selected_cruiser(nullptr);
        for (Picture::layer* l : mLayers) {
            Utility::remqueue(&l->link);
            dispose_picture(l);
        }
        ChannelsTest::TearDown();
    }
    // The current image layer with a layer mask and two channels of its own,
    // and two canvas channels; the list rebuilt.
    Picture::canvas* Scene() {
        Picture::canvas* c = Document(40, 60);
        l = Picture::make_picture_scrap(20, 30, 0xFF000000u, false);
        l->kind = Picture::kCruiserImage;
        l->bounds = Rect{0, 0, 20, 30};
        append_cruiser(&c->children, l);
        c->set_selected_cruiser(l);
        mLayers.push_back(l);
        EXPECT_TRUE(new_layer_mask(l, Rect{0, 0, 40, 60}, 255));
        a = new_user_mask(c, c, TKvoStringUTF8("A"));
        b = new_user_mask(c, c, TKvoStringUTF8("B"));
        la = new_user_mask(c, l, TKvoStringUTF8("LA"));
        lb = new_user_mask(c, l, TKvoStringUTF8("LB"));
        mask_list_reset();
        return c;
    }
    mask_entry* EntryOf(Picture::canvas* c, const void* mask, mask_type kind) {
        for (mask_entry* e : Entries(c))
            if (e->type == kind && (kind == mask_composite || e->mask == mask)) return e;
        ADD_FAILURE() << "no entry of kind " << kind;
        return nullptr;
    }
    struct Flags {
        bool on, alone, overlay;
    };
    static Flags Of(Picture::cruiser* p) { return {p->view_mask, p->view_mask_only, p->view_mask_overlay}; }
    static void Expect(Picture::cruiser* p, Flags f) {
        EXPECT_EQ(p->view_mask, f.on);
        EXPECT_EQ(p->view_mask_only, f.alone);
        EXPECT_EQ(p->view_mask_overlay, f.overlay);
    }

    Picture::layer* l = nullptr;
    user_mask *a = nullptr, *b = nullptr, *la = nullptr, *lb = nullptr;
    std::vector<Picture::layer*> mLayers;
};

TEST_F(ChannelViewTest, ShowingALayersMaskHidesItsOtherMasksButNotTheCanvasChannels) {
    Picture::canvas* c = Scene();
    EXPECT_EQ(Masks::set_mask_visibility(c, EntryOf(c, a, mask_channel), true), 1);
    EXPECT_EQ(Masks::set_mask_visibility(c, EntryOf(c, b, mask_channel), true), 2);
    EXPECT_EQ(Masks::set_mask_visibility(c, EntryOf(c, l->mask, mask_layer_mask), true), 3);
    Expect(l, {true, true, false});
    EXPECT_TRUE(Masks::is_layer_mask_visible(c));
    EXPECT_EQ(Masks::get_visible_user_mask(c), l->mask);
    // A layer channel shown: the layer mask goes, the canvas channels stay.
    EXPECT_EQ(Masks::set_mask_visibility(c, EntryOf(c, la, mask_layer_channel), true), 2);
    EXPECT_FALSE(l->mask->visible);
    EXPECT_TRUE(la->visible);
    EXPECT_TRUE(a->visible && b->visible);
    Expect(l, {true, true, false}) ;
    EXPECT_EQ(Masks::get_visible_user_mask(l), la);
    // The other layer channel replaces it.
    Masks::set_mask_visibility(c, EntryOf(c, lb, mask_layer_channel), true);
    EXPECT_FALSE(la->visible);
    EXPECT_TRUE(lb->visible);
    // Hidden, the layer shows nothing of its own.
    Masks::set_mask_visibility(c, EntryOf(c, lb, mask_layer_channel), false);
    Expect(l, {false, false, false});
    EXPECT_FALSE(Masks::is_layer_mask_visible(c));
    EXPECT_EQ(Masks::get_visible_user_mask(l), nullptr);
    EXPECT_EQ(Masks::get_visible_user_mask(c), a) << "the canvas's first shown channel";
}

// The composite can be hidden only while one channel is shown: the channel
// is then drawn alone; a second channel turns the view into overlays.
TEST_F(ChannelViewTest, TheCompositeHidesOnlyBesideOneChannel) {
    Picture::canvas* c = Scene();
    mask_entry* composite = EntryOf(c, nullptr, mask_composite);
    EXPECT_TRUE(Masks::mask_is_visible(composite));
    Expect(c, {false, false, false});
    EXPECT_EQ(Masks::set_mask_visibility(c, composite, false), 0) << "nothing shown: nothing to hide for";
    EXPECT_TRUE(Masks::mask_is_visible(composite));

    Masks::set_mask_visibility(c, EntryOf(c, a, mask_channel), true);
    Expect(c, {true, false, true});
    EXPECT_EQ(Masks::set_mask_visibility(c, composite, false), 1);
    Expect(c, {true, true, false});
    EXPECT_FALSE(Masks::mask_is_visible(composite));

    // A second channel: overlays, the composite shown again.
    EXPECT_EQ(Masks::set_mask_visibility(c, EntryOf(c, b, mask_channel), true), 2);
    Expect(c, {true, false, true});
    EXPECT_TRUE(Masks::mask_is_visible(composite));
    // With two, hiding the composite changes nothing.
    EXPECT_EQ(Masks::set_mask_visibility(c, composite, false), 2);
    Expect(c, {true, false, true});

    // Both hidden: no channel view.
    Masks::set_mask_visibility(c, EntryOf(c, a, mask_channel), false);
    Masks::set_mask_visibility(c, EntryOf(c, b, mask_channel), false);
    Expect(c, {false, false, false});
}

// The colour-correction view shows the channel alone and gives the flags back.
TEST_F(ChannelViewTest, TheTemporaryViewRestoresTheFlags) {
    Picture::canvas* c = Scene();
    Masks::set_mask_visibility(c, EntryOf(c, a, mask_channel), true);
    const Flags before = Of(c);
    Masks::temp_view_mask(true);
    Expect(c, {true, true, false});
    Masks::temp_view_mask(false);
    Expect(c, before);
}

// A display chain built again without the channel display takes it in front
// again, once, standing before the new chain.
TEST_F(ChannelViewTest, AChainBuiltAgainWithoutTheChannelDisplayTakesItAgain) {
    Picture::canvas* c = Scene();
    Masks::set_mask_visibility(c, EntryOf(c, a, mask_channel), true);
    ASSERT_TRUE(Registered<Picture::ICanvasDisplay>::get().view_flags(c).on);
    Picture::ICanvasDisplay other;
    Registered<Picture::ICanvasDisplay>::set(&other);
    EXPECT_FALSE(Registered<Picture::ICanvasDisplay>::get().view_flags(c).on);
    for (int start = 0; start < 2; ++start) {
        Masks::install_channel_display();
        EXPECT_TRUE(Registered<Picture::ICanvasDisplay>::get().view_flags(c).on);
        auto* front = dynamic_cast<Picture::ForwardingCanvasDisplay*>(&Registered<Picture::ICanvasDisplay>::get());
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(front->behind, &other);
    }
    // The chain as the other tests have it: the channel display alone.
    Registered<Picture::ICanvasDisplay>::set(nullptr);
    Masks::install_channel_display();
}

// What the display reads: the flags, the channel shown alone, the overlay
// list in order, and the layer's mask in use, shown and current.
TEST_F(ChannelViewTest, TheDisplayReadsTheFlagsAndTheChannels) {
    Picture::canvas* c = Scene();
    Picture::ICanvasDisplay& display = Registered<Picture::ICanvasDisplay>::get();
    a->color = 0xFF00FF00u;
    a->opacity = 0x4000;
    Masks::set_mask_visibility(c, EntryOf(c, a, mask_channel), true);
    Masks::set_mask_visibility(c, EntryOf(c, nullptr, mask_composite), false);
    const Picture::channel_view_flags f = display.view_flags(c);
    EXPECT_TRUE(f.on && f.alone && !f.overlay);
    const Picture::display_channel* alone = display.visible_user_mask(c);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->tiles, a->database.get());
    EXPECT_EQ(alone->colour, 0x00FF00u);
    EXPECT_EQ(alone->opacity, 0x4000);
    const std::vector<Picture::display_channel> list = display.channels(c);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].visible);
    EXPECT_FALSE(list[1].visible);
    EXPECT_EQ(list[1].tiles, b->database.get());

    EXPECT_TRUE(display.layer_mask_in_use(l));
    l->mask->enabled = false;
    EXPECT_FALSE(display.layer_mask_in_use(l));
    EXPECT_FALSE(display.layer_mask_visible(l));
    EXPECT_FALSE(display.layer_mask_is_current(c, l));
    EXPECT_EQ(Masks::edited_mask_kind(c), 0) << "the composite: the pixels are edited";
    select_mask(c, EntryOf(c, l->mask, mask_layer_mask), true);
    EXPECT_EQ(Masks::edited_mask_kind(c), 4);
    EXPECT_TRUE(display.layer_mask_is_current(c, l));
    EXPECT_TRUE(layer_mask::IsLayerMaskSelected(l, c));
    EXPECT_FALSE(layer_mask::IsLayerMaskSelected(l, nullptr));
    select_mask(c, EntryOf(c, b, mask_channel), true);
    EXPECT_EQ(Masks::edited_mask_kind(c), 2);
    EXPECT_EQ(Masks::edited_mask_kind(nullptr), 0);
}

} // namespace
