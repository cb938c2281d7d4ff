// A layer's own path selections as the layer operations use them: a feather
// given to every path (group members too) and rendered again, and restoring
// (outlines traced from the mask dropped, the rest rendered again).
#include "masks/native_paths.h"

#include "frisket_fixture.h"
#include "picture/masks_neighbour.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "support/test_support.h"
#include "support/tile_store_scratch.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace {

using masks_test::fx;
using masks_test::group;
using masks_test::PathsTest;
using masks_test::records;
using masks_test::square;

// Takes the renderer's place and only notes which picture and queue it was asked to render. No
// pixels are drawn, so any pixel a test reads afterwards was left by the code that ran before the
// render call.
class RenderRecorder : public Picture::IMasks {
public:
    void render_frisket_queue(Picture::picture* p, Utility::queue* q, Rect*) override {
        renders.push_back({p, q});
    }
    std::vector<std::pair<Picture::picture*, Utility::queue*>> renders;
};

class LayerPathsTest : public PathsTest {
protected:
    RenderRecorder recorder;
    // Declared after the recorder because it holds the recorder's address: members are destroyed
    // in reverse order, so the slot goes first.
    orvella_test::ScopedSlot<Registered<Picture::IMasks>> slot{&recorder};
};

TEST_F(LayerPathsTest, AFeatherReachesEveryPathAndIsRenderedAgain) {
    Picture::canvas* c = Canvas();
    frisket* member = square(1, 1, 1);
    // Two groups deep, so a feather that stopped at the first level of members would miss the
    // innermost path.
    frisket* g = group({group({member})});
    Add(c, {square(0, 0, 4), g});
    Masks::feather_layer_paths(c, fx(3.5));
    for (frisket* f : {records(&c->frisket_queue)[0], g, member})
        EXPECT_EQ(f->feather_radius, fx(3.5));
    // One render covers the whole queue, not one for each of the paths changed.
    ASSERT_EQ(recorder.renders.size(), 1u);
    EXPECT_EQ(recorder.renders[0].first, c);
    EXPECT_EQ(recorder.renders[0].second, &c->frisket_queue);
}

TEST_F(LayerPathsTest, RestoringDropsTracedOutlinesAndKeepsTheUsersOwn) {
    Picture::canvas* c = Canvas();
    struct Case {
        const char* what;
        uint16_t flags;
        bool restorable;
    };
    const Case cases[] = {
        {"selected path", FRI_SELECTED, true},
        {"traced from the mask", FRI_SELECTED | FRI_FROM_MASK, false},
        {"not selected", 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The path sits inside a group, so the answer has to come from the members and not just
        // the top-level records.
        Add(c, {group({square(0, 0, 2, k.flags)})});
        EXPECT_EQ(Masks::layer_paths_restorable(c), k.restorable);
        // Empties the queue so that the next case is judged on its own path alone.
        free_frisket_queue(&c->frisket_queue);
    }
    frisket* own = square(0, 0, 3, FRI_SELECTED);
    frisket* holder = group({square(5, 5, 1, FRI_FROM_MASK), square(6, 6, 1)});
    Add(c, {square(9, 9, 1, FRI_FROM_MASK), own, holder});
    Masks::restore_layer_paths(c);
    // Compares pointers in order: the surviving records are the same objects, and the group stays
    // although one of its two members is dropped.
    EXPECT_EQ(records(&c->frisket_queue), (std::vector<frisket*>{own, holder}));
    EXPECT_EQ(records(&holder->subpaths).size(), 1u);
    EXPECT_EQ(recorder.renders.size(), 1u);
}

// Restoring on a layer that stands away from the canvas's origin: the layer's
// whole mask is cleared (in its own coordinates) before the paths render.
TEST_F(LayerPathsTest, RestoringClearsTheWholeLayerMaskBeforeRenderingAgain) {
    orvella_test::TileStoreScratch store;
    store.start();
    // The zero top byte is the old mask; a cleared pixel has 0xFF there.
    Picture::layer* l = Picture::make_picture_scrap(12, 16, 0x00FFFFFFu, false);
    ASSERT_NE(l, nullptr);
    // Same 12 by 16 size, moved away from the origin. Clearing by these bounds would aim at rows
    // 40 to 51, while the layer's own rows are 0 to 11.
    l->bounds = Rect{40, 50, 52, 66};
    l->has_mask_selection = true;
    Add(l, {square(0, 0, 3, FRI_SELECTED)});
    Masks::restore_layer_paths(l);
    EXPECT_FALSE(l->has_mask_selection);
    std::vector<unsigned int> row(16);
    for (short y = 0; y < 12; ++y) {
        ASSERT_TRUE(tile_store::get_row(l->pixel_db.get(), y, 0, 16, row.data()));
        for (unsigned int px : row) ASSERT_EQ(px >> 24, 0xFFu) << "row " << y << " kept the old mask";
    }
    EXPECT_EQ(recorder.renders.size(), 1u);
    free_frisket_queue(&l->frisket_queue);
    // The layer's pixels live in the tile store, so it is disposed of before the store ends.
    dispose_picture(l);
    store.end();
}

} // namespace
