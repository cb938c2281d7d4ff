// Indexed string lists: every lookup goes to the string table's "Str#"
// category; a miss is handed to the string substitution service once, as the
// older resource-based lookup did.
#include "resources/string_lists.h"

#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/substitution.h"

namespace {

using Zantiq::Orvella::Platform::String::Table;

const std::wstring kCategory = L"Str#";

} // namespace

std::wstring IndexStringKey(short list, short index) {
    return std::to_wstring(list) + L"_" + std::to_wstring(index);
}

bool GetIndexString(std::wstring& out, short list, short index) {
    const std::wstring key = IndexStringKey(list, index);
    out = Table::instance()->getString(kCategory, key);
    if (out != L"?" + key + L"?") return true;
    // The marker came back: the entry is missing, unless its text is the
    // marker itself. The substitution service decides; its text is dropped.
    unsigned char scratch[256] = {0};
    return CStringSubstitution::getInstance()->getDisplayString(
        list, index, static_cast<const unsigned char*>(nullptr), scratch);
}

bool GetIndexString(TKvoStringUTF8& out, short list, short index) {
    std::wstring text;
    const bool found = GetIndexString(text, list, index);
    out = text;
    return found;
}

bool GetIndexString(CFStringRef& out, short list, short index) {
    std::wstring text;
    const bool found = GetIndexString(text, list, index);
    out = CFStringCreateWithWideString(text);
    return found;
}

bool GetIndexString(unsigned char* out, short list, short index) {
    std::wstring text;
    const bool found = GetIndexString(text, list, index);
    if (out) {
        const TKvoStringUTF8 converted(text);
        converted.ToPPtr(out); // writes the empty string when it cannot convert
    }
    return found;
}

bool IndexStringExists(short list, short index) {
    return Table::instance()->stringExists(kCategory, IndexStringKey(list, index));
}
