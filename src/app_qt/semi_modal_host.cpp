#include "app_qt/semi_modal_host.h"

#include "app/ux_bridge.h"
#include "document/documents.h"
#include "document_qt/qt_doc_window.h"
#include "effects/semi_modal_dialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QEventLoop>

namespace Zantiq::Orvella::App {

namespace {

class OnScreenSemiModalHost final : public Effects::ISemiModalHost {
public:
    Framework::IDialog* loadDialog(const std::wstring& name) override {
        if (UXBridge::sInstance == nullptr) return nullptr;
        return Gantry<Framework::IItemFactory>()->openDialog(name, 0);
    }
    // A disabled document window takes no input; the dialog's own document
    // stays live for the clicks it waits for.
    void enableOtherDocumentWindows(bool enable, Document::EditArea* except) override {
        for (canvas* document : Document::open_documents()) {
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
};

} // namespace

void RegisterSemiModalHost() {
    static OnScreenSemiModalHost host;
    Effects::SemiModalHost::set(&host);
    Effects::install_semi_modal_dialogs();
}

} // namespace Zantiq::Orvella::App
