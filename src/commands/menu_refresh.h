// The one request to refresh the menus after a change, the modal menu state
// that long operations put the menus in, and the state of the Undo, Redo and
// Paste items.
#pragma once

#include <string>

// Refreshes every menu unless refreshes are held back: a script playing back,
// the modal menu state, the shortcut dialog, a tear-off, both list refreshes
// suppressed, or no_menu_update.
void menu_update();
// The Last Effect items first, then as menu_update.
void update_last_commands();
// Enters or leaves the modal menu state. Not counted: one exit ends any
// number of entries.
void modal_menu_state(bool on);
// The Undo (Redo) item's text; true when there is something to undo (redo).
bool update_undo_menu(std::wstring& text);
bool update_redo_menu(std::wstring& text);
bool update_paste();
bool update_paste_in_new_image();
