// The transform preview: lifting a layer whole or only where the canvas is
// selected, keeping the source for a duplicate, putting it back exactly,
// the private preview layer and its removal; a lift the source cannot take
// whole puts the source back and is made again later, and a draft whose
// samples cannot be cleared shows nothing of the last frame.
#include "transform_fixture.h"

#include <gtest/gtest.h>

#include <vector>

#include "selection/selection_state.h"
#include "support/held_tiles.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace transform_preview_test {

namespace T = Zantiq::Orvella::Transform;
using T::CHandles;
using T::CPreview;

class PreviewTest : public transform_test::TransformTest {
protected:
    // Selects the columns left of `edge` fully and the one at it half.
    static void SelectLeftOf(Picture::canvas* c, int edge) {
        std::vector<uint8_t> row(size_t(c->width), 255);
        for (int x = 0; x < edge; ++x) row[size_t(x)] = 0;
        row[size_t(edge)] = 128;
        for (int y = 0; y < c->height; ++y) ASSERT_TRUE(Zantiq::Orvella::Selection::put_mask_row(c, y, 0, c->width, row.data()));
        c->document_canvas = true;
        c->frisket_shown = true;
        c->has_mask_selection = true;
    }
    static int PreviewLayers(Picture::canvas* c) {
        int n = 0;
        for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
            n += static_cast<Picture::layer*>(Picture::cruiser::FromLink(q))->is_private ? 1 : 0;
        return n;
    }
};

TEST_F(PreviewTest, WithoutASelectionTheWholeRectangleIsLiftedAndRestoreBringsItBack) {
    Picture::layer* l = PatternedLayer(30, 40);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    const std::vector<uint32_t> before = Plane(l);
    CHandles h;
    const Rect r{5, 10, 25, 30};
    h.Init(r);
    CPreview p(h);
    ASSERT_TRUE(p.Init(r, nullptr, c, l, true, 2));
    EXPECT_EQ(PreviewLayers(c), 1) << "the preview draws into a private layer of the canvas";
    EXPECT_EQ(p.step, 1u);
    EXPECT_TRUE(p.moveOnly);
    EXPECT_EQ(p.width, 20);
    EXPECT_EQ(p.height, 20);

    p.Draw(true, true);
    EXPECT_EQ(PixelAt(l, 10, 5), 0xFF000000u);
    EXPECT_EQ(PixelAt(l, 29, 24), 0xFF000000u);
    EXPECT_EQ(PixelAt(l, 9, 5), Pattern(9, 5)) << "outside the rectangle nothing is lifted";
    EXPECT_EQ(PixelAt(p.previewLayer, 10, 5), Pattern(10, 5)) << "the preview shows the lifted pixels";
    EXPECT_EQ(PixelAt(p.previewLayer, 9, 5), 0xFF000000u);

    p.Draw(true, true); // lifted once only: the saved copy still holds the pixels
    p.Restore();
    EXPECT_TRUE(Plane(l) == before);
    p.Dispose();
    EXPECT_EQ(PreviewLayers(c), 0);
}

TEST_F(PreviewTest, WithASelectionOnlyTheSelectedShareIsLifted) {
    Picture::layer* l = PatternedLayer(20, 20);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    SelectLeftOf(c, 8);
    CHandles h;
    const Rect r{0, 0, 20, 20};
    h.Init(r);
    CPreview p(h);
    ASSERT_TRUE(p.Init(r, nullptr, c, l, true, 1));
    // The copy to transform holds only what is selected.
    EXPECT_EQ(PixelAt(l, 3, 3), Pattern(3, 3));
    uint32_t copied = 0;
    ASSERT_TRUE(tile_store::get_row(p.sourcePixels, 3, 3, 1, &copied));
    EXPECT_EQ(copied, Pattern(3, 3));
    ASSERT_TRUE(tile_store::get_row(p.sourcePixels, 3, 12, 1, &copied));
    EXPECT_EQ(copied >> 24, 255u) << "unselected pixels are transparent in the copy";
    ASSERT_TRUE(tile_store::get_row(p.sourcePixels, 3, 8, 1, &copied));
    EXPECT_EQ(copied >> 24, 128u);

    p.Draw(true, false);
    EXPECT_EQ(PixelAt(l, 3, 3) >> 24, 255u) << "the selected pixels leave the layer";
    EXPECT_EQ(PixelAt(l, 12, 3), Pattern(12, 3)) << "the rest stays";
    EXPECT_EQ(PixelAt(l, 8, 3) >> 24, 127u) << "half selected: half cut out";
    p.Restore();
    EXPECT_EQ(PixelAt(l, 3, 3), Pattern(3, 3));
    EXPECT_EQ(PixelAt(l, 8, 3), Pattern(8, 3));
}

TEST_F(PreviewTest, ADuplicateKeepsItsSourceAndRestoreChangesNothing) {
    Picture::layer* l = PatternedLayer(16, 16);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    CHandles h;
    const Rect r{0, 0, 16, 16};
    h.Init(r);
    CPreview p(h);
    ASSERT_TRUE(p.Init(r, nullptr, c, l, true, 1));
    p.keepSource = true;
    p.Draw(true, true);
    EXPECT_EQ(PixelAt(l, 4, 4), Pattern(4, 4));
    EXPECT_EQ(PixelAt(p.previewLayer, 4, 4), Pattern(4, 4));
    FillRect(l, Rect{0, 0, 16, 16}, 0x00ABCDEFu);
    p.Restore();
    EXPECT_EQ(PixelAt(l, 4, 4), 0x00ABCDEFu);
    p.Finalize();
    EXPECT_FALSE(p.keepSource);
    EXPECT_TRUE(p.notLifted);
}

// Memory runs out as the source is lifted: the rows over a solid tile need a
// tile of their own while those above go into the pattern's tiles. The lift
// leaves the source as it was and not lifted; lifted again once memory is
// back, it gives the words of a lift made in one go (a partly selected
// column is cut out once, not twice).
TEST_F(PreviewTest, ALiftTheSourceCannotTakeWholePutsItBackAndIsMadeAgainLater) {
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selection" : "no selection");
        // The second row of tiles is solid down to the tiles' last row.
        Picture::layer* l = PatternedLayer(480, 300);
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        FillRect(l, Rect{240, 0, 480, 300}, 0x00406080u);
        if (selected) SelectLeftOf(c, 100);
        const std::vector<uint32_t> before = Plane(l);
        const Rect r{200, 50, 280, 250};
        CHandles h;
        h.Init(r);
        std::vector<uint32_t> lifted;
        {
            CPreview once(h);
            ASSERT_TRUE(once.Init(r, nullptr, c, l, true, 1));
            once.Remove();
            ASSERT_FALSE(once.notLifted);
            lifted = Plane(l);
            once.Restore();
            ASSERT_TRUE(Plane(l) == before);
        }
        ASSERT_FALSE(lifted == before);
        CPreview p(h);
        ASSERT_TRUE(p.Init(r, nullptr, c, l, true, 1));
        orvella_test::HeldTiles held;
        held.HoldAll();
        p.Remove();
        held.ReleaseAll();
        EXPECT_TRUE(p.notLifted);
        EXPECT_FALSE(p.clearedWhole);
        EXPECT_TRUE(Plane(l) == before) << "the rows lifted before the refusal go back";
        p.Remove();
        EXPECT_FALSE(p.notLifted);
        EXPECT_TRUE(Plane(l) == lifted);
        p.Restore();
        EXPECT_TRUE(Plane(l) == before);
    }
}

// Memory runs out between two steps of a drag: the draft's samples of the
// first frame, one word over a whole tile, cannot be cleared in place, and
// must not be spread again where the frame has left.
TEST_F(PreviewTest, ADraftWhoseSamplesCannotBeClearedShowsNothingOfTheLastFrame) {
    constexpr uint32_t kClear = 0xFF000000u, kSolid = 0x00306090u;
    Picture::canvas* c = Document(480, 480);
    Picture::layer* l = Layer(c);
    const Rect r{0, 0, 240, 240};
    FillRect(l, r, kSolid);
    CHandles h;
    h.Init(r);
    CPreview p(h);
    ASSERT_TRUE(p.Init(r, nullptr, c, l, true, 1));
    p.keepSource = true;
    ASSERT_EQ(p.step, 1u);
    p.DrawDraft();
    ASSERT_FALSE(p.drawIncomplete);
    ASSERT_EQ(PixelAt(p.previewLayer, 100, 100), kSolid);
    // One other word keeps the preview layer's tile in memory; the draft's
    // own tile holds one word and does not stay.
    const uint32_t mark = 0x00010203u;
    ASSERT_TRUE(tile_store::put_row(p.previewLayer->pixel_db.get(), 0, 0, 1, &mark));
    for (CHandles::CNode& n : h.corners) n.x += 240;
    orvella_test::HeldTiles held;
    held.HoldAll();
    p.DrawDraft();
    EXPECT_EQ(PixelAt(p.previewLayer, 100, 100), kClear) << "the last frame's samples are not spread again";
    EXPECT_TRUE(p.drawIncomplete) << "the new frame could not be drawn";
    held.ReleaseAll();
    p.DrawDraft();
    EXPECT_FALSE(p.drawIncomplete);
    EXPECT_EQ(PixelAt(p.previewLayer, 100, 100), kClear);
    EXPECT_EQ(PixelAt(p.previewLayer, 340, 100), kSolid);
}

// Zoomed out, the screen step is the whole number of source pixels that
// covers one window pixel, rounded up: at 40 % (2.5 pixels) three, at 30 %
// (3.33 pixels) four; zoomed in it is one.
TEST_F(PreviewTest, TheScreenStepIsTheInverseZoomRoundedUp) {
    const struct {
        int zoom;
        unsigned step;
    } cases[] = {{0x6666, 3u}, {0x4CCD, 4u}, {0x8000, 2u}, {0x8001, 2u}, {0x7FFF, 3u}, {0x18000, 1u}, {0x10000, 1u}};
    for (const auto& k : cases) {
        Picture::canvas* c = Document(24, 24, 0x00102030u);
        c->zoom = k.zoom;
        CHandles h;
        const Rect r{0, 0, 24, 24};
        h.Init(r);
        CPreview p(h);
        ASSERT_TRUE(p.Init(r, nullptr, c, nullptr, false, 1));
        EXPECT_EQ(p.step, k.step) << "zoom " << k.zoom;
        p.Finalize();
    }
}

TEST_F(PreviewTest, TheCanvasAsSourceIsLiftedToThePaperAndTheScreenStepFollowsTheZoom) {
    Picture::canvas* c = Document(24, 24, 0x00102030u);
    c->zoom = 0x4000; // 25 %
    CHandles h;
    const Rect r{0, 0, 24, 24};
    h.Init(r);
    CPreview p(h);
    ASSERT_TRUE(p.Init(r, nullptr, c, nullptr, false, 1));
    EXPECT_EQ(p.step, 4u);
    EXPECT_EQ(p.source, static_cast<Picture::picture*>(c));
    uint32_t copied = 0;
    ASSERT_TRUE(tile_store::get_row(p.sourcePixels, 2, 2, 1, &copied));
    EXPECT_EQ(copied, 0x00102030u) << "opaque: the canvas has no transparency of its own";
    p.Draw(true, false);
    EXPECT_EQ(PixelAt(c, 5, 5) & 0x00FFFFFFu, Picture::GetBackgroundColor() & 0x00FFFFFFu);
    p.Restore();
    EXPECT_EQ(PixelAt(c, 5, 5), 0x00102030u);
}

} // namespace transform_preview_test
