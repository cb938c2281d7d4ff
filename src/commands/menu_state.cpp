/*
 * Defines the menu flags the commands share, all false at start, and the tear-off key.
 */
#include "commands/menu_state.h"

bool in_modal_menu_state = false;
bool tearing_off_menu = false;
std::string tear_off_menu_guid;

bool isTearOffMenuMode() { return tearing_off_menu; }

bool no_menu_update = false;
bool customizing_keys = false;
bool dont_flo_reset = false;
bool dont_scr_reset = false;
