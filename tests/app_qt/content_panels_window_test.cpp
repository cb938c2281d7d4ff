// The paper, flow map and nozzle panels in the program on screen: a paper
// picked in the Papers palette shows its name, preview and settings, and the
// scale slider sets the paper's scale; a script line sets the selected flow
// map's scale; a nozzle picked in the Nozzles palette shows its name and
// picture size.
#include "window_fixture.h"

#include "content/types/typed_libraries.h"
#include "palettes/flowmap_palette.h"
#include "palettes/paper_palette.h"

#include <QLabel>
#include <QListWidget>
#include <QSlider>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <tuple>

namespace content_panels_window_test {
namespace {

using window_test::WindowTest;
namespace Content = Zantiq::Orvella::Content;

// Fixture for tests that drive a panel's widgets and then compare them with the library objects
// behind them. It adds a checked widget lookup and a way to run script lines, and the window, menu
// and shell access come from the base.
class ContentPanelsWindow : public WindowTest {
protected:
    // Searches the dock's descendants for a W whose object name is `source`. A null dock is
    // reported like a missing widget. The failure is non-fatal and null is returned, so a test
    // must assert its pointers before using them.
    template <class W> W* Control(QDockWidget* dock, const char* source) {
        W* found = dock ? dock->findChild<W*>(QString::fromUtf8(source)) : nullptr;
        EXPECT_NE(found, nullptr) << source;
        return found;
    }
    // Plays script lines after the script header; the program's answer.
    std::string Play(const std::string& lines) {
        const std::string path = scratch.write("lines.txt", "is_orvella_3\nscript_version_number version 15\n" + lines);
        return shell->handle({"play", path});
    }
};

TEST_F(ContentPanelsWindow, APaperPickedInThePanelShowsItsSettingsAndTheSliderSetsThem) {
    Menu("Panel|Papers");
    QDockWidget* dock = window().palette("Papers");
    ASSERT_NE(dock, nullptr);
    auto* rows = Control<QListWidget>(dock, "paper-library-list");
    auto* name = Control<QLabel>(dock, "selected-paper-name");
    auto* preview = Control<QLabel>(dock, "current-paper-rendered");
    auto* scale = Control<QSlider>(dock, "paper-scale");
    ASSERT_TRUE(rows && name && preview && scale);
    Content::PaperLibrary* papers = Content::PaperLibrary::Current();
    ASSERT_NE(papers, nullptr);
    ASSERT_GE(rows->count(), 2);
    // The pick has to differ from the current row, because a QListWidget signals no row change
    // when the same row is set again. Current row 1 gives 0, and anything else, including -1 for
    // none, gives 1, hence the two rows required above.
    const int row = rows->currentRow() == 1 ? 0 : 1;
    rows->setCurrentRow(row);
    auto* paper = dynamic_cast<Content::Paper*>(papers->GetSelected(true));
    ASSERT_NE(paper, nullptr);
    ASSERT_EQ(paper, papers->GetItem(std::size_t(row)));
    EXPECT_EQ(name->text().toStdWString(), paper->GetDisplayName());
    const Zantiq::Orvella::Platform::ImageBuffer& shown = Zantiq::Orvella::Palettes::PaperPalette::Instance()->preview();
    ASSERT_NE(shown.pixels, nullptr);
    // RGBA8888 takes four bytes a pixel, so a 128 pixel row is 512 bytes without padding and one
    // memcmp covers the picture. The size is asserted first because that compare reads a fixed
    // 65536 bytes.
    const QImage image = preview->pixmap().toImage().convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(image.size(), QSize(128, 128));
    EXPECT_EQ(std::memcmp(image.constBits(), shown.pixels, 128 * 128 * 4), 0) << "the label shows the paper's preview";
    // The slider counts in hundredths, so a scale of 1.0 stands at 100. Rounding keeps a float
    // product just under a whole number from landing one step low.
    EXPECT_EQ(scale->value(), int(std::lround(paper->mScale.value() * 100)));

    // 250 hundredths is 2.5, which a float holds exactly, so the test can compare for equality.
    scale->setValue(250);
    EXPECT_EQ(paper->mScale.value(), 2.5f);
    const QImage redrawn = preview->pixmap().toImage().convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(std::memcmp(redrawn.constBits(), shown.pixels, 128 * 128 * 4), 0) << "the preview follows";
}

TEST_F(ContentPanelsWindow, AScriptLineSetsTheSelectedFlowMapsScale) {
    Content::FlowMapLibrary* maps = Content::FlowMapLibrary::Current();
    ASSERT_NE(maps, nullptr);
    auto* map = dynamic_cast<Content::FlowMap*>(maps->GetSelected(false));
    ASSERT_NE(map, nullptr);
    // `map` was fetched before the lines run, so the checks below need the script to change that
    // same object in place.
    EXPECT_EQ(Play("flowmap_scale 3.25\nflowmap_invert checked\n"), "");
    EXPECT_EQ(map->mScale.value(), 3.25f);
    EXPECT_TRUE(map->mInvert.value());
}

TEST_F(ContentPanelsWindow, ANozzlePickedInThePanelShowsItsNameAndSize) {
    // A nozzle library of the user's, with two nozzles of known size.
    const std::wstring folder = Content::NozzleLibrary().GetDefaultWritePath() + L"Test Nozzles/";
    std::filesystem::create_directories(std::filesystem::path(folder));
    for (auto [key, cols, rows] : {std::tuple{L"leaves", 120, 80}, std::tuple{L"stones", 64, 32}}) {
        Content::NozzleLibrary::Item nozzle(key);
        // The row count goes before the column count: leaves is 80 high and 120 wide.
        nozzle.SetAttributes(0, 0, 0, short(rows), short(cols), 0, 0, 0, 0, 0, 0);
        const unsigned char data[4] = {1, 2, 3, 4};
        nozzle.SetData(data, 4);
        // Both nozzles are saved under one file name, and the test then expects one library opened
        // and two rows listed.
        nozzle.Save(folder, L"Default.nozzle");
    }
    ASSERT_EQ(Content::NozzleLibrary::OpenAllInFolder(Content::NozzleLibrary().GetDefaultWritePath(), false), 1);
    Content::NozzleLibrary::Collection().UpdateLibraryList();
    ASSERT_TRUE(Content::NozzleLibrary::SwitchTo(L"Test Nozzles"));
    Menu("Panel|NozzleLibrary");
    QDockWidget* dock = window().palette("Nozzles");
    ASSERT_NE(dock, nullptr);
    auto* list = Control<QListWidget>(dock, "nozzle-list");
    auto* name = Control<QLabel>(dock, "current-nozzle-name");
    auto* width = Control<QLabel>(dock, "current-nozzle-width");
    auto* height = Control<QLabel>(dock, "current-nozzle-height");
    ASSERT_TRUE(list && name && width && height);
    ASSERT_EQ(list->count(), 2) << "the panel lists the current library";
    Content::NozzleLibrary* library = Content::NozzleLibrary::Current();
    // Going from row 1 to row 0 makes the second pick a real change whichever row was current at
    // first.
    for (int row : {1, 0}) {
        list->setCurrentRow(row);
        Content::LibraryItem* picked = library->GetSelected(true);
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(picked, library->GetItem(std::size_t(row)));
        EXPECT_EQ(name->text().toStdWString(), picked->GetDisplayName());
        // The expected size follows the item's key, not its row, so the test doesn't depend on the
        // order in which the library lists the two.
        const bool leaves = picked->GetKey() == L"leaves";
        EXPECT_EQ(width->text(), leaves ? QStringLiteral("Width: 120") : QStringLiteral("Width: 64"));
        EXPECT_EQ(height->text(), leaves ? QStringLiteral("Height: 80") : QStringLiteral("Height: 32"));
    }
}

} // namespace
} // namespace content_panels_window_test
