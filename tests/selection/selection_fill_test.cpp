#include "selection_fixture.h"

#include "selection/rect_selection.h"
#include "selection/selection_fill.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

using namespace Zantiq::Orvella::Selection;
using namespace selection_test;

class SelectionFill : public SelectionTest {
protected:
    static unsigned int PixelAt(Picture::picture* p, int h, int v) {
        unsigned int value = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), v, h, 1, &value));
        return value;
    }
    static void SetPixel(Picture::picture* p, int h, int v, unsigned int value) {
        EXPECT_TRUE(tile_store::put_row(p->pixel_db.get(), v, h, 1, &value));
    }
    // A layer the size of the canvas at (h, v), every pixel `fill`.
    Picture::layer* Layer(Picture::canvas* c, unsigned int fill, short h = 0, short v = 0) {
        Picture::layer* l = Picture::make_picture_scrap(c->height, c->width, fill, false);
        EXPECT_NE(l, nullptr);
        l->h = h;
        l->v = v;
        l->bounds = Rect{v, h, short(v + c->height), short(h + c->width)};
        mLayers.push_back(l);
        return l;
    }
    void TearDown() override {
        for (Picture::layer* l : mLayers) dispose_picture_scrap(l);
        SelectionTest::TearDown();
    }
    std::vector<Picture::layer*> mLayers;
};

// Through the selection the canvas takes the colour where it is selected and
// keeps its pixels elsewhere; the mask bytes stay.
TEST_F(SelectionFill, CanvasFillObeysTheSelection) {
    for (bool layer_mode : {false, true}) {
        SCOPED_TRACE(layer_mode);
        Picture::canvas* c = Document();
        ASSERT_TRUE(make_rect_selection(c, Rect{5, 5, 20, 25}, kNew, false));
        const unsigned int outside = PixelAt(c, 30, 30);
        ASSERT_TRUE(fill_picture_rect_mask(c, c, Rect{-10, -10, 100, 100}, 0x00ABCDEFu, layer_mode));
        EXPECT_EQ(PixelAt(c, 6, 6), 0x00ABCDEFu);
        EXPECT_EQ(PixelAt(c, 30, 30), outside);
        EXPECT_EQ(MaskAt(c, 30, 30), 255);
    }
    // A rectangle outside the picture does nothing.
    Picture::canvas* c = Document();
    const std::vector<unsigned int> before = Pixels(c);
    EXPECT_FALSE(fill_picture_rect_mask(c, c, Rect{50, 70, 60, 80}, 0, false));
    EXPECT_EQ(Pixels(c), before);
}

// In layer mode a layer follows the canvas mask at its place: full selection
// or a fully transparent pixel takes the colour, a partial selection moves the
// transparency toward the colour's, no selection leaves the pixel.
TEST_F(SelectionFill, LayerFillFollowsTheCanvasMaskAtItsPlace) {
    Picture::canvas* c = Document();
    const uint8_t values[] = {0, 128, 255};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(put_mask_row(c, 12, 10 + i, 1, &values[i]));
    Picture::layer* l = Layer(c, 0x00102030u, 2, 2); // opaque; canvas (12, 10) is layer (10, 10)
    ASSERT_TRUE(put_mask_row(c, 13, 11, 1, &values[1]));
    SetPixel(l, 9, 11, 0xFF445566u);        // fully transparent, under m = 128
    ASSERT_TRUE(fill_picture_rect_mask(c, l, Rect{0, 0, 40, 60}, 0xFF000000u, true));
    EXPECT_EQ(PixelAt(l, 8, 10), 0xFF000000u);
    EXPECT_EQ(PixelAt(l, 9, 10), 0x80102030u);
    EXPECT_EQ(PixelAt(l, 10, 10), 0x00102030u);
    EXPECT_EQ(PixelAt(l, 9, 11), 0xFF000000u);
}

// The current layer's colour or transparency alone changes, inside the
// rectangle given in canvas coordinates.
TEST_F(SelectionFill, CurrentLayerFillAndOpacity) {
    Picture::canvas* c = Document();
    EXPECT_FALSE(fill_floating_selection(c, nullptr, 0x123456u)); // no current layer
    Picture::layer* l = Layer(c, 0x80FFFFFFu, 10, 0);
    c->selected_cruiser = l;
    const Rect r{0, 10, 5, 20};
    ASSERT_TRUE(fill_floating_selection(c, &r, 0xAA123456u));
    EXPECT_EQ(PixelAt(l, 0, 0), 0x80123456u);
    EXPECT_EQ(PixelAt(l, 9, 4), 0x80123456u);
    EXPECT_EQ(PixelAt(l, 10, 0), 0x80FFFFFFu);
    ASSERT_TRUE(clear_floating_selection_mask(c, nullptr));
    EXPECT_EQ(PixelAt(l, 0, 0), 0x00123456u);
    EXPECT_EQ(PixelAt(l, 30, 30), 0x00FFFFFFu);
    c->selected_cruiser = nullptr;
}

// After an outside change, the unselected pixels go back to the undo copy.
TEST_F(SelectionFill, UnderMaskPutsUnselectedPixelsBack) {
    Picture::canvas* c = Document();
    ASSERT_TRUE(make_rect_selection(c, Rect{5, 5, 20, 25}, kNew, false));
    Rect whole = whole_canvas(c);
    const unsigned int outside = PixelAt(c, 30, 30);
    ASSERT_TRUE(save_for_undo(c, &whole, 1));
    std::vector<unsigned int> row(60, 0xFF0000FFu);
    for (int y = 0; y < 40; ++y) ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, 60, row.data()));
    ASSERT_TRUE(under_mask(c, c, whole));
    EXPECT_EQ(PixelAt(c, 30, 30), outside);
    EXPECT_EQ(PixelAt(c, 6, 6) & 0xFFFFFFu, 0x0000FFu);
    Picture::done_with_undo();
}
