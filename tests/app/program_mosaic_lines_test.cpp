// The mosaic's script lines in the started program: starting a mosaic turns
// the colour pixels to grout and undoes as one step; the tiles a recording
// holds are laid as they were recorded, drawn over the grout, recoloured and
// undone.
#include "effects/esoterica/mosaic_script.h"
#include "effects/esoterica/mosaic_store.h"
#include "imaging/tile_outline.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo_mosaic.h"
#include "platform/core/registered.h"
#include "program_fixture.h"
#include "support/session_text.h"
#include "utility/queues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_mosaic_lines_test {

namespace Fx = Zantiq::Orvella::Effects;
using Zantiq::Orvella::Imaging::TileOutline;

// Converts pixels to 16.16 fixed point, so 0.25 becomes 16384 and 24.75 becomes 1622016. Quarter
// and half pixels convert exactly, which lets the tests below compare coordinates for equality.
// The result fits an int32_t for positions below 32768 pixels.
int32_t MosaicPx(double pixels) { return int32_t(std::lround(pixels * 65536.0)); }

class ProgramMosaicLines : public app_test::DocumentProgramTest {
protected:
    int Steps() { return countqueue(&doc->undo_queue); }
    std::vector<mosaic_tile*> Tiles() {
        std::vector<mosaic_tile*> tiles;
        // The list is circular and its head, a member of the document, is not itself a tile: the
        // walk starts after the head and ends on coming back to it, so an empty list gives an
        // empty vector. The pointers still belong to the document.
        for (Utility::queue* q = doc->mosaic_tiles.next; q != &doc->mosaic_tiles; q = q->next)
            tiles.push_back(Picture::mosaic_tile_of(q));
        return tiles;
    }
    // The text of a recording of the tiles laid, two of them recoloured and
    // the respect-edge setting, without its header lines.
    static std::string Recorded(const std::vector<Fx::MosaicTileRecord>& tiles,
                                const std::vector<Fx::MosaicTileColour>& colours) {
        // The channel has to exist before the rec_ calls, since its text is what they wrote.
        orvella_test::RecordingChannel channel;
        Fx::rec_lay_tiles(tiles);
        Fx::rec_color_tiles(colours);
        Fx::rec_respect_edge(true);
        const std::string text = channel.text();
        const size_t at = text.find("script_version_number");
        // The + 1 belongs to the find branch alone: with a version line the text starts just after
        // its newline, and without one it is kept whole from 0.
        return text.substr(at == std::string::npos ? 0 : text.find('\n', at) + 1);
    }
    uint32_t Pixel(int x, int y) {
        unsigned int p = 0;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, x, 1, &p));
        return p;
    }
};

TEST_F(ProgramMosaicLines, StartingAMosaicTurnsTheColourToGroutAsOneStep) {
    std::vector<uint32_t> stripes(size_t(doc->width) * size_t(doc->height));
    // The two colours differ in their top byte as well, 0x80 against 0x00, so a lost mask byte
    // would show in the comparison below.
    for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i / 7) % 2 ? 0x80E0C0A0u : 0x00204060u;
    for (int y = 0; y < doc->height; ++y)
        ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, stripes.data() + size_t(y) * doc->width));
    // Counted after the stripes are written, so the difference below covers the played line alone.
    const int steps = Steps();
    ASSERT_EQ(Play("mosaic.txt", "init_mosaic grout_color red 9 green 9 blue 9\n"), "");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
    std::vector<uint32_t> grout = stripes;
    // 0x80E0C0A0 becomes 0x80090909 and 0x00204060 becomes 0x00090909.
    for (uint32_t& p : grout) p = (p & 0xFF000000u) | 0x00090909u;
    EXPECT_EQ(Read(doc), grout) << "the mask bytes stay";
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), stripes);
}

TEST_F(ProgramMosaicLines, RecordedValuesArriveAtTheMosaicAsTheyWereRecorded) {
    std::vector<Fx::MosaicTileRecord> tiles(2);
    for (size_t i = 0; i < tiles.size(); ++i) {
        Fx::MosaicTileRecord& t = tiles[i];
        // The tiles start at x 4 and 34 and are 20.5 wide, so they cover 4 to 24.5 and 34 to 54.5,
        // with a gap between.
        const double x = 4 + 30 * double(i);
        t.colour = 0x00102030u + uint32_t(i);
        // Both tiles get the same eight values, 0.25 to 1.0 twice over; the shared attributes
        // index checked below depends on that.
        for (int a = 0; a < 8; ++a) t.attributes[a] = MosaicPx(0.25 * (a % 4 + 1));
        t.outline.count = 4;
        t.outline.points = {{MosaicPx(x), MosaicPx(4)}, {MosaicPx(x + 20.5), MosaicPx(4)},
                            {MosaicPx(x + 20.5), MosaicPx(24.75)}, {MosaicPx(x), MosaicPx(24.75)}};
        // The first point is repeated to close the outline, but count leaves it out: four corners,
        // five points. The grout outline follows the same rule with three and four.
        t.outline.points.push_back(t.outline.points.front());
        t.grout.count = 3;
        t.grout.points = {{MosaicPx(x - 1), MosaicPx(3)}, {MosaicPx(x + 22), MosaicPx(3)}, {MosaicPx(x), MosaicPx(26)}};
        t.grout.points.push_back(t.grout.points.front());
        // Nothing else here sets the bounds, and both the centre and the later bounds checks read
        // them.
        ASSERT_TRUE(Zantiq::Orvella::Imaging::tile_boundary_bounds(t.outline));
        ASSERT_TRUE(Zantiq::Orvella::Imaging::tile_boundary_bounds(t.grout));
    }
    // The order is left, top, right, bottom. The second tile's box has its middle at x 44.25, y
    // 14.375.
    const int32_t centre[4] = {tiles[1].outline.left, tiles[1].outline.top, tiles[1].outline.right,
                               tiles[1].outline.bottom};
    const Fx::MosaicTileLocation inSecond = Fx::mosaic_tile_centre(centre);
    // A recolouring names its tile by a location, not by an index, so it must follow the laying of
    // that tile in the script.
    const std::string recorded = Recorded(tiles, {{inSecond.x, inSecond.y, 0x00ABCDEFu}});
    const int steps = Steps();
    ASSERT_EQ(Play("mosaic.txt", recorded), "");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
    const std::vector<mosaic_tile*> laid = Tiles();
    ASSERT_EQ(laid.size(), tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        const mosaic_attributes* a = Fx::get_mosaic_attributes(doc, laid[i]->attributes_index);
        ASSERT_NE(a, nullptr);
        int32_t values[8];
        Fx::mosaic_attribute_values(*a, values);
        EXPECT_EQ(std::vector<int32_t>(values, values + 8), std::vector<int32_t>(tiles[i].attributes, tiles[i].attributes + 8));
        EXPECT_EQ(laid[i]->outline->points, tiles[i].outline.points);
        EXPECT_EQ(laid[i]->grout_outline->points, tiles[i].grout.points);
        EXPECT_EQ(laid[i]->outline->left, tiles[i].outline.left);
        EXPECT_EQ(laid[i]->grout_outline->bottom, tiles[i].grout.bottom);
    }
    EXPECT_EQ(laid[0]->attributes_index, laid[1]->attributes_index) << "the same settings share a record";
    EXPECT_EQ(laid[0]->colour, tiles[0].colour);
    EXPECT_EQ(laid[1]->colour, 0x00ABCDEFu) << "recoloured at its centre";
    // The tiles are drawn over the grout, anti-aliased at their edges.
    const uint32_t grout = doc->paper_color & 0x00FFFFFFu;
    EXPECT_EQ(Pixel(10, 10) & 0x00FFFFFFu, tiles[0].colour);
    EXPECT_EQ(Pixel(44, 14) & 0x00FFFFFFu, 0x00ABCDEFu);
    EXPECT_EQ(Pixel(28, 14) & 0x00FFFFFFu, grout) << "between the tiles";
    // Pixel 24 spans 24 to 25 and the tile covers half of it, so its colour should be neither pure
    // grout nor pure tile.
    const uint32_t edge = Pixel(24, 14) & 0x00FFFFFFu; // the first tile ends at 24.5
    EXPECT_NE(edge, grout);
    EXPECT_NE(edge, tiles[0].colour);
    // Respect edges adds no frame to a canvas that has tiles already.
    EXPECT_EQ(Tiles().size(), 2u);
    EXPECT_EQ(Steps(), steps + 2) << "laying and recolouring are a step each";
    // The newest step goes first: this undo takes back the recolouring and leaves the tiles laid,
    // so the pointers in laid can still be read.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(laid[1]->colour, tiles[1].colour);
    EXPECT_EQ(Pixel(44, 14) & 0x00FFFFFFu, tiles[1].colour) << "drawn again in its colour";
    // This one takes back the laying itself; from here on laid must not be dereferenced.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_TRUE(Tiles().empty());
    EXPECT_EQ(Pixel(10, 10) & 0x00FFFFFFu, grout) << "the laid tiles' area is grout again";
}

} // namespace program_mosaic_lines_test
