// Layer masks: a new mask's state, the apply tiles and rows compositing reads,
// the opacity rule, copying and disposal, the drawing origin, and the
// document's row composite seen through masks (enabled and not).
#include "channels_fixture.h"

#include <string>
#include <tuple>

#include "layers/row_composite.h"
#include "masks/layer_mask.h"
#include "picture/display_services.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace {

using channels_test::ChannelsTest;

bool Same(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class LayerMaskTest : public ChannelsTest {
protected:
    void TearDown() override {
        for (Picture::layer* l : mLayers) {
            if (l->link.next != nullptr) Utility::remqueue(&l->link);
            dispose_picture(l); // takes its layer mask with it
        }
        ChannelsTest::TearDown();
    }
    // An opaque layer of one colour at canvas rectangle r, in the document.
    Picture::layer* Layer(Picture::canvas* c, Rect r, uint32_t colour = 0x00FF0000u) {
        Picture::layer* l = Picture::make_picture_scrap(short(r.bottom - r.top), short(r.right - r.left), colour, false);
        EXPECT_NE(l, nullptr);
        l->kind = Picture::kCruiserImage;
        l->h = r.left;
        l->v = r.top;
        l->bounds = r;
        l->opacity = 0xFFFF;
        append_cruiser(&c->children, l);
        mLayers.push_back(l);
        return l;
    }
    // Writes mask values over a canvas rectangle.
    static void Fill(layer_mask* m, Rect r, uint8_t value) {
        const Rect full = m->GetFullRect();
        std::vector<uint8_t> row(size_t(r.right - r.left), value);
        for (int y = r.top; y < r.bottom; ++y)
            ASSERT_EQ(m->database->pb_put_mask_packed(short(y - full.top), short(r.left - full.left),
                                                      short(row.size()), row.data()),
                      RIP::PixelStatus::done);
    }
    static uint8_t ValueAt(layer_mask* m, int h, int v) {
        uint8_t value = 0;
        EXPECT_TRUE(layer_mask_row(m, v, h, 1, &value));
        return value;
    }
    static std::vector<uint32_t> Row(Picture::canvas* c, int y) {
        std::vector<uint32_t> out(size_t(c->width));
        Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
        layers.composite_start();
        EXPECT_TRUE(layers.pb_get_composited(c, y, 0, c->width, out.data()));
        return out;
    }
    std::vector<Picture::layer*> mLayers;
};

TEST_F(LayerMaskTest, MaskValuesScaleCoverageByAShiftOfEight) {
    const std::tuple<uint32_t, uint8_t, uint32_t> cases[] = {
        {0x00123456u, 255, 0x01123456u}, // 255 over opaque leaves transparency 1
        {0x00123456u, 0, 0xFF123456u},
        {0x00123456u, 128, 0x80123456u}, // 255 - 127
        {0xFF123456u, 0, 0xFF123456u},   // transparent pixels stay
        {0x80ABCDEFu, 255, 0x81ABCDEFu}, // 255 - ((255 * 127) >> 8)
    };
    for (const auto& [pixel, m, expected] : cases) {
        SCOPED_TRACE(std::to_string(pixel) + " through " + std::to_string(m));
        EXPECT_EQ(Masks::apply_mask_value(pixel, m), expected);
    }
}

// A fresh mask from the canvas bounds covers canvas and layer, filled with
// the value; a second mask for the same layer is refused and changes nothing.
TEST_F(LayerMaskTest, ANewMaskCoversTheCanvasAndTheLayer) {
    Picture::canvas* c = Document(40, 60);
    Picture::layer* l = Layer(c, Rect{10, 20, 30, 50});
    ASSERT_TRUE(new_layer_mask(l, Rect{0, 0, 40, 60}, 200));
    layer_mask* m = l->mask;
    ASSERT_NE(m, nullptr);
    const Rect full = m->GetFullRect();
    EXPECT_TRUE(Same(full, Rect{0, 0, 40, 60}));
    const Rect update = m->GetUpdateRect();
    EXPECT_EQ(update.top, 10);
    EXPECT_EQ(update.left, 20);
    EXPECT_EQ(update.bottom, 30);
    EXPECT_EQ(update.right, 50);
    EXPECT_TRUE(m->enabled);
    EXPECT_EQ(m->position_flag, 1);
    EXPECT_EQ(m->outside_value, 200);
    EXPECT_FALSE(m->visible);
    EXPECT_EQ(m->opacity, 0x8000);
    EXPECT_EQ(m->color, 0xFFFF0000u);
    EXPECT_EQ(m->getOwnerPicture(), l);
    EXPECT_GE(m->apxApplyCacheCount, 1);
    // No thread's apply buffer is made before that thread applies the mask:
    // a mask costs its values, not a buffer for every thread.
    for (int i = 0; i < m->apxApplyCacheCount; ++i) EXPECT_EQ(m->apxApplyCache[i], nullptr) << i;
    ASSERT_NE(m->GetApplyTile(0, 0, l), nullptr);
    EXPECT_NE(m->apxApplyCache[0], nullptr);
    for (int i = 1; i < m->apxApplyCacheCount; ++i) EXPECT_EQ(m->apxApplyCache[i], nullptr) << i;
    for (const auto& [h, v] : {std::pair{0, 0}, {59, 39}, {25, 15}}) EXPECT_EQ(ValueAt(m, h, v), 200);
    // Outside the mask: the outside value too.
    EXPECT_EQ(ValueAt(m, -5, 100), 200);

    EXPECT_FALSE(new_layer_mask(l, Rect{0, 0, 10, 10}, 7));
    EXPECT_EQ(l->mask, m);
    EXPECT_FALSE(new_layer_mask(nullptr, Rect{0, 0, 10, 10}, 7));
}

// Apply tiles: outside the full rectangle the outside value; straddling its
// top-left corner, the outside value before the edges and the stored values
// after them, at the window's own positions. Rows answer the same.
TEST_F(LayerMaskTest, ApplyTilesAndRowsHoldTheValuesAtTheirPlaces) {
    Picture::canvas* c = Document(300, 1200);
    Picture::layer* l = Layer(c, Rect{100, 200, 200, 400});
    ASSERT_TRUE(new_layer_mask(l, Rect{100, 200, 200, 400}, 9));
    layer_mask* m = l->mask;
    // The values: 255 at the corner, then a ramp along the rows.
    for (int y = 100; y < 200; ++y) {
        std::vector<uint8_t> row(200);
        for (int x = 0; x < 200; ++x) row[size_t(x)] = uint8_t(x + y);
        ASSERT_EQ(m->database->pb_put_mask_packed(short(y - 100), 0, 200, row.data()), RIP::PixelStatus::done);
    }
    // Wholly outside.
    const uint8_t* tile = m->GetApplyTile(0, 800, nullptr);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(std::count(tile, tile + Masks::kApplyTileBytes, 9), ptrdiff_t(Masks::kApplyTileBytes));
    // Straddling: the window starts 30 rows above and 50 columns left of the mask.
    tile = m->GetApplyTile(70, 150, nullptr);
    auto at = [&](int row, int column) { return tile[size_t(row) * Masks::kApplyTileColumns + size_t(column)]; };
    EXPECT_EQ(at(29, 60), 9);                  // above the mask
    EXPECT_EQ(at(40, 49), 9);                  // left of it
    EXPECT_EQ(at(30, 50), uint8_t(0 + 100));   // its corner
    EXPECT_EQ(at(45, 120), uint8_t(70 + 115)); // inside
    EXPECT_EQ(at(45, 250), 9);                 // past its right edge
    EXPECT_EQ(at(140, 60), 9);                 // past its bottom
    // Rows: the same values at the same canvas places.
    std::vector<uint8_t> row(300);
    ASSERT_TRUE(layer_mask_row(m, 115, 150, 300, row.data()));
    for (int x = 0; x < 300; ++x) EXPECT_EQ(row[size_t(x)], at(45, x)) << x;
    // A source layer's mask is read at this mask's positions.
    Picture::layer* other = Layer(c, Rect{0, 0, 10, 10});
    ASSERT_TRUE(new_layer_mask(other, Rect{100, 200, 200, 400}, 77));
    tile = m->GetApplyTile(70, 150, other);
    EXPECT_EQ(at(30, 50), 77);
    EXPECT_EQ(at(29, 60), 9);
}

// The document's rows: an opaque red layer over white through its mask, with
// the mask enabled and then disabled; the window's tiles and the rows agree.
TEST_F(LayerMaskTest, TheRowCompositeShowsLayersThroughEnabledMasks) {
    Picture::canvas* c = Document(20, 30);
    std::vector<uint32_t> white(30, 0x00FFFFFFu);
    for (int y = 0; y < 20; ++y) ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, 30, white.data()));
    Picture::layer* l = Layer(c, Rect{0, 0, 20, 30}, 0x00FF0000u);
    const std::vector<uint32_t> unmasked = Row(c, 5);
    ASSERT_TRUE(new_layer_mask(l, Rect{0, 0, 20, 30}, 255));
    Fill(l->mask, Rect{0, 10, 20, 20}, 0);
    Fill(l->mask, Rect{0, 20, 20, 30}, 128);
    const std::vector<uint32_t> masked = Row(c, 5);
    EXPECT_EQ(masked[15] & 0xFFFFFFu, 0xFFFFFFu) << "a mask of 0 hides the layer";
    EXPECT_EQ(unmasked[3] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(masked[3] & 0xFFFFFFu, 0xFF0101u) << "255 leaves a transparency of 1";
    const uint32_t half = masked[25] & 0xFFFFFFu;
    EXPECT_EQ(half >> 16, 0xFFu);
    EXPECT_GT(half & 0xFF, 0x70u);
    EXPECT_LT(half & 0xFF, 0x90u);
    // Disabled, the mask stays but is not used.
    l->mask->enabled = false;
    EXPECT_TRUE(Row(c, 5) == unmasked);
    EXPECT_NE(l->mask, nullptr);
}

// Copies: onto a layer with a mask it is replaced, onto the same mask
// nothing changes; values, flags and rectangles come along.
TEST_F(LayerMaskTest, CopiesReplaceMasksAndKeepValuesAndFlags) {
    Picture::canvas* c = Document(40, 60);
    Picture::layer* from = Layer(c, Rect{5, 5, 25, 35});
    Picture::layer* to = Layer(c, Rect{10, 10, 20, 20});
    ASSERT_TRUE(new_layer_mask(from, Rect{0, 0, 40, 60}, 30));
    Fill(from->mask, Rect{8, 9, 12, 40}, 140);
    from->mask->enabled = false;
    ASSERT_TRUE(new_layer_mask(to, Rect{0, 0, 5, 5}, 1));
    ASSERT_TRUE(copy_layer_mask(c, from, to, Rect{0, 0, 40, 60}));
    ASSERT_NE(to->mask, nullptr);
    // The copy may take the replaced mask's address; its outside value, flag,
    // rectangle and values below tell the two apart.
    EXPECT_NE(to->mask, from->mask);
    EXPECT_FALSE(to->mask->enabled);
    EXPECT_EQ(to->mask->outside_value, 30);
    EXPECT_TRUE(Same(to->mask->GetFullRect(), from->mask->GetFullRect()));
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 60; x += 2) ASSERT_EQ(ValueAt(to->mask, x, y), ValueAt(from->mask, x, y)) << x << "," << y;
    layer_mask* kept = to->mask;
    EXPECT_TRUE(copy_layer_mask(c, to, to, Rect{0, 0, 1, 1}));
    EXPECT_EQ(to->mask, kept);
    EXPECT_FALSE(copy_layer_mask(c, nullptr, to, Rect{}));
    Picture::layer* bare = Layer(c, Rect{0, 0, 2, 2});
    EXPECT_FALSE(copy_layer_mask(c, bare, to, Rect{}));
    EXPECT_EQ(to->mask, kept);
    dispose_layer_mask(static_cast<Picture::cruiser*>(to));
    EXPECT_EQ(to->mask, nullptr);
}

// Strokes land in the mask's coordinates only while the layer mask is painted.
TEST_F(LayerMaskTest, TheDrawingOriginFollowsThePaintedEntry) {
    EXPECT_EQ(GetOrgX(nullptr, nullptr), 0);
    EXPECT_EQ(GetOrgY(nullptr, nullptr), 0);
    Picture::canvas* c = Document(40, 60);
    Picture::layer* l = Layer(c, Rect{10, 20, 30, 50});
    mask_entry painted;
    painted.type = mask_layer_mask;
    EXPECT_EQ(GetOrgX(l, &painted), 20) << "no mask: the layer's own origin";
    ASSERT_TRUE(new_layer_mask(l, Rect{-4, -6, 40, 60}, 0));
    EXPECT_EQ(GetOrgX(l, &painted), -6);
    EXPECT_EQ(GetOrgY(l, &painted), -4);
    mask_entry channel;
    channel.type = mask_channel;
    EXPECT_EQ(GetOrgX(l, &channel), 20);
    EXPECT_EQ(GetOrgY(l, nullptr), 10);
    Rect r{1, 2, 3, 4};
    layer_mask::layer_mask_trans_rect(r, 10, 20, true);
    EXPECT_TRUE(Same(r, Rect{11, 22, 13, 24}));
    layer_mask::layer_mask_trans_rect(r, 10, 20, false);
    EXPECT_TRUE(Same(r, Rect{1, 2, 3, 4}));
}

// Opacity moves from the pixels into a new mask and the document looks the
// same; applied back, the mask scales the pixels and stays.
TEST_F(LayerMaskTest, TransparencyBecomesTheMaskAndTheMaskAppliesToPixels) {
    Picture::canvas* c = Document(20, 30);
    Picture::layer* l = Layer(c, Rect{2, 3, 12, 23}, 0x00123456u);
    std::vector<uint32_t> row(20);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) row[size_t(x)] = uint32_t((x * 13 + y * 7) % 256) << 24 | 0x123456u;
        ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, 20, row.data()));
    }
    ASSERT_TRUE(copy_transparency_to_layer_mask(l, l, Rect{0, 0, 20, 30}, true));
    ASSERT_NE(l->mask, nullptr);
    EXPECT_TRUE(Same(l->mask->GetFullRect(), Rect{0, 0, 20, 30}));
    for (int y = 0; y < 10; ++y) {
        ASSERT_TRUE(tile_store::get_row(l->pixel_db.get(), y, 0, 20, row.data()));
        for (int x = 0; x < 20; ++x) {
            const uint32_t t = uint32_t((x * 13 + y * 7) % 256);
            EXPECT_EQ(ValueAt(l->mask, x + 3, y + 2), 255 - t) << x << "," << y;
            EXPECT_EQ(row[size_t(x)] >> 24, t == 255 ? 255u : 0u) << x << "," << y;
        }
    }
    EXPECT_EQ(ValueAt(l->mask, 0, 0), 0) << "outside the layer the fill, 0";
    // Applied, the pixels take the mask's coverage back (the rule's rounding
    // aside) and the mask stays.
    ASSERT_TRUE(apply_layer_mask(l));
    ASSERT_NE(l->mask, nullptr);
    for (int y = 0; y < 10; ++y) {
        ASSERT_TRUE(tile_store::get_row(l->pixel_db.get(), y, 0, 20, row.data()));
        for (int x = 0; x < 20; ++x) {
            const uint32_t t = uint32_t((x * 13 + y * 7) % 256);
            const uint32_t expected = t == 255 ? 255u : 255u - (((255u - t) * 255u) >> 8);
            EXPECT_EQ(row[size_t(x)] >> 24, expected) << x << "," << y;
            EXPECT_EQ(row[size_t(x)] & 0xFFFFFFu, 0x123456u);
        }
    }
    Picture::layer* bare = Layer(c, Rect{0, 0, 2, 2});
    EXPECT_FALSE(apply_layer_mask(bare));
    EXPECT_FALSE(apply_layer_mask(nullptr));
    EXPECT_FALSE(copy_transparency_to_layer_mask(nullptr, l, Rect{}, false));
}

} // namespace
