/*
 * Keeps the function keys' texts in one table owned by the shell parts and fills it from the
 * settings store. Loading copies each record out of its handle, has it checked and split into four
 * texts, and writes the table entry only when the whole record is sound. A bad record costs just
 * its own key, but a store that throws ends the loading, leaving the keys already read with their
 * new texts.
 */
#include "app/function_keys.h"

#include "app/shell_parts.h"
#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "prefs/settings_store.h"
#include "resources/alerts.h"

#include <vector>

namespace Zantiq::Orvella::App {

bool read_function_key_record(const uint8_t* data, size_t size, FunctionKeyEntry& entry, std::string& error) {
    if (data == nullptr || size < kFunctionKeyRecordBytes) {
        error = "it holds " + std::to_string(size) + " bytes, not the " + std::to_string(kFunctionKeyRecordBytes) +
                " of its four texts";
        return false;
    }
    // Fields are gathered in a local entry, so a bad fourth text can't leave the first three half
    // applied.
    FunctionKeyEntry read;
    for (size_t field = 0; field < read.size(); ++field) {
        const uint8_t* at = data + field * kFunctionKeyFieldBytes;
        const size_t length = at[0];
        // A length of 63 ends on the field's last byte; 64 would take the next field's length byte
        // or, in the fourth field, run past byte 255.
        if (length >= kFunctionKeyFieldBytes) {
            error = "text " + std::to_string(field + 1) + " claims " + std::to_string(length) +
                    " bytes, more than the " + std::to_string(kFunctionKeyFieldBytes - 1) + " its field holds";
            return false;
        }
        read[field].assign(reinterpret_cast<const char*>(at + 1), length);
    }
    entry = std::move(read);
    return true;
}

FunctionKeyTable& function_keys() { return TheShellParts().held<FunctionKeyTable>(); }

void init_fkeys() {
    for (FunctionKeyEntry& entry : function_keys())
        for (std::string& text : entry) text.clear();
}

void load_fkey_settings() {
    ORVELLA_ASSERT_MAIN_THREAD();
    for (int key = 1; key <= kFunctionKeyCount; ++key) {
        std::vector<uint8_t> bytes;
        try {
            Handle h = OrvellaSettings::GetByOstAndId(kFunctionKeyRecordType, short(key));
            if (h == nullptr) continue;
            const Size size = GetHandleSize(h);
            bytes.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + size);
            DisposeHandle(h);
        } catch (...) {
            // An unreadable store: the keys keep what they hold.
            return;
        }
        // This local hides the global error function, hence the :: in the report below.
        std::string error;
        // Keys count from 1 and the table from 0, so F1 fills entry 0. An empty handle arrives as
        // 0 bytes and is refused.
        if (!read_function_key_record(bytes.data(), bytes.size(), function_keys()[size_t(key - 1)], error))
            ::error(("The settings of function key F" + std::to_string(key) + " were not loaded: " + error + ".")
                        .c_str());
    }
}

} // namespace Zantiq::Orvella::App
