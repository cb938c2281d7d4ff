// Edit-menu names of undo entries.
#include "picture/undo_names.h"

#include <mutex>

#include "picture/canvas.h"
#include "picture/undo.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Picture {

namespace {

// The lookup's result is ignored, so a key without a caption yields whatever text the registered
// strings left, which is empty with the default ones.
std::wstring ItemCaption(const std::string& key) {
    std::wstring text;
    Registered<IUIItemStrings>::get().GetUIItemString(key, text);
    return text;
}

} // namespace

short undo_menu_name_code(const undo_stack_entry& entry) {
    const short code = entry.name_code;
    // The primary flag wins over the variant flag: code 64 with both set stays 64, with the
    // variant flag alone it becomes 8.
    if (!entry.name_variant || entry.name_primary) return code;
    switch (code) {
    case 64: return 8;
    case 93: return 6;
    case 94: return 4;
    case 95: return 3;
    case 99: return 5;
    case 31: return 7;
    default: return code;
    }
}

std::wstring undo_entry_name(const base_undo_stack_entry* entry) {
    if (entry == nullptr) return {};
    if (entry->is_group) {
        auto* group = static_cast<const group_undo_stack_entry*>(entry);
        base_undo_stack_entry* front = nullptr;
        {
            // The lock covers only the choice of the front member; the recursion below runs after
            // it is released.
            std::lock_guard<std::recursive_mutex> hold(undo_queue_mutex());
            if (!emptyqueue(const_cast<Utility::queue*>(&group->members)))
                front = base_undo_stack_entry::FromLink(group->members.next);
        }
        // A front member that is itself a group is resolved the same way, down to a single entry
        // or an empty group.
        if (front) return undo_entry_name(front);
        return ItemCaption("ScriptExtName|" + std::to_string(group->code));
    }
    auto* single = static_cast<const undo_stack_entry*>(entry);
    // Both the handle and the pointer it holds must be set; an empty string there still hides the
    // custom name.
    if (single->name_handle && *single->name_handle) return std::wstring(*single->name_handle);
    if (!single->custom_name.empty()) return single->custom_name;
    return ItemCaption("ScriptExtName|" + std::to_string(undo_menu_name_code(*single)));
}

void name_undo_after_item(undo_stack_entry* entry, const std::string& key) {
    if (entry == nullptr) return;
    const std::wstring caption = ItemCaption(key);
    // Without a caption, an earlier custom name stays.
    if (!caption.empty()) entry->custom_name = caption;
}

bool undo_menu_text(canvas* c, bool redo, std::wstring& text) {
    // Set first, so that both early returns leave the Cannot text.
    text = ItemCaption(redo ? "UndoPaste|Cannot_Redo" : "UndoPaste|Cannot_Undo");
    if (c == nullptr) return false;
    undo_stack_entry* entry = redo ? c->get_latest_commited_redo() : c->get_latest_commited_undo();
    if (entry == nullptr) return false;
    text = ItemCaption(redo ? "UndoPaste|Redo_" : "UndoPaste|Undo_") + L" " + undo_entry_name(entry);
    return true;
}

} // namespace Zantiq::Orvella::Picture
