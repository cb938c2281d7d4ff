// The channel list: channels and their default names, the order of entries
// whatever the order of creation, the rebuild from the current layer, the
// current entry and how it is found again, lookups and clearing.
#include "channels_fixture.h"

#include <algorithm>
#include <string>
#include <tuple>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using channels_test::ChannelsTest;

// Tells what the channel list asks of the panels around it.
class Views : public IChannelListViews {
public:
    void reload_panel(Picture::canvas*) override { ++reloads; }
    void layer_mask_editing_changed(Picture::canvas*, Picture::cruiser*) override { ++layer_notes; }
    void validate_grayscale_color_mode(bool on) override { grayscale = on; }
    int reloads = 0, layer_notes = 0;
    bool grayscale = false;
};

class ChannelListTest : public ChannelsTest {
protected:
    void SetUp() override {
        ChannelsTest::SetUp();
        ChannelListViews::set(&views);
    }
    void TearDown() override {
        ChannelListViews::set(nullptr);
        for (Picture::canvas* c : mCanvases) c->set_selected_cruiser(nullptr);
        for (Picture::layer* l : mLayers) {
            if (l->mask != nullptr) dispose_user_mask(l->mask);
            l->mask = nullptr;
            Utility::remqueue(&l->link);
            dispose_picture(l);
        }
        ChannelsTest::TearDown();
    }
    // An image layer of the document, made current, with a layer mask when asked.
    Picture::layer* Layer(Picture::canvas* c, const char* name, bool with_mask) {
        Picture::layer* l = Picture::make_picture_scrap(10, 20, 0xFF000000u, false);
        EXPECT_NE(l, nullptr);
        l->kind = Picture::kCruiserImage;
        l->name = TKvoStringUTF8(name);
        append_cruiser(&c->children, l);
        c->set_selected_cruiser(l);
        if (with_mask) l->mask = new layer_mask;
        mLayers.push_back(l);
        return l;
    }
    static std::vector<int> Kinds(Picture::canvas* c) {
        std::vector<int> kinds;
        for (mask_entry* e : Entries(c)) kinds.push_back(e->type);
        return kinds;
    }
    Views views;
    std::vector<Picture::layer*> mLayers;
};

// A new document's list holds the composite alone, current; default names
// number on, a named channel leaves the counter alone.
TEST_F(ChannelListTest, ANewDocumentHasTheCompositeAndChannelsAreNumbered) {
    Picture::canvas* c = Document();
    ASSERT_EQ(num_masks(c), 1);
    EXPECT_EQ(c->current_mask, get_nth_mask(c, 0));
    EXPECT_EQ(c->current_mask->type, mask_composite);
    EXPECT_TRUE(c->current_mask->selected);
    const int counter = c->channel_counter;
    user_mask* a = new_user_mask(c, c, TKvoStringUTF8());
    user_mask* named = new_user_mask(c, c, TKvoStringUTF8("Sky"));
    user_mask* b = new_user_mask(c, c, TKvoStringUTF8());
    ASSERT_TRUE(a && named && b);
    EXPECT_EQ(c->channel_counter, counter + 2);
    EXPECT_EQ(std::string(named->name.GetUTF8()), "Sky");
    EXPECT_NE(std::string(a->name.GetUTF8()), std::string(b->name.GetUTF8()));
    EXPECT_NE(std::string(a->name.GetUTF8()).find(std::to_string(counter)), std::string::npos);
    // New channels are all 0, half opaque, red, not shown, selection amounts.
    EXPECT_EQ(a->opacity, 0x8000);
    EXPECT_EQ(a->color, 0xFFFF0000u);
    EXPECT_FALSE(a->visible || a->represents);
    uint8_t values[60];
    ASSERT_TRUE(get_mask_span_packed(a, 39, 0, 60, values));
    EXPECT_EQ(std::count(values, values + 60, 0), 60);
    mask_list_reset();
    EXPECT_EQ(num_masks(c), 4);
    EXPECT_EQ(get_nth_mask(c, num_masks(c)), nullptr);
    EXPECT_EQ(get_nth_mask(c, -1), nullptr);
    EXPECT_EQ(find_mask_entry_from_user_mask(named), get_nth_mask(c, 2));
}

// The 33rd channel of a picture is refused and the counter stays.
TEST_F(ChannelListTest, TheThirtyThirdChannelIsRefused) {
    Picture::canvas* c = Document(8, 8);
    for (int i = 0; i < kMaxUserMasks; ++i) ASSERT_NE(new_user_mask(c, c, TKvoStringUTF8()), nullptr);
    const int counter = c->channel_counter;
    EXPECT_EQ(new_user_mask(c, c, TKvoStringUTF8()), nullptr);
    EXPECT_EQ(c->channel_counter, counter);
    EXPECT_EQ(countqueue(&c->user_masks), kMaxUserMasks);
}

// Composite, layer mask, layer channels, canvas channels: whatever the order
// in which they were made, and kind 4 names itself after its layer.
TEST_F(ChannelListTest, TheListKeepsItsOrderWhateverTheOrderOfCreation) {
    Picture::canvas* c = Document();
    user_mask* c1 = new_user_mask(c, c, TKvoStringUTF8("c1"));
    Picture::layer* l = Layer(c, "Leaf", true);
    user_mask* l1 = new_user_mask(c, l, TKvoStringUTF8("l1"));
    user_mask* c2 = new_user_mask(c, c, TKvoStringUTF8("c2"));
    user_mask* l2 = new_user_mask(c, l, TKvoStringUTF8("l2"));
    user_mask* c3 = new_user_mask(c, c, TKvoStringUTF8("c3"));
    mask_list_reset();
    EXPECT_EQ(Kinds(c), (std::vector<int>{0, 4, 3, 3, 2, 2, 2}));
    const std::vector<mask_entry*> e = Entries(c);
    EXPECT_EQ(e[1]->mask, l->mask);
    EXPECT_EQ(e[1]->owner, l);
    EXPECT_NE(std::string(e[1]->name.GetUTF8()).find("Leaf"), std::string::npos);
    EXPECT_EQ((std::vector<user_mask*>{e[2]->mask, e[3]->mask, e[4]->mask, e[5]->mask, e[6]->mask}),
              (std::vector<user_mask*>{l1, l2, c1, c2, c3}));
    // Entries made one by one land in the same places.
    TKvoStringUTF8 given("ignored");
    mask_entry* mask_entry_4 = new_mask(c, l, mask_layer_mask, given, nullptr);
    EXPECT_EQ(Entries(c)[1], mask_entry_4);
    EXPECT_NE(std::string(mask_entry_4->name.GetUTF8()).find("Leaf"), std::string::npos);
    TKvoStringUTF8 none;
    EXPECT_EQ(new_mask(c, c, mask_transparency, none, nullptr), nullptr);
    EXPECT_EQ(new_mask(c, c, mask_type(5), none, nullptr), nullptr);
    // get_indexed_mask counts from the second entry; it can skip the layer mask.
    delete_mask(c, mask_entry_4);
    EXPECT_EQ(get_indexed_mask(1, false), e[1]);
    EXPECT_EQ(get_indexed_mask(1, true), e[2]);
    EXPECT_EQ(get_indexed_mask(0, true), nullptr);
    EXPECT_EQ(get_indexed_mask(7, false), nullptr);
}

// Deleting the current entry hands the role on: the next one, or the one
// before when it was the last; the rebuild keeps what was current.
TEST_F(ChannelListTest, TheCurrentEntrySurvivesDeletionAndRebuilds) {
    Picture::canvas* c = Document();
    user_mask* a = new_user_mask(c, c, TKvoStringUTF8("a"));
    user_mask* b = new_user_mask(c, c, TKvoStringUTF8("b"));
    new_user_mask(c, c, TKvoStringUTF8("z"));
    mask_list_reset();
    std::vector<mask_entry*> e = Entries(c);
    select_mask(c, e[2], false);
    EXPECT_TRUE(views.grayscale);
    delete_mask(c, e[2]);
    EXPECT_EQ(c->current_mask, e[3]);
    delete_mask(c, e[3]);
    EXPECT_EQ(c->current_mask, e[1]);
    int selected = 0;
    for (mask_entry* x : Entries(c)) selected += x->selected;
    EXPECT_EQ(selected, 1);
    // A rebuild finds the channel again in the new entries.
    mask_list_reset();
    ASSERT_NE(c->current_mask, nullptr);
    EXPECT_EQ(c->current_mask->mask, a);
    // A channel that is gone: the composite becomes current.
    select_mask(c, find_mask_entry_from_user_mask(b), false);
    delete_user_mask(c, b);
    mask_list_reset();
    EXPECT_EQ(c->current_mask, get_nth_mask(c, 0));
    EXPECT_FALSE(views.grayscale);
    // While the rebuild is held off nothing changes, not even the panel.
    const int reloads = views.reloads;
    channel_list_state().dont_reset = true;
    new_user_mask(c, c, TKvoStringUTF8("late"));
    mask_list_reset();
    channel_list_state().dont_reset = false;
    EXPECT_EQ(views.reloads, reloads);
    EXPECT_EQ(num_masks(c), 3);
    // The lighter rebuild brings the list in line and keeps the current
    // entry; an unchanged list is left as it is.
    synchronize_mask_list_items();
    EXPECT_EQ(num_masks(c), 4);
    EXPECT_EQ(c->current_mask, get_nth_mask(c, 0));
    const std::vector<mask_entry*> kept = Entries(c);
    synchronize_mask_list_items();
    EXPECT_EQ(Entries(c), kept);
}

// Deleting an entry that is alone in its list and current leaves no current
// entry behind (rather than one pointing at the deleted entry).
TEST_F(ChannelListTest, DeletingTheOnlyEntryLeavesNoneCurrent) {
    Picture::canvas* c = Document(8, 8);
    mask_entry* composite = get_nth_mask(c, 0);
    ASSERT_EQ(c->current_mask, composite);
    delete_mask(c, composite);
    EXPECT_EQ(num_masks(c), 0);
    EXPECT_EQ(c->current_mask, nullptr);
    // The list is made again from the canvas and finds a current entry.
    new_user_mask(c, c, TKvoStringUTF8("a"));
    mask_list_reset();
    ASSERT_EQ(num_masks(c), 1);
    EXPECT_EQ(c->current_mask, get_nth_mask(c, 0));
}

// Entering or leaving the current layer's mask tells the layers panel, once,
// unless quiet; moving between canvas channels does not.
TEST_F(ChannelListTest, EnteringAndLeavingTheLayerMaskTellsTheLayersPanel) {
    Picture::canvas* c = Document();
    Layer(c, "Leaf", true);
    new_user_mask(c, c, TKvoStringUTF8("a"));
    new_user_mask(c, c, TKvoStringUTF8("b"));
    mask_list_reset();
    const std::vector<mask_entry*> e = Entries(c);
    ASSERT_EQ(Kinds(c), (std::vector<int>{0, 4, 2, 2}));
    struct Step {
        int to;
        bool quiet;
        int notes;
    };
    const Step steps[] = {{2, false, 0}, {1, false, 1}, {0, false, 1}, {1, true, 0}, {0, true, 0}, {3, false, 0}};
    for (const Step& s : steps) {
        const int before = views.layer_notes;
        select_mask(c, e[size_t(s.to)], s.quiet);
        EXPECT_EQ(views.layer_notes - before, s.notes) << "to " << s.to;
        EXPECT_EQ(c->current_mask, e[size_t(s.to)]);
    }
    select_mask(c, nullptr, false);
    for (mask_entry* x : Entries(c)) EXPECT_FALSE(x->selected);
}

// Clearing sets a rectangle to 255 tile by tile and stops at the tile edge.
TEST_F(ChannelListTest, ClearingARectangleSetsItsValuesOnly) {
    Picture::canvas* c = Document(500, 1000);
    user_mask* m = new_user_mask(c, c, TKvoStringUTF8());
    ASSERT_NE(m, nullptr);
    const Rect r{230, 950, 480, 970}; // across tile rows and tile columns; bottom on a tile edge
    ASSERT_TRUE(clear_user_mask_rect(m, &r));
    for (const auto& [h, v, want] : std::vector<std::tuple<int, int, int>>{
             {950, 230, 255}, {969, 479, 255}, {959, 239, 255}, {960, 240, 255}, {949, 300, 0},
             {970, 300, 0}, {955, 229, 0}, {955, 480, 0}}) {
        uint8_t value = 1;
        ASSERT_TRUE(get_mask_span_packed(m, short(v), short(h), 1, &value));
        EXPECT_EQ(value, want) << h << ", " << v;
    }
    mask_list_reset();
    EXPECT_FALSE(clear_mask_rect(get_nth_mask(c, 0), &r)); // the composite has no values
}

} // namespace
