/*
 * Finds the text of an interface item from its key, asking the table read from the menu string
 * file first. The getters hand the whole key to that table, while UIItemCaption splits it at the
 * first bar and falls back to the program's string table, then to the key. Declared defaults go
 * into the first table only.
 */
#include "commands/ui_item_strings.h"

#include "platform/strings/string_conversions.h"
#include "resources/localized_resources.h"

#include <mutex>

using Zantiq::Orvella::Platform::String::Table;

Table& UIItemResourceMap::instance() {
    // Function-local statics: the load is guarded against two first calls
    // and the table is destroyed at process exit.
    static Table table;
    static std::once_flag loaded;
    // A file that is not found still counts as loaded, so later calls do not look for it again.
    std::call_once(loaded, [] {
        TKvoStringUTF8 path;
        if (getLocalizedResource(TKvoStringUTF8("MenuStrings.xml"), path, false))
            table.load(path, false, true);
    });
    return table;
}

void AddUIItemStringDefault(const std::string& key, const std::wstring& text) {
    const size_t bar = key.find('|');
    if (bar == std::string::npos) return;
    // "MenuFocus|Smart_Blur" has its bar at 9: characters 0 to 8 give the category, those from 10
    // on the name.
    const std::wstring category = utf8_to_w(key.substr(0, bar)), name = utf8_to_w(key.substr(bar + 1));
    Table& table = UIItemResourceMap::instance();
    if (table.stringExists(category, name) || Table::instance()->stringExists(category, name)) return;
    (void)table.addMissing(category, name, text);
}

bool GetUIItemString(const std::string& key, std::wstring& text) {
    text = UIItemResourceMap::instance().getString(key);
    return !(text.empty() && key.empty());
}

bool GetUIItemString_NoMnemonic(const std::string& key, std::wstring& text) {
    return GetUIItemString(key, text);
}

std::wstring UIItemCaption(const std::string& key) {
    const size_t bar = key.find('|');
    if (bar != std::string::npos) {
        const std::wstring category(key.begin(), key.begin() + long(bar));
        const std::wstring name(key.begin() + long(bar) + 1, key.end());
        bool found = false;
        std::wstring text = UIItemResourceMap::instance().getString(category, name, found);
        if (!found) text = Table::instance()->getString(category, name, found);
        if (found) return text;
    }
    return utf8_to_w(key);
}
