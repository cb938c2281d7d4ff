// The names the edit menu gives undo entries: the entry's own name, the name
// a group gave its members, or the caption keyed by the operation's name
// code, and the texts of the Undo and Redo items.
#pragma once

#include <string>

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Picture {

class base_undo_stack_entry;
class canvas;
class undo_stack_entry;

// The captions of user-interface items ("UndoPaste|Undo_"), as the owner of
// the menu strings registers them. The default has none.
class IUIItemStrings {
public:
    virtual ~IUIItemStrings() = default;
    // The item's caption; false when there is none.
    virtual bool GetUIItemString(const std::string& /*key*/, std::wstring& text) {
        text.clear();
        return false;
    }
};

// The name code the edit menu names an entry by: the entry's own, or, when
// the layer-order commands marked it as a variant without the primary flag,
// the code of the alternative name (64 to 8, 93 to 6, 94 to 4, 95 to 3, 99
// to 5, 31 to 7).
short undo_menu_name_code(const undo_stack_entry& entry);

// The entry's name in the edit menu: its name handle when set, else its
// custom name when not empty, else the caption keyed "ScriptExtName|" and the
// name code. A group is named by its newest member, which carries the group's
// name; a group without members by its own code.
std::wstring undo_entry_name(const base_undo_stack_entry* entry);

// Names an entry after the user-interface item that made it (its caption
// becomes the entry's custom name), for commands whose name code several
// commands share. Nothing without an entry or a caption.
void name_undo_after_item(undo_stack_entry* entry, const std::string& key);

// The text of the Undo (Redo) item of a document: the "UndoPaste|Undo_"
// ("UndoPaste|Redo_") caption, a space and the name of the latest committed
// entry; true. Without a document or entry the "UndoPaste|Cannot_Undo"
// ("UndoPaste|Cannot_Redo") caption; false.
bool undo_menu_text(canvas* c, bool redo, std::wstring& text);

} // namespace Zantiq::Orvella::Picture
