// The sketchbook in the started program: its script lines open (or create)
// a book, add, duplicate, remove and turn pages, import and export pictures
// and save, and the book's file holds what the program shows; sketchbook
// mode makes File Save write the book; the menu items run the same commands.
#include "app/feature.h"
#include "app/sketchbook_app.h"
#include "commands/command_table.h"
#include "formats/foreign_files.h"
#include "picture/canvas.h"
#include "program_fixture.h"
#include "script/replay_paths.h"
#include "sketchbook/brush_drawer.h"
#include "sketchbook/sketchbook.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace program_sketchbook_test {

namespace Orvella = Zantiq::Orvella;
using Orvella::Zezezuzi::Sketchbook;

class ProgramSketchbook : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        books = scratch.folder("books");
        Orvella::Script::ReplayPaths().SetAllowedRoots({books});
    }
    void TearDown() override {
        Sketchbook& book = Sketchbook::getInstance();
        if (book.isOpen()) {
            (void)Sketchbook::saveBook(false);
            book.finalize();
            book.finalizeIO();
        }
        Orvella::Script::ReplayPaths().UseDefaultRoots();
        DocumentProgramTest::TearDown();
    }
    // The path as a script line writes it.
    static std::string Scripted(const std::string& path) { return pathname_to_script_encoded_path(path); }
    std::string books;
    static bool run_command(const char* key) { return execute_command(key, CMDParams(0, 0, key, "", key)); }
    static std::vector<std::string> StoredOrder(const std::string& path) {
        Orvella::Zezezuzi::SketchbookSQLiteIO again(".sketchpad");
        std::string error;
        EXPECT_TRUE(again.createSketchbook(path, {}, error)) << error;
        return again.pages;
    }
};

TEST_F(ProgramSketchbook, ScriptLinesRoundTrip) {
    for (const std::string line : {"sketchbook_open \":tmp:a b.sketchpad\"\n", "sketchbook_new_page\n",
                                   "sketchbook_duplicate_page\n", "sketchbook_remove_page\n", "sketchbook_next_page\n",
                                   "sketchbook_previous_page\n", "sketchbook_import \":tmp:in.png\"\n",
                                   "sketchbook_export \":tmp:out.png\"\n", "sketchbook_save\n",
                                   "sketchbook_save_as \":tmp:c.sketchpad\"\n"}) {
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(line, &ok);
        EXPECT_TRUE(ok) << line;
        EXPECT_EQ(orvella_test::session_to_text(bytes), line);
    }
}

TEST_F(ProgramSketchbook, ScriptedPagesAreTheBooksPagesAfterReopening) {
    const std::string path = books + "/trip.sketchpad";
    Orvella::Formats::PictureDescription picture;
    picture.width = 20;
    picture.height = 10;
    picture.rgba.assign(20 * 10 * 4, 255);
    for (size_t i = 0; i < picture.rgba.size(); i += 4) picture.rgba[i] = uint8_t(i);
    ASSERT_TRUE(Orvella::Formats::WritePictureFile(picture, books + "/in.png",
                                                   Orvella::Formats::FileType::PNG).ok);
    ASSERT_EQ(Play("sketchbook_open \"" + Scripted(path) + "\"\n"
                   "sketchbook_new_page\n"
                   "sketchbook_new_page\n"
                   "sketchbook_previous_page\n"
                   "sketchbook_duplicate_page\n"
                   "sketchbook_import \"" + Scripted(books + "/in.png") + "\"\n"
                   "sketchbook_export \"" + Scripted(books + "/out.png") + "\"\n"
                   "sketchbook_next_page\n"
                   "sketchbook_remove_page\n"
                   "sketchbook_save\n"),
              "");
    Sketchbook& book = Sketchbook::getInstance();
    for (const std::string& line : reporter.lines) ADD_FAILURE() << line;
    for (const auto& line : alerts.texts) ADD_FAILURE() << line;
    EXPECT_EQ(book.pages, (std::vector<std::string>{"1", "2", "4", "5"}));
    EXPECT_EQ(book.currentPage, "5");
    ASSERT_NE(book.currentCanvas, nullptr);
    EXPECT_EQ(canvas::GetCanvasMainBuffer(), book.currentCanvas) << "the page shown is the current document";
    EXPECT_EQ(StoredOrder(path), book.pages);
    const Orvella::Formats::ReadResult exported = Orvella::Formats::ReadPictureFile(books + "/out.png");
    ASSERT_TRUE(exported.ok) << exported.error;
    EXPECT_EQ(exported.picture.rgba, picture.rgba);
    // A page line without a book is said and stops the script.
    book.finalize();
    book.finalizeIO();
    reporter.lines.clear();
    (void)Play("sketchbook_new_page\n");
    ASSERT_FALSE(reporter.lines.empty());
    EXPECT_NE(reporter.lines.front().find("no sketchbook is open"), std::string::npos) << reporter.lines.front();
}

TEST_F(ProgramSketchbook, SketchbookModeMakesFileSaveWriteTheBook) {
    const std::string path = books + "/mode.sketchpad";
    ASSERT_EQ(Play("sketchbook_open \"" + Scripted(path) + "\"\n"), "");
    Orvella::Feature::Enable("Sketchbook");
    Sketchbook& book = Sketchbook::getInstance();
    ASSERT_NE(book.currentCanvas, nullptr);
    book.currentCanvas->changes.setSilently(true);
    ASSERT_TRUE(run_command("MenuFile|Save"));
    EXPECT_FALSE(bool(book.currentCanvas->changes)) << "the page was written into the book";
    ASSERT_TRUE(run_command("MenuPage|New_Page"));
    ASSERT_TRUE(run_command("MenuWindow|Previous_Canvas"));
    EXPECT_EQ(book.currentPage, "1");
    EXPECT_EQ(StoredOrder(path), (std::vector<std::string>{"1", "2"}));
    ASSERT_TRUE(run_command("MenuWindow|Toggle_Brush_Drawer"));
    EXPECT_TRUE(Orvella::Zezezuzi::BrushDrawerOpen());
    ASSERT_TRUE(run_command("MenuWindow|Toggle_Brush_Drawer"));
    EXPECT_FALSE(Orvella::Zezezuzi::BrushDrawerOpen());
    Orvella::Feature::Finalize();
    SetUpProcess();
}

} // namespace program_sketchbook_test
