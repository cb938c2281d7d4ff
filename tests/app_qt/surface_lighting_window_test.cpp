// Canvas > Surface Lighting in the program on screen: the dialog opens beside
// the document from the Canvas menu with its sphere preview, switching the
// impasto display on and dragging a light in the preview change the canvas at
// once and the screen stays the composite that export writes; OK records the
// lighting and the display switch (the lines play back), Cancel goes back to
// the saved lighting; forward delete removes the selected light.
#include "window_fixture.h"

#include "effects/semi_modal_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "support/session_text.h"
#include "wet/impasto_commands.h"
#include "wet/impasto_lighting.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Wet = Zantiq::Orvella::Wet;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace surface_lighting_window_test {
namespace {

using window_test::WindowTest;

class SurfaceLightingWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(64, 48);
        if (HasFatalFailure()) return;
        // Ridges of paint in the canvas's depth: lit, they show.
        ASSERT_TRUE(Wet::create_impasto(document));
        std::vector<uint32_t> row(64);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) row[size_t(x)] = Wet::kImpastoFlat + uint32_t(((x / 5 + y / 7) % 3) * 3000);
            ASSERT_TRUE(tile_store::put_row(document->depth_db.get(), y, 0, 64, row.data()));
        }
        ASSERT_EQ(Mismatch(), "");
    }
    QDialog* Open() {
        Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
        Menu("MenuCanvas|Surface_Lighting");
        EXPECT_NE(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr) << "open beside the document";
        for (QDialog* dialog : window().findChildren<QDialog*>())
            if (dialog->isVisible() && dialog->objectName() == QStringLiteral("Canvas Surface Lighting")) return dialog;
        ADD_FAILURE() << "no Surface Lighting window";
        return nullptr;
    }
    static void Closed() {
        for (int turn = 0; turn < 10000 && Zantiq::Orvella::Effects::SemiModalDialog::current() != nullptr; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    }
    static QPushButton* ButtonOf(QDialog& dialog, const QString& text) {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    static QLabel* PreviewOf(QDialog& dialog) {
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->pixmap().size() == QSize(200, 200)) return label;
        return nullptr;
    }
    std::vector<uint32_t> Shown() { return screen_check::Composite(document); }
};

TEST_F(SurfaceLightingWindow, DisplaySwitchAndALightDragShowOnTheCanvasAndOkRecordsThem) {
    ASSERT_TRUE(enabled("MenuCanvas|Surface_Lighting"));
    ASSERT_FALSE(document->impasto_enabled);
    const std::vector<uint32_t> flat = Shown();
    QDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Canvas Surface Lighting"));
    QLabel* preview = PreviewOf(*dialog);
    ASSERT_NE(preview, nullptr) << "the 200 x 200 sphere";

    // The display switch.
    QCheckBox* show = nullptr;
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("Show Impasto")) show = box;
    ASSERT_NE(show, nullptr);
    QTest::mouseClick(show, Qt::LeftButton);
    screen_check::Settle();
    ASSERT_TRUE(document->impasto_enabled);
    const std::vector<uint32_t> lit = Shown();
    EXPECT_NE(lit, flat) << "the ridges show lit";
    EXPECT_EQ(Mismatch(), "");

    // The light dragged across the sphere: the canvas is lit from elsewhere.
    emap_impasto* lighting = Wet::impasto_lighting_of(document);
    ASSERT_NE(lighting, nullptr);
    const Point from = lighting->illum_preview[lighting->curr_illuminant].position;
    const QPoint origin = preview->contentsRect().topLeft();
    const QPoint to(160, 110);
    DragOn(preview, origin + QPoint(from.h, from.v), origin + to);
    screen_check::Settle();
    EXPECT_NEAR(lighting->illum_preview[lighting->curr_illuminant].position.h, to.x(), 1);
    EXPECT_NEAR(lighting->illum_preview[lighting->curr_illuminant].position.v, to.y(), 1);
    const std::vector<uint32_t> moved = Shown();
    EXPECT_NE(moved, lit) << "the light's move shows at once";
    EXPECT_EQ(Mismatch(), "");

    // OK: the lighting, then the display switch, go to the recording.
    orvella_test::RecordingChannel recording;
    QPushButton* ok = ButtonOf(*dialog, QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    Closed();
    screen_check::Settle();
    const std::string text = recording.text();
    const size_t lightingAt = text.find("impasto_lighting amount ");
    const size_t toggleAt = text.find("impasto_toggle visible 1");
    ASSERT_NE(lightingAt, std::string::npos) << text;
    ASSERT_NE(toggleAt, std::string::npos) << text;
    EXPECT_LT(lightingAt, toggleAt);
    EXPECT_EQ(Shown(), moved);
    EXPECT_TRUE(document->impasto_enabled);
    EXPECT_EQ(Mismatch(), "");

    // The recorded lines play back: a lighting put back to its defaults takes
    // the dialog's again, and the screen follows.
    const emap_impasto kept(*lighting);
    lighting->init_lightvec();
    ASSERT_TRUE(lighting->compute_map());
    const std::string script =
        scratch.write("lighting.txt", "is_orvella_3\nscript_version_number version 15\n" + text);
    ASSERT_EQ(shell->handle({"play", script}), "");
    screen_check::Settle();
    EXPECT_EQ(lighting->amount, kept.amount);
    EXPECT_EQ(lighting->shine, kept.shine);
    EXPECT_EQ(lighting->picture, kept.picture);
    EXPECT_EQ(lighting->num_illuminants, kept.num_illuminants);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(lighting->illuminants[0].direction[k], kept.illuminants[0].direction[k], 0.001);
    EXPECT_EQ(Mismatch(), "");
}

TEST_F(SurfaceLightingWindow, CancelGoesBackToTheSavedLightingAndRecordsNothing) {
    document->impasto_enabled = true;
    QDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    emap_impasto* lighting = Wet::impasto_lighting_of(document);
    ASSERT_NE(lighting, nullptr);
    Picture::packed_emap_impasto saved{};
    lighting->pack_emap_impasto(&saved);
    QLabel* preview = PreviewOf(*dialog);
    ASSERT_NE(preview, nullptr);
    const QPoint origin = preview->contentsRect().topLeft();
    // A press away from the light adds a second one.
    QTest::mouseClick(preview, Qt::LeftButton, {}, origin + QPoint(150, 60));
    screen_check::Settle();
    EXPECT_EQ(lighting->num_illuminants, 2);
    EXPECT_EQ(Mismatch(), "");
    // Forward delete in the dialog removes the selected light, not the last one.
    QTest::keyClick(dialog, Qt::Key_Delete);
    EXPECT_EQ(lighting->num_illuminants, 1);
    QTest::keyClick(dialog, Qt::Key_Delete);
    EXPECT_EQ(lighting->num_illuminants, 1);
    QTest::mouseClick(preview, Qt::LeftButton, {}, origin + QPoint(150, 60));
    EXPECT_EQ(lighting->num_illuminants, 2);

    orvella_test::RecordingChannel recording;
    QPushButton* cancel = ButtonOf(*dialog, QStringLiteral("Cancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    Closed();
    screen_check::Settle();
    EXPECT_EQ(recording.text(), "");
    Picture::packed_emap_impasto after{};
    lighting->pack_emap_impasto(&after);
    EXPECT_EQ(std::memcmp(&saved, &after, sizeof saved), 0);
    // The canvas is lit by the saved lights as they are, not as OK would
    // have held them.
    const emap_impasto remade(*lighting);
    ASSERT_EQ(lighting->emap_size, remade.emap_size);
    ASSERT_TRUE(lighting->emap != nullptr && remade.emap != nullptr);
    EXPECT_EQ(std::memcmp(lighting->emap, remade.emap,
                          size_t(remade.emap_size) * size_t(remade.emap_size) * sizeof(Picture::emap_entry)),
              0);
    EXPECT_EQ(lighting->preview_delegate, nullptr);
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
} // namespace surface_lighting_window_test
