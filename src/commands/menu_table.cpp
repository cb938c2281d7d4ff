/*
 * Keeps a fixed table of menus, each entry holding a handle to an array of pointers to separately
 * allocated item records, and runs the item chosen from it. claim_menu_table_entry gives a menu
 * number its entry, insert_menu_item_rec fills it, and insertions and removals are reported to the
 * update manager. Items count from 1, and slot 0 of the array stays null. An entry is free when
 * its menu_id is -1, the state release leaves it in. A chosen item goes to the tear-off capture,
 * the function key or function_dispatcher.
 */
#include "commands/menu_table.h"

#include "commands/command_table.h"
#include "commands/item_names.h"
#include "commands/menu_state.h"
#include "commands/menu_update_manager.h"
#include "commands/palette_dispatch.h"
#include "platform/classic/memory.h"

#include <algorithm>
#include <cstring>

menu_table_item menu_table[kMenuTableEntries];
short new_menu_id = 2;
short new_menu_item_id = 1;

namespace {

// The result points into the handle's block, which resizing may move, so fetch it again after
// SetHandleSize.
menu_item_rec** slots(const menu_table_item& entry) {
    return reinterpret_cast<menu_item_rec**>(*entry.items);
}

const menu_item_rec* record(const menu_table_item* entry, short item) {
    if (entry == nullptr || entry->items == nullptr || item < 1 || item > entry->item_count) return nullptr;
    return slots(*entry)[item];
}

menu_table_item* find(short menu) {
    // Keeps a search for -1 from matching a free entry.
    if (menu < 1) return nullptr;
    for (int i = kMenuTableEntries - 1; i >= 0; --i)
        if (menu_table[i].menu_id == menu) return &menu_table[i];
    return nullptr;
}

// Takes the entry's items out of the update manager and releases them; the
// entry is free afterwards.
void release(menu_table_item& entry) {
    if (entry.items != nullptr) {
        menu_item_rec** slot = slots(entry);
        // The manager is given each record's name, so all removals come before the first record is
        // disposed.
        for (short n = 1; n <= entry.item_count; ++n)
            if (slot[n] != nullptr)
                menu_update_table_manager(kMenuUpdtRemove, &entry, n, nullptr, slot[n]->name, nullptr);
        for (short n = 0; n <= entry.item_count; ++n) {
            DisposePtr(reinterpret_cast<Ptr>(slot[n]));
            slot[n] = nullptr;
        }
        DisposeHandle(entry.items);
    }
    entry.items = nullptr;
    entry.menu_id = -1;
    entry.item_count = 0;
}

} // namespace

void init_menu_table() {
    for (menu_table_item& entry : menu_table) release(entry);
}

menu_table_item* claim_menu_table_entry(short menu) {
    if (menu < 1) return nullptr;
    // Claiming a menu twice gives the same entry with its items kept.
    if (menu_table_item* entry = find(menu)) return entry;
    for (menu_table_item& entry : menu_table) {
        if (entry.menu_id != -1) continue;
        // Room for slot 0 alone; the entry is marked as taken only after this succeeds, so a
        // failed claim leaves it free.
        Handle items = NewHandleClear(Size(sizeof(Ptr)));
        if (items == nullptr || MemError() != noErr) return nullptr;
        entry.items = items;
        entry.item_count = 0;
        entry.menu_id = menu;
        return &entry;
    }
    return nullptr;
}

void insert_menu_item_rec(short menu, short item, const char* name) {
    if (name == nullptr) return;
    unsigned char text[kMenuItemNameLimit + 1];
    const size_t length = std::min<size_t>(std::strlen(name), kMenuItemNameLimit);
    // The name is stored with its length in front and no closing zero: "Paste" becomes 5 and five
    // letters. Longer names are cut at kMenuItemNameLimit bytes.
    text[0] = static_cast<unsigned char>(length);
    std::memcpy(text + 1, name, length);
    menu_table_item* entry = find(menu);
    if (entry == nullptr || entry->items == nullptr) return;
    const short count = entry->item_count;
    // Position count + 1 appends: a menu of 3 items accepts 1 to 4.
    if (count >= 32767 || item < 1 || item > count + 1) return;
    // Both blocks are had before the count grows, so that a failure leaves
    // the menu as it was.
    auto* made = reinterpret_cast<menu_item_rec*>(NewPtrClear(Size(sizeof(menu_item_rec))));
    if (made == nullptr || MemError() != noErr) return;
    // One pointer for slot 0, one for each old item and one for the new: 3 items need 5.
    SetHandleSize(entry->items, Size(sizeof(Ptr)) * (count + 2));
    if (MemError() != noErr) {
        DisposePtr(reinterpret_cast<Ptr>(made));
        return;
    }
    entry->item_count = short(count + 1);
    menu_item_rec** slot = slots(*entry);
    slot[entry->item_count] = made;
    // The records stay in their slots; their contents move one place on.
    for (short j = entry->item_count; j > item && j >= 2; --j) *slot[j] = *slot[j - 1];
    // The slot still holds the contents just copied onwards, so name and value are both
    // overwritten. Inserting X at 2 into A, B, C gives A, X, B, C.
    std::memcpy(slot[item]->name, text, length + 1);
    slot[item]->value = 0;
    menu_update_table_manager(kMenuUpdtAdd, entry, item, nullptr, text, nullptr);
}

void remove_menu_from_menu_table(short menu) {
    if (menu_table_item* entry = find(menu)) release(*entry);
}

menu_table_item* get_menu_table_item(short menu) { return find(menu); }

void execute_menu_command(menu_table_item* entry, short item, short value,
                          Zantiq::Orvella::DataBinding::IPaletteObject* sender) {
    const menu_item_rec* chosen = record(entry, item);
    if (chosen == nullptr) return;
    if (tearing_off_menu && !customizing_keys) {
        // The Add Command dialog's capture takes the item's command, as it
        // takes a menu bar item's; a name without a command goes to the
        // function key as before.
        const std::string key = menu_table_item_key(entry, item);
        // The key falls back to the name, so a key alone does not prove that a command exists.
        if (!key.empty() && NameToCommand(menu_table_item_name(entry, item).c_str()) >= 0) {
            tear_off_menu_guid = key;
            MenuTearOffPick::get().SelectMenuCallBack();
            return;
        }
    }
    // In either mode the item is only noted for the function key and its command does not run.
    if (customizing_keys || tearing_off_menu) {
        set_new_fkey_mitem(entry->menu_id, item);
        return;
    }
    // The menu number fills the upper 16 bits and the item the lower: menu 2, item 3 gives 131075.
    const int code = int((uint32_t(uint16_t(entry->menu_id)) << 16) | uint16_t(item));
    // The dispatcher may change the menu: it gets its own copy of the name.
    unsigned char name[kMenuItemNameLimit + 1];
    std::memcpy(name, chosen->name, size_t(chosen->name[0]) + 1);
    function_dispatcher(name, sender, code, value);
}

std::string menu_table_item_name(const menu_table_item* entry, short item) {
    const menu_item_rec* chosen = record(entry, item);
    if (chosen == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(chosen->name + 1), chosen->name[0]);
}

std::string menu_table_item_key(const menu_table_item* entry, short item) {
    const std::string name = menu_table_item_name(entry, item);
    if (name.empty()) return {};
    const int number = NameToCommand(name.c_str());
    // A name without a command, or a command without a guid, is its own key.
    const std::string key = number < 0 ? std::string() : get_guid(unsigned(number));
    return key.empty() ? name : key;
}

void set_new_fkey_mitem(short menu, short item) {
    new_menu_id = menu;
    new_menu_item_id = item;
}
