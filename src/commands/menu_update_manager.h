// The menu update manager: for each menu update category (0 to 184) the
// records of the items and custom palette buttons whose enabled state or text
// follows that category. Items join by command: a registration looks the
// item's name up as a command number and files records under the categories
// that command is registered for (menu_update_registrations.cpp). Refreshes
// compute each category's value and apply it: palette controls are enabled
// first, then disabled by any enable record whose category reads 0 or disable
// record whose category reads 1; text records get their category's text.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::DataBinding {
class IPaletteObject;
}

struct menu_table_item;

enum menu_updt_manager_mode : short { kMenuUpdtRemove = 0, kMenuUpdtAdd = 1, kMenuUpdtLookUp = 2 };

// One record: a menu item (menu and item number above 0) or a palette control
// (no menu, item 0). Kind 2 enables, kind 1 disables, kind 0 with check flag 0
// carries text, kind 0 with check flag 1 carries a check mark.
struct menu_updt_table_item {
    menu_table_item* menu = nullptr;
    short item = 0;
    short check = 0;
    short kind = 0;
    Zantiq::Orvella::DataBinding::IPaletteObject* control = nullptr;
};

namespace Zantiq::Orvella::Commands {

// The rows of the command registration table.
enum class Rule : uint8_t {
    None, NoDocument, NoMovie, ColourSetLocked, NoWritableLayer,
    EffectsType1, EffectsType2, EffectsType3, NonFpuEffects,
};
struct RecordGroup {
    char letter = 0; // E enable, D disable, T text, C check
    std::vector<short> categories;
};
struct CommandRegistration {
    std::vector<short> commands;
    Rule rule = Rule::None;
    std::vector<RecordGroup> groups;
    short primary = -1;
};
// The registration of a command number; null when it takes no part in menu
// updates.
const CommandRegistration* find_command_registration(int command);
// Every row, in order of their first command number.
const std::vector<CommandRegistration>& command_registrations();
// Files a higher library's command number under a shared rule alone, in the
// row of that rule without records of its own (a row of its own, under the
// rule's primary category, where no written number follows the rule). False,
// and nothing filed, for a number filed already or the rule None.
bool add_command_registration(short command, Rule rule);
// The category a shared rule's records report under; -1 for None.
short rule_primary_category(Rule rule);
// Files a higher library's command number with records of its own (and the
// shared rule's, unless None) in a row of its own. False, and nothing filed,
// for a number filed already, a row naming no number or without records of
// its own, or one without a primary category.
bool add_command_registration(const CommandRegistration& row);

// The table of records per category. Slots double as a category fills and
// never shrink; a removed record leaves an empty slot. Records live as long
// as the table (one record may stand under several categories).
class MenuUpdateTable {
public:
    static MenuUpdateTable& instance();

    menu_updt_table_item* create(menu_table_item* menu, short item, short check, short kind,
                                 DataBinding::IPaletteObject* control);
    void insert(short category, menu_updt_table_item* record);
    void remove(short category, menu_table_item* menu, short item,
                DataBinding::IPaletteObject* control);
    // The slots of a category (null for an empty slot); empty outside 0 to 184.
    const std::vector<menu_updt_table_item*>& categoryRecords(short category) const;
    // Empties every category (records stay owned by the table).
    void clear();

private:
    std::vector<std::vector<menu_updt_table_item*>> mSlots = std::vector<std::vector<menu_updt_table_item*>>(185);
    std::vector<std::unique_ptr<menu_updt_table_item>> mRecords;
};

} // namespace Zantiq::Orvella::Commands

void menu_update_table_manager(menu_updt_manager_mode mode, menu_table_item* menu, short item,
                               Zantiq::Orvella::DataBinding::IPaletteObject* control,
                               const unsigned char* name, short* primary);
menu_updt_table_item* create_menu_updt_table_item(menu_table_item* menu, short item, short check,
                                                  short kind,
                                                  Zantiq::Orvella::DataBinding::IPaletteObject* control);
void insert_item_in_menu_update_table(short category, menu_updt_table_item* record);
void remove_item_from_menu_update_table(short category, menu_table_item* menu, short item,
                                        Zantiq::Orvella::DataBinding::IPaletteObject* control);
void add_item_in_menu_update_table(menu_table_item* menu, short item, short category, short, short,
                                   Zantiq::Orvella::DataBinding::IPaletteObject* control);
// Applies a new value (0, 1; 2 changes nothing) of one category to its records.
// Nothing is enabled here.
void update_menu_category(short category, int value);
void update_menu_item_text(short category, menu_updt_table_item* record);
// Enables every registered palette control, then applies every category's
// present value.
void complete_menu_update();
void init_menu_update_table();
