// Effects > Gradients in the program on screen: Capture Gradient asks for a
// name (a name too long is warned about and asked again; Cancel captures
// nothing), Express in Image's dialog maps the picture through the current
// gradient with the bias typed in one undo step and the screen shows it, Save Gradient keeps the current
// gradient under the name typed, or (after a question) replaces the gradient
// of that name in its own stored row. Edit Gradient opens beside the
// document: a click in its bar adds a point, Delete takes it away, OK keeps
// the points and Cancel puts the gradient back.
#include "window_fixture.h"

#include "color/current_color.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_capture.h"
#include "content/types/gradient_ramp.h"
#include "content/types/typed_libraries.h"
#include "effects/semi_modal_dialog.h"
#include "palettes/edit_gradient_dialog.h"
#include "ui/gradient_bar.h"
#include "imaging/express_in_image.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"

#include <QDialog>
#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace gradient_commands_window_test {
namespace {

using window_test::WindowTest;
namespace Content = Zantiq::Orvella::Content;

constexpr int kWidth = 80, kHeight = 30;

// Each test starts from the shipped gradient library: a launch of its own.
class GradientWindow : public window_test::OwnStartWindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        library = Content::GradientLibrary::Open(Content::GradientLibrary().GetDefaultWritePath(), L"Window Ramps",
                                                 true, true);
        ASSERT_NE(library, nullptr);
        auto* ramp = new Content::Gradient(L"Blue Ramp");
        ramp->SetColourSamples({0x000000u, 0x0000FFu});
        library->Add(ramp, false);
        ramp->Save();
        NewDocumentInView(kWidth, kHeight);
        if (HasFatalFailure()) return;
        std::vector<unsigned int> row(kWidth);
        for (int x = 0; x < kWidth; ++x) row[size_t(x)] = uint32_t(3 * x) << 16 | uint32_t(240 - 3 * x) << 8;
        for (int y = 0; y < kHeight; ++y)
            ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 0, kWidth, row.data()));
        const std::string script = scratch.write(
            "choose.txt", "is_orvella_3\nscript_version_number version 15\ngradation \"Window Ramps\" \"Blue Ramp\"\n");
        ASSERT_EQ(shell->handle({"play", script}), "");
        ASSERT_EQ(Content::GetEditItem().GetKey(), L"Blue Ramp");
    }
    uint32_t Pixel(int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, x, 1, &pixel));
        return pixel;
    }
    // The next dialog gets `text` in its name line and OK (or Cancel).
    void AnswerName(const QString& dialogName, const QString& text, bool ok, QString* offered = nullptr) {
        WhenDialogShows([=](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), dialogName);
            const QList<QLineEdit*> lines = dialog.findChildren<QLineEdit*>();
            if (lines.size() != 1) {
                ADD_FAILURE() << lines.size() << " lines";
                dialog.reject();
                return;
            }
            if (offered) *offered = lines[0]->text();
            lines[0]->setText(text);
            Q_EMIT lines[0]->editingFinished();
            if (ok) dialog.accept();
            else dialog.reject();
        });
    }
    void PlayOptions(int order) {
        const std::string options = scratch.write(
            "options.txt", "is_orvella_3\nscript_version_number version 15\ngradation_options type 2 order " +
                               std::to_string(order) + " angle 10 spirality 1\n");
        ASSERT_EQ(shell->handle({"play", options}), "");
    }
    // Save Gradient under `name`, answering its question with the first button.
    void SaveAnsweringTheQuestion(const QString& name) {
        WhenDialogShows([this, name](QDialog& dialog) {
            const QList<QLineEdit*> lines = dialog.findChildren<QLineEdit*>();
            ASSERT_EQ(lines.size(), 1);
            lines[0]->setText(name);
            Q_EMIT lines[0]->editingFinished();
            WhenDialogShows([](QDialog& question) {
                auto* box = qobject_cast<QMessageBox*>(&question);
                ASSERT_NE(box, nullptr);
                EXPECT_TRUE(window_test::AnswerQuestion(*box, true)) << "no button that agrees";
            });
            dialog.accept();
        });
        Menu("MenuGradientsPal|Save_Gradient");
    }
    Content::Gradient* Item(const wchar_t* key) { return dynamic_cast<Content::Gradient*>(library->GetItem(key)); }
    // The open Edit Gradient window.
    QDialog* EditGradientWindow() {
        for (QDialog* dialog : window().findChildren<QDialog*>())
            if (dialog->isVisible() && dialog->objectName() == QStringLiteral("EditGradient Dialog")) return dialog;
        return nullptr;
    }
    static int StoredPoints() {
        Content::GradientPointRow row;
        return Content::GetEditItem().ControlPoints(row) ? row.count : 0;
    }
    // Clicks the dialog's button of that text and waits for the dialog to end.
    static void Press(QDialog& dialog, const QString& text) {
        QPushButton* found = nullptr;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == text) found = button;
        ASSERT_NE(found, nullptr) << "no button " << text.toStdString();
        QTest::mouseClick(found, Qt::LeftButton);
        for (int turn = 0; turn < 10000 && Zantiq::Orvella::Effects::SemiModalDialog::current() != nullptr; ++turn)
            QCoreApplication::processEvents();
    }

    Content::GradientLibrary* library = nullptr;
};

TEST_F(GradientWindow, CaptureExpressAndSaveFromTheMenus) {
    // The top row of the picture (wider than high) becomes the gradient.
    AnswerName(QStringLiteral("Capture Gradient"), QStringLiteral("Window Capture"), true);
    Menu("MenuGradientsPal|Capture_Gradient");
    ASSERT_EQ(dialogsShown, 1);
    Content::Gradient* captured = Item(L"Window Capture");
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(captured->Samples, kWidth);
    EXPECT_EQ(captured->ColourSamples()[10], Pixel(10, 0));
    EXPECT_EQ(Content::GetEditItem().GetKey(), L"Window Capture");
    unsigned long iconSize = 0;
    EXPECT_NE(captured->GetIcon(iconSize), nullptr) << "the new gradient has its icon";

    // Express through the blue ramp, in one step the screen shows. Nobody
    // attends the window again: the line plays to its end at once.
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Automatic);
    const std::string choose = scratch.write(
        "blue.txt", "is_orvella_3\nscript_version_number version 15\ngradation \"Window Ramps\" \"Blue Ramp\"\n");
    ASSERT_EQ(shell->handle({"play", choose}), "");

    const int steps = countqueue(&document->undo_queue);
    const uint32_t before = Pixel(40, 12);
    // Its dialog: a bias of a quarter typed, then OK.
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
    WhenDialogShows([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("FX Gradient Express Dialog"));
        TypeInItsOneLine(QStringLiteral("0.25"))(dialog);
    });
    Menu("MenuGradientsPal|Express_in_Image");
    ASSERT_EQ(dialogsShown, 2);
    EXPECT_EQ(countqueue(&document->undo_queue), steps + 1);
    Content::test_update_ramp();
    EXPECT_EQ(Pixel(40, 12), Zantiq::Orvella::Imaging::express_pixel(
                                 before, Zantiq::Orvella::Imaging::express_bias_offset(0.25), Content::sample_ramp()));
    EXPECT_EQ(Pixel(40, 12) & 0xFFFF00u, 0u) << "a blue ramp";
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuEdit|Undo");
    EXPECT_EQ(Pixel(40, 12), before);
    EXPECT_EQ(Mismatch(), "");

    // Save: the current gradient's name is offered; another name keeps a copy.
    QString offered;
    AnswerName(QStringLiteral("Save Gradient"), QStringLiteral("Kept Blue"), true, &offered);
    Menu("MenuGradientsPal|Save_Gradient");
    ASSERT_EQ(dialogsShown, 3);
    EXPECT_EQ(offered, QStringLiteral("Blue Ramp"));
    Content::Gradient* kept = Item(L"Kept Blue");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->ColourSamples(), (std::vector<uint32_t>{0x000000u, 0x0000FFu}));
    EXPECT_EQ(Content::GetEditItem().GetKey(), L"Kept Blue");
    EXPECT_EQ(library->ItemCount(), 3u);
}

TEST_F(GradientWindow, ATooLongNameIsAskedAgainAndCancelCapturesNothing) {
    const std::size_t items = library->ItemCount();
    WhenDialogShows([this](QDialog& dialog) {
        const QList<QLineEdit*> lines = dialog.findChildren<QLineEdit*>();
        ASSERT_EQ(lines.size(), 1);
        lines[0]->setText(QString(32, QLatin1Char('n')));
        Q_EMIT lines[0]->editingFinished();
        // The warning, then the dialog again, which is cancelled.
        WhenDialogShows([this](QDialog& warning) {
            EXPECT_NE(warning.objectName(), QStringLiteral("Capture Gradient"));
            AnswerName(QStringLiteral("Capture Gradient"), QStringLiteral("ignored"), false);
            warning.accept();
        });
        dialog.accept();
    });
    Menu("MenuGradientsPal|Capture_Gradient");
    EXPECT_EQ(dialogsShown, 3);
    EXPECT_EQ(library->ItemCount(), items);
    EXPECT_EQ(Content::GetEditItem().GetKey(), L"Blue Ramp");
}

TEST_F(GradientWindow, SavingUnderATakenNameReplacesThatGradientOnly) {
    // Another gradient to save over, from the Blue Ramp.
    AnswerName(QStringLiteral("Save Gradient"), QStringLiteral("Spare"), true);
    Menu("MenuGradientsPal|Save_Gradient");
    ASSERT_EQ(dialogsShown, 1);
    Content::Gradient* spare = Item(L"Spare");
    Content::Gradient* blue = Item(L"Blue Ramp");
    ASSERT_NE(spare, nullptr);
    ASSERT_NE(blue, nullptr);
    const int spareRow = spare->GetIndex(), blueRow = blue->GetIndex();
    ASSERT_NE(spareRow, blueRow);

    // The current gradient (Spare, now) changed, then saved under the Blue
    // Ramp's name: the question, then the Blue Ramp is replaced in its own
    // row and the Spare stays as it was stored.
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Automatic);
    PlayOptions(4);
    ASSERT_EQ(Content::GetEditItem().GetKey(), L"Spare");
    SaveAnsweringTheQuestion(QStringLiteral("Blue Ramp"));
    EXPECT_EQ(dialogsShown, 3) << "the name, then the question";
    EXPECT_EQ(library->ItemCount(), 2u);
    blue = Item(L"Blue Ramp");
    spare = Item(L"Spare");
    ASSERT_NE(blue, nullptr);
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(blue->Type, 2);
    EXPECT_EQ(blue->GradOrder, 4);
    EXPECT_EQ(blue->GetIndex(), blueRow) << "the Blue Ramp keeps its row";
    EXPECT_EQ(spare->GetIndex(), spareRow);
    EXPECT_EQ(Content::GetEditItem().GetKey(), L"Blue Ramp") << "the saved gradient is the current one";

    // The current gradient's own name in other letters saves over it.
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Automatic);
    PlayOptions(1);
    SaveAnsweringTheQuestion(QStringLiteral("blue RAMP"));
    EXPECT_EQ(dialogsShown, 5);
    EXPECT_EQ(library->ItemCount(), 2u);
    ASSERT_NE(Item(L"Blue Ramp"), nullptr);
    EXPECT_EQ(Item(L"Blue Ramp")->GradOrder, 1);

    // Read again from the store, both are there as saved.
    library->ReloadItems();
    ASSERT_NE(Item(L"Spare"), nullptr);
    ASSERT_NE(Item(L"Blue Ramp"), nullptr);
    EXPECT_EQ(Item(L"Blue Ramp")->GradOrder, 1);
    EXPECT_EQ(Item(L"Spare")->GradOrder, 0);
}

TEST_F(GradientWindow, EditGradientAddsAndDeletesPointsInItsBarAndCancelPutsThemBack) {
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
    using Bar = Zantiq::Orvella::UI::GradientBar;
    auto clickBar = [](Bar& bar, int pixel) {
        QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(Bar::kMargin + pixel, Bar::kRampHeight / 2));
    };
    Menu("MenuGradientsPal|Edit_Gradient");
    QDialog* dialog = EditGradientWindow();
    ASSERT_NE(dialog, nullptr) << "open beside the document";
    Bar* bar = dialog->findChild<Bar*>();
    ASSERT_NE(bar, nullptr);
    // The blue ramp's two colours became two points, drawn in the bar.
    EXPECT_EQ(StoredPoints(), 2);
    ASSERT_EQ(bar->map().pixels, (std::vector<int>{0, 359}));
    EXPECT_EQ(bar->map().colours[359], 0x0000FFu);
    clickBar(*bar, 120);
    EXPECT_EQ(StoredPoints(), 3);
    EXPECT_EQ(bar->map().pixels, (std::vector<int>{0, 120, 359}));
    EXPECT_EQ(bar->map().selectedPoint, 1);
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(bar->map().pixels[1], 121);
    QTest::keyClick(bar, Qt::Key_Delete);
    EXPECT_EQ(StoredPoints(), 2);
    clickBar(*bar, 200);
    Press(*dialog, QStringLiteral("OK"));
    EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    EXPECT_EQ(StoredPoints(), 3);

    // Opened again, a change is cancelled: the three points come back.
    Menu("MenuGradientsPal|Edit_Gradient");
    dialog = EditGradientWindow();
    ASSERT_NE(dialog, nullptr);
    bar = dialog->findChild<Bar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->map().pixels, (std::vector<int>{0, 200, 359}));
    clickBar(*bar, 60);
    EXPECT_EQ(StoredPoints(), 4);
    Press(*dialog, QStringLiteral("Cancel"));
    EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    EXPECT_EQ(StoredPoints(), 3);
}

// Picking a point shows its colour as the main colour while the editor is
// open (the colour panel edits it); OK and Cancel alike give the painter's
// own main colour back.
TEST_F(GradientWindow, TheMainColourComesBackWhenTheEditorCloses) {
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
    using Bar = Zantiq::Orvella::UI::GradientBar;
    Zantiq::Orvella::Color::CurrentColor& colours = Zantiq::Orvella::Color::CurrentColor::instance();
    for (const char* closing : {"OK", "Cancel"}) {
        SCOPED_TRACE(closing);
        colours.set_color_rgb(0xE6140Au, true);
        ASSERT_EQ(colours.foreRGB & 0xFFFFFFu, 0xE6140Au);
        Menu("MenuGradientsPal|Edit_Gradient");
        QDialog* dialog = EditGradientWindow();
        ASSERT_NE(dialog, nullptr);
        Bar* bar = dialog->findChild<Bar*>();
        ASSERT_NE(bar, nullptr);
        // The blue end picked: the main colour shows it while the editor is open.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          QPoint(Bar::kMargin + 359, Bar::kMarkerTop + Bar::kMarkerHeight / 2));
        ASSERT_EQ(bar->map().selectedPoint, 1);
        EXPECT_EQ(colours.foreRGB & 0xFFFFFFu, 0x0000FFu);
        Press(*dialog, QString::fromLatin1(closing));
        EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
        EXPECT_EQ(colours.foreRGB & 0xFFFFFFu, 0xE6140Au) << "the painter's main colour";
    }
}

} // namespace
} // namespace gradient_commands_window_test
