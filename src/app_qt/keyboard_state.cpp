#include "app_qt/keyboard_state.h"

#include "document_qt/edit_area_view.h"
#include "platform/ui/keyboard_state.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>

namespace Zantiq::Orvella::App {

namespace {

// The modifiers as the document window maps them (Ctrl is Command, Alt is
// Option); the space bar from the key events the application sees, let go
// when the application loses the keyboard.
class QtKeyboardState final : public QObject, public Platform::IKeyboardState {
public:
    uint32_t HeldModifiers() override {
        if (QGuiApplication::instance() == nullptr) return 0;
        return Document::QtUi::ModifierWord(QGuiApplication::queryKeyboardModifiers());
    }
    bool IsSpaceDown() override { return mSpace; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) mSpace = event->type() == QEvent::KeyPress;
            break;
        }
        case QEvent::ApplicationDeactivate:
            mSpace = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool mSpace = false;
};

} // namespace

void RegisterKeyboardState() {
    // Kept for the life of the process: the tools may ask while it ends.
    static QtKeyboardState* const state = [] {
        auto* made = new QtKeyboardState;
        if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(made);
        return made;
    }();
    Platform::KeyboardState::set(state);
}

} // namespace Zantiq::Orvella::App
