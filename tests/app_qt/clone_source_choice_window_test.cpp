// Choosing a clone source in the program on screen: a point Alt-clicked in
// one document stays the source while another is painted, every open
// document is offered in the clone-source panel's menu, Open Source Image
// embeds a picture file, and "Current pattern" makes the pattern the source.
#include "window_fixture.h"

#include "brush/engine/clone_mapping.h"
#include "brushlib/current_variant.h"
#include "commands/command_table.h"
#include "document/documents.h"
#include "palettes/clone_source_palette.h"
#include "picture/canvas.h"
#include "picture/clone_sources.h"
#include "picture/tile_store.h"
#include "tools/brush_substitution.h"
#include "support/current_brush.h"

#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace clone_source_choice_window_test {
namespace {

namespace Orvella = Zantiq::Orvella;

// An open panel that chooses one file.
class ChosenFile : public Orvella::App::IFilePanels {
public:
    // The prompt text is ignored and path is read at each call, so a test can change the file
    // between two commands without installing the panel again.
    std::string chooseFileToOpen(const std::string&) override { return path; }
    std::string path;
};

class CloneSourceChoiceWindow : public window_test::WindowTest {
protected:
    // The clone control and clone source are shared beyond one test, so they are reset before the
    // base TearDown and no pointer to this test's documents is carried into the next one.
    // Finalizing the substitution ends what an Alt-click started.
    void TearDown() override {
        *engine().clone_control = Brush::clone_control_state{};
        Picture::clone_source = nullptr;
        Orvella::Tools::BrushSubstitution::finalize();
        WindowTest::TearDown();
    }
    // Puts the script header before the given lines, writes them to a scratch file and plays it
    // through the shell. The result is the shell's message, which the tests expect to be empty on
    // success.
    std::string Play(const std::string& name, const std::string& lines) {
        return shell->handle(
            {"play", scratch.write(name, "is_orvella_3\nscript_version_number version 15\n" + lines)});
    }
    static uint32_t Pixel(Picture::picture* c, int x, int y) {
        unsigned int pixel = 0;
        // The store takes the row before the column, hence y, x. A failed read is reported but
        // does not stop the test, and yields 0, which is black.
        EXPECT_TRUE(tile_store::get_row(c->pixel_db.get(), y, x, 1, &pixel));
        return pixel & 0x00FFFFFFu;
    }
    // A red document, then a white one made current after it.
    void RedThenWhite() {
        // NewDocumentInView replaces document and view, so the first document is remembered in red
        // before the second is made.
        NewDocumentInView(120, 90);
        ASSERT_EQ(Play("red.txt", "edit_fill apreture_type 0 amount 1 red1 200 green1 10 blue1 20\n"), "");
        red = document;
        NewDocumentInView(120, 90);
        ASSERT_NE(document, red);
    }
    // Whether a stroke across the middle of the current document brought red in.
    bool StrokeClonesRed() {
        // Needs a cloner brush already chosen. Of the 60 pixels from x = 30 to 89, more than 30
        // must have red above 150 and green below 80. The fill (200, 10, 20) passes; white (255,
        // 255, 255) fails on green. The margin leaves room for soft or uneven strokes, and the
        // stroke's ends are not sampled.
        DragOn(view, At(20, 45), At(100, 45));
        int reddish = 0;
        for (int x = 30; x < 90; ++x) {
            const uint32_t p = Pixel(document, x, 45);
            reddish += (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) < 80;
        }
        return reddish > 30;
    }
    static Orvella::Palettes::SourceImagePalette* Panel() { return Orvella::Palettes::SourceImagePalette::Existing(); }
    Picture::canvas* red = nullptr;
};

TEST_F(CloneSourceChoiceWindow, AnAltClickedDocumentStaysTheSourceOfAnother) {
    NewDocumentInView(120, 90);
    ASSERT_EQ(Play("red.txt", "edit_fill apreture_type 0 amount 1 red1 200 green1 10 blue1 20\n"), "");
    red = document;
    ASSERT_TRUE(Orvella::BrushLib::goto_brush_by_key(L"Cloners", L"Straight Cloner"));
    view->setFocus();
    // The source point is set while the red document is current, at the spot where the later
    // stroke starts in the other document.
    QTest::mouseClick(view, Qt::LeftButton, Qt::AltModifier, At(20, 45));
    ASSERT_EQ(Picture::clone_source, red);
    NewDocumentInView(120, 90);
    ASSERT_NE(document, red);
    EXPECT_EQ(Picture::clone_source, red) << "the other document stays the clone source";
    EXPECT_TRUE(StrokeClonesRed());
}

TEST_F(CloneSourceChoiceWindow, EveryOpenDocumentIsOfferedAndAnotherOneBecomesAnEmbeddedSource) {
    RedThenWhite();
    Menu("Panel|CloneSource");
    screen_check::Settle();
    Orvella::Palettes::SourceImagePalette* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_GE(panel->m_openFlyout.count(), 2u);
    QString redName;
    // The menu is looked up by file name to get the exact text PaletteMenu needs. If no entry
    // matches, redName stays empty and the test stops before the menu is used.
    for (unsigned long i = 0; i < panel->m_openFlyout.count(); ++i) {
        EXPECT_TRUE(panel->m_openFlyout.getIsEnabledAtIndex(i)) << "entry " << i;
        if (panel->m_openFlyout.getValueAtIndex(i) == std::wstring(red->file_name))
            redName = QString::fromStdWString(panel->m_openFlyout.getValueAtIndex(i));
    }
    ASSERT_FALSE(redName.isEmpty());
    PaletteMenu("CloneSource", redName);
    ASSERT_EQ(document->clone_images.size(), 1u) << "the red document embedded into the current one";
    // The source is now the current document's embedded picture, not the red document itself. Its
    // pixel 0x00C80A14 is the fill colour: 200, 10 and 20 in hexadecimal.
    EXPECT_EQ(Picture::clone_source, document->clone_picture);
    EXPECT_EQ(Pixel(document->clone_picture, 60, 45), 0x00C80A14u);
    ASSERT_TRUE(Orvella::BrushLib::goto_brush_by_key(L"Cloners", L"Soft Cloner"));
    // Choosing a brush brings its own clone type with it, so the type is set after the brush. No
    // source point is clicked, and since the picture is one flat red, the position sampled does
    // not matter.
    ASSERT_EQ(Play("normal.txt", "clone_type 0\n"), "");
    EXPECT_TRUE(StrokeClonesRed());
}

TEST_F(CloneSourceChoiceWindow, OpenSourceImageEmbedsAPictureFile) {
    RedThenWhite();
    Picture::canvas* white = document;
    // Saving works on the current document, so red is made current for it. White is then brought
    // back, because the opened picture is embedded into whichever document is current.
    Orvella::Document::goto_buffer(red);
    const std::string picture = scratch / "red.png";
    ASSERT_EQ(shell->handle({"save", picture}), "");
    Orvella::Document::goto_buffer(white);
    ASSERT_EQ(Picture::canvas::GetCanvasMainBuffer(), white);
    ChosenFile chosen;
    chosen.path = picture;
    // Setting the panels returns the ones in use before, kept so they can be put back after the
    // command.
    Orvella::App::IFilePanels* before = Orvella::App::FilePanels::set(&chosen);
    ASSERT_TRUE(execute_command("CloneSourceOptions|OpenSourceImage",
                                CMDParams(0, 0, "CloneSourceOptions|OpenSourceImage", "", "")));
    Orvella::App::FilePanels::set(before);
    ASSERT_EQ(white->clone_images.size(), 1u);
    EXPECT_EQ(Picture::clone_source, white->clone_picture);
    EXPECT_EQ(Pixel(white->clone_picture, 60, 45), 0x00C80A14u);
    // A file that holds no picture embeds nothing.
    chosen.path = scratch.write("not-a-picture.png", "text");
    before = Orvella::App::FilePanels::set(&chosen);
    (void)execute_command("CloneSourceOptions|OpenSourceImage",
                          CMDParams(0, 0, "CloneSourceOptions|OpenSourceImage", "", ""));
    // The panels are put back before the count is checked, since chosen lives only as long as this
    // test. The count stays at 1, the image embedded by the first command.
    Orvella::App::FilePanels::set(before);
    EXPECT_EQ(white->clone_images.size(), 1u);
}

TEST_F(CloneSourceChoiceWindow, TheCurrentPatternBecomesTheSource) {
    NewDocumentInView(120, 90);
    Menu("Panel|CloneSource");
    Orvella::Palettes::SourceImagePalette* panel = Panel();
    ASSERT_NE(panel, nullptr);
    // With the source cleared, a non-null one below can only come from the panel. Setting Image
    // first makes the switch to the pattern a real change even if the pattern was already
    // selected.
    Picture::clone_source = nullptr;
    panel->m_sourceType.setValue(L"Image", nullptr);
    panel->m_sourceType.setValue(Orvella::Palettes::kCloneSourcePattern, nullptr);
    ASSERT_NE(Picture::clone_source, nullptr) << "the current pattern is the clone source";
    EXPECT_TRUE(Picture::clone_source->is_pattern);
    ASSERT_TRUE(Orvella::BrushLib::goto_brush_by_key(L"Cloners", L"Straight Cloner"));
    // Read before the stroke, as the colour of untouched paper. Pattern pixels that happen to
    // match it count as unchanged, so just over half of the 60 samples is enough.
    const uint32_t paper = Pixel(document, 60, 45);
    DragOn(view, At(20, 45), At(100, 45));
    int changed = 0;
    for (int x = 30; x < 90; ++x) changed += Pixel(document, x, 45) != paper;
    EXPECT_GT(changed, 30) << "the cloner paints the pattern";
}

} // namespace
} // namespace clone_source_choice_window_test
