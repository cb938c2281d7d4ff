// The framework's dialogs in their semi-modal form (offscreen): shown without
// blocking while the main window still takes input, OK and Cancel (and
// Escape) reaching their responders only once the button is done, keys
// reaching the keyboard responder by name, closing, resetting the controls,
// and a dialog deleted while shown.
#include "databinding/events.h"
#include "databinding/resettable_data_source.h"
#include "platform/ui/keyboard_event_arguments.h"
#include "ui_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::UI;
namespace DB = Zantiq::Orvella::DataBinding;
using orvella_test::ScratchFolder;
using orvella_test::UiTest;

// A named responder that runs a function on every event.
class Responder : public DB::EventResponder {
public:
    explicit Responder(const std::string& name, std::function<void(const DB::IEventArguments*)> work = {})
        : DB::EventResponder(name), work(std::move(work)) {}
    void onEvent(const DB::IEvent*, const DB::IEventSender*, const DB::IEventArguments* arguments) override {
        ++calls;
        if (work) work(arguments);
    }
    int calls = 0;
    std::function<void(const DB::IEventArguments*)> work;
};

// A widget that counts the presses it takes, standing for a document window.
class PressCounter : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class SemiModalUi : public UiTest {
protected:
    QtUserExperience& startWithDialog() {
        folder.write("Dialogs/Probe.xml", "<dialog name=\"Probe\">"
                                          "<checkbox text=\"A|b\" source=\"ui-semi-flag\"/></dialog>");
        QtUserExperience& ux = start(folder.path());
        SetAttendance(Attendance::Attended);
        return ux;
    }
    static QPushButton* button(QDialog* dialog, QDialogButtonBox::StandardButton which) {
        auto* box = dialog->findChild<QDialogButtonBox*>();
        return box ? box->button(which) : nullptr;
    }
    ScratchFolder folder;
};

TEST_F(SemiModalUi, OpensWithoutBlockingAndTheMainWindowStillTakesInput) {
    QtUserExperience& ux = startWithDialog();
    PressCounter document(&ux.mainWindow());
    document.resize(50, 50);
    ux.mainWindow().show();
    document.show();
    Responder ok("ui-semi-ok"), cancel("ui-semi-cancel");

    Framework::IDialog* dialog = ux.openDialog(L"Probe", 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isReady());
    ASSERT_TRUE(dialog->openSemiModal(&ok, &cancel)); // returns at once
    auto* widget = ux.mainWindow().findChild<QDialog*>(QStringLiteral("Probe"));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_FALSE(widget->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QTest::mouseClick(&document, Qt::LeftButton);
    EXPECT_EQ(document.presses, 1);

    // OK reaches its responder after the click is over; the dialog stays
    // shown until its owner closes it.
    QTest::mouseClick(button(widget, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(ok.calls, 0);
    QTest::qWait(0);
    QApplication::processEvents();
    EXPECT_EQ(ok.calls, 1);
    EXPECT_EQ(cancel.calls, 0);
    EXPECT_TRUE(widget->isVisible());
    dialog->closeSemiModal();
    EXPECT_FALSE(widget->isVisible());
    // Closed: a late button press tells nobody.
    QTest::mouseClick(button(widget, QDialogButtonBox::Ok), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(ok.calls, 1);
    dialog->release();
}

// Cancel and Escape both reach the Cancel responder; a responder may delete
// the dialog that told it.
TEST_F(SemiModalUi, CancelAndEscapeReachTheCancelResponderWhichMayDeleteTheDialog) {
    QtUserExperience& ux = startWithDialog();
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        Framework::IDialog* dialog = ux.openDialog(L"Probe", 0);
        ASSERT_NE(dialog, nullptr);
        Responder ok("ui-semi-ok");
        Responder cancel("ui-semi-cancel", [&dialog](const DB::IEventArguments*) {
            dialog->closeSemiModal();
            dialog->release();
            dialog = nullptr;
        });
        ASSERT_TRUE(dialog->openSemiModal(&ok, &cancel));
        QPointer<QDialog> widget = ux.mainWindow().findChild<QDialog*>(QStringLiteral("Probe"));
        ASSERT_TRUE(widget);
        if (escape)
            QTest::keyClick(widget.data(), Qt::Key_Escape);
        else
            QTest::mouseClick(button(widget, QDialogButtonBox::Cancel), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(cancel.calls, 1);
        EXPECT_EQ(ok.calls, 0);
        EXPECT_EQ(dialog, nullptr);
        EXPECT_FALSE(widget);
    }
}

// A key in the dialog goes to the keyboard responder found by name, with
// the key's virtual code (forward delete as 117); that responder may delete
// the dialog.
TEST_F(SemiModalUi, KeysReachTheKeyboardResponderByName) {
    QtUserExperience& ux = startWithDialog();
    Framework::IDialog* dialog = ux.openDialog(L"Probe", 0);
    ASSERT_NE(dialog, nullptr);
    std::vector<int> codes;
    Responder keys("semiModalKeyboardHandler", [&](const DB::IEventArguments* arguments) {
        if (auto* key = dynamic_cast<const Framework::KeyboardEventArguments*>(arguments)) codes.push_back(key->keyCode);
    });
    Responder ok("ui-semi-ok"), cancel("ui-semi-cancel");
    auto* widget = ux.mainWindow().findChild<QDialog*>(QStringLiteral("Probe"));
    ASSERT_NE(widget, nullptr);
    QKeyEvent before(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 0, 0x00, 0, QStringLiteral("a"));
    QApplication::sendEvent(widget, &before); // not open semi-modally: nobody hears it
    EXPECT_TRUE(codes.empty());
    ASSERT_TRUE(dialog->openSemiModal(&ok, &cancel));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, 0, 0x0B, 0, QStringLiteral("b"));
    QApplication::sendEvent(widget, &press);
    EXPECT_EQ(codes, std::vector<int>{0x0B});
    // Forward delete comes as 117 whatever the system's own number for it.
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, 0, 0xFFFF, 0);
    QApplication::sendEvent(widget, &erase);
    EXPECT_EQ(codes, (std::vector<int>{0x0B, 117}));

    keys.work = [&](const DB::IEventArguments*) {
        dialog->closeSemiModal();
        dialog->release();
        dialog = nullptr;
    };
    QKeyEvent last(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, 0, 0x08, 0, QStringLiteral("c"));
    QApplication::sendEvent(widget, &last);
    EXPECT_EQ(dialog, nullptr);
}

TEST_F(SemiModalUi, ResetPutsTheControlsSourcesBackToTheirDefaults) {
    QtUserExperience& ux = startWithDialog();
    DB::ResettableDataSource<bool> flag("ui-semi-flag", true, false);
    Framework::IDialog* dialog = ux.openDialog(L"Probe", 0);
    ASSERT_NE(dialog, nullptr);
    auto* box = ux.mainWindow().findChild<QDialog*>(QStringLiteral("Probe"))->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    box->setChecked(false);
    EXPECT_FALSE(flag.getValue());
    dialog->resetControls();
    EXPECT_TRUE(flag.getValue());
    EXPECT_TRUE(box->isChecked());
    dialog->release();
}

// Deleted while shown (its owner destroyed): the window goes and a press
// queued before tells nobody.
TEST_F(SemiModalUi, ReleasedWhileShownTakesItsWindowAndItsPendingAnswer) {
    QtUserExperience& ux = startWithDialog();
    Responder ok("ui-semi-ok"), cancel("ui-semi-cancel");
    Framework::IDialog* dialog = ux.openDialog(L"Probe", 0);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->openSemiModal(&ok, &cancel));
    QPointer<QDialog> widget = ux.mainWindow().findChild<QDialog*>(QStringLiteral("Probe"));
    ASSERT_TRUE(widget);
    QTest::mouseClick(button(widget, QDialogButtonBox::Ok), Qt::LeftButton);
    dialog->release();
    EXPECT_FALSE(widget);
    QApplication::processEvents();
    EXPECT_EQ(ok.calls, 0);
}

// With nobody to attend the window it cannot be shown this way.
TEST_F(SemiModalUi, UnattendedItIsNotShown) {
    QtUserExperience& ux = startWithDialog();
    SetAttendance(Attendance::Unattended);
    Responder ok("ui-semi-ok"), cancel("ui-semi-cancel");
    Framework::IDialog* dialog = ux.openDialog(L"Probe", 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->openSemiModal(&ok, &cancel));
    dialog->closeSemiModal(); // never shown: nothing
    dialog->release();
}

} // namespace
