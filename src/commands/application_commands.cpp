#include "commands/application_commands.h"

namespace Zantiq::Orvella::Commands {
ApplicationWindowItems& ApplicationWindowItems::instance() {
    // Never destroyed: a menu refreshed while static objects are torn down
    // still finds it.
    static ApplicationWindowItems* const items = new ApplicationWindowItems;
    return *items;
}

bool ShowAllEnabled() { return ApplicationWindowItems::instance().showAllEnabled(); }
void SetShowAllEnabled(bool on) { ApplicationWindowItems::instance().setShowAllEnabled(on); }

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
