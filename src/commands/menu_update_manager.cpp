// The menu update manager's table, its registration by command and its
// refreshes.
#include "commands/menu_update_manager.h"

#include "commands/command_table.h"
#include "commands/item_names.h"
#include "commands/menu_categories.h"
#include "commands/menu_item_texts.h"
#include "databinding/palette_object_proxy.h"
#include "platform/strings/kvo_string.h"

#include <string>

using Zantiq::Orvella::DataBinding::IPaletteObject;

namespace Zantiq::Orvella::Commands {

// Built at the first call and kept until the program ends, so there is one table that the free
// functions below all reach through here. Code that registers items while other statics are still
// being set up finds it ready.
MenuUpdateTable& MenuUpdateTable::instance() {
    static MenuUpdateTable table;
    return table;
}

// Makes a record but files it nowhere: until insert puts the pointer under a category, no refresh
// sees it. The table owns each record through its own unique_ptr, so the pointer handed out stays
// valid when mRecords grows. Nothing checks for an equal record, so two calls with the same
// arguments make two records.
menu_updt_table_item* MenuUpdateTable::create(menu_table_item* menu, short item, short check, short kind,
                                              IPaletteObject* control) {
    auto record = std::make_unique<menu_updt_table_item>();
    record->menu = menu;
    record->item = item;
    record->check = check;
    record->kind = kind;
    record->control = control;
    mRecords.push_back(std::move(record));
    // The local pointer is empty after the move, so the address has to be read from the stored
    // element.
    return mRecords.back().get();
}

// Files the record in the first empty slot, growing the category only when none is left. A reused
// slot may lie before older records, so slot order says nothing about registration order. A
// category out of range is ignored. The bound is kMenuCategoryCount while mSlots is made with 185
// lists, so the count must not rise above 185 unless the list does too.
void MenuUpdateTable::insert(short category, menu_updt_table_item* record) {
    if (category < 0 || category >= kMenuCategoryCount) return;
    auto& slots = mSlots[size_t(category)];
    if (slots.empty()) {
        slots.assign(1, record);
        return;
    }
    for (auto& slot : slots)
        if (!slot) {
            slot = record;
            return;
        }
    // The old size is kept because it is also the index of the first new slot. With two full slots
    // a third record makes the size 4: slot 2 takes the record, slot 3 stays null for the next
    // one. An empty category is handled earlier since doubling 0 would give no room.
    const size_t old = slots.size();
    slots.resize(old * 2, nullptr);
    slots[old] = record;
}

// Clears the first slot whose menu, item and control all match what was registered. The check flag
// and kind are not compared, so an item filed twice under one category needs two calls. Menus are
// matched by address, which works because menu table entries never move.
void MenuUpdateTable::remove(short category, menu_table_item* menu, short item, IPaletteObject* control) {
    if (category < 0 || category >= kMenuCategoryCount) return;
    for (auto& slot : mSlots[size_t(category)])
        if (slot && slot->menu == menu && slot->item == item && slot->control == control) {
            // The slot is emptied, not erased, so that insert can use it again. The record itself
            // is not deleted, because the same pointer may still stand under other categories.
            slot = nullptr;
            return;
        }
}

const std::vector<menu_updt_table_item*>& MenuUpdateTable::categoryRecords(short category) const {
    // An empty list that outlives the call, so that a category out of range can be answered by
    // reference like the others.
    static const std::vector<menu_updt_table_item*> none;
    if (category < 0 || category >= kMenuCategoryCount) return none;
    return mSlots[size_t(category)];
}

// Each list drops to length zero, so the next insert starts again with one slot. Pointers from
// create stay valid, but no category leads to their records any more.
void MenuUpdateTable::clear() {
    for (auto& slots : mSlots) slots.clear();
}

namespace {

// What a shared rule adds to a command: the groups are filed beside the row's own, and the primary
// is the category the rule reports under.
struct RuleRecords {
    std::vector<RecordGroup> groups;
    short primary;
};

// Each inner pair of braces becomes one record, filed under every category listed with its letter.
// NoMovie gives two records: an enable record under 2 and 7 and a disable record under 12. A
// palette control with them is disabled when 2 or 7 reads 0, or when 12 reads 1.
RuleRecords ruleRecords(Rule rule) {
    switch (rule) {
    case Rule::NoDocument: return {{{'E', {2}}}, 2};
    case Rule::NoMovie: return {{{'E', {2, 7}}, {'D', {12}}}, 7};
    case Rule::ColourSetLocked: return {{{'D', {67}}}, 67};
    case Rule::NoWritableLayer: return {{{'E', {3}}}, 3};
    // The first two effects types give the same records. The third leaves out category 24, so a
    // control under it is not disabled when 24 reads 1.
    case Rule::EffectsType1:
    case Rule::EffectsType2: return {{{'E', {3}}, {'D', {16, 32, 24, 174}}}, 16};
    case Rule::EffectsType3: return {{{'E', {3}}, {'D', {16, 32, 174}}}, 16};
    // The enable record also stands under category 0, which is the primary here in place of 16. A
    // primary of 0 is therefore a real category; only -1 means none.
    case Rule::NonFpuEffects: return {{{'E', {0, 3}}, {'D', {16, 32, 24, 174}}}, 0};
    case Rule::None: break;
    }
    // Reached for None: no groups to file and no category to report.
    return {{}, -1};
}

} // namespace

short rule_primary_category(Rule rule) {
    return ruleRecords(rule).primary;
}

namespace {

// Turns a group letter into the flag pair a record stores: E gives check 0 and kind 2, D gives 0
// and 1, T gives 0 and 0, C gives 1 and 0. A letter outside these four falls through to 0 and 0,
// which makes a text record.
void recordShape(char letter, short& check, short& kind) {
    check = letter == 'C' ? 1 : 0;
    kind = letter == 'E' ? 2 : letter == 'D' ? 1 : 0;
}

// Adds or removes one item for a list of groups. For the groups E under 2, 7 and 82 and D under
// 12, adding makes two records in four slots, and removing clears four slots. Removal finds them
// only with the same menu, item and control that were given when adding. Other modes do nothing.
void fileGroups(const std::vector<RecordGroup>& groups, menu_updt_manager_mode mode, menu_table_item* menu,
                short item, IPaletteObject* control) {
    auto& table = MenuUpdateTable::instance();
    for (const RecordGroup& group : groups) {
        if (mode == kMenuUpdtAdd) {
            short check = 0, kind = 0;
            recordShape(group.letter, check, kind);
            // Made once per group, outside the category loop, so all categories of the group share
            // one record.
            menu_updt_table_item* record = table.create(menu, item, check, kind, control);
            for (short category : group.categories) table.insert(category, record);
        } else if (mode == kMenuUpdtRemove) {
            for (short category : group.categories) table.remove(category, menu, item, control);
        }
    }
}

// The text a text record of the category shows; empty for categories
// without a text.
std::wstring categoryText(short category) {
    // Stays empty unless a case fills it. Category 112, for instance, has a text record in the
    // registrations but no case here, so update_menu_item_text leaves its control's text as it is.
    // A category that is to show a computed text needs a case as well as a T group.
    std::wstring text;
    switch (category) {
    case 10: reset_show_hide_impasto(text); break;
    case 18: reset_show_hide_sel_marquee(text); break;
    case 34: reset_lock_unlock_floater(text); break;
    case 43: reset_show_hide_flt_marquee(text); break;
    case 46: reset_default_shape_attr(text); break;
    case 53: reset_show_hide_shape_marquee(text); break;
    case 57: reset_record_stop_script(text); break;
    case 58: reset_show_hide_tools(text); break;
    case 59: reset_show_hide_brushes(text); break;
    case 60: reset_show_hide_controls(text); break;
    case 61: reset_show_hide_layers(text); break;
    case 62: reset_show_hide_sketch_pad(text); break;
    case 66: reset_show_hide_cset(text); break;
    case 87: reset_show_hide_rulers(text); break;
    case 90: reset_show_hide_guides(text); break;
    case 91: reset_show_hide_grid(text); break;
    case 92: reset_show_hide_perspective_grid(text); break;
    case 101: reset_display_hsv_rgb(text); break;
    case 167: reset_color_info_hsv(text); break;
    case 173: reset_enable_disable_layer_mask(text, nullptr); break;
    default: break;
    }
    return text;
}

// Carries one category's value to its records. It only writes texts and disables, never enables,
// so a control disabled through one category stays disabled whatever the others read. To bring
// controls back, complete_menu_update enables them all before calling this.
void applyValue(short category, int value) {
    // A value of 2 leaves the category alone, its texts included.
    if (value == 2) return;
    const auto& slots = MenuUpdateTable::instance().categoryRecords(category);
    // Slots are read by index and the size is read again each round, so the loop holds no iterator
    // that growth of the category would make stale.
    for (size_t i = 0; i < slots.size(); ++i) {
        menu_updt_table_item* record = slots[i];
        if (!record) continue;
        // Only a record with no menu, item 0 and a control counts. Records of real menu items are
        // passed over by the disabling branch.
        const bool paletteControl = !record->menu && record->item == 0 && record->control;
        // Text records are refreshed for 0 and 1 alike, since the wording comes from the category
        // and not from the value. Records with check flag 1 match neither branch and are left
        // untouched here.
        if (record->check == 0 && record->kind == 0) {
            update_menu_item_text(category, record);
        } else if (record->check == 0 && paletteControl &&
                   ((record->kind == 1 && value != 0) || (record->kind == 2 && value == 0))) {
            record->control->Enable(false, false);
        }
    }
}

} // namespace

// The answer comes from the command table, so it covers rows added at run time as well as the
// written ones. Callers must test for null, the answer for a command outside menu updates.
const CommandRegistration* find_command_registration(int command) {
    return CommandTable::instance().registration(command);
}

} // namespace Zantiq::Orvella::Commands

using namespace Zantiq::Orvella::Commands;

// Resolves an item name to its registration in two steps, name to command number and number to
// row, then files, removes or reports. Removal works out the categories afresh from the row, so an
// item must be removed under the name it was added with, and its row must still list the same
// categories, or slots stay behind.
void menu_update_table_manager(menu_updt_manager_mode mode, menu_table_item* menu, short item,
                               IPaletteObject* control, const unsigned char* name, short* primary) {
    // Set before the early returns, so a caller reads -1 for a missing name, an unknown mode or a
    // command without a row. Adding and removing leave it at -1 too.
    if (primary) *primary = -1;
    // The first byte is the length, so zero there means an empty name.
    if (!name || name[0] == 0) return;
    if (mode != kMenuUpdtAdd && mode != kMenuUpdtRemove && mode != kMenuUpdtLookUp) return;
    const std::string text = ItemNames::FromLengthPrefixed(name);
    const CommandRegistration* row = find_command_registration(NameToCommand(text.c_str()));
    if (!row) return;
    // Look-up reports the primary written in the row, even when the row follows a shared rule.
    // "Toggle Clear New Frames" follows NoMovie, whose primary is 7, but answers 113. Nothing is
    // filed.
    if (mode == kMenuUpdtLookUp) {
        if (primary) *primary = row->primary;
        return;
    }
    // The rule's records come in addition to the row's own. Adding and removing take the same two
    // steps, so a removal covers every category that the addition used.
    if (row->rule != Rule::None) fileGroups(ruleRecords(row->rule).groups, mode, menu, item, control);
    fileGroups(row->groups, mode, menu, item, control);
}

// The record takes part in no refresh until insert_item_in_menu_update_table files it.
menu_updt_table_item* create_menu_updt_table_item(menu_table_item* menu, short item, short check, short kind,
                                                  IPaletteObject* control) {
    return MenuUpdateTable::instance().create(menu, item, check, kind, control);
}

void insert_item_in_menu_update_table(short category, menu_updt_table_item* record) {
    MenuUpdateTable::instance().insert(category, record);
}

void remove_item_from_menu_update_table(short category, menu_table_item* menu, short item,
                                        IPaletteObject* control) {
    MenuUpdateTable::instance().remove(category, menu, item, control);
}

// Always makes an enable record (check 0, kind 2) under the one category given, without looking up
// a command. The two unnamed numbers have no effect.
void add_item_in_menu_update_table(menu_table_item* menu, short item, short category, short, short,
                                   IPaletteObject* control) {
    insert_item_in_menu_update_table(category, create_menu_updt_table_item(menu, item, 0, 2, control));
}

// Since nothing is enabled here, a category going from 0 back to 1 does not bring its controls
// back; that takes complete_menu_update.
void update_menu_category(short category, int value) { applyValue(category, value); }

void update_menu_item_text(short category, menu_updt_table_item* record) {
    const std::wstring text = categoryText(category);
    // Item number 0 marks a palette control, so records of menu items are turned away here. An
    // empty text means the category has none to show, and the control keeps what it has.
    if (!record || record->item != 0 || text.empty() || !record->control) return;
    // A palette button's text holds at most 63 characters.
    record->control->SetString(TKvoStringUTF8(text.substr(0, 63)), false);
}

// Works in two full passes because one control can stand under several categories. Take an enable
// record under 2 and 7, with 2 reading 0 and 7 reading 1. Enabling and applying category by
// category would disable the control at 2 and enable it again at 7; with all enabling done first,
// it ends disabled.
void complete_menu_update() {
    auto& table = MenuUpdateTable::instance();
    for (short category = 0; category < kMenuCategoryCount; ++category)
        for (menu_updt_table_item* record : table.categoryRecords(category))
            if (record && record->control) record->control->Enable(true, false);
    // Values are computed only now, one category at a time. A category reading 2 changes nothing,
    // so its controls stay enabled unless another category disables them.
    for (short category = 0; category < kMenuCategoryCount; ++category)
        applyValue(category, get_update_cat_value(category));
}

// Only the filing is undone; items and controls must be registered again to take part in
// refreshes.
void init_menu_update_table() { MenuUpdateTable::instance().clear(); }
