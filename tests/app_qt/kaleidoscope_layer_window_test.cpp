// The kaleidoscope layer in the program on screen: picked from the Layers
// menu's list of plug-in layers over a painted document and sized in its
// dialog, it folds what lies beneath it into eight mirrored copies; made
// smaller in its options and undone, and dragged with the layer adjuster to
// another place, it folds what lies beneath it there; the screen shows the
// document after each step, nothing of the larger layer left where it no
// longer reaches.
#include "window_fixture.h"

#include "picture/cruiser.h"

#include <QLineEdit>

#include <algorithm>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace kaleidoscope_layer_window_test {
namespace {

using window_test::WindowTest;

class KaleidoscopeLayerWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(240, 180);
        if (HasFatalFailure()) return;
        // Slanted stripes of three colours: no two places fold alike.
        std::vector<uint32_t> row(240);
        const uint32_t colours[3] = {0x00C03020u, 0x0020A040u, 0x003050D0u};
        for (int y = 0; y < 180; ++y) {
            for (int x = 0; x < 240; ++x)
                row[size_t(x)] = ((x + 2 * y) / 9) % 4 == 3 ? 0x00FFFFFFu : colours[(x / 7 + y / 11) % 3];
            ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 0, 240, row.data()));
        }
        document->Invalidate();
        screen_check::Settle();
    }
    // The side typed into the kaleidoscope's dialog, and OK.
    static void TypeSide(QDialog& dialog, const QString& side) {
        const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
        QPushButton* ok = DialogButton(dialog, QStringLiteral("OK"));
        if (fields.size() != 1 || ok == nullptr) {
            ADD_FAILURE() << fields.size() << " fields, " << (ok ? "an" : "no") << " OK button";
            dialog.reject();
            return;
        }
        fields[0]->setText(side);
        Q_EMIT fields[0]->editingFinished();
        ok->click();
    }
    // Every pixel of the layer against the fold of the document beneath it:
    // row j (mirrored about height / 2) and column x (mirrored left to
    // right) show the document at row min(x, j), column max(x, j) of the
    // layer's square.
    void ExpectFolded(Picture::cruiser_plugin* lens) {
        const int w = lens->width, h = lens->height, half = w / 2;
        std::vector<uint32_t> row(static_cast<size_t>(w));
        int mismatched = 0;
        for (int r = 0; r < h; ++r) {
            ASSERT_TRUE(tile_store::get_row(lens->pixel_db.get(), r, 0, w, row.data()));
            const int j = r <= h / 2 ? r : h - r;
            for (int c = 0; c < w; ++c) {
                int x = c < half ? c : w - 1 - c;
                if ((w & 1) != 0 && c == half) x = half - 1;
                const int dx = lens->h + std::max(x, j), dy = lens->v + std::min(x, j);
                const bool inside = dx >= 0 && dy >= 0 && dx < document->width && dy < document->height;
                const uint32_t beneath = inside ? DocumentPixel(dx, dy) : 0x00FFFFFFu;
                if (row[size_t(c)] != beneath && mismatched++ < 5)
                    ADD_FAILURE() << "row " << r << " column " << c << ": " << std::hex << row[size_t(c)] << " for "
                                  << beneath;
            }
        }
        EXPECT_EQ(mismatched, 0);
    }
};

TEST_F(KaleidoscopeLayerWindow, TheLayerFoldsWhatLiesBeneathItWhereverItIsMoved) {
    QAction* item = LayerKindItem(QStringLiteral("Kaleidoscope"));
    ASSERT_NE(item, nullptr);
    WhenDialogShows([](QDialog& dialog) { TypeSide(dialog, QStringLiteral("64")); });
    item->trigger();
    screen_check::Settle();
    ASSERT_EQ(dialogsShown, 1) << "the side dialog";
    auto* lens = dynamic_cast<Picture::cruiser_plugin*>(document->selected_cruiser);
    ASSERT_NE(lens, nullptr) << "no kaleidoscope layer";
    EXPECT_EQ(lens->width, 64);
    EXPECT_EQ(lens->height, 64);
    ASSERT_NO_FATAL_FAILURE(ExpectFolded(lens));
    EXPECT_EQ(Mismatch(), "") << "made at 100 and grown or shrunk from its corner";

    // Its options at a smaller side, then undone: the screen follows both.
    WhenDialogShows([](QDialog& dialog) { TypeSide(dialog, QStringLiteral("40")); });
    Menu("MenuLayers|Options");
    screen_check::Settle();
    ASSERT_EQ(lens->width, 40);
    ASSERT_NO_FATAL_FAILURE(ExpectFolded(lens));
    EXPECT_EQ(Mismatch(), "") << "shrunk to 40";
    Menu("MenuEdit|Undo");
    screen_check::Settle();
    ASSERT_EQ(lens->width, 64);
    ASSERT_NO_FATAL_FAILURE(ExpectFolded(lens));
    EXPECT_EQ(Mismatch(), "") << "back at 64";

    // The layer adjuster drags it 50 pixels left and 40 up.
    ASSERT_EQ(Zantiq::Orvella::Tools::g_Tool().number(), 2) << "a new plug-in layer chooses the layer adjuster";
    const int16_t left = lens->h, top = lens->v;
    ViewAtActualPixelsInFocus();
    DragOn(view, At(left + 30, top + 30), At(left - 20, top - 10), {}, 10);
    screen_check::Settle();
    EXPECT_EQ(lens->h, left - 50);
    EXPECT_EQ(lens->v, top - 40);
    ASSERT_NO_FATAL_FAILURE(ExpectFolded(lens));
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
} // namespace kaleidoscope_layer_window_test
