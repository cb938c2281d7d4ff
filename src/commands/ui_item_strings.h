// The texts of user-interface items (menus, toolbox tips, palette menus and
// the shortcut editor), read once from "MenuStrings.xml" and addressed by the
// item keys of the command table ("MenuFile|Quit").
#pragma once

#include "platform/strings/string_table.h"

#include <string>

class UIItemResourceMap {
public:
    // The one table, loaded on first call (mnemonic "&" marks removed). A
    // missing file leaves it empty.
    static Zantiq::Orvella::Platform::String::Table& instance();
};

// The item's text; a key with a bar whose entry is missing gives its name
// between question marks, a key without a bar gives itself. False only for
// an empty key.
bool GetUIItemString(const std::string& key, std::wstring& text);
// The same text: mnemonic marks are already gone when the file is read.
bool GetUIItemString_NoMnemonic(const std::string& key, std::wstring& text);

// A text a library declares for an item key ("MenuFocus|Smart_Blur"),
// entered in this table where neither it nor the program's string table has
// an entry of that key, so a translated file's entry still wins. The first
// text declared for a key stays.
void AddUIItemStringDefault(const std::string& key, const std::wstring& text);

// The caption the menus show for an item key ("category|name"): its entry in
// this table, else in the program's string table, else the key itself.
std::wstring UIItemCaption(const std::string& key);
// Moves on whenever UIItemCaption may answer otherwise (a string table
// written or made anew): a caption kept while it stands is still the caption.
inline uint64_t UIItemCaptionRevision() { return Zantiq::Orvella::Platform::String::Table::revision(); }
