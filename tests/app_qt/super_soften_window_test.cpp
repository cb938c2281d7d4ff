// Effects > Focus > Super Soften in the program on screen: the dialog shows
// the radius slider and line, the Wrap and Preview boxes and Reset; OK with a
// radius typed and Wrap checked blurs the document in one undo step as the
// played line does, and the screen shows it; Cancel changes nothing.
#include "window_fixture.h"

#include "picture/canvas.h"
#include "picture/tile_store.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QSlider>

#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace super_soften_window_test {
namespace {

using window_test::WindowTest;

// Fills a small document with a two-colour checker, blurs it once from a played script line and
// undoes that, then drives the dialog through the menu and compares pixels with the two saved
// states. The played result is the reference, so no expected blur values are written down here. An
// answer has to be armed before the menu command that opens the dialog, since it runs when the
// dialog shows.
class SuperSoftenWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so the failure has
        // to be checked before going on.
        if (HasFatalFailure()) return;
        NewDocumentInView(64, 48);
        if (HasFatalFailure()) return;
        std::vector<unsigned int> row(64);
        for (int y = 0; y < 48; ++y) {
            // Cells are 5 wide and 3 high: pixel (7, 1) gives 1 + 0, odd, so 0x00FF0000, while (7,
            // 4) gives 1 + 1, even, so 0x000000FF. The hard edges give the blur something to
            // change.
            for (int x = 0; x < 64; ++x) row[size_t(x)] = ((x / 5 + y / 3) % 2) ? 0x00FF0000u : 0x000000FFu;
            ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 0, 64, row.data()));
        }
    }
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> out(size_t(64) * 48);
        for (int y = 0; y < 48; ++y)
            EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, 0, 64, out.data() + size_t(y) * 64));
        return out;
    }
    int Steps() { return countqueue(&document->undo_queue); }
    void AnswerWith(const QString& radius, bool wrap, bool ok) {
        // Captured by value, because the callback runs after this function has returned.
        WhenDialogShows([radius, wrap, ok](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("FX SuperSoften Dialog"));
            const QList<QLineEdit*> lines = dialog.findChildren<QLineEdit*>();
            QCheckBox* wrapBox = nullptr;
            for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
                if (box->text().startsWith(QStringLiteral("Wrap"))) wrapBox = box;
            EXPECT_EQ(dialog.findChildren<QSlider*>().size(), 1);
            EXPECT_EQ(dialog.findChildren<QCheckBox*>().size(), 2) << "Wrap and Preview";
            if (lines.size() != 1 || wrapBox == nullptr) {
                ADD_FAILURE() << lines.size() << " lines, wrap box " << (wrapBox != nullptr);
                // Turned down here so that a dialog with unexpected controls does not stay open.
                dialog.reject();
                return;
            }
            lines[0]->setText(radius);
            // QLineEdit does not emit this from setText, so the end of typing is signalled by
            // hand.
            Q_EMIT lines[0]->editingFinished();
            wrapBox->setChecked(wrap);
            if (ok)
                dialog.accept();
            else
                dialog.reject();
        });
    }
};

TEST_F(SuperSoftenWindow, OKBlursAsThePlayedLineDoesAndCancelChangesNothing) {
    ASSERT_TRUE(enabled("MenuFocus|Super_Soften"));
    const std::vector<uint32_t> before = Pixels();
    const std::string line = scratch.write(
        "soften.txt", "is_orvella_3\nscript_version_number version 15\nsuper_soften radius 3.500 wraps 1\n");
    ASSERT_EQ(shell->handle({"play", line}), "");
    const std::vector<uint32_t> played = Pixels();
    // Without a visible change, the later match with the played pixels would prove nothing.
    ASSERT_NE(played, before);
    Menu("MenuEdit|Undo");
    ASSERT_EQ(Pixels(), before);

    const int steps = Steps();
    const int shownBefore = dialogsShown;
    // Cancel goes first, while the canvas still holds the unblurred pattern that OK must start
    // from.
    AnswerWith(QStringLiteral("3.5"), true, false);
    Menu("MenuFocus|Super_Soften");
    ASSERT_EQ(dialogsShown, shownBefore + 1);
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(Steps(), steps) << "cancelled: no step";

    AnswerWith(QStringLiteral("3.5"), true, true);
    Menu("MenuFocus|Super_Soften");
    ASSERT_EQ(dialogsShown, shownBefore + 2);
    EXPECT_EQ(Pixels(), played);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Mismatch(), "") << "the screen shows the blurred canvas";
}

} // namespace
} // namespace super_soften_window_test
