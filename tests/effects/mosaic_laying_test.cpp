// Laying mosaic tiles: a stroke spaces tiles of the settings' size and gap,
// draws them anti-aliased against the grout and becomes one undoable step
// and one recorded line; tiles are cut against the grout of those laid;
// triangles, pressure, the eraser, the respect-edges frame and the redraw
// of an area from the tiles.
#include "effects_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "effects/esoterica/mosaic_effect.h"
#include "effects/esoterica/mosaic_laying.h"
#include "effects/esoterica/mosaic_store.h"
#include "effects/esoterica/mosaic_script.h"
#include "imaging/tile_outline.h"
#include "picture/undo_mosaic.h"
#include "support/session_text.h"
#include "utility/queues.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace effects_test {
namespace {

using Zantiq::Orvella::Imaging::TileOutline;
using Zantiq::Orvella::Imaging::TilePoint;

constexpr uint32_t kLayingGrout = 0x00102030u;
constexpr uint32_t kLayingTile = 0x00F08040u;

class MosaicLayingTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        previousMosaic = Registered<Picture::IMosaicEffect>::set(nullptr);
        Fx::attach_mosaic_effect(Fx::effects_services());
        Fx::attach_mosaic_scripts();
        doc = Shown(80, 120);
        doc->paper_color = 0xFF000000u | kLayingGrout;
        ASSERT_TRUE(Fx::init_mosaic(doc));
        laying.settings.random_angle_spread = 0;
        laying.settings.random_length_tolerance = 0;
        laying.settings.random_width_tolerance = 0;
        laying.settings.random_grout_tolerance = 0;
        laying.random = [] { return 0x8000; };
        laying.tile_colour = [] { return kLayingTile; };
    }
    void TearDown() override {
        laying.settings = Fx::MosaicSettings();
        laying.start_with_triangles = false;
        laying.random = nullptr;
        laying.tile_colour = nullptr;
        laying.forget_canvas(doc);
        Fx::free_canvas_mosaic(doc);
        EffectsTest::TearDown();
        Registered<Picture::IMosaicEffect>::set(previousMosaic);
    }
    // A stroke through the points at one pressure.
    void Stroke(const std::vector<std::pair<double, double>>& points, double pressure = 1.0) {
        laying.first_point(doc, {Fixed(points[0].first), Fixed(points[0].second)});
        for (size_t i = 1; i < points.size(); ++i)
            laying.next_point(doc, {Fixed(points[i].first), Fixed(points[i].second)}, Fixed(pressure));
        laying.stroke_end(doc);
    }
    std::vector<mosaic_tile*> Tiles() const {
        std::vector<mosaic_tile*> out;
        for (Utility::queue* q = doc->mosaic_tiles.next; q != &doc->mosaic_tiles; q = q->next)
            out.push_back(Picture::mosaic_tile_of(q));
        return out;
    }
    uint32_t Rgb(int x, int y) const {
        unsigned int p = 0;
        EXPECT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, x, 1, &p));
        return p & 0x00FFFFFFu;
    }
    static double Px(int32_t v) { return v / 65536.0; }

    Fx::MosaicLaying& laying = Fx::mosaic_laying();
    Picture::IMosaicEffect* previousMosaic = nullptr;
    Picture::canvas* doc = nullptr;
};

TEST_F(MosaicLayingTest, AStraightStrokeLaysTilesOfTheSettingsSizeAndGapAsOneStep) {
    const int steps = Steps(doc);
    orvella_test::RecordingChannel channel;
    Stroke({{10, 40.5}, {35, 40.5}, {61, 40.5}});
    const std::vector<mosaic_tile*> tiles = Tiles();
    ASSERT_EQ(tiles.size(), 5u);
    double lastRight = 10;
    for (size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        const TileOutline& o = *tiles[i]->outline;
        EXPECT_EQ(o.count, 4);
        EXPECT_NEAR(Px(o.right) - Px(o.left), 8.0, 0.01) << "the tile length";
        EXPECT_NEAR(Px(o.bottom) - Px(o.top), 10.0, 0.01) << "the tile width";
        EXPECT_NEAR(Px(o.top), 35.5, 0.01);
        EXPECT_NEAR(Px(o.left) - lastRight, 2.0, 0.02) << "the gap before it";
        lastRight = Px(o.right);
        // The end edges are across the stroke.
        EXPECT_EQ(o.points[1].x, o.points[2].x);
        const TileOutline& g = *tiles[i]->grout_outline;
        EXPECT_NEAR(Px(o.left) - Px(g.left), 2.0, 0.01) << "the grout band";
        EXPECT_NEAR(Px(g.bottom) - Px(o.bottom), 2.0, 0.01);
        EXPECT_EQ(tiles[i]->colour, kLayingTile);
        EXPECT_EQ(tiles[i]->attributes_index, 1);
    }
    // Drawn: inside the tile its colour, in the gap the grout, at an edge
    // that cuts a pixel a mix of the two.
    EXPECT_EQ(Rgb(16, 40), kLayingTile);
    EXPECT_EQ(Rgb(21, 40), kLayingGrout);
    EXPECT_EQ(Rgb(16, 60), kLayingGrout);
    const uint32_t edge = Rgb(16, 35); // the tiles' sides are at 35.5 and 45.5
    EXPECT_NE(edge, kLayingTile);
    EXPECT_NE(edge, kLayingGrout);
    EXPECT_EQ(Steps(doc), steps + 1);
    const std::string recorded = channel.text();
    EXPECT_NE(recorded.find("lay_tiles tiles 5 "), std::string::npos) << recorded;

    Picture::undo(false);
    EXPECT_TRUE(Tiles().empty());
    EXPECT_EQ(Rgb(16, 40), kLayingGrout) << "the area is grout again";
    Picture::redo();
    EXPECT_EQ(Tiles(), tiles) << "back in their places";
    EXPECT_EQ(Rgb(16, 40), kLayingTile);
}

TEST_F(MosaicLayingTest, StrokesLayTrianglesTheirPressureAndNothingWhenTooShort) {
    {
        // Shorter than the first gap: no tile, no step, no line.
        const int steps = Steps(doc);
        orvella_test::RecordingChannel channel;
        Stroke({{10, 10}, {11.9, 10}});
        EXPECT_TRUE(Tiles().empty());
        EXPECT_EQ(Steps(doc), steps);
        EXPECT_EQ(channel.text().find("lay_tiles"), std::string::npos);
    }
    // Zero pressure: the width is the minimum fraction of the base width.
    Stroke({{10, 10}, {25, 10}}, 0.0);
    ASSERT_EQ(Tiles().size(), 1u);
    EXPECT_NEAR(Px(Tiles()[0]->outline->bottom) - Px(Tiles()[0]->outline->top), 5.0, 0.01);
    // Starting with triangles: the first tile of each stroke has its apex
    // at its start, the rest are quadrilaterals.
    laying.start_with_triangles = true;
    for (double y : {40.0, 60.0}) Stroke({{10, y}, {40, y}});
    std::vector<int> counts;
    for (const mosaic_tile* t : Tiles()) counts.push_back(t->outline->count);
    EXPECT_EQ(counts, (std::vector<int>{4, 3, 4, 4, 3, 4, 4}));
    const TileOutline& triangle = *Tiles()[1]->outline;
    EXPECT_NEAR(Px(triangle.points[0].x), 12.0, 0.01) << "the apex";
    EXPECT_NEAR(Px(triangle.points[0].y), 40.0, 0.01);
}

TEST_F(MosaicLayingTest, NewTilesAreCutBackToTheGroutOfThoseLaid) {
    // A column of tiles (x 55 to 65, grout 53 to 67), then a stroke across it.
    Stroke({{60, 3}, {60, 40}});
    const size_t column = Tiles().size();
    ASSERT_GE(column, 3u);
    Stroke({{30, 18}, {90, 18}});
    const std::vector<mosaic_tile*> tiles = Tiles();
    ASSERT_GT(tiles.size(), column + 3);
    int left = 0, right = 0;
    for (size_t i = column; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        const TileOutline& o = *tiles[i]->outline;
        const bool before = Px(o.right) <= 53.001, after = Px(o.left) >= 66.999;
        EXPECT_TRUE(before || after) << Px(o.left) << ".." << Px(o.right);
        // The tile across the column keeps its larger side only.
        left += before && Px(o.right) > 52.9;
        right += after && Px(o.left) < 67.1;
    }
    EXPECT_EQ(left + right, 2) << "a tile ends at each side of the column's grout";
    EXPECT_EQ(Rgb(60, 18), kLayingTile) << "the column is untouched";
    EXPECT_EQ(Rgb(53, 18), kLayingGrout) << "in the band beside it";
    EXPECT_EQ(Rgb(66, 18), kLayingGrout);
}

TEST_F(MosaicLayingTest, TheEraserTakesTilesUnderItAsOneStepAndKeepsTheFrame) {
    doc->paper_color = 0xFF000000u | kLayingGrout;
    laying.turn_on_respect_edge(doc);
    ASSERT_EQ(Tiles().size(), 4u) << "the four frame tiles";
    const std::vector<mosaic_tile*> frame = Tiles();
    // A tile laid across the border ends the grout width inside it.
    Stroke({{-20, 40}, {20, 40}});
    const std::vector<mosaic_tile*> tiles = Tiles();
    ASSERT_GT(tiles.size(), 4u);
    for (size_t i = 4; i < tiles.size(); ++i)
        if (tiles[i]->outline->right > 0) EXPECT_GE(Px(tiles[i]->outline->left), 1.99) << i;
    Stroke({{40, 40}, {80, 40}});
    const size_t laid = Tiles().size();
    const int steps = Steps(doc);

    // Off any tile first, then twice over the same tile, then the frame.
    orvella_test::RecordingChannel channel;
    const mosaic_tile* target = Tiles()[laid - 2];
    const int32_t x = (target->outline->left + target->outline->right) / 2;
    const int32_t y = (target->outline->top + target->outline->bottom) / 2;
    laying.erase_point(doc, Fixed(100), Fixed(70));
    laying.erase_point(doc, x, y);
    laying.erase_point(doc, x + 1, y);
    laying.erase_point(doc, Fixed(60), Fixed(-2));
    laying.erase_end(doc);
    EXPECT_EQ(Tiles().size(), laid - 1);
    const std::vector<mosaic_tile*> left = Tiles();
    EXPECT_EQ(std::find(left.begin(), left.end(), target), left.end());
    EXPECT_EQ(Steps(doc), steps + 1);
    const std::string recorded = channel.text();
    EXPECT_NE(recorded.find("erase_tiles tiles 1"), std::string::npos) << recorded;
    EXPECT_EQ(Rgb(int(x >> 16), int(y >> 16)), kLayingGrout);
    for (const mosaic_tile* t : frame) EXPECT_TRUE(laying.is_edge_tile(t));
    Picture::undo(false);
    EXPECT_EQ(Tiles().size(), laid);
    EXPECT_EQ(Rgb(int(x >> 16), int(y >> 16)), kLayingTile);

    laying.turn_off_respect_edge(doc);
    EXPECT_EQ(Tiles().size(), laid - 4);
    for (const mosaic_tile* t : Tiles()) EXPECT_FALSE(laying.is_edge_tile(t));
}

TEST_F(MosaicLayingTest, AnAreaIsDrawnAgainFromItsTiles) {
    Stroke({{10, 40}, {60, 40}});
    const Image drawn = Read(doc);
    // Paint over everything, then draw areas again.
    Write(doc, Image(drawn.size(), 0x00777777u));
    const Image painted = Read(doc);
    for (const std::vector<int32_t>& outside :
         {std::vector<int32_t>{Fixed(-30), 0, Fixed(-1), Fixed(80)}, std::vector<int32_t>{0, Fixed(-20), Fixed(120), 0},
          std::vector<int32_t>{Fixed(120), 0, Fixed(130), Fixed(80)}}) {
        std::vector<int32_t> area = outside;
        laying.rerender_mosaic_rect(doc, area.data(), false);
        EXPECT_EQ(Read(doc), painted) << "wholly outside: nothing";
    }
    std::vector<int32_t> larger{Fixed(-50), Fixed(-50), Fixed(500), Fixed(500)};
    laying.rerender_mosaic_rect(doc, larger.data(), false);
    Image expected = drawn;
    EXPECT_EQ(Read(doc), expected) << "the whole canvas, as it was drawn";
    // A part: only its pixels change.
    Write(doc, painted);
    std::vector<int32_t> part{Fixed(14.5), Fixed(38), Fixed(30), Fixed(50.2)};
    laying.rerender_mosaic_rect(doc, part.data(), false);
    const Image now = Read(doc);
    for (int y = 0; y < doc->height; ++y)
        for (int x = 0; x < doc->width; ++x) {
            const size_t i = size_t(y) * doc->width + size_t(x);
            const bool inside = x >= 14 && x < 30 && y >= 38 && y < 51;
            ASSERT_EQ(now[i], inside ? drawn[i] : painted[i]) << x << "," << y;
        }
}

} // namespace
} // namespace effects_test
