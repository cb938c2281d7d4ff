// The pattern and halftone dialogs and the Patterns palette in the program on
// screen: Capture Pattern from the palette's menu shows the tiled preview,
// and OK with a name and a wrap stores the selection as a pattern of the
// shipped library; Make Paper shows its preview and makes the paper named in
// it; the Window menu shows the Patterns palette listing the library, and
// its scale slider rebuilds the installed pattern at the scale.
#include "window_fixture.h"

#include "app/pattern_capture.h"
#include "content/types/typed_libraries.h"
#include "fileio/riff_document.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "selection/rect_selection.h"
#include "selection/selection_state.h"

#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>

#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace patterns_window_test {
namespace {

using window_test::WindowTest;
namespace Content = Zantiq::Orvella::Content;

// Each test starts from the shipped pattern library: a launch of its own.
class PatternsWindow : public window_test::OwnStartWindowTest {
protected:
    // The document becomes a checkerboard of cells 4 pixels wide and 6 high, so a pixel's colour
    // tells its place. At x 27, y 15 the sum is 27 / 4 + 15 / 6 = 6 + 2 = 8, even, which gives
    // 0x002040F0.
    void SetUp() override {
        WindowTest::SetUp();
        // A fatal failure inside a called function returns from that function alone, so it is
        // asked for here before the document is used.
        if (HasFatalFailure()) return;
        NewDocumentInView(80, 60);
        if (HasFatalFailure()) return;
        std::vector<unsigned int> row(80);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 80; ++x) row[size_t(x)] = ((x / 4 + y / 6) % 2) ? 0x00F02020u : 0x002040F0u;
            ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 0, 80, row.data()));
        }
    }
    // The widest picture a dialog or palette shows.
    static int PictureWidth(QWidget& in) {
        // Stays 0 when no label holds a picture, so a missing preview fails the callers' width
        // checks.
        int widest = 0;
        for (QLabel* label : in.findChildren<QLabel*>())
            if (!label->pixmap().isNull()) widest = std::max(widest, label->pixmap().width());
        return widest;
    }
};

TEST_F(PatternsWindow, CapturePatternStoresTheSelectionWithItsWrap) {
    Content::PatternLibrary* library = Content::PatternLibrary::Current();
    ASSERT_NE(library, nullptr);
    // The rectangle reads top, left, bottom, right: rows 10 to 40 and columns 20 to 60, hence the
    // 40 by 30 pattern expected below.
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(document, Rect{10, 20, 40, 60}, false));
    int preview = 0;
    // The handler is set before the menu item is run, because it has to answer the dialog that
    // item opens. It writes to preview by reference.
    WhenDialogShows([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Capture Pattern"));
        preview = PictureWidth(dialog);
        const QList<QLineEdit*> lines = dialog.findChildren<QLineEdit*>();
        const QList<QRadioButton*> radios = dialog.findChildren<QRadioButton*>();
        // A failed ASSERT would leave the handler with the dialog still open, so a mismatch is
        // reported with ADD_FAILURE and the dialog rejected.
        if (lines.size() != 1 || radios.size() != 3) {
            ADD_FAILURE() << lines.size() << " lines, " << radios.size() << " wrap choices";
            dialog.reject();
            return;
        }
        lines[0]->setText(QStringLiteral("On Screen"));
        // QLineEdit::setText does not emit editingFinished, so the signal is sent by hand, as if
        // the user had left the field.
        Q_EMIT lines[0]->editingFinished();
        radios[1]->click();
        dialog.accept();
    });
    PaletteMenu("Patterns", QStringLiteral("Capture Pattern"));
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(preview, 160) << "the tiled preview shows";
    // The cast gives null both for a missing item and for one of another type, so the assertion
    // below covers the two cases.
    auto* item = dynamic_cast<Content::Pattern*>(library->GetItem(L"On Screen"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->wrapType, 2);
    EXPECT_EQ(library->GetSelected(true), item);
    // The pattern is the selected rectangle of the document.
    std::string error;
    Picture::canvas* stored = Zantiq::Orvella::App::PatternPictureOf(item, error);
    ASSERT_NE(stored, nullptr) << error;
    EXPECT_EQ(stored->width, 40);
    EXPECT_EQ(stored->height, 30);
    unsigned int theirs = 0, ours = 0;
    // Row and column come in that order: row 5, column 7 of the pattern is row 15, column 27 of
    // the document once the selection's corner (10, 20) is added. Without that offset the
    // document's pixel there has the other colour, since 7 / 4 + 5 / 6 = 1 is odd. The top byte is
    // left out of the comparison.
    ASSERT_TRUE(tile_store::get_row(stored->pixel_db.get(), 5, 7, 1, &ours));
    ASSERT_TRUE(tile_store::get_row(document->pixel_db.get(), 15, 27, 1, &theirs));
    EXPECT_EQ(ours & 0xFFFFFFu, theirs & 0xFFFFFFu);
    // The picture is the test's to dispose of, and last, since its pixels are read above.
    FileIO::dispose_document(stored);
}

TEST_F(PatternsWindow, MakePaperShowsItsPreviewAndMakesTheNamedPaper) {
    Content::PaperLibrary* papers = Content::PaperLibrary::Current();
    ASSERT_NE(papers, nullptr);
    int preview = 0;
    WhenDialogShows([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Libraries/Make Paper"));
        preview = PictureWidth(dialog);
        QLineEdit* name = nullptr;
        // The name field is known by its starting text, so this search has to come before the name
        // is changed.
        for (QLineEdit* line : dialog.findChildren<QLineEdit*>())
            if (line->text() == QStringLiteral("Untitled")) name = line;
        if (!name) {
            ADD_FAILURE() << "no name line";
            dialog.reject();
            return;
        }
        name->setText(QStringLiteral("Screen Dots"));
        Q_EMIT name->editingFinished();
        dialog.accept();
    });
    PaletteMenu("Papers", QStringLiteral("Make Paper"));
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(preview, 256);
    auto* paper = dynamic_cast<Content::Paper*>(papers->GetItem(L"Screen Dots"));
    ASSERT_NE(paper, nullptr);
    // The handler changes nothing but the name, so the width comes from the dialog's starting
    // values.
    EXPECT_EQ(paper->Width(), 5) << "the first opening's spacing of 5 at angle 0";
}

TEST_F(PatternsWindow, TheWindowMenuShowsThePatternsPalette) {
    QDockWidget* dock = window().palette("Patterns");
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(dock->isVisible()) << "closed in the default layout";
    Menu("Panel|Patterns");
    screen_check::Settle();
    EXPECT_TRUE(dock->isVisible());
    QListView* items = dock->findChild<QListView*>();
    ASSERT_NE(items, nullptr);
    ASSERT_NE(items->model(), nullptr);
    // The count holds because the test has a launch of its own; a pattern captured by another test
    // would add a row.
    EXPECT_EQ(items->model()->rowCount(), 4) << "the shipped patterns";
}

TEST_F(PatternsWindow, ThePalettesScaleSliderRebuildsTheInstalledPattern) {
    Content::PatternLibrary* library = Content::PatternLibrary::Current();
    ASSERT_NE(library, nullptr);
    Content::LibraryItem* checker = library->GetItem(L"Checker");
    ASSERT_NE(checker, nullptr);
    checker->Select();
    ASSERT_NE(Picture::clone_source, nullptr);
    // The width is kept as a number and clone_source read again after each change of scale, so
    // nothing here relies on the earlier canvas outliving a rebuild.
    const int width = Picture::clone_source->width;
    Menu("Panel|Patterns");
    screen_check::Settle();
    QDockWidget* dock = window().palette("Patterns");
    ASSERT_NE(dock, nullptr);
    QSlider* scale = nullptr;
    // The slider is picked out by its maximum. Scales are fixed point with 0x10000 as full size,
    // so the range runs from a quarter (0x4000) to four times (0x40000).
    for (QSlider* slider : dock->findChildren<QSlider*>())
        if (slider->maximum() == 0x40000) scale = slider;
    ASSERT_NE(scale, nullptr) << "the palette has a scale slider";
    EXPECT_EQ(scale->minimum(), 0x4000);
    scale->setValue(0x8000);
    screen_check::Settle();
    EXPECT_EQ(Content::GetPatternScale(), 0x8000);
    ASSERT_NE(Picture::clone_source, nullptr);
    // Half size rounds up: a width of 65 would become 33.
    EXPECT_EQ(Picture::clone_source->width, (width + 1) / 2);
    // Back at full size the first width must return, which also means the pattern was at full size
    // when that width was taken.
    scale->setValue(0x10000);
    screen_check::Settle();
    EXPECT_EQ(Content::GetPatternScale(), 0x10000);
    EXPECT_EQ(Picture::clone_source->width, width);
}

} // namespace
} // namespace patterns_window_test
