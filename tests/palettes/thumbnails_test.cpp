// The thumbnail cache: image sizes and the checkerboard, the navigator image
// outliving the cache entry it came from, destroyed owners leaving nothing
// behind, the change flag's dirty marks, the deferred pass on the timer, and
// the same document giving the same images.
#include "../layers/layers_fixture.h"

#include <cstring>

#include "masks/channel_list.h"
#include "masks/layer_mask.h"
#include "palettes/change_flag.h"
#include "palettes/thumbnail.h"
#include "palettes/thumbnails.h"
#include "picture/picture_create.h"
#include "platform/image/image_buffer.h"
#include "platform/timer/run_loop.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace thumbnails_test {
namespace {

using Zantiq::Orvella::Platform::RunLoop;
using Zantiq::Orvella::Platform::ImageBuffer;
namespace Palettes = Zantiq::Orvella::Palettes;

// Runs each test on a virtual clock: Doc builds a document with a thumbnail container, Fill and At
// write and read pixels, and Advance moves time so that the deferred pass runs without real
// waiting. The order in SetUp and TearDown matters, because the loop is a member of the fixture
// and must not stay current after it is destroyed.
class ThumbnailsTest : public LayersTest {
protected:
    void SetUp() override {
        LayersTest::SetUp();
        // The test's loop has to be current before any timer is armed, since Advance drives only
        // this one. The loop that was current is kept so that TearDown can put it back.
        before = RunLoop::setCurrent(&loop);
        Palettes::InstallThumbnails();
    }
    void TearDown() override {
        // Thumbnails are finalized while the virtual loop is still current and before the base
        // fixture tears down; the earlier loop goes back last.
        Palettes::FinalizeThumbnails();
        LayersTest::TearDown();
        RunLoop::setCurrent(before);
    }
    Picture::canvas* Doc(int height, int width) {
        Picture::canvas* c = Document(height, width);
        // A container is created only when the document has none, so one that Document already
        // supplied is kept.
        if (c->thumbnails == nullptr) c->thumbnails = CThumbnails::CreateThumbnailContainer();
        return c;
    }
    static void Fill(Picture::picture* p, uint32_t word) {
        std::vector<uint32_t> row(size_t(p->width), word);
        // ASSERT_TRUE leaves only Fill on a failed write, not the calling test, so the test goes
        // on with a partly filled picture.
        for (int y = 0; y < p->height; ++y) ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, 0, p->width, row.data()));
    }
    static uint32_t At(const ImageBuffer* image, int x, int y) {
        // Rows are packed with the image width as stride, and the high byte is masked off so that
        // comparisons see colour alone. Tests of opacity read the raw word instead.
        return image->pixels[size_t(y) * image->width + size_t(x)] & 0x00FFFFFFu;
    }
    void Advance(double seconds) {
        loop.advanceBy(std::chrono::nanoseconds(int64_t(seconds * 1e9)));
    }
    RunLoop loop{RunLoop::Clock::Virtual};
    RunLoop* before = nullptr;
};

TEST_F(ThumbnailsTest, SizeFollowsTheLongerSideAndEnlargesSmallDocuments) {
    struct Case {
        int height, width, size, rows, columns;
    } cases[] = {{50, 100, 32, 16, 32}, {50, 100, 64, 32, 64}, {10, 20, 40, 20, 40}, {100, 50, 32, 32, 16}};
    for (const Case& k : cases) {
        Picture::canvas* c = Doc(k.height, k.width);
        ImageBuffer* image = c->thumbnails->Get(c, short(k.size));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(int(image->width), k.columns) << k.width << "x" << k.height << " at " << k.size;
        EXPECT_EQ(int(image->height), k.rows) << k.width << "x" << k.height << " at " << k.size;
        EXPECT_EQ(c->thumbnails->Get(c, short(k.size)), image) << "the same image object on a second request";
    }
    Picture::canvas* c = Doc(10, 10);
    EXPECT_EQ(c->thumbnails->Get(c, 0), nullptr);
    // The cast selects the cruiser overload of Get for a null pointer.
    EXPECT_EQ(c->thumbnails->Get(static_cast<Picture::cruiser*>(nullptr), 32), nullptr);
    EXPECT_EQ(c->thumbnails->Get(static_cast<Picture::cruiser*>(Group(c)), 32), nullptr) << "groups have no thumbnail";
    EXPECT_FALSE(c->thumbnails->IsDirty(nullptr, 32));
}

// A document's preview is a new canvas sampled from its composite, sized as
// its thumbnails are except that a side rounding to nothing keeps a pixel.
TEST_F(ThumbnailsTest, ThePreviewCanvasSamplesTheComposite) {
    Picture::canvas* c = Doc(50, 100);
    std::vector<uint32_t> row(100);
    // Picture words carry red in bits 16 to 23 and blue in the low byte, so the left half is red
    // and the right half blue.
    for (int x = 0; x < 100; ++x) row[size_t(x)] = x < 50 ? 0x00FF0000u : 0x000000FFu;
    for (int y = 0; y < 50; ++y) ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, 100, row.data()));
    Picture::layer* top = Layer(c);
    std::vector<uint32_t> green(20, 0x0000FF00u);
    // The layer is painted only in its bottom left corner, columns 0 to 19 of rows 40 to 49. Green
    // can reach the preview only if the composite is sampled, not the document's own pixels.
    for (int y = 40; y < 50; ++y) ASSERT_TRUE(tile_store::put_row(top->pixel_db.get(), y, 0, 20, green.data()));
    // Reached as the program reaches it: through the document.
    Picture::canvas* preview = c->getPreview(32);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->width, 32);
    EXPECT_EQ(preview->height, 16);
    EXPECT_NE(preview, Picture::canvas::GetCanvasMainBuffer());
    // One preview pixel covers 3.125 document pixels, so (2, 14) falls near (6, 44) inside the
    // green patch and (30, 14) near (94, 44) in the blue half. The points stay clear of colour
    // borders, so rounding in the sampling does not matter.
    const struct {
        int x, y;
        uint32_t colour;
    } cases[] = {{2, 2, 0xFF0000u}, {30, 2, 0x0000FFu}, {2, 14, 0x00FF00u}, {30, 14, 0x0000FFu}};
    for (const auto& k : cases) {
        uint32_t word = 0;
        ASSERT_TRUE(tile_store::get_row(preview->pixel_db.get(), k.y, k.x, 1, &word));
        EXPECT_EQ(word & 0xFFFFFFu, k.colour) << k.x << "," << k.y;
    }
    // The preview belongs to the caller, unlike the images from Get, and has to be disposed of
    // here.
    Picture::dispose_picture(preview);

    // The short side would be 1 * 32 / 200 = 0.16 pixels, which rounds to 0 and is raised to 1.
    Picture::canvas* thin = Doc(1, 200);
    preview = thin->getPreview(32);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->width, 32);
    EXPECT_EQ(preview->height, 1) << "a side rounding to 0 keeps one pixel";
    Picture::dispose_picture(preview);
    EXPECT_EQ(c->getPreview(0), nullptr);
    EXPECT_EQ(CDocumentThumbnail::GetCanvasPreview(32, nullptr), nullptr);
}

TEST_F(ThumbnailsTest, LayerShowsCheckerboardBehindClearPixelsAndItsColourAtFullOpacity) {
    Picture::canvas* c = Doc(64, 64);
    Picture::layer* clear = Layer(c);
    ImageBuffer* image = c->thumbnails->Get(static_cast<Picture::cruiser*>(clear), 32);
    ASSERT_NE(image, nullptr);
    // Moving four columns turns grey to white, and moving four rows from there turns it back to
    // grey.
    EXPECT_EQ(At(image, 0, 0), 0xCCCCCCu);
    EXPECT_EQ(At(image, 4, 0), 0xFFFFFFu);
    EXPECT_EQ(At(image, 4, 4), 0xCCCCCCu);
    EXPECT_EQ(image->pixels[0] >> 24, 255u) << "thumbnails are opaque";

    Picture::layer* faint = Layer(c);
    // A high byte of zero counts as fully opaque in a layer's pixels: the red comes out unmixed
    // with the checkerboard.
    Fill(faint, 0x00FF0000u);
    faint->opacity = 0x1999; // 10 %: the layer's own thumbnail ignores it
    ImageBuffer* red = c->thumbnails->Get(static_cast<Picture::cruiser*>(faint), 32);
    ASSERT_NE(red, nullptr);
    // Rendering a second layer must leave the first layer's image valid and unchanged.
    EXPECT_EQ(image->pixels[0] & 0xFFFFFF, 0xCCCCCCu);
    EXPECT_EQ(red->pixels[0] & 0xFFFFFFu, 0x0000FFu) << "red, in the buffer's byte order";
}

TEST_F(ThumbnailsTest, DirtyQueuesOneNoticePerLayerAndChannelsNone) {
    Picture::canvas* c = Doc(32, 32);
    Picture::layer* l = Layer(c);
    ASSERT_NE(c->thumbnails->Get(static_cast<Picture::cruiser*>(l), 16), nullptr);
    EXPECT_FALSE(c->thumbnails->IsDirty(l, 16));
    c->thumbnails->Dirty(l);
    // The second call must not add another notice for the same layer, so the pending count stays
    // at 1.
    c->thumbnails->Dirty(l);
    EXPECT_TRUE(c->thumbnails->IsDirty(l, 16));
    EXPECT_EQ(c->thumbnails->PendingLayers().size(), 1u);
    // A bare channel has no place in either queue, so marking it dirty changes neither the layer
    // nor the mask notices.
    user_mask channel;
    c->thumbnails->Dirty(&channel);
    EXPECT_EQ(c->thumbnails->PendingLayers().size(), 1u);
    EXPECT_TRUE(c->thumbnails->PendingMasks().empty());
    // Empty keeps the notices.
    c->thumbnails->Empty();
    EXPECT_EQ(c->thumbnails->PendingLayers().size(), 1u);
}

// The navigator source holds an image that the cache discards: it must stay
// readable until the next pass replaces it.
TEST_F(ThumbnailsTest, NavigatorImageOutlivesTheCombinedThumbnailItCameFrom) {
    Picture::canvas* c = Doc(40, 80);
    Fill(c, 0x00336699u);
    // The 40 pixel rectangle sets the size of the navigator image: the 80 by 40 document comes out
    // 40 wide and 20 high.
    Palettes::NavigatorPreviewRectSource() = Zantiq::Orvella::Platform::Rect{0, 0, 40, 40};
    CThumbnails::ForceRedrawNavigatorPaletteImage();
    CThumbnails::UpdateThumbnailUINow();
    ImageBuffer* shown = Palettes::NavigatorPreviewSource().getValue();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(int(shown->width), 40);
    EXPECT_EQ(int(shown->height), 20);
    c->thumbnails->DirtyCombined();
    EXPECT_TRUE(CThumbnails::NeedUpdates());
    EXPECT_TRUE(CThumbnails::ForceRedraw());
    c->thumbnails->Empty();
    ASSERT_EQ(Palettes::NavigatorPreviewSource().getValue(), shown);
    // This read comes after Empty on purpose, to prove that the pixels are still held. The value
    // is 0x336699 with red and blue exchanged, as thumbnails keep red in the low byte.
    EXPECT_EQ(At(shown, 5, 5), 0x996633u);
    // This pass may release the old image, so the pointer in shown must not be read from here on.
    CThumbnails::UpdateThumbnailUINow();
    EXPECT_NE(Palettes::NavigatorPreviewSource().getValue(), nullptr);
    EXPECT_FALSE(CThumbnails::ForceRedraw());
}

// A layer destroyed with its images and a notice queued leaves nothing for a
// later pass or request to reach.
TEST_F(ThumbnailsTest, DestroyedOwnersLeaveNoEntriesOrNotices) {
    Picture::canvas* c = Doc(32, 32);
    Picture::layer* l = Layer(c);
    ASSERT_NE(c->thumbnails->Get(static_cast<Picture::cruiser*>(l), 16), nullptr);
    c->thumbnails->Dirty(l);
    auto* channel = new user_mask;
    ASSERT_NE(c->thumbnails->Get(channel, 16), nullptr);
    // The layer is unlinked from the document's queue before it is disposed of, so the document
    // keeps no link to freed memory.
    Utility::remqueue(&l->link);
    dispose_cruiser(l);
    delete channel;
    EXPECT_TRUE(c->thumbnails->PendingLayers().empty());
    CThumbnails::InvalidateNavigatorPaletteImage();
    // With the notices gone and the navigator image invalidated, the pass has nothing to do and
    // returns false.
    EXPECT_FALSE(CThumbnails::UpdateThumbnailUINow());
}

// The change flag: the selected layer, reached also through its selected
// group, is marked once; the document's own thumbnail only without one.
TEST_F(ThumbnailsTest, RaisingTheFlagMarksExactlyTheTouchedLayers) {
    Picture::canvas* c = Doc(32, 32);
    Picture::cruiser_group* g = Group(c);
    Picture::layer* inside = Layer(g);
    Picture::layer* other = Layer(c);
    g->selected = true;
    inside->selected = true;
    // The inner layer can now be reached as the selected cruiser, by its own selected mark and
    // through its selected group, yet it must be queued once.
    c->selected_cruiser = inside;
    c->changes = false;
    EXPECT_TRUE(c->thumbnails->PendingLayers().empty()) << "lowering the flag marks nothing";
    // Assigning true does more than store a value: it queues the notices, marks the layer's cache
    // dirty and raises the main loop change.
    c->changes = true;
    const auto& pending = c->thumbnails->PendingLayers();
    EXPECT_EQ(pending.count(inside), 1u);
    EXPECT_EQ(pending.count(g), 1u);
    EXPECT_EQ(pending.count(other), 0u);
    EXPECT_EQ(pending.count(c), 0u);
    EXPECT_TRUE(inside->cache_dirty);
    EXPECT_TRUE(Palettes::MainLoopChange());
    c->selected_cruiser = nullptr;
    g->selected = inside->selected = false;
    // Fetching the image first leaves a fresh entry, so the dirty state found below comes from
    // raising the flag with nothing selected.
    c->thumbnails->Get(static_cast<Picture::cruiser*>(c), 16);
    c->changes = true;
    EXPECT_TRUE(c->thumbnails->IsDirty(c, 16));
    c->selected_cruiser = nullptr;
}

// Requests restart a 0.5 s delay; a press blocks passes until the release;
// notices drain one a pass while the timer re-arms.
TEST_F(ThumbnailsTest, TimerRunsOnePassHalfASecondAfterTheLastRequest) {
    Picture::canvas* c = Doc(32, 32);
    Picture::layer* a = Layer(c);
    Picture::layer* b = Layer(c);
    c->thumbnails->Dirty(a);
    c->thumbnails->Dirty(b);
    EXPECT_TRUE(CThumbnails::NeedUpdates()) << "queued notices are sent without a navigator image";
    CThumbnailUpdateTimer* timer = CThumbnailUpdateTimer::instance();
    // The first request is due at 0.5 s, but the second, made at 0.3 s, moves that to 0.8 s.
    // Nothing has run at 0.7 s, and by 0.9 s one pass has taken one of the two notices.
    CThumbnails::UpdateThumbnailUI();
    Advance(0.3);
    CThumbnails::UpdateThumbnailUI();
    Advance(0.4);
    EXPECT_EQ(c->thumbnails->PendingLayers().size(), 2u) << "the second request restarted the delay";
    Advance(0.2);
    EXPECT_EQ(c->thumbnails->PendingLayers().size(), 1u);
    EXPECT_TRUE(timer->IsArmed()) << "work remains";
    timer->BlockUpdates();
    Advance(2.0);
    EXPECT_EQ(c->thumbnails->PendingLayers().size(), 1u) << "no pass while the mouse is down";
    // A new request gets passes going again after the block, and the remaining notice is sent half
    // a second later.
    CThumbnails::UpdateThumbnailUI();
    Advance(0.5);
    EXPECT_TRUE(c->thumbnails->PendingLayers().empty());
    // One more interval passes with no work left, after which the timer is no longer armed.
    Advance(0.5);
    EXPECT_FALSE(timer->IsArmed());
    EXPECT_FALSE(CThumbnails::NeedUpdates());
}

// A layer mask over part of the document is read inside its rectangle only:
// the rows above and below it and the columns beside it stay black.
TEST_F(ThumbnailsTest, LayerMaskThumbnailReadsOnlyInsideTheMaskRectangle) {
    Picture::canvas* c = Doc(64, 64);
    Picture::layer* l = Layer(c);
    l->bounds = Rect{16, 16, 48, 48};
    ASSERT_TRUE(new_layer_mask(l, Rect{16, 16, 48, 48}, 255));
    ASSERT_NE(l->mask, nullptr);
    // The expected area is taken from the mask itself, with right and bottom exclusive. At size 64
    // a 64 by 64 document is shown one to one, so document coordinates serve directly as thumbnail
    // coordinates.
    const Rect full = l->mask->GetFullRect();
    ImageBuffer* image = c->thumbnails->Get(l->mask, 64);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(int(image->width), 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inside = y >= full.top && y < full.bottom && x >= full.left && x < full.right;
            ASSERT_EQ(At(image, x, y), inside ? 0xFFFFFFu : 0u) << x << "," << y;
        }
    c->thumbnails->Dirty(l->mask);
    EXPECT_EQ(c->thumbnails->PendingMasks().count(l->mask), 1u);
    EXPECT_TRUE(c->thumbnails->PendingLayers().empty());
    // Only the mask is disposed of and the layer lives on, so the notice has to be removed by the
    // mask's own disposal.
    dispose_layer_mask(static_cast<Picture::cruiser*>(l));
    EXPECT_TRUE(c->thumbnails->PendingMasks().empty()) << "the mask's notice goes with it";
}

TEST_F(ThumbnailsTest, SameDocumentGivesTheSameImagesBitForBit) {
    // Results go out through parameters because ASSERT macros need a function returning void. Each
    // call builds its own document, so the second run cannot be answered from the first one's
    // cache.
    auto render = [this](std::vector<unsigned int>& composite, std::vector<unsigned int>& own) {
        Picture::canvas* c = Doc(60, 90);
        std::vector<uint32_t> row(90);
        for (int y = 0; y < 60; ++y) {
            // The largest values are 89 * 2 = 178 and 59 * 3 = 177, and x ^ y stays below 128, so
            // no channel spills into the next.
            for (int x = 0; x < 90; ++x) row[size_t(x)] = uint32_t(x * 2) << 16 | uint32_t(y * 3) << 8 | uint32_t(x ^ y);
            ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, 90, row.data()));
        }
        Picture::layer* l = Layer(c);
        for (int y = 0; y < 60; ++y) {
            // The high byte changes from pixel to pixel and wraps at 256, so the layer blends with
            // what lies behind it by varying amounts.
            for (int x = 0; x < 90; ++x) row[size_t(x)] = uint32_t((x * 7 + y) & 0xFF) << 24 | 0x00204080u;
            ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, 90, row.data()));
        }
        // Scaling 90 columns to 37 is not a whole ratio, so the comparison also covers fractional
        // sampling positions.
        ImageBuffer* a = c->thumbnails->Get(c, 37);
        ImageBuffer* b = c->thumbnails->Get(static_cast<Picture::cruiser*>(l), 37);
        ASSERT_TRUE(a && b);
        // The pixels are copied because the images belong to the cache.
        composite.assign(a->pixels, a->pixels + a->width * a->height);
        own.assign(b->pixels, b->pixels + b->width * b->height);
    };
    std::vector<unsigned int> first, firstLayer, second, secondLayer;
    render(first, firstLayer);
    render(second, secondLayer);
    // A failed assertion in render leaves only the lambda, and two empty vectors would compare
    // equal, so this makes sure that something was rendered.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_EQ(firstLayer, secondLayer);
}

} // namespace
} // namespace thumbnails_test
