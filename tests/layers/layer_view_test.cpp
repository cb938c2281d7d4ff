// What the layers panel and the text bar hear of the current layer, the wet
// simulation settled before another layer is current, and the layers list
// scrolled to keep the current layer in view.
#include <gtest/gtest.h>

#include "layers/collapse.h"
#include "layers/layer_view.h"
#include "layers/selection_stats.h"
#include "layers_fixture.h"
#include "picture/undo.h"
#include "picture/undo_lattice.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace {

using namespace Zantiq::Orvella::Layers;

// A list of `height` pixels with 24-pixel thumbnails (30-pixel rows) that
// keeps its first shown row and what it was told.
class ListView : public ILayerView {
public:
    void selection_changed(Picture::canvas*, Picture::cruiser* item) override { told.push_back(item); }
    int list_height() override { return height; }
    int thumbnail_size() override { return 24; }
    int first_visible_row(Picture::canvas*) override { return top; }
    void set_first_visible_row(Picture::canvas*, int row) override { top = row; }
    int height = 90;
    int top = 0;
    std::vector<Picture::cruiser*> told;
};

class TextBar : public ITextBar {
public:
    void Update() override { ++updates; }
    int updates = 0;
};

class Wet : public Picture::ILatticeWatercolor {
public:
    void Finalize(bool, bool) override { ++settled; }
    int settled = 0;
};

class LayerViewTest : public LayersTest {
protected:
    ListView view;
    TextBar bar;
    Wet wet;
    orvella_test::ScopedSlot<Registered<ILayerView>> viewSlot{&view};
    orvella_test::ScopedSlot<Registered<ITextBar>> barSlot{&bar};
    orvella_test::ScopedSlot<Registered<Picture::ILatticeWatercolor>> wetSlot{&wet};
};

TEST_F(LayerViewTest, ThePanelHearsOfEveryItemWhoseSelectionChanged) {
    Picture::canvas* c = Document(10, 10);
    Picture::layer* a = Layer(c);
    Picture::layer* b = Layer(c);
    model->set_floating_picture(c, a, true, true);
    EXPECT_EQ(view.told, (std::vector<Picture::cruiser*>{a, c}));
    EXPECT_EQ(wet.settled, 1);
    view.told.clear();
    model->set_floating_picture(c, b, true, false);
    EXPECT_EQ(view.told, (std::vector<Picture::cruiser*>{a, b, c}));
    EXPECT_FALSE(a->selected);
    EXPECT_EQ(wet.settled, 1); // not asked to settle
    view.told.clear();
    model->set_floating_picture(c, nullptr, true, true);
    EXPECT_EQ(view.told, (std::vector<Picture::cruiser*>{b, c}));
    EXPECT_TRUE(c->selected);
    // The same layer again tells nothing, but the text bar follows each time.
    view.told.clear();
    model->set_floating_picture(c, nullptr, true, true);
    EXPECT_TRUE(view.told.empty());
    EXPECT_EQ(bar.updates, 4);
    // Made active directly: the one before, then the new one.
    model->set_active_cruiser(a);
    EXPECT_EQ(view.told, (std::vector<Picture::cruiser*>{a}));
    model->set_active_cruiser(b);
    EXPECT_EQ(view.told, (std::vector<Picture::cruiser*>{a, a, b}));
}

// Three rows show at once; ten layers and the canvas make eleven rows.
TEST_F(LayerViewTest, TheListScrollsOnlyWhenTheCurrentLayerIsOutOfView) {
    Picture::canvas* c = Document(10, 10);
    std::vector<Picture::layer*> layers;
    for (int i = 0; i < 10; ++i) layers.push_back(Layer(c));
    // List index 0 is the top layer.
    const struct {
        int current; // index into `layers` (bottom first); -1 the canvas
        int top_before;
        bool moves;
        int top_after;
    } cases[] = {
        {9, 0, false, 0},  // the top layer, in view
        {7, 0, false, 0},  // row 2, the last shown
        {6, 0, true, 2},   // row 3: centred
        {9, 5, true, 0},   // above the view, near the start
        {-1, 0, true, 8},  // the canvas's row 10: the last rows
        {0, 3, true, 8},   // row 9
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.current);
        c->set_selected_cruiser(k.current < 0 ? nullptr : layers[size_t(k.current)]);
        view.top = k.top_before;
        EXPECT_EQ(accomodate_floating_selection(c), k.moves);
        EXPECT_EQ(view.top, k.top_after);
    }
    const list_scroll_metrics m = flo_scroll_metrics();
    EXPECT_EQ(m.maximum, 11u);
    EXPECT_EQ(m.page, 3u);
    EXPECT_EQ(m.value, 8u);
    // A private layer takes no row.
    layers[9]->is_private = true;
    EXPECT_EQ(flo_scroll_metrics().maximum, 10u);
    c->set_selected_cruiser(layers[8]);
    view.top = 1;
    EXPECT_TRUE(accomodate_floating_selection(c)); // its row is 0, above the view
    EXPECT_EQ(view.top, 0);
    c->set_selected_cruiser(nullptr);
    // Without a list nothing scrolls.
    view.height = 0;
    view.top = 5;
    EXPECT_FALSE(accomodate_floating_selection(c));
    EXPECT_EQ(view.top, 5);
}

} // namespace

namespace {

// The panel hears of a collapse as the new layer inserted where the group was
// and the group removed; a group whose layer has depth gives depth to the
// collapsed layer.
class PanelOfCollapse : public ILayerView {
public:
    void item_inserted(Picture::canvas*, Picture::cruiser* item, int index) override {
        inserted = item;
        at = index;
    }
    void item_removed(Picture::canvas*, Picture::cruiser* item) override { removed = item; }
    Picture::cruiser* inserted = nullptr;
    Picture::cruiser* removed = nullptr;
    int at = -1;
};

class CollapseNoticeTest : public LayersTest {};

TEST_F(CollapseNoticeTest, ThePanelHearsTheGroupReplacedAndDepthComesFromItsLayers) {
    PanelOfCollapse panel;
    orvella_test::ScopedSlot<Registered<ILayerView>> slot(&panel);
    Picture::canvas* c = Document(10, 10);
    Layer(c);
    Picture::cruiser_group* g = Group(c);
    Picture::layer* member = Layer(g);
    ASSERT_TRUE(Picture::picture_database::new_database(member->depth_db, member, member->width, member->height, 0,
                                               RIP::tile_data_pixels, true, 0, 0));
    Layer(c);
    model->set_floating_picture(c, g, true, true);
    ASSERT_TRUE(init_operations_undo(136, c));
    Picture::layer* made = collapse_group(*model, g, 3, 0, true, 0, true);
    ASSERT_NE(made, nullptr);
    Picture::done_with_undo();
    EXPECT_EQ(panel.inserted, made);
    EXPECT_EQ(panel.at, 1); // one layer above it
    EXPECT_EQ(panel.removed, g);
    EXPECT_EQ(made->composite_method, 0);
    // Its merged heights are added to the surface as its layers' were
    // (method 1 would carve them in).
    EXPECT_EQ(made->depth_method, 0);
    EXPECT_TRUE(made->depth_db.valid());
    EXPECT_TRUE(made->has_mask_selection);
}

} // namespace
