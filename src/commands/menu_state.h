// State of the menus that the command table reads and writes: the modal menu
// state, a menu tear-off in progress (while one is, choosing an item records
// its key instead of running it), and the flags that hold refreshes back.
#pragma once

#include <string>

#include "platform/core/registered.h"

extern bool in_modal_menu_state;
extern bool tearing_off_menu;
extern std::string tear_off_menu_guid;

bool isTearOffMenuMode();

// Told when an item is chosen during a tear-off (its key is then in
// tear_off_menu_guid); the program registers the Add Command dialog's
// capture (app/add_command_dialog). The headless default tells nobody.
class IMenuTearOffPick {
public:
    virtual ~IMenuTearOffPick() = default;
    virtual void SelectMenuCallBack() {}
};
using MenuTearOffPick = Registered<IMenuTearOffPick>;

// Refreshes are suppressed (the stroke driver sets it around its work).
extern bool no_menu_update;
// The keyboard-shortcut dialog is open.
extern bool customizing_keys;
// Layer-list and script-list refreshes are suppressed; both together hold
// menu refreshes back as well.
extern bool dont_flo_reset;
extern bool dont_scr_reset;
