// Layers > Liquid Lens in the program on screen: Return in one of the
// dialog's number fields takes the number and leaves the dialog open, so
// the lens is not committed under the painter's hand; OK commits it.
#include "window_fixture.h"

#include "effects/semi_modal_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

namespace lens_field_return_window_test {
namespace {

namespace Orvella = Zantiq::Orvella;
using LensFieldReturnWindow = window_test::WindowTest;

TEST_F(LensFieldReturnWindow, ReturnInAFieldTakesTheNumberAndKeepsTheDialogOpen) {
    NewDocumentInView(200, 150);
    QAction* lens = LayerKindItem(QStringLiteral("Liquid Lens"));
    ASSERT_NE(lens, nullptr);
    // Set back to Automatic right after the dialog ends and before the first ASSERT that follows,
    // so a failed check there can't leave it on for later tests.
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Attended);
    int step = 0;
    bool openAfterReturn = false;
    QString typedBack;
    QTimer beside;
    // trigger() below returns only once the dialog has ended, so the dialog is worked from this
    // timer, whose ticks run inside that call. The first tick that finds the dialog types and
    // presses Return; a later one looks at the result and clicks OK.
    QObject::connect(&beside, &QTimer::timeout, [&] {
        // Had Return ended the dialog, the later ticks would stop here and openAfterReturn would
        // stay false.
        if (Orvella::Effects::SemiModalDialog::current() == nullptr) return;
        for (QDialog* dialog : window().findChildren<QDialog*>()) {
            if (!dialog->isVisible() || dialog->objectName() != QStringLiteral("FX Liquid Lens")) continue;
            const QList<QLineEdit*> fields = dialog->findChildren<QLineEdit*>();
            QPushButton* ok = DialogButton(*dialog, QStringLiteral("OK"));
            if (fields.isEmpty() || ok == nullptr) continue;
            if (step == 0) {
                // The size field: a number, then Return.
                QLineEdit* size = fields.front();
                size->setFocus();
                // With the old text selected, the typed digits replace it instead of joining it.
                size->selectAll();
                QTest::keyClicks(size, QStringLiteral("37"));
                QTest::keyClick(size, Qt::Key_Return);
                step = 1;
                return;
            }
            // Stopped before the click, so no further tick can come in while OK is being handled.
            beside.stop();
            openAfterReturn = Orvella::Effects::SemiModalDialog::current() != nullptr;
            typedBack = fields.front()->text();
            ok->click();
            return;
        }
    });
    beside.start(5);
    lens->trigger();
    beside.stop();
    screen_check::Settle();
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    ASSERT_EQ(step, 1) << "the lens dialog beside the document";
    EXPECT_TRUE(openAfterReturn) << "Return in a field does not commit the lens";
    // Only the start is compared, so text that follows the number in the field does no harm.
    EXPECT_TRUE(typedBack.startsWith(QStringLiteral("37"))) << typedBack.toStdString();
    EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr) << "OK ends the dialog";
    EXPECT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
    document = nullptr;
}

} // namespace
} // namespace lens_field_return_window_test
