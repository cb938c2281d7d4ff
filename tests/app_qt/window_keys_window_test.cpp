// The window's keyboard shortcuts in the started program: after a dialog has
// closed and left no window active (as the window system leaves it with no
// window manager to hand the focus back), Del, Ctrl+D and Ctrl+N still run
// their menu items wherever the focus is in the window; in a text field
// Del is the field's.
#include <QLineEdit>
#include <QSignalSpy>

#include "window_fixture.h"

namespace {

class WindowKeys : public window_test::WindowTest {
protected:
    // A modal dialog of the window shown and cancelled.
    void DialogComesAndGoes() {
        QDialog dialog(&window());
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        dialog.exec();
        screen_check::Settle();
    }
    // How often the item ran for the key typed at `target`: only whether the
    // key reaches the item counts, not its work.
    int Runs(const char* item, QWidget* target, QKeyCombination keys) {
        window().refreshCommandStates();
        QAction* action = window().action(item);
        EXPECT_NE(action, nullptr) << item;
        if (action == nullptr) return -1;
        EXPECT_TRUE(action->isEnabled()) << item;
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QSignalSpy triggered(action, &QAction::triggered);
        QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
        return int(triggered.count());
    }
};

TEST_F(WindowKeys, ShortcutsWorkAfterADialogWhereverTheFocusIs) {
    MakeTwoLayers();
    Menu("MenuSelect|All");
    ViewAtActualPixelsInFocus();
    const struct {
        const char* item;
        QKeyCombination keys;
    } shortcuts[] = {{"MenuEdit|Clear", QKeyCombination(Qt::Key_Delete)},
                     {"MenuSelect|None", Qt::ControlModifier | Qt::Key_D},
                     {"MenuFile|New", Qt::ControlModifier | Qt::Key_N}};
    QWidget* targets[] = {view, panel};
    for (QWidget* target : targets)
        for (const auto& shortcut : shortcuts) {
            SCOPED_TRACE(std::string(shortcut.item) + " typed at " + target->metaObject()->className());
            DialogComesAndGoes();
            ASSERT_EQ(QApplication::activeWindow(), nullptr) << "the dialog leaves no window active";
            target->setFocus();
            EXPECT_EQ(Runs(shortcut.item, target, shortcut.keys), 1);
        }
}

// In a text field of a panel, Del deletes text and runs no item.
TEST_F(WindowKeys, DelInATextFieldIsTheFields) {
    Menu("MenuSelect|All");
    QLineEdit* field = window().findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr) << "a panel with a text field";
    field->setText(QStringLiteral("ab"));
    field->setCursorPosition(0);
    DialogComesAndGoes();
    field->setFocus();
    EXPECT_EQ(Runs("MenuEdit|Clear", field, QKeyCombination(Qt::Key_Delete)), 0);
    EXPECT_EQ(field->text(), QStringLiteral("b"));
}

} // namespace
