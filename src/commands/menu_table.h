// The menu table: the program's own menus, each known by a menu id, with the
// names of its items in item order. An item name is a user-interface item
// name (the kind NameToCommand turns into a command number), so an item is
// tied to its command by name; choosing it runs that name through the
// command dispatcher. Inserted items are registered with the menu update
// manager. The table has 100 entries that never move (the update manager
// keeps pointers to them).
#pragma once

#include "platform/classic/mac_types.h"

#include <cstdint>
#include <string>

namespace Zantiq::Orvella::DataBinding {
class IPaletteObject;
}

inline constexpr int kMenuTableEntries = 100;
// An item name holds at most 255 characters, in the record as for the
// update manager.
inline constexpr int kMenuItemNameLimit = 255;

struct menu_table_item {
    short menu_id = -1;  // -1: a free entry
    short item_count = 0;
    Handle items = nullptr; // item_count + 1 pointers to menu_item_rec; slot 0 unused
};

struct menu_item_rec {
    unsigned char name[kMenuItemNameLimit + 1]; // a length byte, then the characters
    uint64_t value;                             // 0 when inserted; moves with its item
};

extern menu_table_item menu_table[kMenuTableEntries];

// Frees every entry, releasing the items a used entry holds (and their
// records in the update manager) first.
void init_menu_table();
// The entry of the menu, made from the first free entry when there is none
// yet (with no items). Null for a menu id below 1, a full table or no memory.
menu_table_item* claim_menu_table_entry(short menu);
// Inserts the terminated name as item number `item` (1 to the count + 1) of
// the menu and registers it with the update manager. Nothing changes for an
// unknown menu, a position outside that range, a menu of 32767 items or a
// failed allocation.
void insert_menu_item_rec(short menu, short item, const char* name);
// Releases the menu's items (after taking their records out of the update
// manager) and frees its entry; nothing for an unknown menu.
void remove_menu_from_menu_table(short menu);
// The entry of the menu (the highest one carrying the id), or null.
menu_table_item* get_menu_table_item(short menu);
// Runs item number `item` of the menu by its name, with value and sender
// handed to the dispatcher; the code carries the menu id in its high 16 bits
// and the item number in its low ones. While keys are being customised or a
// menu is torn off, the item is recorded for the function key instead. An
// item outside 1 to the count does nothing.
void execute_menu_command(menu_table_item* entry, short item, short value,
                          Zantiq::Orvella::DataBinding::IPaletteObject* sender);

// The name of item number `item` of the entry; empty outside 1 to the count.
std::string menu_table_item_name(const menu_table_item* entry, short item);
// The command-table key of the command the item's name stands for; the name
// itself when it stands for no numbered command (the dispatcher runs it as a
// key then); empty for no item.
std::string menu_table_item_key(const menu_table_item* entry, short item);

// The menu and item last picked while keys were being customised or a menu
// was torn off (initially menu 2, item 1).
extern short new_menu_id;
extern short new_menu_item_id;
void set_new_fkey_mitem(short menu, short item);
