// The plug-in layer dialog base.
#include "effects/floater_dialog.h"

#include <algorithm>

#include "effects/effects_services.h"
#include "platform/services/app_services.h"

namespace Zantiq::Orvella::Effects {
namespace {

// The plug-in dialogs alive, oldest first: when one goes, the newest one
// left answers the reset event again (a modal dialog asked for over an
// open one took the name while it ran).
struct LiveFloaterDialogs {
    std::vector<FloaterBasedDialog*> dialogs;
};

std::vector<FloaterBasedDialog*>& live_dialogs() {
    return effects_services().parts.held<LiveFloaterDialogs>().dialogs;
}

} // namespace

FloaterBasedDialog::FloaterBasedDialog() : resetHandler(kResetPluginDialogName, this, &FloaterBasedDialog::onResetEvent) {
    live_dialogs().push_back(this);
}

FloaterBasedDialog::~FloaterBasedDialog() {
    resetHandler.clear();
    auto& dialogs = live_dialogs();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
    if (!dialogs.empty()) _AppServices()->registerEvent(&dialogs.back()->resetHandler);
}

void FloaterBasedDialog::setFloater(const std::vector<uint8_t>& live) {
    working = live;
    original = live;
    setupDialog(working);
}

void FloaterBasedDialog::onResetEvent(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    if (layoutDialog == nullptr) return;
    executeEnabled = false;
    layoutDialog->resetControls();
    onReset();
    executeEnabled = true;
    executeEffect();
}

FloaterBasedDialog::EffectExecuteGuard::EffectExecuteGuard(FloaterBasedDialog& dialog)
    : dialog(dialog), saved(dialog.executeEnabled) {
    dialog.executeEnabled = false;
}

FloaterBasedDialog::EffectExecuteGuard::~EffectExecuteGuard() {
    dialog.executeEnabled = saved;
    if (saved) dialog.executeEffect();
}

} // namespace Zantiq::Orvella::Effects
