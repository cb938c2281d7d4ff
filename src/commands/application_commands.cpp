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

// As any item (disabled in the modal menu state), and by the state.
bool CMDHideOthersUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && !ShowAllEnabled() && ApplicationWindows::get().CanHideOthers();
}

bool CMDHideSelfUpdate(CMDUpdateParams& params) { return CMDGenericUpdate(params) && !ShowAllEnabled(); }

bool CMDShowAllUpdate(CMDUpdateParams& params) { return CMDGenericUpdate(params) && ShowAllEnabled(); }
