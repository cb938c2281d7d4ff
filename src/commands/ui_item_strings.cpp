#include "commands/ui_item_strings.h"

#include "resources/localized_resources.h"

#include <mutex>

using Zantiq::Orvella::Utility::String::Table;

Table& UIItemResourceMap::instance() {
    // Function-local statics: the load is guarded against two first calls
    // and the table is destroyed at process exit.
    static Table table;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        TKvoStringUTF8 path;
        if (getLocalizedResource(TKvoStringUTF8("MenuStrings.xml"), path, false))
            table.load(path, false, true);
    });
    return table;
}

bool GetUIItemString(const std::string& key, std::wstring& text) {
    text = UIItemResourceMap::instance().getString(key);
    return !(text.empty() && key.empty());
}

bool GetUIItemString_NoMnemonic(const std::string& key, std::wstring& text) {
    return GetUIItemString(key, text);
}
