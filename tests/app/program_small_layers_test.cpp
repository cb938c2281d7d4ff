// Layers made and painted by script lines cost their pixels: once a
// stroke is done, each cell it painted whose pixels lie in a small rectangle
// gives its tile back and keeps that rectangle; the next stroke's undo copy
// shares it, and undo and redo show the pixels of each step.
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo_entry.h"
#include "program_fixture.h"
#include "rip/picture_database.h"
#include "rip/tile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;
namespace RIP = Zantiq::Orvella::RIP;
namespace Utility = Zantiq::Orvella::Utility;

namespace program_small_layers_test {

using ProgramSmallLayers = app_test::DocumentProgramTest;

// A stroke of four points along 24 pixels of row y from x, from time `time`.
std::string Stroke(int x, int y, int time) {
    std::string s = "stroke_start\n";
    for (int i = 0; i < 4; ++i)
        s += "pnt x " + std::to_string(x + 8 * i) + ".0 y " + std::to_string(y) + ".0 time " +
             std::to_string(time + i) + " prs 1.0\n";
    return s + "stroke_end\n";
}

// Cells whose pixels a tile holds (not a patch's tile filled for reading)
// and cells kept as patches.
struct Cells {
    size_t tiles = 0, patches = 0;
};

Cells CellsOf(RIP::IPictureDatabase* db) {
    Cells cells;
    for (int i = 0; db != nullptr && i < int(db->TilesAcross()) * db->TilesDown(); ++i) {
        const bool patch = (db->Cell(i).Flags() & RIP::CTL_PATCH) != 0;
        cells.tiles += db->Cell(i).Tile() != nullptr && !patch;
        cells.patches += patch;
    }
    return cells;
}

TEST_F(ProgramSmallLayers, LayersMadeAndPaintedByScriptKeepTheirPixelsNotATile) {
    const int made = 30;
    std::string lines;
    for (int i = 0; i < made; ++i) {
        lines += "create_floater x 0 y 0 width 8 height 8\n" + Stroke(20 + i % 5 * 40, 20 + i / 5 * 30, 100 + 10 * i);
    }
    ASSERT_EQ(Play(lines), "");
    ASSERT_EQ(countqueue(&doc->children), made);
    Cells all;
    for (Utility::queue* link = doc->children.next; link != &doc->children; link = link->next) {
        auto* l = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(link));
        ASSERT_NE(l, nullptr);
        const Cells cells = CellsOf(l->pixel_db.get());
        all.tiles += cells.tiles;
        all.patches += cells.patches;
    }
    EXPECT_GE(all.patches, size_t(made)) << "each layer keeps what its stroke painted";
    EXPECT_EQ(all.tiles, 0u);

    // A second stroke on the top layer: its undo copy shares the patch the
    // layer had, and undo and redo show each step's pixels.
    auto* top = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(doc->children.prev));
    ASSERT_NE(top, nullptr);
    const std::vector<uint32_t> first = app_test::PicturePixels(top);
    ASSERT_EQ(Play(Stroke(20 + (made - 1) % 5 * 40, 30 + (made - 1) / 5 * 30, 1000)), "");
    const std::vector<uint32_t> second = app_test::PicturePixels(top);
    ASSERT_NE(second, first);
    EXPECT_EQ(CellsOf(top->pixel_db.get()).tiles, 0u);
    Picture::undo_stack_entry* entry = doc->get_latest_active_undo();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->undo_db.valid());
    const Cells saved = CellsOf(entry->undo_db.get());
    EXPECT_EQ(saved.tiles, 0u) << "the undo copy shares the patch";
    EXPECT_GE(saved.patches, 1u);
    Picture::undo(false);
    EXPECT_EQ(app_test::PicturePixels(top), first);
    Picture::redo();
    EXPECT_EQ(app_test::PicturePixels(top), second);
}

} // namespace program_small_layers_test
