#include "app_qt/semi_modal_host.h"
#include "app/shell_parts.h"

#include "app/ux_bridge.h"
#include "document/documents.h"
#include "document_qt/qt_doc_window.h"
#include "effects/effects_services.h"
#include "effects/semi_modal_dialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

namespace Zantiq::Orvella::App {

namespace {

// Runs a step from the event loop until it is done or a mouse button goes
// down anywhere in the program (the press itself goes on to its target).
class PressWatcher final : public QObject {
public:
    void start(std::function<bool()> work) {
        stop();
        step = std::move(work);
        QCoreApplication::instance()->installEventFilter(this);
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            // The step may stop the repeat (and itself) while it runs.
            std::function<bool()> running = step;
            if (!running || !running()) stop();
        });
        timer.start();
    }
    void stop() {
        timer.stop();
        QObject::disconnect(&timer, nullptr, this, nullptr);
        if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
        step = nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::TabletPress || type == QEvent::TouchBegin) stop();
        return QObject::eventFilter(watched, event);
    }

private:
    QTimer timer;
    std::function<bool()> step;
};

class OnScreenSemiModalHost final : public Effects::ISemiModalHost {
public:
    Framework::IDialog* loadDialog(const std::wstring& name) override {
        if (UXBridge::sInstance == nullptr) return nullptr;
        return Gantry<Framework::IItemFactory>()->openDialog(name, 0);
    }
    // A disabled document window takes no input; the dialog's own document
    // stays live for the clicks it waits for.
    void enableOtherDocumentWindows(bool enable, Document::EditArea* except) override {
        for (Picture::canvas* document : Document::open_documents()) {
            auto* window = dynamic_cast<Document::QtUi::DocWindow*>(Document::window_of(document));
            if (window == nullptr || (except != nullptr && window->GetEditArea() == except)) continue;
            window->Enable(enable);
        }
    }
    // Option (Alt) held while an effect's menu item is chosen.
    bool alternateFormAsked() override {
        return QGuiApplication::instance() != nullptr &&
               (QGuiApplication::keyboardModifiers() & Qt::AltModifier) != 0;
    }
    bool processEvents() override {
        if (QCoreApplication::instance() == nullptr) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        return true;
    }
    bool repeatUntilPressed(std::function<bool()> step) override {
        if (QCoreApplication::instance() == nullptr) return false;
        if (watcher == nullptr) watcher = new PressWatcher;
        // A button already down lets nothing fall.
        if (QGuiApplication::mouseButtons() != Qt::NoButton) return true;
        watcher->start(std::move(step));
        return true;
    }
    void stopRepeating() override {
        if (watcher != nullptr) watcher->stop();
    }

private:
    // Made on first use, inside the running application; never deleted (it
    // lives as long as the host, to the end of the program).
    PressWatcher* watcher = nullptr;
};

} // namespace

void RegisterSemiModalHost() {
    Effects::SemiModalHost::set(&TheShellParts().held<OnScreenSemiModalHost>());
    Effects::install_semi_modal_dialogs(Effects::effects_services());
}

} // namespace Zantiq::Orvella::App
