// The image hose in the started program: nozzles loaded by script line from
// the remembered image-hose folder (their notes give the grid; a name that
// could reach outside the folder, a missing file and a note of no grid are
// refused with a message), the hose's check boxes, and strokes of an
// image-hose brush that stamp the nozzle's items, the same each time, and
// undo.
#include "app/headless_documents.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/image_hose.h"
#include "content/types/nozzle_hose.h"
#include "fileio/dialog_locations.h"
#include "picture/canvas.h"
#include "picture/picture_fill.h"
#include "platform/strings/string_conversions.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace program_image_hose_test {

namespace Content = Zantiq::Orvella::Content;
using Zantiq::Orvella::App::NewHeadlessDocument;
using Zantiq::Orvella::App::SaveDocumentPicture;

class ProgramImageHose : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        app_test::DocumentProgramTest::SetUp();
        folder = scratch.folder("hose/nozzles");
        fileio::FileLocation(fileio::DialogLocation::ImageHose)->set(utf8_to_w(folder + "/"));
    }
    // A nozzle document of 2 x 2 items of 8 x 8 pixels, each of its own
    // colour, with `note`, saved as `path`; the document painted on again
    // stays in front.
    void SaveNozzle(const std::string& path, const std::string& note) {
        canvas* painting = canvas::GetCanvasMainBuffer();
        canvas* nozzle = NewHeadlessDocument(16, 16, "nozzle", 0x00FFFFFFu);
        ASSERT_NE(nozzle, nullptr);
        const uint32_t colours[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00808080u};
        for (int k = 0; k < 4; ++k) {
            Rect cell = {int16_t((k / 2) * 8), int16_t((k % 2) * 8), int16_t((k / 2) * 8 + 8),
                         int16_t((k % 2) * 8 + 8)};
            ASSERT_TRUE(fill_picture_rect(nozzle, &cell, colours[k], true, false));
        }
        nozzle->note.FromUTF8(note.c_str());
        ASSERT_TRUE(SaveDocumentPicture(nozzle, path));
        canvas::SetCanvasMainBuffer(painting);
    }
    bool AlertShown(const std::string& part) const {
        return std::any_of(alerts.texts.begin(), alerts.texts.end(),
                           [&](const std::string& t) { return t.find(part) != std::string::npos; });
    }
    std::string folder;
};

TEST_F(ProgramImageHose, ALoadNozzleLineReadsTheNamedNozzleOfTheHoseFolder) {
    SaveNozzle(folder + "/tiles.rif", "image hose 2 by 2 items (height 8, width 8)");
    ASSERT_EQ(Play("load_nozzle \"tiles.rif\"\n"), "");
    ASSERT_TRUE(image_hose().loaded());
    const NozzleGrid& grid = image_hose().grid();
    EXPECT_EQ(grid.columns, 2);
    EXPECT_EQ(grid.rows, 2);
    EXPECT_EQ(grid.index_rank, 2);
    EXPECT_EQ(grid.item_width, 8);
    const Content::NozzlePicture* current = Content::NozzleHose().current();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->name, L"tiles");
    EXPECT_TRUE(current->outsideLibrary);

    // The grid option follows its line.
    ASSERT_EQ(Play("use_brush_grid checked\nadd_to_mask checked\n"), "");
    EXPECT_TRUE(image_hose().use_brush_grid());
    ASSERT_EQ(Play("use_brush_grid unchecked\n"), "");
    EXPECT_FALSE(image_hose().use_brush_grid());
}

// The script's name is joined to the folder: one with a separator or ".."
// would read a nozzle from anywhere, so it is refused with a message and
// the nozzle before stays.
TEST_F(ProgramImageHose, ANameThatCouldLeaveTheHoseFolderIsRefused) {
    SaveNozzle(folder + "/../outside.rif", "image hose 4 items (height 8, width 8)");
    SaveNozzle(folder + "/inside.rif", "image hose 4 items (height 8, width 8)");
    ASSERT_EQ(Play("load_nozzle \"inside.rif\"\n"), "");
    ASSERT_TRUE(image_hose().loaded());
    for (const char* name : {"../outside.rif", "sub/../../outside.rif", "..", "/tmp/outside.rif"}) {
        SCOPED_TRACE(name);
        alerts.texts.clear();
        (void)Play(std::string("load_nozzle \"") + name + "\"\n");
        EXPECT_TRUE(AlertShown("outside the image-hose folder"));
        ASSERT_NE(Content::NozzleHose().current(), nullptr);
        EXPECT_EQ(Content::NozzleHose().current()->name, L"inside") << "the nozzle before stays";
    }
}

TEST_F(ProgramImageHose, AMissingNozzleOrANoteOfNoGridFailsTheLineWithItsMessage) {
    // No file, and the open dialog cancelled: alert 333.
    (void)Play("load_nozzle \"absent.rif\"\n");
    EXPECT_FALSE(image_hose().loaded());
    EXPECT_TRUE(AlertShown("no nozzle file was chosen")) << "alert 333";

    // 9 cells for 12 items: alert 334, nothing current.
    SaveNozzle(folder + "/short.rif", "IMAGE HOSE 4 BY 3 ITEMS (HEIGHT 5, WIDTH 5)");
    alerts.texts.clear();
    (void)Play("load_nozzle \"short.rif\"\n");
    EXPECT_FALSE(image_hose().loaded());
    EXPECT_TRUE(AlertShown("does not describe a grid")) << "alert 334";
}

// A stroke across the document with the hose in sequence.
std::string HoseStroke() {
    return "stroke_start\npnt x 40.0 y 60.0 time 100 prs 1.0\npnt x 200.0 y 80.0 time 101 prs 1.0\n"
           "pnt x 360.0 y 60.0 time 102 prs 1.0\nstroke_end\n";
}

TEST_F(ProgramImageHose, AnImageHoseStrokeStampsTheNozzlesItemsAndUndoes) {
    SaveNozzle(folder + "/tiles.rif", "image hose 4 items (height 8, width 8)");
    const std::vector<uint32_t> before = Read(doc);
    const std::string lines = "load_nozzle \"tiles.rif\"\nstroke_type 3\nrank_1 11\n" + HoseStroke();
    ASSERT_EQ(Play(lines), "");
    ASSERT_EQ(glbOrvella.bdef.stroke_type, 3);
    const std::vector<uint32_t> painted = Read(doc);
    // Every changed pixel is one of the items' colours, and each item came.
    const uint32_t colours[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00808080u};
    int changed = 0, seen[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < painted.size(); ++i) {
        if (painted[i] == before[i]) continue;
        ++changed;
        for (int k = 0; k < 4; ++k)
            if ((painted[i] & 0x00FFFFFFu) == colours[k]) ++seen[k];
    }
    EXPECT_GT(changed, 200);
    for (int k = 0; k < 4; ++k) EXPECT_GT(seen[k], 0) << "item " << k;

    // The same lines on the same start paint the same pixels.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo takes the stamps back";
    ASSERT_EQ(Play(lines), "");
    EXPECT_EQ(Read(doc), painted);
}

// A nozzle chosen from the shipped library stamps its items too: at a
// brush size that gives the items their own size (a quarter of their width
// and height) and a spacing of two radii, one beside the next.
TEST_F(ProgramImageHose, ALibraryNozzlePaintsItsItems) {
    const std::vector<uint32_t> before = Read(doc);
    ASSERT_EQ(Play("nozzle_change \"Nozzles\" \"Pebbles\"\nstroke_type 3\nrank_1 11\n"
                   "max_size_slider 16.0\nadvance_slider 2.0\n"), "");
    EXPECT_NEAR(glbOrvella.bdef.radius, 16.0f, 0.01f);
    ASSERT_TRUE(image_hose().loaded());
    EXPECT_EQ(image_hose().grid().columns, 4);
    EXPECT_EQ(image_hose().grid().rows, 2);
    ASSERT_EQ(Play(HoseStroke()), "");
    const std::vector<uint32_t> painted = Read(doc);
    int changed = 0;
    for (std::size_t i = 0; i < painted.size(); ++i) changed += painted[i] != before[i];
    EXPECT_GT(changed, 2000) << "items beside each other";
}

} // namespace program_image_hose_test
