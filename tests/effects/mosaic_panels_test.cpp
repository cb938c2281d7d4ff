// The tile panels of Make Mosaic: every selected tile recoloured at once as
// one step and one line, tiles laid along a rectangular selection and along
// and inside path selections, and the tiles rendered into a new channel,
// through the effect and through its played line.
#include "effects_fixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "effects/esoterica/mosaic_effect.h"
#include "effects/esoterica/mosaic_laying.h"
#include "effects/esoterica/mosaic_panels.h"
#include "effects/esoterica/mosaic_store.h"
#include "effects/esoterica/mosaic_script.h"
#include "imaging/tile_outline.h"
#include "masks/channel_list.h"
#include "masks/frisket_fixture.h"
#include "picture/undo_mosaic.h"
#include "script/playback.h"
#include "support/session_text.h"
#include "utility/queues.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace effects_test {
namespace {

using Zantiq::Orvella::Imaging::TileOutline;

// Exercises the tile panels on a canvas with its own mosaic. Tiles are either placed straight into
// the document's list by Row or laid by the panels along a rectangle or path selection; the tests
// then read outlines, colours, pixels and channels back. The laying object is shared by the
// program, so the colour and random sources that SetUp plugs into it must be removed again.
// TearDown also drops the paths and added channels while the document still exists, and puts the
// earlier mosaic effect back last.
class MosaicPanelsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // The slot is emptied and its former content kept before attaching, so the fixture works
        // with the effect it attaches itself.
        previousMosaic = Registered<Picture::IMosaicEffect>::set(nullptr);
        Fx::attach_mosaic_effect(Fx::effects_services());
        Fx::attach_mosaic_scripts();
        doc = Shown(60, 120);
        doc->paper_color = 0xFF000000u;
        ASSERT_TRUE(Fx::init_mosaic(doc));
        channelsAtStart = num_masks(doc);
        // The colour is read through `this` at the time of the call, so a test can change
        // mainColour after set-up. The lambda must not outlive the fixture it points into.
        Fx::mosaic_laying().tile_colour = [this] { return mainColour; };
        // A fixed random value makes tile sizes and spacing the same on each run, which the
        // position checks below rely on.
        Fx::mosaic_laying().random = [] { return 0x8000; };
    }
    void TearDown() override {
        Fx::mosaic_laying().tile_colour = nullptr;
        Fx::mosaic_laying().random = nullptr;
        // A null `next` means PathSelection never initialised the queue, so there is nothing to
        // free.
        if (doc->frisket_queue.next != nullptr) free_frisket_queue(&doc->frisket_queue);
        // The channels the tiles were rendered into.
        while (num_masks(doc) > channelsAtStart) {
            // Channels are removed from the end until the starting count is reached. The mask
            // pointer is taken out of the entry before the entry is deleted, since it cannot be
            // read from there afterwards.
            mask_entry* e = get_nth_mask(doc, num_masks(doc) - 1);
            user_mask* made = e->mask;
            delete_mask(doc, e);
            if (made) delete_user_mask(doc, made);
        }
        Fx::free_canvas_mosaic(doc);
        EffectsTest::TearDown();
        Registered<Picture::IMosaicEffect>::set(previousMosaic);
    }
    static TileOutline Square(double x0, double y0, double s) {
        TileOutline o;
        // A four-sided outline holds five points: the first is repeated to close it, but is not
        // counted. The bounds are worked out from the points, so they must be filled in first.
        o.count = 4;
        o.points = {{Fixed(x0), Fixed(y0)},
                    {Fixed(x0 + s), Fixed(y0)},
                    {Fixed(x0 + s), Fixed(y0 + s)},
                    {Fixed(x0), Fixed(y0 + s)},
                    {Fixed(x0), Fixed(y0)}};
        Zantiq::Orvella::Imaging::tile_boundary_bounds(o);
        return o;
    }
    // Squares of side 8 every 10 pixels along the row at y 10..18.
    std::vector<mosaic_tile*> Row(const std::vector<uint32_t>& colours) {
        std::vector<mosaic_tile*> out;
        // Eight settings of 65536, which is 1.0 in 16.16 fixed point.
        const std::vector<int32_t> settings(8, 65536);
        for (size_t i = 0; i < colours.size(); ++i) {
            const double x = 1 + 10.0 * double(i);
            // The grout outline reaches one pixel past the tile on each side. The first tile spans
            // x 1 to 9 with grout 0 to 10, the second 11 to 19 with grout 10 to 20, so
            // neighbouring grout meets without overlapping.
            mosaic_tile* t = Registered<Picture::IMosaicEffect>::get().alloc_mosaic_tile(
                doc, colours[i], settings.data(), Square(x, 10, 8), Square(x - 1, 9, 10));
            EXPECT_NE(t, nullptr);
            // Linking after the list's last entry keeps the tiles in the order of `colours`. No
            // step is opened and no line recorded here, so the counts in the tests belong to the
            // panels alone.
            insqueue(doc->mosaic_tiles.prev, Picture::mosaic_tile_link(t));
            out.push_back(t);
        }
        return out;
    }
    std::vector<mosaic_tile*> Tiles() const {
        std::vector<mosaic_tile*> out;
        // The list is circular and its head sits in the document without being a tile, so the walk
        // starts after the head and stops on reaching it again.
        for (Utility::queue* q = doc->mosaic_tiles.next; q != &doc->mosaic_tiles; q = q->next)
            out.push_back(Picture::mosaic_tile_of(q));
        return out;
    }
    // Puts a rendered path selection on the document.
    void PathSelection(frisket* f) {
        // The queue is initialised on first use; doing it again would lose the paths already
        // added. The queue then holds the path until TearDown frees it.
        if (doc->frisket_queue.next == nullptr) initqueue(&doc->frisket_queue);
        append_frisket(&doc->frisket_queue, f);
        doc->has_path_selection = true;
        doc->frisket_shown = true;
        // The rectangle is switched off so that the panels take the paths; the rectangle test sets
        // this flag the other way.
        doc->selection_visible = false;
    }
    static double Px(int32_t v) { return double(v) / 65536.0; }

    Fx::MosaicTilePanels& panels = Fx::mosaic_tile_panels();
    uint32_t mainColour = 0x00336699u;
    Picture::IMosaicEffect* previousMosaic = nullptr;
    Picture::canvas* doc = nullptr;
    short channelsAtStart = 0;
};

// The three recoloured tiles start with different colours, so the single undo has to restore each
// one's own colour and not a common one.
TEST_F(MosaicPanelsTest, SelectAllThenColourRecoloursEveryTileAsOneStepAndOneLine) {
    const std::vector<mosaic_tile*> row = Row({0x00C8C8C8u, 0x00204060u, 0x00FFFFFFu, 0x00102030u});
    panels.select_all_tiles(doc);
    for (const mosaic_tile* t : row)
        EXPECT_TRUE(t->flags & Fx::kMosaicTileSelected);
    row[2]->flags = 0; // one left out
    const int steps = Steps(doc);
    orvella_test::RecordingChannel channel;
    EXPECT_EQ(panels.colour_all_tiles(doc), 3);
    EXPECT_EQ(Steps(doc), steps + 1) << "one undoable step";
    const std::string recorded = channel.text();
    EXPECT_NE(recorded.find("color_tiles tiles 3"), std::string::npos) << recorded;
    // Searches again from one past the first match, so a line written per tile would be caught as
    // a second occurrence.
    EXPECT_EQ(recorded.find("color_tiles tiles", recorded.find("color_tiles tiles") + 1),
              std::string::npos)
        << recorded;
    for (size_t i : {0u, 1u, 3u})
        EXPECT_EQ(row[i]->colour & 0x00FFFFFFu, mainColour) << i;
    EXPECT_EQ(row[2]->colour, 0x00FFFFFFu);
    unsigned int px = 0;
    // Row 14, column 15 is well inside the second tile, x 11 to 19 and y 10 to 18, away from any
    // blended edge.
    ASSERT_TRUE(tile_store::get_row(doc->pixel_db.get(), 14, 15, 1, &px));
    EXPECT_EQ(px & 0x00FFFFFFu, mainColour) << "drawn in its new colour";
    Picture::undo(false);
    EXPECT_EQ(row[0]->colour, 0x00C8C8C8u);
    EXPECT_EQ(row[1]->colour, 0x00204060u);
    EXPECT_EQ(row[3]->colour, 0x00102030u);

    // With nothing selected, no operation opens a step or records a line.
    panels.deselect_all_tiles(doc);
    for (const mosaic_tile* t : row)
        EXPECT_FALSE(t->flags & Fx::kMosaicTileSelected);
    const int before = Steps(doc);
    // A separate channel is used because the first one already holds a color_tiles line.
    orvella_test::RecordingChannel quiet;
    EXPECT_EQ(panels.colour_all_tiles(doc), 0);
    EXPECT_EQ(panels.tint_all_tiles(doc), 0);
    EXPECT_EQ(panels.vary_all_tiles(doc), 0);
    EXPECT_EQ(Steps(doc), before);
    EXPECT_EQ(quiet.text().find("color_tiles"), std::string::npos);
}

TEST_F(MosaicPanelsTest, TintingTenTimesMovesATileAboutTwoThirdsOfTheWay) {
    const std::vector<mosaic_tile*> row = Row({0x00000000u, 0x00FFFFFFu});
    mainColour = 0x00C86432u; // 200, 100, 50
    panels.select_all_tiles(doc);
    // The tiles stay selected between calls, so each round starts from the colour the last one
    // left: 0 towards 200 goes to 20, then 38.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(panels.tint_all_tiles(doc), 2);
    // 1 - 0.9^10 = 0.651 of the way from each start to the main colour.
    const int target[3] = {200, 100, 50};
    for (size_t k = 0; k < row.size(); ++k)
        for (int ch = 0; ch < 3; ++ch) {
            const int start = k == 0 ? 0 : 255;
            const int got = int((row[k]->colour >> (16 - 8 * ch)) & 0xFF);
            // From 0 towards 200 this gives about 130. The tolerance of 3 covers the rounding of
            // each round to a whole number, which adds up over ten.
            const double want = start + (target[ch] - start) * (1 - std::pow(0.9, 10));
            EXPECT_NEAR(got, want, 3.0) << k << " " << ch;
            // Exactly: each tint weighs the 16.16 tenth 0x1999 as the colour
            // mix does, (b - a) x 3276 / 32768 rounded, ten times over.
            int exact = start;
            // The added 0x3FFF rounds the shifted product. From 0 towards 200: (200 x 3276 +
            // 16383) >> 15 = 20. Downwards the shift must round towards minus infinity: from 255
            // towards 200, (-55 x 3276 + 16383) >> 15 = -5, giving 250. A difference of 5 or less
            // moves no further.
            for (int i = 0; i < 10; ++i) exact += ((target[ch] - exact) * (0x1999 >> 1) + 0x3FFF) >> 15;
            EXPECT_EQ(got, exact) << k << " " << ch;
        }
}

TEST_F(MosaicPanelsTest, ARectangularSelectionIsStrokedInsideItsBorderAndNeverFilled) {
    doc->frisket_shown = true;
    doc->selection_visible = true;
    doc->selection_rect = Rect{10, 20, 50, 100}; // top, left, bottom, right
    orvella_test::RecordingChannel channel;
    // Filling comes first, while the document has no tiles, so an empty list proves it laid none.
    // The step count is taken after it and covers the stroke alone.
    panels.mosaic_fill_all_selections(doc);
    EXPECT_TRUE(Tiles().empty()) << "a rectangle is not filled";
    const int steps = Steps(doc);
    panels.mosaic_stroke_all_selections(doc);
    const std::vector<mosaic_tile*> laid = Tiles();
    ASSERT_GT(laid.size(), 8u);
    EXPECT_EQ(Steps(doc), steps + 1) << "the stroke is one step";
    EXPECT_NE(channel.text().find("lay_tiles"), std::string::npos);
    // Every tile's centre lies on the border path, 20..99 by 10..49, within
    // half a tile's width.
    bool top = false, right = false, bottom = false, left = false;
    for (const mosaic_tile* t : laid) {
        const double cx = (Px(t->outline->left) + Px(t->outline->right)) / 2;
        const double cy = (Px(t->outline->top) + Px(t->outline->bottom)) / 2;
        // The distance is to the nearest of four endless lines, not to the sides themselves: a
        // centre at (110, 10) would score 0 though it lies past the corner. The bounds check below
        // rules that out.
        const double d =
            std::min({std::abs(cy - 10), std::abs(cy - 49), std::abs(cx - 20), std::abs(cx - 99)});
        EXPECT_LE(d, 5.5) << cx << "," << cy;
        EXPECT_TRUE(cx > 14 && cx < 105 && cy > 4 && cy < 55) << cx << "," << cy;
        // A tile counts for a side only near its middle, so one sitting at a corner cannot stand
        // in for two sides.
        top |= std::abs(cy - 10) < 3 && cx > 40 && cx < 80;
        bottom |= std::abs(cy - 49) < 3 && cx > 40 && cx < 80;
        left |= std::abs(cx - 20) < 3 && cy > 20 && cy < 40;
        right |= std::abs(cx - 99) < 3 && cy > 20 && cy < 40;
    }
    EXPECT_TRUE(top && right && bottom && left) << "all four sides";
}

TEST_F(MosaicPanelsTest, SelectedPathsAreStrokedAroundAndFilledInStaggeredRings) {
    // Only the selected path, here inside a group, is stroked.
    frisket* ring = masks_test::square(20, 5, 50, FRI_SELECTED | FRI_RENDERED);
    PathSelection(masks_test::group({ring}));
    PathSelection(masks_test::square(85, 10, 30, FRI_RENDERED));
    panels.mosaic_stroke_all_selections(doc);
    const std::vector<mosaic_tile*> stroked = Tiles();
    ASSERT_GT(stroked.size(), 8u);
    bool nearStart = false;
    for (const mosaic_tile* t : stroked) {
        const double cx = (Px(t->outline->left) + Px(t->outline->right)) / 2;
        const double cy = (Px(t->outline->top) + Px(t->outline->bottom)) / 2;
        EXPECT_LT(cx, 78) << "the unselected path gets no tiles";
        // On the top side past the outline's first vertex (20, 5), less half
        // a pixel: the stroke starts at the second vertex and closes over it.
        nearStart |= std::abs(cy - 4.5) < 1.5 && cx > 20 && cx < 35;
    }
    EXPECT_TRUE(nearStart) << "the ring closes over its start";

    // Filling lays rings inside the path, none outside it.
    Fx::free_canvas_mosaic(doc);
    ASSERT_TRUE(Fx::init_mosaic(doc));
    panels.mosaic_fill_all_selections(doc);
    const std::vector<mosaic_tile*> filled = Tiles();
    ASSERT_GT(filled.size(), 8u);
    bool inner = false;
    for (const mosaic_tile* t : filled) {
        const double cx = (Px(t->outline->left) + Px(t->outline->right)) / 2;
        const double cy = (Px(t->outline->top) + Px(t->outline->bottom)) / 2;
        // The path's own area, 20 to 70 by 5 to 55, with one pixel of slack on each side.
        EXPECT_TRUE(cx > 19 && cx < 71 && cy > 4 && cy < 56) << cx << "," << cy;
        // These centres lie more than 10 pixels in from each side, further than a ring along the
        // border would reach.
        inner |= cx > 30 && cx < 60 && cy > 15 && cy < 45;
    }
    EXPECT_TRUE(inner) << "a second ring inside the first";
}

TEST_F(MosaicPanelsTest, TheTilesRenderIntoANewChannelAlsoFromThePlayedLine) {
    const std::vector<mosaic_tile*> row = Row({0x00C8C8C8u, 0x00204060u});
    const short channels = num_masks(doc);
    ASSERT_TRUE(Registered<Picture::IMosaicEffect>::get().render_tiles_into_friskets(doc));
    ASSERT_EQ(num_masks(doc), channels + 1);
    mask_entry* made = get_nth_mask(doc, channels);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->mask, nullptr);
    uint32_t values[30] = {};
    // Reads 30 pixels of row 14 from column 0, crossing both tiles and the empty part beyond; the
    // coverage is in each value's top byte.
    ASSERT_TRUE(get_mask_span(made->mask, 14, 0, 30, values, 3));
    // Tiles cover 1..9 and 11..19 of the row; the grout between stays out.
    EXPECT_EQ(values[5] >> 24, 255u);
    EXPECT_EQ(values[15] >> 24, 255u);
    EXPECT_EQ(values[10] >> 24, 0u);
    EXPECT_EQ(values[25] >> 24, 0u);
    uint32_t above[30] = {};
    // Row 4 is above the tiles, which start at y 10, so a channel filled down whole columns would
    // fail here.
    ASSERT_TRUE(get_mask_span(made->mask, 4, 0, 30, above, 3));
    EXPECT_EQ(above[5] >> 24, 0u);
    // The tile database is idle again afterwards.
    unsigned int idle = 0;
    ASSERT_TRUE(tile_store::get_row(Fx::mosaic_store().existing_tile_database(doc)->get(), 14, 5, 1,
                                    &idle));
    EXPECT_EQ(idle >> 24, 255u);

    // The played line makes another channel the same way, and records itself.
    bool read = false;
    const std::vector<unsigned char> bytes = orvella_test::session_from_text(
        "is_orvella_3\nscript_version_number version 15\nrender_tiles_into_mask\n", &read);
    ASSERT_TRUE(read);
    orvella_test::RecordingChannel channel;
    EXPECT_TRUE(playback_session(bytes.data(), bytes.size(), "mosaic", false));
    // Playback adds a further channel instead of reusing the one made above.
    EXPECT_EQ(num_masks(doc), channels + 2);
    EXPECT_NE(channel.text().find("render_tiles_into_mask"), std::string::npos);

    // Without tiles the channel is made, and empty.
    Fx::free_canvas_mosaic(doc);
    ASSERT_TRUE(Registered<Picture::IMosaicEffect>::get().render_tiles_into_friskets(doc));
    mask_entry* empty = get_nth_mask(doc, channels + 2);
    ASSERT_NE(empty, nullptr);
    // The array still holds the 255s read from the first channel, so finding zeros shows that this
    // call really wrote them.
    ASSERT_TRUE(get_mask_span(empty->mask, 14, 0, 30, values, 3));
    for (uint32_t v : values)
        EXPECT_EQ(v >> 24, 0u);
}

} // namespace
} // namespace effects_test
