// State of the menus that the command table reads and writes: the modal menu
// state, and a menu tear-off in progress (while one is, choosing an item
// records its key instead of running it).
#pragma once

#include <string>

extern bool in_modal_menu_state;
extern bool tearing_off_menu;
extern std::string tear_off_menu_guid;
// Called when an item is chosen during a tear-off; may be null.
extern void (*pSelectMenuCallBack)();

bool isTearOffMenuMode();
