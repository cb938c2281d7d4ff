// A tessellation applied in the started program, as the Make Mosaic panel
// applies it: the document's mosaic becomes one tile per Voronoi cell or per
// triangle, drawn in the current colour over the grout, as one step that
// Undo takes back; its recording plays back to the same tiles and pixels; a
// tessellation without points changes nothing.
#include "brush/engine/chosen_brush.h"
#include "effects/esoterica/mosaic_store.h"
#include "effects/esoterica/tess_apply.h"
#include "effects/esoterica/tess_panel.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo_mosaic.h"
#include "program_fixture.h"
#include "support/session_text.h"
#include "utility/queues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_tessellation_test {

namespace Tess = Zantiq::Orvella::Effects::Tessellation;

class ProgramTessellation : public app_test::DocumentProgramTest {
protected:
    int Steps() { return countqueue(&doc->undo_queue); }
    // Whether the program's chosen brush takes the clone colour, as the dialog
    // is handed it.
    static bool CloneColour() { return Zantiq::Orvella::Brush::ChosenBrush::get().definition().clone_sample != 0; }
    std::vector<mosaic_tile*> Tiles() {
        std::vector<mosaic_tile*> tiles;
        for (Utility::queue* q = doc->mosaic_tiles.next; q != &doc->mosaic_tiles; q = q->next)
            tiles.push_back(Picture::mosaic_tile_of(q));
        return tiles;
    }
    uint32_t Pixel(int x, int y) {
        unsigned int p = 0;
        EXPECT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, x, 1, &p));
        return p;
    }
    void Stripes() {
        std::vector<uint32_t> row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] = 0xFF000000u | uint32_t((x * 9 + y * 3) & 0xFF) << 8;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    // A tessellation of the document by the even layout.
    void Points() {
        panel.init_data(doc->width, doc->height);
        ASSERT_GT(panel.on_add_points_button({}), 10);
    }
    struct Laid {
        uint32_t colour;
        std::vector<Zantiq::Orvella::Imaging::TilePoint> outline, grout;
        bool operator==(const Laid&) const = default;
    };
    std::vector<Laid> LaidTiles() {
        std::vector<Laid> out;
        for (mosaic_tile* t : Tiles())
            out.push_back({t->colour, t->outline->points, t->grout_outline->points});
        return out;
    }

    Tess::TessellationPanel panel;
};

TEST_F(ProgramTessellation, ApplyingLaysOneTilePerCellInOneStepThatUndoTakesBackAndThatPlaysBack) {
    for (short kind : {Tess::kTessVoronoiCells, Tess::kTessTriangles}) {
        SCOPED_TRACE(kind);
        Stripes();
        const std::vector<uint32_t> before = Read(doc);
        const std::vector<mosaic_tile*> tiles_before = Tiles();
        Points();
        panel.onComboBoxChanged(kind, Tess::kTessTileListName);
        std::vector<Tess::TessShape> shapes = Tess::tess_shapes(*panel.subdivision(), kind);
        const uint32_t colour = Tess::tess_tile_colour(CloneColour())({0, 0});
        const int steps = Steps();

        orvella_test::RecordingChannel recording;
        Tess::TessApplied applied = Tess::tess_apply_in_program(panel, doc, CloneColour());
        const std::vector<unsigned char> recorded = recording.bytes();
        ASSERT_TRUE(applied.applied);
        EXPECT_FALSE(applied.ran_out);
        EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
        EXPECT_EQ(Steps(), steps + 1) << "one step";
        const std::vector<mosaic_tile*> tiles = Tiles();
        ASSERT_EQ(int(tiles.size()), applied.tiles);
        ASSERT_GT(tiles.size(), 10u);
        for (mosaic_tile* t : tiles)
            EXPECT_EQ(t->colour & 0x00FFFFFFu, colour & 0x00FFFFFFu);
        // The tiles are drawn in their colour over the grout: a Voronoi cell
        // holds its site, well inside its inset outline.
        const uint32_t grout = doc->paper_color & 0x00FFFFFFu;
        int grout_pixels = 0, tile_pixels = 0;
        for (uint32_t p : Read(doc)) {
            if ((p & 0x00FFFFFFu) == grout) ++grout_pixels;
            if ((p & 0x00FFFFFFu) == (colour & 0x00FFFFFFu)) ++tile_pixels;
        }
        EXPECT_GT(tile_pixels, grout_pixels) << "tiles cover most of the canvas";
        EXPECT_GT(grout_pixels, 0) << "with grout between them";
        if (kind == Tess::kTessVoronoiCells)
            for (const Tess::TessShape& s : shapes)
                if (s.colour_point.x >= 1 && s.colour_point.y >= 1 &&
                    s.colour_point.x < doc->width - 1 && s.colour_point.y < doc->height - 1)
                    EXPECT_EQ(Pixel(int(s.colour_point.x), int(s.colour_point.y)) & 0x00FFFFFFu,
                              colour & 0x00FFFFFFu);
        const std::vector<uint32_t> after = Read(doc);
        const std::vector<Laid> laid = LaidTiles();
        EXPECT_EQ(panel.point_count(), 0) << "the panel starts a new tessellation";

        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(Tiles(), tiles_before);
        EXPECT_EQ(Read(doc), before);
        EXPECT_EQ(Steps(), steps);

        // The recording, as the program saves and plays scripts (text), lays
        // the same tiles to the text's hundredth of a pixel; played again, it
        // draws the same pixels bit for bit.
        std::string text = orvella_test::session_to_text(recorded);
        text = text.substr(text.find('\n', text.find("script_version_number")) + 1);
        ASSERT_EQ(Play("tessellation.txt", text), "");
        const std::vector<Laid> played = LaidTiles();
        ASSERT_EQ(played.size(), laid.size());
        for (size_t i = 0; i < laid.size(); ++i) {
            EXPECT_EQ(played[i].colour, laid[i].colour);
            ASSERT_EQ(played[i].outline.size(), laid[i].outline.size());
            for (size_t k = 0; k < laid[i].outline.size(); ++k) {
                EXPECT_NEAR(played[i].outline[k].x, laid[i].outline[k].x, 330);
                EXPECT_NEAR(played[i].outline[k].y, laid[i].outline[k].y, 330);
            }
        }
        // The colours: the played reset line sets the mask bytes with the
        // grout, which applying keeps.
        const std::vector<uint32_t> replayed = Read(doc);
        size_t differing = 0;
        for (size_t i = 0; i < after.size(); ++i)
            if ((replayed[i] & 0x00FFFFFFu) != (after[i] & 0x00FFFFFFu)) ++differing;
        EXPECT_LT(differing, after.size() / 20) << "only edge pixels may differ";
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        ASSERT_EQ(Play("tessellation.txt", text), "");
        EXPECT_EQ(Read(doc), replayed) << "the same script, the same pixels";
    }
}

TEST_F(ProgramTessellation, WithoutPointsApplyingChangesNothing) {
    Stripes();
    const std::vector<uint32_t> before = Read(doc);
    panel.init_data(doc->width, doc->height);
    const int steps = Steps();
    orvella_test::RecordingChannel recording;
    EXPECT_FALSE(Tess::tess_apply_in_program(panel, doc, CloneColour()).applied);
    EXPECT_EQ(recording.text(), "");
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Read(doc), before);
    EXPECT_TRUE(Tiles().empty());
}

} // namespace program_tessellation_test
