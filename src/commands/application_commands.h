// The application items of the File menu: hiding the program's windows and
// showing them again.
#pragma once

#include "commands/command_table.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Commands {

// The platform's window service, registered by the on-screen shell. The
// headless default has no windows to hide.
class IApplicationWindows {
public:
    virtual ~IApplicationWindows() = default;
    // The program's own windows leave the screen (minimised).
    virtual void HideSelf() {}
    // Whether the desktop can hide other programs' windows, and doing so.
    virtual bool CanHideOthers() { return false; }
    virtual void HideOthers() {}
    // Every window hidden by the above is shown again.
    virtual void ShowAll() {}
};
using ApplicationWindows = Registered<IApplicationWindows>;

// The application items' own state: whether Hide Others hid the other
// programs' windows, so that Show All is what the menu offers. One for the
// process, made on first use.
class ApplicationWindowItems {
public:
    static ApplicationWindowItems& instance();
    bool showAllEnabled() const { return mShowAllEnabled; }
    void setShowAllEnabled(bool on) { mShowAllEnabled = on; }

private:
    bool mShowAllEnabled = false;
};

// True after Hide Others, false after Show All (and at start).
bool ShowAllEnabled();
void SetShowAllEnabled(bool on);

} // namespace Zantiq::Orvella::Commands

void CMDHideOthers(const CMDParams& params);
void CMDHideSelf(const CMDParams& params);
void CMDShowAll(const CMDParams& params);
// Hide Others and Hide Self are enabled until Hide Others; Show All after it.
// Hide Others also needs a desktop that can hide other programs.
bool CMDHideOthersUpdate(CMDUpdateParams& params);
bool CMDHideSelfUpdate(CMDUpdateParams& params);
bool CMDShowAllUpdate(CMDUpdateParams& params);
