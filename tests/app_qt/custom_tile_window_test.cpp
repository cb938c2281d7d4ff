// Effects > Esoterica > Custom Tile in the program on screen: the item opens
// the dialog beside the document with its tile list and its sliders, the
// brick size shown for bricks and the angle and scale for a figure; its
// first preview is what the line of its first values makes, a slider move
// shows on the document and the screen follows; Cancel puts the document
// back exactly with no step; OK is one step that undo takes back exactly.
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
#include <string>
#include <vector>

namespace custom_tile_window_test {
namespace {

using window_test::WindowTest;

constexpr int kTileWindowWidth = 64, kTileWindowHeight = 48;

class CustomTileWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(kTileWindowWidth, kTileWindowHeight);
        if (HasFatalFailure()) return;
        std::vector<unsigned int> row(kTileWindowWidth);
        for (int y = 0; y < kTileWindowHeight; ++y) {
            for (int x = 0; x < kTileWindowWidth; ++x) row[size_t(x)] = ((x + y) / 4) % 3 ? 0x00F0D0B0u : 0x00103050u;
            ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 0, kTileWindowWidth, row.data()));
        }
        original = Pixels();
    }
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> out(size_t(kTileWindowWidth) * kTileWindowHeight);
        for (int y = 0; y < kTileWindowHeight; ++y)
            EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, 0, kTileWindowWidth,
                                            out.data() + size_t(y) * kTileWindowWidth));
        return out;
    }
    // The pixels a line gives, taken back afterwards.
    std::vector<uint32_t> Played(const std::string& line) {
        const std::string path = scratch.write("tile.txt", "is_orvella_3\nscript_version_number version 15\n" + line);
        EXPECT_EQ(shell->handle({"play", path}), "");
        const std::vector<uint32_t> out = Pixels();
        Menu("MenuEdit|Undo");
        EXPECT_EQ(Pixels(), original);
        return out;
    }
    int Steps() { return countqueue(&document->undo_queue); }
    static void TurnLoop() {
        using namespace std::chrono_literals;
        Zantiq::Orvella::Platform::RunLoop::current().advanceBy(1ms);
        screen_check::Settle();
    }
    QDialog* Open() {
        Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
        Menu("MenuEsoterica|Custom_Tile");
        screen_check::Settle();
        EXPECT_NE(Zantiq::Orvella::SemiModalDialog::current(), nullptr) << "open beside the document";
        for (QDialog* dialog : window().findChildren<QDialog*>())
            if (dialog->isVisible() && dialog->objectName() == QStringLiteral("FX Custom Tile Dialog")) return dialog;
        ADD_FAILURE() << "no Custom Tile window";
        return nullptr;
    }
    static void Close(QDialog& dialog, const QString& text) {
        QPushButton* found = nullptr;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == text) found = b;
        ASSERT_NE(found, nullptr) << text.toStdString();
        QTest::mouseClick(found, Qt::LeftButton);
        for (int turn = 0; turn < 10000 && Zantiq::Orvella::SemiModalDialog::current() != nullptr; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(Zantiq::Orvella::SemiModalDialog::current(), nullptr);
        screen_check::Settle();
    }
    std::vector<uint32_t> original;
};

// Bricks of `width` x 6, black grout, the other values at their first ones.
std::string TileWindowBricks(int width) {
    return "custom_tile using 0 red1 0 green1 0 blue1 0 use_grout 1 blur_radius 2 blur_passes 2 thickness 1 "
           "brick_width " +
           std::to_string(width) + " brick_height 6 angle 0 scale 10 threshold 128\n";
}

TEST_F(CustomTileWindow, PreviewCancelAndOk) {
    ASSERT_TRUE(enabled("MenuEsoterica|Custom_Tile"));
    const std::vector<uint32_t> first = Played(TileWindowBricks(12));
    const std::vector<uint32_t> narrow = Played(TileWindowBricks(9));
    ASSERT_NE(first, original);
    ASSERT_NE(narrow, first);

    const int steps = Steps();
    QDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const QList<QComboBox*> lists = dialog->findChildren<QComboBox*>();
    ASSERT_EQ(lists.size(), 1) << "the tile layouts";
    EXPECT_EQ(lists[0]->count(), 10);
    EXPECT_EQ(lists[0]->currentIndex(), 0) << "bricks";
    const QList<QSlider*> sliders = dialog->findChildren<QSlider*>();
    ASSERT_EQ(sliders.size(), 8) << "brick width and height, angle, scale, threshold, radius, passes, thickness";
    EXPECT_TRUE(sliders[0]->isVisible() && sliders[1]->isVisible()) << "the brick size shows for bricks";
    EXPECT_FALSE(sliders[2]->isVisible() || sliders[3]->isVisible()) << "the figures' angle and scale hide";
    EXPECT_FALSE(sliders[4]->isVisible()) << "the threshold hides";
    TurnLoop();
    EXPECT_EQ(Pixels(), first) << "the first preview is the first values' line";
    EXPECT_EQ(Mismatch(), "") << "the screen shows the preview";

    sliders[0]->setValue(9);
    screen_check::Settle();
    TurnLoop();
    EXPECT_EQ(Pixels(), narrow) << "the brick width's move shows on the document";
    EXPECT_EQ(Mismatch(), "");

    // A figure: its angle and scale show, the brick size hides.
    lists[0]->setCurrentIndex(1);
    screen_check::Settle();
    TurnLoop();
    EXPECT_TRUE(sliders[2]->isVisible() && sliders[3]->isVisible());
    EXPECT_FALSE(sliders[0]->isVisible());
    EXPECT_NE(Pixels(), narrow) << "hexagons";
    Close(*dialog, QStringLiteral("Cancel"));
    EXPECT_EQ(Pixels(), original) << "Cancel: the document as before";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Mismatch(), "");

    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    TurnLoop();
    EXPECT_EQ(Pixels(), narrow) << "bricks again, the width kept from the last opening";
    Close(*dialog, QStringLiteral("OK"));
    EXPECT_EQ(Pixels(), narrow) << "OK keeps the preview";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuEdit|Undo");
    EXPECT_EQ(Pixels(), original);
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
} // namespace custom_tile_window_test
