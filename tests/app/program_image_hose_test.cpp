// The image hose in the started program: nozzles loaded by script line from
// the remembered image-hose folder (their notes give the grid; a name that
// could reach outside the folder, a missing file and a note of no grid are
// refused with a message) and the hose's check boxes.
#include "app/headless_documents.h"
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

} // namespace program_image_hose_test
