// Layer bounds that follow content, tile borders of floating layers, and the
// content search of a database.
#include "picture/layer_bounds.h"
#include "picture/picture_create.h"
#include "picture_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

class LayerBoundsTest : public PictureTest {
protected:
    // A floating layer of whole tiles placed at (h, v) on the canvas.
    Picture::layer* Floating(int tilesAcross, int tilesDown, int h, int v) {
        Picture::layer* l = Picture::make_picture_scrap(short(tilesDown * 240), short(tilesAcross * 240),
                                      0xFF000000u, false);
        l->is_floating = true;
        l->h = int16_t(h);
        l->v = int16_t(v);
        l->bounds = Rect{int16_t(v), int16_t(h), int16_t(v + l->height), int16_t(h + l->width)};
        return l;
    }
};

TEST_F(LayerBoundsTest, DefaultFloatingFrameIsAlreadyNormal) {
    Picture::canvas* doc = Picture::make_picture(100, 100, "", 0xFFFFFFFFu, false, false);
    Picture::canvas::SetCanvasMainBuffer(doc);
    Rect r = {10, 10, 20, 30};
    Picture::layer* l = Picture::make_floating_picture(doc, &r, 0xFF000000u, false, 0, 0, false);
    l->h = l->v = -50; // the frame's top-left corner
    l->bounds = Rect{10, 10, 20, 30};
    normalize_layer_border(l);
    EXPECT_EQ(l->width, 240);
    EXPECT_EQ(l->height, 240);
    EXPECT_EQ(l->h, -50);
    EXPECT_EQ(l->v, -50);
    EXPECT_EQ(l->frame_h, 60);
    EXPECT_EQ(l->frame_v, 60);
    dispose_picture(l);
    Picture::dispose_picture(doc);
}

TEST_F(LayerBoundsTest, BorderGrowsAndShrinksByWholeTiles) {
    struct Case {
        const char* what;
        int across, down, h, v;
        int contentColumn; // a pixel of content in this tile column, -1 none
        int acrossAfter, downAfter, hAfter, vAfter;
    };
    // Canvas 1000 x 1000 (height x width).
    const Case cases[] = {
        {"ends 20 past the right edge: one column more", 5, 5, -180, -100, 2, 6, 5, -180, -100},
        {"reaches 580 past the right edge: two columns fewer", 7, 5, -100, -100, 2, 5, 5, -100,
         -100},
        {"content in the far column keeps it", 7, 5, -100, -100, 6, 7, 5, -100, -100},
        {"content one column in keeps one", 7, 5, -100, -100, 5, 6, 5, -100, -100},
        {"starts 20 right of the left edge: one column more on the left", 5, 5, 20, -100, 2, 6, 5,
         -220, -100},
        // left margin 600: two fewer; right 320: one fewer; top 300: one fewer
        {"starts 600 left of the edge: columns and a row fewer", 8, 6, -600, -300, 4, 5, 5, -120,
         -60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture::layer* l = Floating(c.across, c.down, c.h, c.v);
        if (c.contentColumn >= 0) SetPixel(l, c.contentColumn * 240 + 7, 300, 0x00FF0000u);
        // a watercolour-style plane follows the colour plane
        Picture::picture_database::new_database(l->depth_db, l, l->width, l->height, 0x8000,
                                       RIP::tile_data_int32, true, 0, 65535);
        normalize_orphan_layer_border(l, 1000, 1000);
        EXPECT_EQ(tile_store::tiles_across(l->pixel_db.get()), c.acrossAfter);
        EXPECT_EQ(tile_store::tiles_down(l->pixel_db.get()), c.downAfter);
        EXPECT_EQ(tile_store::tiles_across(l->depth_db.get()), c.acrossAfter);
        EXPECT_EQ(l->width, c.acrossAfter * 240);
        EXPECT_EQ(l->height, c.downAfter * 240);
        EXPECT_EQ(l->h, c.hAfter);
        EXPECT_EQ(l->v, c.vAfter);
        // the content stays where it was on the canvas
        if (c.contentColumn >= 0) {
            EXPECT_EQ(PixelAt(l, c.h + c.contentColumn * 240 + 7 - l->h, 300 + c.v - l->v),
                      0x00FF0000u);
        }
        // bounds clipped to the planes
        EXPECT_GE(l->bounds.left, l->h);
        EXPECT_LE(l->bounds.right, l->h + l->width);
        dispose_picture(l);
    }
}

TEST_F(LayerBoundsTest, BorderLeavesOtherLayersAlone) {
    Picture::layer* fixed = Floating(2, 2, -300, -300);
    fixed->is_floating = false; // not a floating layer
    normalize_orphan_layer_border(fixed, 100, 100);
    EXPECT_EQ(fixed->width, 480);
    Picture::layer* reference = Floating(2, 2, -300, -300);
    reference->is_reference = true;
    normalize_orphan_layer_border(reference, 100, 100);
    EXPECT_EQ(reference->width, 480);
    // Without a current canvas there is nothing to measure against.
    normalize_layer_border(reference);
    EXPECT_EQ(reference->width, 480);
    dispose_picture(fixed);
    dispose_picture(reference);
}

TEST_F(LayerBoundsTest, APlaneThatCannotFollowUndoesTheWholeChange) {
    Picture::layer* l = Floating(5, 5, -100, -600); // top margin 600: two rows to give up
    Picture::picture_database::new_database(l->water_db, l, 240, 240, 0, RIP::tile_data_pixels, true, 0, 0);
    SetPixel(l, 300, 1000, 0x00123456u);
    normalize_orphan_layer_border(l, 500, 1000); // every other margin in range
    // The one-row water plane can't lose two rows: nothing changes anywhere.
    EXPECT_EQ(tile_store::tiles_down(l->pixel_db.get()), 5);
    EXPECT_EQ(tile_store::tiles_down(l->water_db.get()), 1);
    EXPECT_EQ(l->height, 1200);
    EXPECT_EQ(l->v, -600);
    EXPECT_EQ(PixelAt(l, 300, 1000), 0x00123456u);
    dispose_picture(l);
}

TEST_F(LayerBoundsTest, EmptyLayerKeepsAtLeastOneTile) {
    Picture::layer* l = Floating(3, 3, -1000, -1000);
    normalize_orphan_layer_border(l, 10, 10); // every side far beyond the canvas
    EXPECT_GE(tile_store::tiles_across(l->pixel_db.get()), 1);
    EXPECT_GE(tile_store::tiles_down(l->pixel_db.get()), 1);
    EXPECT_EQ(l->width, tile_store::tiles_across(l->pixel_db.get()) * 240);
    dispose_picture(l);
}

TEST_F(LayerBoundsTest, DatabaseContentBoundsAreExact) {
    Picture::layer* l = Picture::make_picture_scrap(600, 700, 0xFF000000u, false);
    Rect all = {0, 0, 600, 700};
    EXPECT_FALSE(find_database_bounds(l->pixel_db, all, Picture::kBoundsCoverage));
    SetPixel(l, 250, 130, 0x00000000u);  // present black pixel
    SetPixel(l, 610, 481, 0x80000000u);  // half present
    SetPixel(l, 10, 599, 0xFF123456u);   // colour only: no coverage
    Rect r = all;
    ASSERT_TRUE(find_database_bounds(l->pixel_db, r, Picture::kBoundsCoverage));
    EXPECT_EQ(r.top, 130);
    EXPECT_EQ(r.left, 250);
    EXPECT_EQ(r.bottom, 482);
    EXPECT_EQ(r.right, 611);
    r = all;
    ASSERT_TRUE(find_database_bounds(l->pixel_db, r, Picture::kBoundsFull));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 600);
    // The search covers the tiles the rectangle touches, nothing else.
    Rect corner = {0, 0, 100, 100};
    EXPECT_FALSE(find_database_bounds(l->pixel_db, corner, Picture::kBoundsCoverage));
    Rect outside = {5000, 5000, 5100, 5100};
    EXPECT_FALSE(find_database_bounds(l->pixel_db, outside, Picture::kBoundsFull));
    Picture::picture_database none;
    EXPECT_FALSE(find_database_bounds(none, all, Picture::kBoundsFull));
    dispose_picture(l);
}

TEST_F(LayerBoundsTest, TileBoundsUniteTheDataPlanes) {
    Picture::layer* l = Picture::make_picture_scrap(720, 720, 0xFF000000u, false);
    int top, left, bottom, right;
    EXPECT_FALSE(find_layer_tile_bounds(l, top, left, bottom, right));
    Picture::picture_database::new_database(l->depth_db, l, 720, 720, 0x8000, RIP::tile_data_int32, true, 0,
                                   65535);
    unsigned int depth = 0x9000;
    ASSERT_TRUE(tile_store::put_row(l->depth_db.get(), 700, 700, 1, &depth));
    ASSERT_TRUE(find_layer_tile_bounds(l, top, left, bottom, right));
    EXPECT_EQ(top, 2);
    EXPECT_EQ(left, 2);
    SetPixel(l, 5, 5, 0);
    ASSERT_TRUE(find_layer_tile_bounds(l, top, left, bottom, right));
    EXPECT_EQ(top, 0);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(bottom, 2);
    EXPECT_EQ(right, 2);
    dispose_picture(l);
}

TEST_F(LayerBoundsTest, MaskBoundsFollowContentOrFallBackToTheCanvas) {
    Picture::canvas* doc = Picture::make_picture(300, 400, "", 0xFFFFFFFFu, false, false);
    Picture::canvas::SetCanvasMainBuffer(doc);
    Picture::layer* l = Picture::make_picture_scrap(600, 600, 0xFF000000u, false);
    l->h = -100;
    l->v = -50;
    l->bounds_dirty = true;
    recompute_mask_bounds(l, false);
    // no content: the canvas moved into the planes, clipped to them, moved back
    EXPECT_EQ(l->bounds.top, 0);
    EXPECT_EQ(l->bounds.left, 0);
    EXPECT_EQ(l->bounds.bottom, 300);
    EXPECT_EQ(l->bounds.right, 400);
    EXPECT_FALSE(l->bounds_dirty);

    SetPixel(l, 250, 300, 0x00000000u);
    Picture::picture_database::new_database(l->depth_db, l, 600, 600, 0x8000, RIP::tile_data_int32, true, 0,
                                   65535);
    unsigned int depth = 0x9000;
    ASSERT_TRUE(tile_store::put_row(l->depth_db.get(), 320, 500, 1, &depth));
    doc->selection_visible = true;
    windows.invalidated.clear();
    recompute_mask_bounds(l, true);
    EXPECT_EQ(l->bounds.top, 300 - 50);
    EXPECT_EQ(l->bounds.left, 250 - 100);
    EXPECT_EQ(l->bounds.bottom, 321 - 50);
    EXPECT_EQ(l->bounds.right, 501 - 100);
    EXPECT_EQ(windows.invalidated.size(), 1u); // old and new bounds redrawn

    // Only image, watercolour and liquid-ink layers, never a document canvas.
    const Rect before = l->bounds;
    l->kind = Picture::kCruiserText;
    recompute_mask_bounds(l, true);
    EXPECT_EQ(l->bounds.top, before.top);
    dispose_picture(l);
    Picture::dispose_picture(doc);
}

} // namespace
