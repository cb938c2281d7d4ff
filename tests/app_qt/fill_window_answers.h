// Effects > Fill's window beside the document in the program on screen, as
// a user answers it: found among the main window's dialogs, a fill source
// chosen in its list, OK or Cancel clicked.
#pragma once

#include "window_fixture.h"

#include "effects/semi_modal_dialog.h"
#include "platform/timer/run_loop.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>

#include <chrono>

namespace fill_window {

// The open Fill window, or null.
inline QDialog* Shown(QWidget& window) {
    for (QDialog* dialog : window.findChildren<QDialog*>())
        if (dialog->isVisible() && dialog->objectName() == QStringLiteral("FX Fill Dialog")) return dialog;
    return nullptr;
}

// The previews waiting for the event loop run.
inline void Turn() {
    using namespace std::chrono_literals;
    Zantiq::Orvella::Platform::RunLoop::current().advanceBy(1ms);
    screen_check::Settle();
}

// Entry `entry` of its list of fill sources chosen.
inline void Choose(QDialog& dialog, int entry) {
    const QList<QComboBox*> lists = dialog.findChildren<QComboBox*>();
    ASSERT_EQ(lists.size(), 1) << "the list of fill sources";
    lists[0]->setCurrentIndex(entry);
    screen_check::Settle();
    Turn();
}

inline void Close(QDialog& dialog, const QString& text) {
    QPushButton* found = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text) found = b;
    ASSERT_NE(found, nullptr) << text.toStdString();
    QTest::mouseClick(found, Qt::LeftButton);
    for (int turn = 0; turn < 10000 && Zantiq::Orvella::Effects::SemiModalDialog::current() != nullptr; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    screen_check::Settle();
}

} // namespace fill_window
