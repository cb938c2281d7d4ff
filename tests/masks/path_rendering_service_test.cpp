// What rendering registers: the masks neighbour renders and clears path
// selections itself and hands the channel and marquee operations to the
// implementation registered before it; the selections area's tracer.
#include <gtest/gtest.h>

#include <vector>

#include "masks/path_rendering_service.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "support/tile_store_scratch.h"
#include "frisket_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;
namespace Selection = Zantiq::Orvella::Selection;

namespace path_rendering_service_test {

// Counts the calls that reach the implementation underneath. rendered_here must stay at 0, since a
// count there would mean a render had been passed on instead of handled by the wrapper.
class ChannelSide : public Picture::IMasks {
public:
    void trace_marquee(Picture::canvas*, Picture::picture*) override { ++traced; }
    void mask_list_reset() override { ++resets; }
    void render_frisket_queue(Picture::picture*, Utility::queue*, Rect*) override { ++rendered_here; }
    int traced = 0, resets = 0, rendered_here = 0;
};

class PathRenderingService : public masks_test::PathsTest {
protected:
    // The order matters: mChannels has to be registered before install_path_rendering runs, or the
    // wrapper would not have it to forward to. mBefore holds the earlier registration for
    // TearDown.
    void SetUp() override {
        mStore.start();
        masks_test::PathsTest::SetUp();
        mBefore = Registered<Picture::IMasks>::set(&mChannels);
        Masks::install_path_rendering();
    }
    // Puts the old registration back before mChannels dies with the fixture, and disposes of the
    // pictures while the tile store they draw on is still running.
    void TearDown() override {
        Registered<Picture::IMasks>::set(mBefore);
        Selection::SelectionTracer::set(nullptr);
        for (Picture::picture* p : mPictures) dispose_picture(p);
        masks_test::PathsTest::TearDown();
        mStore.end();
    }
    orvella_test::TileStoreScratch mStore;
    ChannelSide mChannels;
    Picture::IMasks* mBefore = nullptr;
    std::vector<Picture::picture*> mPictures;
};

TEST_F(PathRenderingService, PathOperationsAreItsOwnTheRestIsPassedOn) {
    Picture::IMasks& masks = Registered<Picture::IMasks>::get();
    EXPECT_NE(&masks, static_cast<Picture::IMasks*>(&mChannels));
    EXPECT_EQ(&Selection::SelectionTracer::get(), static_cast<Selection::ISelectionTracer*>(&Masks::selection_tracer()));

    Picture::canvas* c = Picture::make_picture(12, 12, TKvoStringUTF8(), 0xFF000000u, false, false);
    mPictures.push_back(c);
    Picture::canvas::SetCanvasMainBuffer(c);
    Add(c, {masks_test::square(2, 2, 4, FRI_RENDERED)});
    masks.render_frisket_queue(c, &c->frisket_queue, nullptr);
    unsigned int word = 0;
    // The mask is the top byte of the pixel word. It started at 255, and (3, 3) lies inside the
    // square from 2 to 6, so rendering takes it to 0.
    ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), 3, 3, 1, &word));
    EXPECT_EQ(word >> 24, 0u);
    EXPECT_EQ(mChannels.rendered_here, 0);
    EXPECT_EQ(mChannels.traced, 1) << "the main canvas's marquee goes to the channel side";

    // Reaches past the 12 by 12 picture on each side. The call narrows the caller's rectangle in
    // place, so bottom comes back as 12 rather than 40.
    Rect all{-5, -5, 40, 40};
    masks.clear_friskets(c, &all, false);
    EXPECT_EQ(all.bottom, 12);
    ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), 3, 3, 1, &word));
    EXPECT_EQ(word >> 24, 255u);

    masks.mask_list_reset();
    EXPECT_EQ(mChannels.resets, 1);

    // Installed again, it still wraps the channel side once.
    Masks::install_path_rendering();
    // Fetched again because installing may change what is registered. The count goes from 1 to 2,
    // so this one call arrived once.
    Registered<Picture::IMasks>::get().mask_list_reset();
    EXPECT_EQ(mChannels.resets, 2);
}

} // namespace path_rendering_service_test

namespace path_rendering_service_test {

// A layer whose border grows moves its path selections with its pixels, and
// Resize Image scales them, through the masks neighbour.
TEST_F(PathRenderingService, PathSelectionsMoveAndScaleThroughTheNeighbour) {
    Picture::IMasks& masks = Registered<Picture::IMasks>::get();
    Utility::queue q;
    initqueue(&q);
    frisket* f = masks_test::square(2, 3, 4, FRI_RENDERED);
    append_frisket(&q, f);
    // Offsets are 16.16, across first: 2 + 64 gives x = 66 and 3 + 32 gives y = 35.
    int offset[2] = {64 * 65536, 32 * 65536};
    masks.translate_frisket_queue(&q, offset);
    EXPECT_EQ(f->point_array()[0].x, 66 * 65536);
    EXPECT_EQ(f->point_array()[0].y, 35 * 65536);
    // The factor is 16.16 too, so this doubles the moved selection: x goes from 66 to 132, and the
    // lower bound from 3 + 4 + 32 = 39 to 78. The stored bounds must therefore follow the points.
    masks.scale_frisket_queue(&q, 2 * 65536);
    EXPECT_EQ(f->point_array()[0].x, 132 * 65536);
    EXPECT_EQ(f->bounds[3], 78 * 65536);
    free_frisket_queue(&q);
}

} // namespace path_rendering_service_test
