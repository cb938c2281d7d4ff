// Effects > Focus > Glass Distortion in the program on screen: the item opens
// the dialog beside the document with its three lists, four sliders and the
// inverted and preview boxes; its first preview is what the line of its
// default settings makes, a slider move shows on the document and the screen
// follows; Cancel puts the document back exactly with no step; OK is one step
// that undo takes back exactly.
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

namespace glass_distortion_window_test {
namespace {

using window_test::WindowTest;

class GlassDistortionWindow : public WindowTest {
protected:
    QDialog* Open() { return OpenBeside("MenuFocus|Glass_Distortion", QStringLiteral("FX Glass Distortion Dialog")); }
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(64, 48);
        if (HasFatalFailure()) return;
        std::vector<unsigned int> row(64);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) row[size_t(x)] = ((x + y) / 4) % 2 ? 0x00F0D0B0u : 0x00103050u;
            ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 0, 64, row.data()));
        }
        original = DocumentPixels();
    }
    // The amount slider (the second) moved as a drag of it does.
    static void MoveAmount(QDialog& dialog, int value) {
        const QList<QSlider*> sliders = dialog.findChildren<QSlider*>();
        ASSERT_EQ(sliders.size(), 4) << "softness, amount, variance and direction";
        sliders[1]->setValue(value);
        screen_check::Settle();
        TurnLoop();
    }
    std::vector<uint32_t> original;
};

TEST_F(GlassDistortionWindow, PreviewCancelAndOk) {
    ASSERT_TRUE(enabled("MenuFocus|Glass_Distortion"));
    const std::string line =
        scratch.write("glass.txt", "is_orvella_3\nscript_version_number version 15\nglass_distortion scale 1 "
                                   "using 1 normalize 0 nsamples 1 inv 0 direc 0 quality 2 soften 3 map 1 behind 0\n");
    ASSERT_EQ(shell->handle({"play", line}), "");
    const std::vector<uint32_t> played = DocumentPixels();
    ASSERT_NE(played, original);
    Menu("MenuEdit|Undo");
    ASSERT_EQ(DocumentPixels(), original);

    const int steps = Steps();
    QDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChildren<QComboBox*>().size(), 3) << "source, map and quality";
    EXPECT_EQ(dialog->findChildren<QCheckBox*>().size(), 2) << "inverted and preview";
    TurnLoop();
    EXPECT_EQ(DocumentPixels(), played) << "the first preview is the defaults' line";
    MoveAmount(*dialog, 200);
    const std::vector<uint32_t> previewed = DocumentPixels();
    EXPECT_NE(previewed, played) << "the slider's move shows on the document";
    EXPECT_EQ(Mismatch(), "") << "the screen shows the preview";
    CloseBeside(*dialog, QStringLiteral("Cancel"));
    EXPECT_EQ(DocumentPixels(), original) << "Cancel: the document as before";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Mismatch(), "");

    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    TurnLoop();
    EXPECT_EQ(DocumentPixels(), previewed) << "the amount stayed from the last opening";
    CloseBeside(*dialog, QStringLiteral("OK"));
    EXPECT_EQ(DocumentPixels(), previewed) << "OK keeps the preview";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuEdit|Undo");
    EXPECT_EQ(DocumentPixels(), original);
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
} // namespace glass_distortion_window_test
