// Dialogs of the framework run by layout name.
#include "app/framework_dialogs.h"

#include "app/missing_services.h"
#include "app/ux_bridge.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::App {

// A dialog that can't be shown answers 0 here, exactly like a cancel; a caller that must tell the
// two apart passes a value of its own to RunFrameworkDialogOr.
int RunFrameworkDialog(const std::wstring& layout) { return RunFrameworkDialogOr(layout, 0); }

int RunFrameworkDialogOr(const std::wstring& layout, int unshown) {
    if (UXBridge::sInstance == nullptr) return unshown;
    Framework::IDialog* dialog = Gantry<Framework::IItemFactory>()->openDialog(layout, 0);
    if (dialog == nullptr) return unshown;
    const int result = dialog->run();
    // The result is taken before the release, as the dialog must not be touched after it.
    dialog->release();
    return result;
}

bool OpenFrameworkDialog(const std::wstring& layout, std::function<void(int)> finished) {
    if (UXBridge::sInstance == nullptr) return false;
    Framework::IDialog* dialog = Gantry<Framework::IItemFactory>()->openDialog(layout, 0);
    if (dialog == nullptr) return false;
    // A dialog that opened is left unreleased here, because it outlives this call. The callback is
    // passed without a move, since the fallback below still has to call it.
    if (dialog->open(finished)) return true;
    const int result = dialog->run();
    dialog->release();
    // Called directly, so `finished` must hold a callable: an empty one throws
    // std::bad_function_call.
    finished(result);
    return true;
}

std::wstring TableText(const std::string& categoryAndKey) {
    return Platform::String::Table::instance()->getString(utf8_to_w(categoryAndKey), '|');
}

void TellUser(const std::wstring& text) {
    if (UXBridge::sInstance != nullptr)
        Gantry<Framework::IMessageBox>()->show(TKvoStringUTF8(text));
    else
        Registered<IShellReporter>::get().report(w_to_utf8(text));
}

int AskUser(const std::wstring& text, int buttons) {
    // Without a framework a one-button notice goes to the presenter too, whereas TellUser uses the
    // shell's reporter.
    if (!UXBridge::sInstance) return Resources::AlertPresenterSlot::get().showMessage(text, buttons);
    // A notice has one button: shown, it is acknowledged.
    if (buttons == 1) {
        Gantry<Framework::IMessageBox>()->show(TKvoStringUTF8(w_to_utf8(text).c_str()));
        return 1;
    }
    return Gantry<Framework::IMessageBox>()->ask(text, buttons);
}
} // namespace Zantiq::Orvella::App
