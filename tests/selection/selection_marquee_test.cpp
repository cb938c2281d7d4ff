// The marquee, the readouts, the presence of rendered path selections, how an
// effect applies to the selection, and the switch to a selection tool.
#include <gtest/gtest.h>

#include "selection/selection_marquee.h"
#include "picture/undo_masks.h"
#include "picture/document_windows_neighbour.h"
#include "platform/strings/string_table.h"
#include "selection_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using namespace Zantiq::Orvella::Selection;
using selection_test::SelectionTest;

// Path selections as the masks area would report them.
class Paths : public IPathSelections {
public:
    bool are_rendered_friskets(const Picture::picture*) override { return rendered; }
    bool are_selected_friskets(const Picture::picture*) override { return selected; }
    void set_frisket_hotspot_display(Picture::canvas*, bool on) override { hotspots.push_back(on); }
    bool rendered = false, selected = false;
    std::vector<bool> hotspots;
};

// The current channel entry's kind as the channel list would report it.
class ChannelKinds : public Picture::IChannels {
public:
    int mask_entry_kind(mask_entry*) override { return kind; }
    // Makes an entry of the kind current on the canvas.
    void make_current(Picture::canvas* c, int k) {
        kind = k;
        c->current_mask = reinterpret_cast<mask_entry*>(this);
    }
    int kind = 0;
};

class Views : public ISelectionViews {
public:
    void update_selection_rect_info(const Rect& r, bool dragging) override {
        shown = r;
        drag = dragging;
    }
    void update_floater_rect_info(const Rect& r, bool) override { layers_shown = r; }
    void update_menu_category(short category, bool on) override { menus.push_back({category, on}); }
    int current_tool() override { return tool; }
    void set_tool(int t) override { tool = t; }
    Rect shown{1, 1, 1, 1}, layers_shown{1, 1, 1, 1};
    bool drag = false;
    int tool = -1;
    std::vector<std::pair<short, bool>> menus;
};

// A window for the document: the edit area exists and redraws are counted.
class Windows : public Picture::IDocumentWindows {
public:
    Zantiq::Orvella::Document::EditArea* GetEditArea(Zantiq::Orvella::Document::DocWindow*) override {
        return reinterpret_cast<Zantiq::Orvella::Document::EditArea*>(this);
    }
    void invalidate(Zantiq::Orvella::Document::EditArea*, int, int, int, int) override { ++redraws; }
    int redraws = 0;
};

bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class SelectionMarqueeTest : public SelectionTest {
protected:
    Paths paths;
    Views views;
    orvella_test::ScopedSlot<PathSelections> pathSlot{&paths};
    orvella_test::ScopedSlot<SelectionViews> viewSlot{&views};
    ChannelKinds channels;
    orvella_test::ScopedSlot<Registered<Picture::IChannels>> channelSlot{&channels};
};

// Active alone is no selection; a rendered path (even one inside a group of
// paths, as the masks area reports it) is; the readout shows a rectangle
// selection and rendered paths only while active, never a pixel selection.
TEST_F(SelectionMarqueeTest, PresenceAndTheReadoutFollowTheFormOfTheSelection) {
    Picture::canvas* c = Document();
    c->frisket_shown = true;
    EXPECT_FALSE(is_selection(c));
    deselect_step(c);
    EXPECT_TRUE(c->frisket_shown); // nothing to deselect
    paths.rendered = true;
    EXPECT_TRUE(is_selection(c));
    EXPECT_TRUE(are_rendered_friskets(c));
    c->selection_bounds = Rect{2, 3, 10, 12};
    update_rt_corner_info(true);
    EXPECT_TRUE(SameRect(views.shown, Rect{2, 3, 10, 12}));
    EXPECT_TRUE(views.drag);
    c->frisket_shown = false;
    update_rt_corner_info(false);
    EXPECT_TRUE(SameRect(views.shown, Rect{0, 0, 0, 0}));
    paths.rendered = false;
    c->frisket_shown = true;
    c->has_mask_selection = true;
    EXPECT_TRUE(is_selection(c));
    update_rt_corner_info(false);
    EXPECT_TRUE(SameRect(views.shown, Rect{0, 0, 0, 0}));
    c->selection_visible = true;
    c->selection_rect = Rect{4, 5, 6, 7};
    update_rt_corner_info(false);
    EXPECT_TRUE(SameRect(views.shown, Rect{4, 5, 6, 7}));
}

TEST_F(SelectionMarqueeTest, HidingTwiceRedrawsOnceAndTheFirstShowTracesTheMask) {
    Windows windows;
    orvella_test::ScopedSlot<Registered<Picture::IDocumentWindows>> windowSlot(&windows);
    Picture::canvas* c = Document();
    int dummy = 0;
    c->window = reinterpret_cast<Zantiq::Orvella::Document::DocWindow*>(&dummy);
    const orvella_test::AtScopeExit restore([&] { c->window = nullptr; });
    std::vector<unsigned char> mask(10, 0);
    for (int y = 5; y < 8; ++y) ASSERT_TRUE(put_mask_row(c, y, 20, 10, mask.data()));
    set_marquee_state(c, true);
    EXPECT_TRUE(SameRect(c->selection_bounds, Rect{5, 20, 8, 30}));
    EXPECT_TRUE(c->has_mask_selection);
    EXPECT_EQ(reset_show_hide_sel_marquee(), Zantiq::Orvella::Platform::String::Table::instance()->getString(
                                                  L"General", L"Hide Marquee"));
    set_marquee_state(c, false);
    set_marquee_state(c, false);
    EXPECT_EQ(windows.redraws, 1);
    EXPECT_EQ(views.menus.size(), 3u);
    EXPECT_EQ(views.menus.back(), (std::pair<short, bool>{18, false}));
    EXPECT_EQ(reset_show_hide_sel_marquee(), Zantiq::Orvella::Platform::String::Table::instance()->getString(
                                                  L"General", L"Show Marquee"));
    // With the path adjuster current, showing an active selection shows the
    // paths' hot spots.
    views.tool = kToolPathAdjuster;
    c->frisket_shown = true;
    paths.hotspots.clear();
    orvella_test::RecordingChannel recorded;
    do_set_marquee_state(c, true);
    EXPECT_EQ(paths.hotspots, std::vector<bool>{true});
    EXPECT_EQ(recorded.text(), "show_marquee\n");
}

TEST_F(SelectionMarqueeTest, AnEffectAppliesToTheSelectionTheLayerOrTheWholeCanvas) {
    Picture::canvas* c = Document(40, 60);
    const selection_effect_target none = selection_effect(nullptr, false);
    EXPECT_FALSE(none.rectangular || none.on_layer || none.on_channel || none.whole);
    // No layer, no selection: the whole canvas.
    selection_effect_target t = selection_effect(c, false);
    EXPECT_TRUE(t.whole && t.rectangular && !t.on_layer);
    EXPECT_TRUE(SameRect(c->selection_rect, Rect{0, 0, 40, 60}));
    // A mask selection: through the mask over its bounds.
    c->frisket_shown = c->has_mask_selection = true;
    c->selection_bounds = Rect{1, 2, 3, 4};
    t = selection_effect(c, false);
    EXPECT_FALSE(t.rectangular || t.whole);
    EXPECT_TRUE(SameRect(c->effect_rect, Rect{1, 2, 3, 4}));
    // A current image layer with no selection: its bounds, relative to its
    // origin, and nothing restricts it.
    c->frisket_shown = false;
    Picture::layer* l = Picture::make_picture_scrap(10, 20, 0xFF000000u, false);
    ASSERT_NE(l, nullptr);
    l->kind = Picture::kCruiserImage;
    l->bounds = Rect{5, 6, 15, 26};
    l->h = 6;
    l->v = 5;
    append_cruiser(&c->children, l);
    c->set_selected_cruiser(l);
    channels.make_current(c, 4);
    t = selection_effect(c, true);
    EXPECT_TRUE(t.on_layer && t.on_channel && t.rectangular && t.whole);
    EXPECT_TRUE(SameRect(c->selection_rect, Rect{5, 6, 15, 26}));
    EXPECT_TRUE(SameRect(c->effect_rect, Rect{0, 0, 10, 20}));
    EXPECT_TRUE(SameRect(l->effect_rect, Rect{0, 0, 10, 20}));
    // A rectangle selection over the layer.
    c->frisket_shown = c->selection_visible = true;
    c->selection_rect = Rect{6, 8, 9, 10};
    t = selection_effect(c, true);
    EXPECT_TRUE(t.rectangular && !t.whole);
    EXPECT_TRUE(SameRect(c->effect_rect, Rect{1, 2, 4, 4}));
    // A user channel: as if there were no current layer.
    channels.make_current(c, 2);
    t = selection_effect(c, true);
    EXPECT_TRUE(t.on_channel && !t.on_layer && t.rectangular);
    c->current_mask = nullptr;
    c->set_selected_cruiser(nullptr);
    Utility::remqueue(&l->link);
    dispose_picture(l);
}

TEST_F(SelectionMarqueeTest, TheSelectedLayersReadoutAndTheSelectionTool) {
    Picture::canvas* c = Document(40, 60);
    update_layer_corner_info(false);
    EXPECT_TRUE(SameRect(views.layers_shown, Rect{0, 0, 0, 0}));
    Picture::layer* a = Picture::make_picture_scrap(10, 10, 0xFF000000u, false);
    Picture::layer* b = Picture::make_picture_scrap(10, 10, 0xFF000000u, false);
    a->bounds = Rect{0, 0, 5, 5};
    b->bounds = Rect{10, 20, 12, 30};
    append_cruiser(&c->children, a);
    append_cruiser(&c->children, b);
    a->selected = b->selected = true;
    c->set_selected_cruiser(a);
    EXPECT_TRUE(is_floating(c));
    update_layer_corner_info(false);
    EXPECT_TRUE(SameRect(views.layers_shown, Rect{0, 0, 12, 30}));
    c->set_selected_cruiser(nullptr);
    for (Picture::layer* l : {a, b}) {
        Utility::remqueue(&l->link);
        dispose_picture(l);
    }
    for (int tool : {2, 4, 5, 6, 7, 8}) {
        views.tool = tool;
        force_floating_tool();
        EXPECT_EQ(views.tool, tool);
    }
    views.tool = 11;
    force_floating_tool();
    EXPECT_EQ(views.tool, kToolRectSelection);
}

} // namespace
