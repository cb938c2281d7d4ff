// The underpainting palette in the program on screen: the Window menu opens
// it with the colour schemes and the open documents in its scheme choice;
// choosing another document's entry moves this one's colours to that
// document's, the Apply button keeps one undo step and Undo takes it back;
// a slider's value saved as a photo-enhance preset through the name dialog
// is listed, and Delete Preset takes it out again.
#include "window_fixture.h"

#include "autopaint/underpainting_behavior.h"
#include "document/documents.h"
#include "imaging/colour_match.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace underpainting_window_test {
namespace {

namespace Fx = Zantiq::Orvella::Effects;
namespace Im = Zantiq::Orvella::Imaging;
using window_test::WindowTest;
using Pixels = std::vector<uint32_t>;

// Child and SliderOf search inside dock, which starts null, so a test must set it from the
// window's palette before calling either. Pixels are compared as whole vectors, and colour
// statistics come from Measured.
class UnderpaintingWindow : public WindowTest {
protected:
    void TearDown() override {
        // Runs even when an assertion ended the test early, so a scheme chosen but not yet applied
        // is dropped before the base fixture takes the window down.
        Fx::ResetPendingUnderpainting();
        WindowTest::TearDown();
    }
    template <class W> W* Child(const QString& text) { return window_test::ChildWithText<W>(dock, text); }
    QSlider* SliderOf(const QString& tip) { return window_test::SliderWithTip(dock, tip); }
    static Pixels Read(Picture::picture* c) { return app_test::PicturePixels(c); }
    // Writes row by row straight into the tile store. A failed assertion here leaves only Fill,
    // and the calling test goes on.
    static void Fill(Picture::picture* c, uint32_t (*colour)(int x, int y)) {
        Pixels row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x) row[size_t(x)] = colour(x, y);
            ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, c->width, row.data()));
        }
    }
    // Works on a converted copy, leaving the caller's pixels as they were. The pixels are passed
    // twice because the means must be finished from the sums before the squares are added.
    static Im::YCbCrStatistics Measured(const Pixels& pixels) {
        Pixels converted = pixels;
        for (uint32_t& p : converted) p = Im::rgb_to_ycbcr(p);
        Im::YCbCrMeasure m;
        m.addSums(converted.data(), converted.size());
        m.finishMeans();
        m.addSquares(converted.data(), converted.size());
        return m.finish();
    }
    QDockWidget* dock = nullptr;
};

TEST_F(UnderpaintingWindow, AnotherDocumentsSchemeMatchesItsColoursApplyKeepsOneStepAndPresetsAreSavedAndDeleted) {
    NewDocumentInView(60, 40);
    if (HasFatalFailure()) return;
    // Kept because the next NewDocumentInView points document at the new one.
    Picture::canvas* reference = document;
    // Dark blue-grey steps to match to.
    Fill(reference, [](int x, int y) { return 0x00182028u + 0x00080808u * uint32_t((x + y) % 5); });
    NewDocumentInView(60, 40);
    if (HasFatalFailure()) return;
    ASSERT_NE(document, reference);
    // Cells of 6 by 4 pixels alternate: (0, 0) gives 0, the red, and (6, 0) gives 1, the yellow.
    // Both lie far from the reference's dark steps, so the match has to change the pixels.
    Fill(document, [](int x, int y) { return ((x / 6 + y / 4) % 2) ? 0x00F0C040u : 0x00E03020u; });
    const Pixels original = Read(document);
    screen_check::Settle();

    dock = window().palette("Underpainting");
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(dock->isVisible()) << "closed in the default layout";
    Menu("Panel|Underpainting");
    screen_check::Settle();
    ASSERT_TRUE(dock->isVisible());

    auto* schemes = dock->findChild<QComboBox*>(QStringLiteral("color-scheme"));
    ASSERT_NE(schemes, nullptr);
    // Taken from the program's own list, not fixed at two, so other open documents do not upset
    // the count below.
    const int listed = int(Zantiq::Orvella::Document::windows_on_menu().size());
    ASSERT_GE(listed, 2);
    ASSERT_EQ(schemes->count(), 8 + 1 + listed) << "no scheme, seven presets, \"-\" and every document";
    EXPECT_EQ(schemes->itemText(8), QStringLiteral("-"));
    const int entry = schemes->findText(QString::fromStdWString(static_cast<std::wstring>(reference->file_name)));
    // Schemes fill 0 to 7 and the separator is 8, so documents start at 9. This also catches the
    // -1 findText returns for a missing name.
    ASSERT_GT(entry, 8);
    QPushButton* apply = Child<QPushButton>(QStringLiteral("Apply"));
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(apply->isEnabled()) << "nothing to apply yet";

    // The separator chooses nothing; the document's entry matches to it.
    schemes->setCurrentIndex(8);
    EXPECT_EQ(Read(document), original);
    schemes->setCurrentIndex(entry);
    screen_check::Settle();
    // The two pictures have different patterns, so means and deviations are compared, not pixels.
    const Im::YCbCrStatistics wanted = Measured(Read(reference)), got = Measured(Read(document));
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(got.mean[c], wanted.mean[c], 2.0) << "channel " << c;
        EXPECT_NEAR(got.deviation[c], wanted.deviation[c], 3.0) << "channel " << c;
    }
    // The choice alone has already changed the document's pixels; Apply must keep exactly these
    // and add the undo step.
    const Pixels matched = Read(document);
    ASSERT_TRUE(apply->isEnabled());
    const int steps = countqueue(&document->undo_queue);
    QTest::mouseClick(apply, Qt::LeftButton);
    screen_check::Settle();
    EXPECT_EQ(Read(document), matched);
    EXPECT_EQ(countqueue(&document->undo_queue), steps + 1);
    EXPECT_EQ(schemes->currentIndex(), 0) << "Apply puts the choice back";
    Menu("MenuEdit|Undo");
    screen_check::Settle();
    // Undo goes back past the preview to the pixels from before the scheme was chosen.
    EXPECT_EQ(Read(document), original);

    // A hue saved as a preset through the name dialog, then deleted.
    QSlider* hue = SliderOf(QStringLiteral("Hue"));
    ASSERT_NE(hue, nullptr);
    hue->setValue(20);
    // The fraction is held in 65536ths: 0.2 * 65536 = 13107.2, cut to 13107, so the value is
    // slightly under 0.2.
    EXPECT_DOUBLE_EQ(Fx::UnderpaintingBehavior::instance()->m_Hue, 13107 / 65536.0);
    auto* presets = dock->findChild<QComboBox*>(QStringLiteral("photo-enhance-presets"));
    ASSERT_NE(presets, nullptr);
    const int before = presets->count();
    // Set up before the click on Add Preset, which brings the dialog up.
    WhenDialogShows([](QDialog& dialog) {
        const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
        if (fields.size() != 1) {
            ADD_FAILURE() << "the dialog has " << fields.size() << " lines";
            dialog.reject();
            return;
        }
        fields[0]->setText(QStringLiteral("Cooler"));
        // setText does not emit editingFinished, so it is sent by hand as leaving the field would.
        Q_EMIT fields[0]->editingFinished();
        dialog.accept();
    });
    QPushButton* add = Child<QPushButton>(QStringLiteral("Add Preset..."));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    screen_check::Settle();
    EXPECT_EQ(dialogsShown, 1);
    ASSERT_EQ(presets->count(), before + 1);
    EXPECT_EQ(presets->currentText(), QStringLiteral("Cooler"));
    QPushButton* remove = Child<QPushButton>(QStringLiteral("Delete Preset"));
    ASSERT_NE(remove, nullptr);
    // No entry is picked first: the preset just saved is still the current one.
    QTest::mouseClick(remove, Qt::LeftButton);
    screen_check::Settle();
    EXPECT_EQ(presets->count(), before);
    EXPECT_EQ(presets->currentIndex(), 0);
    // Removing the preset also resets the hue it held, from about 0.2 to 0.
    EXPECT_EQ(Fx::UnderpaintingBehavior::instance()->m_Hue, 0) << "None is neutral";
}

} // namespace
} // namespace underpainting_window_test
