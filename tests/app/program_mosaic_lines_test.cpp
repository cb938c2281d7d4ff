// The mosaic's script lines in the started program: without the mosaic
// effect a script of them stops at its first with a message and the
// document keeps its pixels and steps; with a mosaic registered, the values
// a recording holds arrive at the mosaic as they were recorded.
#include "effects/mosaic_script.h"
#include "imaging/tile_outline.h"
#include "picture/canvas.h"
#include "picture/neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo_mosaic.h"
#include "program_fixture.h"
#include "support/session_text.h"
#include "utility/queues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// The mosaic effect's tile as this test makes it: the list link first.
struct mosaic_tile {
    queue link;
    uint32_t colour;
    std::vector<int32_t> attributes;
    Zantiq::Orvella::Imaging::TileOutline outline;
    Zantiq::Orvella::Imaging::TileOutline grout;
};

namespace program_mosaic_lines_test {

namespace Fx = Zantiq::Orvella::Effects;
using Zantiq::Orvella::Imaging::TileOutline;

int32_t MosaicPx(double pixels) { return int32_t(std::lround(pixels * 65536.0)); }

// A mosaic that keeps the tiles it makes and the colours it is given.
class KeepingMosaic : public IMosaicEffect {
public:
    bool mosaic_available() override { return true; }
    void tile_bounds(mosaic_tile* t, int32_t* b) override {
        const int32_t bounds[4] = {t->outline.left, t->outline.top, t->outline.right, t->outline.bottom};
        std::copy(bounds, bounds + 4, b);
    }
    uint32_t tile_color(mosaic_tile* t) override { return t->colour; }
    void set_tile_color(mosaic_tile* t, uint32_t colour) override { t->colour = colour; }
    void free_mosaic_tile(mosaic_tile* t) override { delete t; }
    mosaic_tile* alloc_mosaic_tile(canvas*, uint32_t colour, const int32_t* attributes, const TileOutline& outline,
                                   const TileOutline& grout) override {
        return new mosaic_tile{{nullptr, nullptr}, colour, {attributes, attributes + 8}, outline, grout};
    }
    mosaic_tile* pick_tile(canvas* c, int32_t x, int32_t y) override {
        for (queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next)
            if (Zantiq::Orvella::Imaging::pt_in_tile_boundary({x, y}, mosaic_tile_of(q)->outline))
                return mosaic_tile_of(q);
        return nullptr;
    }
    void set_respect_edge(canvas*, bool on) override { edges.push_back(on); }
    std::vector<bool> edges;
};

class ProgramMosaicLines : public app_test::DocumentProgramTest {
protected:
    void TearDown() override {
        if (doc) free_mosaic_lists(&doc->mosaic_tiles, &doc->mosaic_attributes);
        app_test::DocumentProgramTest::TearDown();
        if (replaced) Neighbour<IMosaicEffect>::set(previous);
    }
    void Use(IMosaicEffect* mosaic) {
        previous = Neighbour<IMosaicEffect>::set(mosaic);
        replaced = true;
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    std::vector<mosaic_tile*> Tiles() {
        std::vector<mosaic_tile*> tiles;
        for (queue* q = doc->mosaic_tiles.next; q != &doc->mosaic_tiles; q = q->next)
            tiles.push_back(mosaic_tile_of(q));
        return tiles;
    }
    // The text of a recording of the tiles laid, two of them recoloured and
    // the respect-edge setting, without its header lines.
    static std::string Recorded(const std::vector<Fx::MosaicTileRecord>& tiles,
                                const std::vector<Fx::MosaicTileColour>& colours) {
        orvella_test::RecordingChannel channel;
        Fx::rec_lay_tiles(tiles);
        Fx::rec_color_tiles(colours);
        Fx::rec_respect_edge(true);
        const std::string text = channel.text();
        const size_t at = text.find("script_version_number");
        return text.substr(at == std::string::npos ? 0 : text.find('\n', at) + 1);
    }
    // Outlives the document's tiles, which go back to it as the test ends.
    KeepingMosaic mosaic;
    IMosaicEffect* previous = nullptr;
    bool replaced = false;
};

TEST_F(ProgramMosaicLines, WithoutTheMosaicTheScriptStopsAtItsFirstLineAndNothingIsLost) {
    std::vector<uint32_t> stripes(size_t(doc->width) * size_t(doc->height));
    for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i / 7) % 2 ? 0x00E0C0A0u : 0x00204060u;
    for (int y = 0; y < doc->height; ++y)
        ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, stripes.data() + size_t(y) * doc->width));
    const uint32_t grout = doc->paper_color;
    const int steps = Steps();
    (void)Play("mosaic.txt", "init_mosaic grout_color red 9 green 9 blue 9\n"
                             "grout_color_change red 1 green 2 blue 3\nreset_mosaic\n");
    ASSERT_EQ(alerts.texts.size(), 1u) << "one message, for the first line";
    EXPECT_NE(alerts.texts[0].find("init_mosaic"), std::string::npos) << alerts.texts[0];
    EXPECT_NE(alerts.texts[0].find("not available"), std::string::npos) << alerts.texts[0];
    EXPECT_EQ(Read(doc), stripes);
    EXPECT_EQ(doc->paper_color, grout);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ProgramMosaicLines, RecordedValuesArriveAtTheMosaicAsTheyWereRecorded) {
    Use(&mosaic);
    std::vector<Fx::MosaicTileRecord> tiles(2);
    for (size_t i = 0; i < tiles.size(); ++i) {
        Fx::MosaicTileRecord& t = tiles[i];
        const double x = 4 + 30 * double(i);
        t.colour = 0x00102030u + uint32_t(i);
        for (int a = 0; a < 8; ++a) t.attributes[a] = MosaicPx(0.25 * (a % 4 + 1));
        t.outline.count = 4;
        t.outline.points = {{MosaicPx(x), MosaicPx(4)}, {MosaicPx(x + 20.5), MosaicPx(4)},
                            {MosaicPx(x + 20.5), MosaicPx(24.75)}, {MosaicPx(x), MosaicPx(24.75)}};
        t.outline.points.push_back(t.outline.points.front());
        t.grout.count = 3;
        t.grout.points = {{MosaicPx(x - 1), MosaicPx(3)}, {MosaicPx(x + 22), MosaicPx(3)}, {MosaicPx(x), MosaicPx(26)}};
        t.grout.points.push_back(t.grout.points.front());
        ASSERT_TRUE(Zantiq::Orvella::Imaging::tile_boundary_bounds(t.outline));
        ASSERT_TRUE(Zantiq::Orvella::Imaging::tile_boundary_bounds(t.grout));
    }
    const int32_t centre[4] = {tiles[1].outline.left, tiles[1].outline.top, tiles[1].outline.right,
                               tiles[1].outline.bottom};
    const Fx::MosaicTileLocation inSecond = Fx::mosaic_tile_centre(centre);
    const std::string recorded = Recorded(tiles, {{inSecond.x, inSecond.y, 0x00ABCDEFu}});
    const int steps = Steps();
    ASSERT_EQ(Play("mosaic.txt", recorded), "");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
    const std::vector<mosaic_tile*> laid = Tiles();
    ASSERT_EQ(laid.size(), tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(laid[i]->attributes, std::vector<int32_t>(tiles[i].attributes, tiles[i].attributes + 8));
        EXPECT_EQ(laid[i]->outline.points, tiles[i].outline.points);
        EXPECT_EQ(laid[i]->grout.points, tiles[i].grout.points);
        EXPECT_EQ(laid[i]->outline.left, tiles[i].outline.left);
        EXPECT_EQ(laid[i]->grout.bottom, tiles[i].grout.bottom);
    }
    EXPECT_EQ(laid[0]->colour, tiles[0].colour);
    EXPECT_EQ(laid[1]->colour, 0x00ABCDEFu) << "recoloured at its centre";
    EXPECT_EQ(mosaic.edges, std::vector<bool>{true});
    EXPECT_EQ(Steps(), steps + 2) << "laying and recolouring are a step each";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(laid[1]->colour, tiles[1].colour);
}

} // namespace program_mosaic_lines_test
