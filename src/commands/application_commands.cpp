#include "commands/application_commands.h"

namespace Zantiq::Orvella::Commands {
namespace {
bool gShowAllEnabled = false;
}

bool ShowAllEnabled() { return gShowAllEnabled; }
void SetShowAllEnabled(bool on) { gShowAllEnabled = on; }

} // namespace Zantiq::Orvella::Commands

using namespace Zantiq::Orvella::Commands;

void CMDHideOthers(const CMDParams&) {
    ApplicationWindows::get().HideOthers();
    SetShowAllEnabled(true);
}

void CMDHideSelf(const CMDParams&) { ApplicationWindows::get().HideSelf(); }

void CMDShowAll(const CMDParams&) {
    ApplicationWindows::get().ShowAll();
    SetShowAllEnabled(false);
}

// The shortcut is filled as for any item; the state alone decides.
bool CMDHideOthersUpdate(CMDUpdateParams& params) {
    (void)CMDGenericUpdate(params);
    return !ShowAllEnabled() && ApplicationWindows::get().CanHideOthers();
}

bool CMDHideSelfUpdate(CMDUpdateParams& params) {
    (void)CMDGenericUpdate(params);
    return !ShowAllEnabled();
}

bool CMDShowAllUpdate(CMDUpdateParams& params) {
    (void)CMDGenericUpdate(params);
    return ShowAllEnabled();
}
