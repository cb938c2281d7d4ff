// Effects > Esoterica > Blobs in the program on screen: the item opens the
// dialog beside the document with its fill list, four sliders, the random
// seed and preview boxes, the seed line and the new-seed button, which the
// random-seed box enables in turn; a slider move shows on the document and
// the screen follows; Cancel puts the document back exactly with no step; OK
// is one step that undo takes back exactly.
#include "window_fixture.h"

#include "platform/timer/run_loop.h"

#include "effects/semi_modal_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <chrono>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace blobs_window_test {
namespace {

using window_test::WindowTest;

class BlobsWindow : public WindowTest {
protected:
    QDialog* Open() { return OpenBeside("MenuEsoterica|Blobs", QStringLiteral("FX Esoterica Blobs Dialog")); }
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(80, 60);
        if (HasFatalFailure()) return;
        std::vector<unsigned int> row(80);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 80; ++x) row[size_t(x)] = uint32_t((x * 3 + y) % 256) << 8 | uint32_t(x);
            ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 0, 80, row.data()));
        }
        original = DocumentPixels();
        panel->refreshThumbnails();
        ASSERT_EQ(Mismatch(), "");
    }
    // Slider `which` (count, smallest, largest, subsample) moved as a drag of it does.
    void Move(QDialog& dialog, int which, int value) {
        const QList<QSlider*> sliders = dialog.findChildren<QSlider*>();
        ASSERT_EQ(sliders.size(), 4) << "count, sizes and subsample";
        sliders[which]->setValue(value);
        screen_check::Settle();
        TurnLoop();
    }
    std::vector<uint32_t> original;
};

TEST_F(BlobsWindow, PreviewSeedSwitchCancelAndOk) {
    ASSERT_TRUE(enabled("MenuEsoterica|Blobs"));
    const int steps = Steps();
    QDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChildren<QComboBox*>().size(), 1) << "the fill list";
    const QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 2) << "random seed and preview";
    QLineEdit* seed = nullptr;
    for (QLineEdit* line : dialog->findChildren<QLineEdit*>())
        if (!line->text().isEmpty() && line->text().toLongLong() > 40) seed = line;
    ASSERT_NE(seed, nullptr) << "the seed line shows the drawn seed";
    QPushButton* fresh = DialogButton(*dialog, QStringLiteral("New Seed"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(seed->isEnabled());
    EXPECT_TRUE(fresh->isEnabled());
    QTest::mouseClick(boxes[0], Qt::LeftButton);
    screen_check::Settle();
    EXPECT_TRUE(seed->isEnabled()) << "no random seed: the seed is typed";
    EXPECT_FALSE(fresh->isEnabled());
    QTest::mouseClick(boxes[0], Qt::LeftButton);
    screen_check::Settle();
    EXPECT_FALSE(seed->isEnabled());
    EXPECT_TRUE(fresh->isEnabled());

    TurnLoop();
    const std::vector<uint32_t> first = DocumentPixels();
    EXPECT_NE(first, original) << "the first preview shows at once";
    // Small blobs, so that the picture shows between them.
    Move(*dialog, 1, 4);
    Move(*dialog, 2, 9);
    const std::vector<uint32_t> previewed = DocumentPixels();
    EXPECT_NE(previewed, first) << "the slider's move shows on the document";
    EXPECT_EQ(Mismatch(), "") << "the screen shows the preview";
    const QString before = seed->text();
    QTest::mouseClick(fresh, Qt::LeftButton);
    screen_check::Settle();
    TurnLoop();
    EXPECT_NE(seed->text(), before) << "a new seed shown";
    EXPECT_NE(DocumentPixels(), previewed) << "and previewed";
    CloseBeside(*dialog, QStringLiteral("Cancel"));
    EXPECT_EQ(DocumentPixels(), original) << "Cancel: the document as before";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Mismatch(), "");

    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    TurnLoop();
    const std::vector<uint32_t> applied = DocumentPixels();
    EXPECT_NE(applied, original);
    CloseBeside(*dialog, QStringLiteral("OK"));
    EXPECT_EQ(DocumentPixels(), applied) << "OK keeps the preview";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuEdit|Undo");
    EXPECT_EQ(DocumentPixels(), original);
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
} // namespace blobs_window_test
