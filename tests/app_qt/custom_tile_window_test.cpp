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

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace custom_tile_window_test {
namespace {

using window_test::WindowTest;

constexpr int kTileWindowWidth = 64, kTileWindowHeight = 48;

class CustomTileWindow : public WindowTest {
protected:
    QDialog* Open() { return OpenBeside("MenuEsoterica|Custom_Tile", QStringLiteral("FX Custom Tile Dialog")); }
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
        original = DocumentPixels();
    }
    // The pixels a line gives, taken back afterwards.
    std::vector<uint32_t> Played(const std::string& line) {
        const std::string path = scratch.write("tile.txt", "is_orvella_3\nscript_version_number version 15\n" + line);
        EXPECT_EQ(shell->handle({"play", path}), "");
        const std::vector<uint32_t> out = DocumentPixels();
        Menu("MenuEdit|Undo");
        EXPECT_EQ(DocumentPixels(), original);
        return out;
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
    EXPECT_EQ(DocumentPixels(), first) << "the first preview is the first values' line";
    EXPECT_EQ(Mismatch(), "") << "the screen shows the preview";

    sliders[0]->setValue(9);
    screen_check::Settle();
    TurnLoop();
    EXPECT_EQ(DocumentPixels(), narrow) << "the brick width's move shows on the document";
    EXPECT_EQ(Mismatch(), "");

    // A figure: its angle and scale show, the brick size hides.
    lists[0]->setCurrentIndex(1);
    screen_check::Settle();
    TurnLoop();
    EXPECT_TRUE(sliders[2]->isVisible() && sliders[3]->isVisible());
    EXPECT_FALSE(sliders[0]->isVisible());
    EXPECT_NE(DocumentPixels(), narrow) << "hexagons";
    CloseBeside(*dialog, QStringLiteral("Cancel"));
    EXPECT_EQ(DocumentPixels(), original) << "Cancel: the document as before";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Mismatch(), "");

    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    TurnLoop();
    EXPECT_EQ(DocumentPixels(), narrow) << "bricks again, the width kept from the last opening";
    CloseBeside(*dialog, QStringLiteral("OK"));
    EXPECT_EQ(DocumentPixels(), narrow) << "OK keeps the preview";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuEdit|Undo");
    EXPECT_EQ(DocumentPixels(), original);
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
} // namespace custom_tile_window_test
