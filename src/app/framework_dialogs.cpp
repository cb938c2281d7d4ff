// Dialogs of the framework run by layout name.
#include "app/framework_dialogs.h"

#include "app/ux_bridge.h"

namespace Zantiq::Orvella::App {

int RunFrameworkDialog(const std::wstring& layout) {
    if (UXBridge::sInstance == nullptr) return 0;
    Framework::IDialog* dialog = Gantry<Framework::IItemFactory>()->openDialog(layout, 0);
    if (dialog == nullptr) return 0;
    const int result = dialog->run();
    dialog->release();
    return result;
}

bool OpenFrameworkDialog(const std::wstring& layout, std::function<void(int)> finished) {
    if (UXBridge::sInstance == nullptr) return false;
    Framework::IDialog* dialog = Gantry<Framework::IItemFactory>()->openDialog(layout, 0);
    if (dialog == nullptr) return false;
    if (dialog->open(finished)) return true;
    const int result = dialog->run();
    dialog->release();
    finished(result);
    return true;
}

} // namespace Zantiq::Orvella::App
