// Effects > Esoterica > Pop Art Fill in the program on screen: the item opens
// the dialog beside the document with its source list, its two sliders, the
// invert and preview boxes and the two colour buttons; a slider move shows on
// the document and the screen follows; Cancel puts the document back exactly
// with no step; OK is one step that undo takes back exactly.
#include "window_fixture.h"

#include "platform/timer/run_loop.h"

#include "effects/semi_modal_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSlider>

#include <chrono>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace pop_art_fill_window_test {
namespace {

using window_test::WindowTest;

class PopArtFillWindow : public WindowTest {
protected:
    QDialog* Open() { return OpenBeside("MenuEsoterica|Pop_Art_Fill", QStringLiteral("FX Esoterica Pop Art Fill Dialog")); }
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(80, 60);
        if (HasFatalFailure()) return;
        std::vector<unsigned int> row(80);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 80; ++x) row[size_t(x)] = uint32_t((x * 3 + y) % 256) * 0x010101u;
            ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 0, 80, row.data()));
        }
        original = DocumentPixels();
        panel->refreshThumbnails();
        ASSERT_EQ(Mismatch(), "");
    }
    // The contrast slider (the second) moved as a drag of it does.
    void MoveContrast(QDialog& dialog, int value) {
        const QList<QSlider*> sliders = dialog.findChildren<QSlider*>();
        ASSERT_EQ(sliders.size(), 2) << "scale and contrast";
        sliders[1]->setValue(value);
        screen_check::Settle();
        TurnLoop();
    }
    std::vector<uint32_t> original;
};

TEST_F(PopArtFillWindow, PreviewCancelAndOk) {
    ASSERT_TRUE(enabled("MenuEsoterica|Pop_Art_Fill"));
    const int steps = Steps();
    QDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChildren<QComboBox*>().size(), 1) << "the source list";
    EXPECT_EQ(dialog->findChildren<QCheckBox*>().size(), 2) << "invert and preview";
    TurnLoop();
    const std::vector<uint32_t> first = DocumentPixels();
    EXPECT_NE(first, original) << "the first preview shows at once";
    MoveContrast(*dialog, 100);
    const std::vector<uint32_t> previewed = DocumentPixels();
    EXPECT_NE(previewed, first) << "the slider's move shows on the document";
    EXPECT_EQ(Mismatch(), "") << "the screen shows the preview";
    CloseBeside(*dialog, QStringLiteral("Cancel"));
    EXPECT_EQ(DocumentPixels(), original) << "Cancel: the document as before";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Mismatch(), "");

    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    MoveContrast(*dialog, 100);
    EXPECT_EQ(DocumentPixels(), previewed) << "the contrast stayed from the last opening";
    CloseBeside(*dialog, QStringLiteral("OK"));
    EXPECT_EQ(DocumentPixels(), previewed) << "OK keeps the preview";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuEdit|Undo");
    EXPECT_EQ(DocumentPixels(), original);
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
} // namespace pop_art_fill_window_test
